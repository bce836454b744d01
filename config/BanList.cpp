#include "config/BanList.h"

#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

namespace Vyn
{
using TNL::S32;

namespace
{

constexpr S32 BanFieldCount = 4;
constexpr size_t IsoDateDigits = 8; // YYYYMMDD, then "T", then HHMMSS
constexpr size_t IsoTimeDigits = 6;

bool isIsoDateTime(const std::string &text)
{
    if (text.size() != IsoDateDigits + 1 + IsoTimeDigits || text[IsoDateDigits] != 'T') return false;
    return isAllDigits(text.substr(0, IsoDateDigits)) && isAllDigits(text.substr(IsoDateDigits + 1));
}

} // namespace

BanList::BanList(const std::string &) {}

BanList::~BanList() = default;

bool BanList::parseBan(const std::string &text, BanItem &ban)
{
    Words fields;
    parseString(text, fields, getDelimiter()[0]);
    if (S32(fields.size()) != BanFieldCount) return false;

    ban = {fields[0], fields[1], fields[2], fields[3]};
    return !ban.address.empty() && !ban.nickname.empty() && isIsoDateTime(ban.startTime) &&
           !ban.durationMinutes.empty() && isAllDigits(ban.durationMinutes);
}

void BanList::loadBanList(const std::vector<std::string> &banTexts)
{
    mBans.clear();
    for (size_t i = 0; i < banTexts.size(); i++)
    {
        BanItem ban;
        if (parseBan(banTexts[i], ban))
        {
            TNL::logTyped(TNL::ServerFilter, "Loading ban: %s", banTexts[i].c_str());
            mBans.push_back(ban);
        }
        else
            TNL::logTyped(TNL::LogConfigurationError, "Ban list item on line %d is malformed: %s", S32(i + 1),
                          banTexts[i].c_str());
    }
}

std::vector<std::string> BanList::banListToString() const
{
    std::vector<std::string> texts;
    const std::string delimiter = getDelimiter();
    for (const BanItem &ban : mBans)
        texts.push_back(ban.address + delimiter + ban.nickname + delimiter + ban.startTime + delimiter +
                        ban.durationMinutes);
    return texts;
}

} // namespace Vyn
