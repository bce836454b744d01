/*
 * Draws the logo from an included table of loops that index a shared array of point pairs. The
 * placed and the centred form set up a matrix and hand over to the mask form, which draws in
 * whatever colour is current; the menu form sets green first and adds the release text.
 */
#include "media/render/Logo.h"

#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "core/SharedConstants.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{
#include "tools/logogen/data/LogoPoints.inc"

constexpr S32 LoopCount = S32(sizeof(LogoLoops) / sizeof(LogoLoops[0]));
constexpr F32 MenuLogoY = 73;
constexpr F32 MenuReleaseY = 120;
constexpr F32 MenuReleaseSize = 10;
} // namespace

S32 getLogoLoopCount()
{
    return LoopCount;
}

const LogoLoop *getLogoLoops()
{
    return LogoLoops;
}

const S16 *getLogoPoints()
{
    return LogoPoints;
}

void renderLogo(U32 mask)
{
    // Parts count from 1 and bits from 0, so part 9 is tested with 1 << 8. Several loops may share
    // a part.
    for (const LogoLoop &loop : LogoLoops)
        if (mask & (1u << (loop.part - 1)))
            drawVertexArray(&LogoPoints[2 * loop.firstPoint], loop.pointCount, GL_LINE_LOOP);
}

void renderLogo(const Point &pos, F32 scale, U32 mask)
{
    glPushMatrix();
    glTranslate(pos);
    glScale(LogoPlacedScale * scale);
    renderLogo(mask);
    glPopMatrix();
}

void renderLogo(F32 y, F32 scale, U32 mask)
{
    const F32 s = LogoCenteredScale * scale;
    const F32 canvasWidth = F32(VideoSystem::getScreenInfo().getGameCanvasWidth());
    glPushMatrix();
    // The table's origin is its top left corner, so centring takes off half the scaled size on
    // both axes.
    glTranslate((canvasWidth - LogoWidth * s) / 2, y - LogoHeight * s / 2, 0);
    glScale(s);
    renderLogo(mask);
    glPopMatrix();
}

void renderMenuLogo()
{
    glColor(Colors::green);
    renderLogo(MenuLogoY, 1, LogoAllParts);
    FontManager::pushFontContext(ReleaseVersionContext);
    drawCenteredStringf(S32(MenuReleaseY), S32(MenuReleaseSize), "Release %s", ReleaseVersionString);
    FontManager::popFontContext();
}

} // namespace Vyn
