#include "game/Team.h"

#include "core/StringUtils.h"

#include <algorithm>

namespace Vyn
{

namespace
{
F32 clampUnit(F32 value)
{
    return std::clamp(value, 0.0f, 1.0f);
}
} // namespace

void AbstractTeam::alterRed(F32 delta)
{
    mColor.r = clampUnit(mColor.r + delta);
}

void AbstractTeam::alterGreen(F32 delta)
{
    mColor.g = clampUnit(mColor.g + delta);
}

void AbstractTeam::alterBlue(F32 delta)
{
    mColor.b = clampUnit(mColor.b + delta);
}

bool AbstractTeam::processArguments(S32 argc, const char **argv)
{
    if (argc < TeamLineWordCount) return false;

    setName(argv[1]);
    mColor = Color(Vyn::stof(argv[2]), Vyn::stof(argv[3]), Vyn::stof(argv[4]));
    return true;
}

std::string AbstractTeam::toLevelCode() const
{
    return std::string("Team ") + quoteIfNeeded(getName().getString()) + " " + mColor.toRGBString();
}

Team::~Team()
{
    if (mProxyDeletedFlag) *mProxyDeletedFlag = true;
}

void Team::clearStats()
{
    mPlayerCount = 0;
    mBotCount = 0;
    mRatingSum = 0;
}

} // namespace Vyn
