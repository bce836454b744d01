/*
 * Draws a loadout as one row of coloured boxes and slides from the old row to the new one after a
 * change. loadoutIndicatorLabels() fixes the order that drawing and measuring share, so a label
 * index below WeaponSlotCount means a weapon slot in both. newLoadoutHasArrived() keeps the
 * replaced loadout and starts the scroll; while that runs, render() handles both loadouts,
 * otherwise just the current one.
 */
#include "client/LoadoutIndicator.h"

#include "client/ClientGame.h"
#include "config/GameSettings.h"
#include "core/StringUtils.h"
#include "game/objects/WeaponInfo.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{
const Color ActiveColor(0.8f, 0, 0);
const Color InactiveColor(0, 0.8f, 0);
const Color PassiveColor(1, 1, 0);
const Color SecondaryColor(1, 0.67f, 0);
constexpr S32 LabelTextSize = 15;
constexpr S32 LabelPadding = 5;
constexpr S32 LabelHeight = 22;
constexpr S32 LabelCornerCut = 3;
constexpr S32 LabelGap = 5;
constexpr S32 GroupGap = 25;
constexpr S32 StripLeft = 10;
constexpr S32 StripY = 10;
constexpr S32 OutgoingTop = 9;
constexpr S32 OutgoingHeight = 22;
constexpr S32 IncomingTop = 10;
constexpr S32 IncomingHeight = 21;
constexpr S32 StripEndTrim = 15;

// Measures in LoadoutIndicatorContext, so drawLabel() needs the same context pushed for the text
// to fit its box; renderLoadout() sees to that.
S32 labelWidth(const std::string &label)
{
    return getStringWidth(LoadoutIndicatorContext, LabelTextSize, label.c_str()) + 2 * LabelPadding;
}

// The gap after label i of five.
S32 gapAfter(size_t i)
{
    // With three weapon slots the wide gap follows i = 2 and sets the modules apart.
    return i + 1 == size_t(LoadoutTracker::WeaponSlotCount) ? GroupGap : LabelGap;
}

// Uses the colour already set by the caller and returns the box width without the gap, which the
// caller adds.
S32 drawLabel(S32 x, S32 y, const std::string &label)
{
    const S32 width = labelWidth(label);
    drawString(x + LabelPadding, y + 2, LabelTextSize, label.c_str());
    drawCutCornerBox(x, y, x + width, y + LabelHeight, LabelCornerCut);
    return width;
}

const Color &moduleColor(const LoadoutTracker &loadout, S32 module)
{
    const ModuleInfo &info = getModuleInfo(module);
    // The order of the tests matters: an active secondary wins over the passive colour, and a
    // passive module keeps that colour whatever its primary state.
    if (info.hasSecondary && loadout.isModuleSecondaryActive(module)) return SecondaryColor;
    if (info.primaryUseType == ModuleUsePassive) return PassiveColor;
    return loadout.isModulePrimaryActive(module) ? ActiveColor : InactiveColor;
}

S32 renderLoadout(const LoadoutTracker &loadout, S32 y)
{
    // Leaves before the font context is pushed, so push and pop stay paired.
    if (!loadout.isValid()) return 0;
    const std::vector<std::string> labels = loadoutIndicatorLabels(loadout);
    FontManager::pushFontContext(LoadoutIndicatorContext);
    S32 x = StripLeft;
    for (size_t i = 0; i < labels.size(); i++)
    {
        // Labels 0 to 2 are weapon slots; labels 3 and 4 become module slots 0 and 1.
        const S32 slot = S32(i);
        if (slot < LoadoutTracker::WeaponSlotCount)
            glColor(loadout.isActiveWeaponIndex(slot) ? ActiveColor : InactiveColor);
        else
            glColor(moduleColor(loadout, loadout.getModule(slot - LoadoutTracker::WeaponSlotCount)));
        x += drawLabel(x, y, labels[i]) + gapAfter(i);
    }
    FontManager::popFontContext();
    return x - StripEndTrim;
}
} // namespace

std::vector<std::string> loadoutIndicatorLabels(const LoadoutTracker &loadout)
{
    std::vector<std::string> labels;
    if (!loadout.isValid()) return labels;
    for (S32 i = 0; i < LoadoutTracker::WeaponSlotCount; i++)
        labels.push_back(lcase(getWeaponName(loadout.getWeapon(i))));
    for (S32 i = 0; i < LoadoutTracker::ModuleSlotCount; i++)
        labels.push_back(lcase(getModuleInfo(loadout.getModule(i)).name));
    return labels;
}

LoadoutIndicator::LoadoutIndicator() : AToBScroller(LoadoutIndicatorTransitionMs) {}

void LoadoutIndicator::newLoadoutHasArrived(const LoadoutTracker &loadout)
{
    // Saved before mCurrentLoadout is overwritten, because render() scrolls this copy out.
    mPrevLoadout = mCurrentLoadout;
    if (loadout == mCurrentLoadout) return;
    mCurrentLoadout = loadout;
    onActivated();
    resetScrollTimer();
}

S32 LoadoutIndicator::getWidth() const
{
    const std::vector<std::string> labels = loadoutIndicatorLabels(mCurrentLoadout);
    S32 width = 0;
    // The last label adds no gap, so five labels have gaps of 5 + 5 + 25 + 5 = 40 besides their
    // own widths. An invalid loadout has no labels and gives 0.
    for (size_t i = 0; i < labels.size(); i++)
        width += labelWidth(labels[i]) + (i + 1 < labels.size() ? gapAfter(i) : 0);
    return width;
}

S32 LoadoutIndicator::render(ClientGame *game)
{
    if (!isActive()) return renderLoadout(mCurrentLoadout, StripY);
    const DisplayMode mode = game ? game->getSettings()->getIniSettings().displayMode : DISPLAY_MODE_WINDOWED;
    const S32 fromY = prepareToRenderFromDisplay(mode, OutgoingTop, OutgoingHeight, OutgoingHeight);
    // NoTransitionY means there is no outgoing strip to draw, yet doneRendering() still follows to
    // pair with the prepare call.
    if (fromY != UI::NoTransitionY) renderLoadout(mPrevLoadout, fromY);
    doneRendering();
    const S32 toY = prepareToRenderToDisplay(mode, IncomingTop, IncomingHeight, IncomingHeight);
    const S32 end = renderLoadout(mCurrentLoadout, toY);
    doneRendering();
    return end;
}

} // namespace Vyn
