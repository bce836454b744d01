/*
 * Drives a keyed menu over a flat list of nodes, in which each node's descendants follow it
 * directly at a greater depth. buildMenu() turns one node's children into a list,
 * processInputCode() matches a code against those same children and then descends or sends, and
 * render() draws the result. Two lists take turns, so the level just left can still be drawn
 * beside the new one. Node indexes link the parts, in mCurrentNode and in each menu item.
 */
#include "client/QuickChatHelper.h"

#include "client/ClientGame.h"
#include "config/MainIniFile.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/sound/SFXProfile.h"

namespace Vyn
{

namespace
{
const Color TeamColor(0, 1, 0);
const Color GlobalColor(0.9f, 0.9f, 0.9f);
const Color UnconfiguredColor(1, 0.5f, 0.5f);
const Color NoMessagesColor(1, 0, 0);
constexpr S32 MessageTextSize = 15;

constexpr S32 LegendCount = 2;

const std::vector<QuickChatNode> &tree()
{
    return getQuickChatNodeTree();
}

// One past the last of node's descendants.
size_t childrenEnd(size_t node)
{
    size_t end = node + 1;
    // Depths 0, 1, 2, 1 give 4 for node 0 and 3 for node 1: the scan stops at the first depth that
    // is not greater.
    while (end < tree().size() && tree()[end].depth > tree()[node].depth)
        end++;
    return end;
}

OverlayMenuItem itemFor(size_t index)
{
    const QuickChatNode &node = tree()[index];
    const Color *color = node.teamOnly ? &TeamColor : &GlobalColor;
    return {InputCode(node.keyCode), InputCode(node.buttonCode), true, S32(index), node.caption.c_str(), color,
            "", nullptr, color};
}
} // namespace

QuickChatHelper::QuickChatHelper() = default;
QuickChatHelper::~QuickChatHelper() = default;

void QuickChatHelper::onActivated()
{
    HelperMenu::onActivated();
    // Both lists are emptied so that no level from the last use appears as the outgoing one;
    // buildMenu() then fills one and leaves the other empty.
    mMenuItems[0].clear();
    mMenuItems[1].clear();
    mCurrentNode = 0;
    if (!tree().empty()) buildMenu(0);

    // Measured once and over the whole tree, so the panel keeps its width from level to level.
    if (mItemWidth < 0)
    {
        std::vector<OverlayMenuItem> all;
        for (size_t i = 0; i < tree().size(); i++)
            all.push_back(itemFor(i));
        mItemWidth = getMaxItemWidth(all.data(), S32(all.size()));
    }
    mItemColumnWidth = mItemWidth;
}

void QuickChatHelper::buildMenu(S32 node)
{
    mCurrentNode = node;
    // The flip leaves the list shown so far untouched as the outgoing level and reuses the older
    // one.
    mCurrentItems = 1 - mCurrentItems;
    std::vector<OverlayMenuItem> &items = mMenuItems[mCurrentItems];
    items.clear();

    const S32 childDepth = tree()[size_t(node)].depth + 1;
    const bool joystick = !isKeyboardMode();
    // The decrement sits in the test, so node 0 with an end of 4 visits 3, 2, 1, and a node
    // without descendants visits nothing.
    for (size_t i = childrenEnd(size_t(node)); i-- > size_t(node) + 1;)
    {
        const QuickChatNode &child = tree()[i];
        if (child.depth != childDepth) continue;
        // A stick player could not pick it.
        if (joystick && child.buttonCode == QuickChatNoInputCode) continue;
        items.push_back(itemFor(i));
    }
}

bool QuickChatHelper::processInputCode(InputCode code)
{
    if (HelperMenu::processInputCode(code)) return true;
    if (tree().empty()) return false;

    // Kept in a local because buildMenu(chosen) overwrites mCurrentNode and the closing panel
    // needs the parent again.
    const size_t parent = size_t(mCurrentNode);
    const S32 childDepth = tree()[parent].depth + 1;
    const size_t end = childrenEnd(parent);
    size_t chosen = parent + 1;
    // Of two siblings with one key, the first in the list (the greater section name) wins.
    while (chosen < end && !(tree()[chosen].depth == childDepth &&
                             (tree()[chosen].keyCode == code || tree()[chosen].buttonCode == code)))
        chosen++;
    if (chosen == end) return false;

    buildMenu(S32(chosen));
    resetScrollTimer();
    if (ClientGame *game = getClientGame()) game->playSoundEffect(U32(SFXUIBoop), 1.0f);

    // A group without messages is still a group: it opens on an empty level
    // rather than sending its empty text.
    if (!tree()[chosen].isMsgItem) return true;

    exitHelper();
    sendMessage(tree()[chosen]);
    // The closing panel keeps showing the level the message was picked on.
    buildMenu(S32(parent));
    clearScrollTimer();
    return true;
}

void QuickChatHelper::sendMessage(const QuickChatNode &node)
{
    ClientGame *game = getClientGame();
    if (!game) return;
    // A command goes first, whatever teamOnly says; for chat the flag is inverted, so true means a
    // message for everyone.
    if (node.commandOnly)
        game->runChatCommand(node.msg);
    else
        game->sendChatSTE(!node.teamOnly, StringTableEntry(node.msg.c_str()));
}

void QuickChatHelper::render()
{
    if (tree().empty())
    {
        glColor(UnconfiguredColor);
        drawCenteredString(HelperTitleY, MessageTextSize,
                           "Quick Chat messages improperly configured.  Please see vantrel.ini.");
        return;
    }
    const std::vector<OverlayMenuItem> &items = mMenuItems[mCurrentItems];
    if (items.empty())
    {
        glColor(NoMessagesColor);
        drawString(0, HelperTitleY, MessageTextSize, "No messages here (misconfiguration?)");
        return;
    }
    const std::vector<OverlayMenuItem> &previous = mMenuItems[1 - mCurrentItems];
    const char *legendTexts[LegendCount] = {"Team Message", "Global Message"};
    const Color *legendColors[LegendCount] = {&TeamColor, &GlobalColor};
    drawItemMenu("QuickChat menu", items.data(), S32(items.size()), previous.empty() ? nullptr : previous.data(),
                 S32(previous.size()), legendTexts, legendColors, LegendCount);
}

} // namespace Vyn
