/*
 * Activation runs from handleKey, which plays a sound and calls the stored callback with the
 * menu's client game and the item's index. The base class answers the whole item interface with
 * defaults or empty bodies, so a subclass overrides just what differs. Constructors first set
 * defaults through initialize and then fill in the given fields; the other way round the defaults
 * would wipe them. Player and team lines compose their text on demand, for drawing and measuring
 * alike.
 */
#include "client/ui/MenuItem.h"

#include "client/ui/MenuUserInterface.h"
#include "client/ui/UserInterface.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/Team.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

namespace Vyn
{

namespace
{
// Indexed by PlayerType, so the order must follow the enum and PlayerTypeCount the number of
// entries.
const char *const PlayerTypePrefixes[] = {"[Player] ", "[Admin] ", "[Robot] "};
constexpr S32 PlayerTypeCount = 3;

S32 getCanvasCenterX()
{
    return VideoSystem::getScreenInfo().getGameCanvasWidth() / 2;
}

// A whole line of plain text centred on x, for the player and team lines.
void drawItemLine(const Color &color, S32 x, S32 y, S32 textSize, const std::string &text)
{
    glColor(color);
    drawCenteredString(x, y, textSize, text.c_str());
}

bool isActivationKey(InputCode code)
{
    return code == KEY_RIGHT || code == KEY_ENTER || code == KEY_SPACE || code == MOUSE_LEFT;
}
} // namespace

// ---- MenuItem ----

const char *const MenuItem::luaClassName = "MenuItem";
const LuaMethod<MenuItem> MenuItem::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile MenuItem::luaArgs[] = {{nullptr, {{{Arg::End}}, 0}}};
VYN_LUA_CLASS(MenuItem);

MenuItem::MenuItem()
{
    // Named with its class, since a constructor cannot reach a subclass's override; several fields
    // have no initializer in the class and get their first value here.
    MenuItem::initialize();
}

MenuItem::MenuItem(const std::string &label) : MenuItem()
{
    mDisplayValue = label;
}

MenuItem::MenuItem(const std::string &label, MenuItemCallback callback, const std::string &help, InputCode key1,
                   InputCode key2)
    : MenuItem(-1, label, std::move(callback), help, key1, key2)
{
}

MenuItem::MenuItem(S32 index, const std::string &label, MenuItemCallback callback, const std::string &help,
                   InputCode key1, InputCode key2)
    : MenuItem()
{
    setFields(index, label, std::move(callback), help, key1, key2);
}

void MenuItem::setFields(S32 index, const std::string &label, MenuItemCallback callback, const std::string &help,
                         InputCode key1, InputCode key2)
{
    mIndex = index;
    mDisplayValue = label;
    mCallback = std::move(callback);
    mHelp = help;
    mKey1 = key1;
    mKey2 = key2;
}

MenuItem::MenuItem(lua_State *) : MenuItem() {}

MenuItem::~MenuItem()
{
    // The flag lives outside the item, so it must outlast the item or be taken off first with
    // setLuaProxy(nullptr).
    if (mLuaProxyDefunct) *mLuaProxyDefunct = 1;
}

void MenuItem::initialize()
{
    mIndex = -1;
    mSize = MenuItemSizeNormal;
    mDisplayValue.clear();
    mHelp.clear();
    mSelectedColor = Colors::yellow;
    mUnselectedColor = Colors::white;
    mEnterAdvancesItem = false;
    mCallback = nullptr;
    mPrompt = DefaultMenuItemPrompt;
    mKey1 = KEY_UNMATCHED;
    mKey2 = KEY_UNMATCHED;
    // From here on the destructor has no flag to set, so a proxy has to be set after initialize.
    mLuaProxyDefunct = nullptr;
}

MenuItemType MenuItem::getItemType() const
{
    return MenuItemTypePlain;
}

void MenuItem::render(S32 x, S32 y, S32 textSize, bool isSelected)
{
    glColor(getColor(isSelected));
    FontManager::pushFontContext(MenuContext);
    // The label goes in as an argument, so a percent sign in it is drawn as it is.
    drawCenteredStringf(x, y, textSize, "%s%s", mDisplayValue.c_str(), mPrompt.c_str());
    FontManager::popFontContext();
}

void MenuItem::render(S32 y, S32 textSize, bool isSelected)
{
    // Goes through the virtual overload, so a subclass that overrides just that one is centred on
    // the canvas too.
    render(getCanvasCenterX(), y, textSize, isSelected);
}

S32 MenuItem::getWidth(S32 textSize)
{
    return getStringWidth(textSize, (mDisplayValue + mPrompt).c_str());
}

std::string MenuItem::getUnits() const
{
    return "";
}

void MenuItem::setSecret(bool) {}

void MenuItem::setEnterAdvancesItem(bool advances)
{
    mEnterAdvancesItem = advances;
}

std::string MenuItem::getSpecialEditingInstructions() const
{
    return "";
}

S32 MenuItem::getIntValue() const
{
    return 0;
}

std::string MenuItem::getValueForWritingToLevelFile() const
{
    // Calls the virtual getIntValue, so a subclass that overrides it gets its own number written;
    // the base writes "0".
    return std::to_string(getIntValue());
}

std::string MenuItem::getValue() const
{
    return mDisplayValue;
}

void MenuItem::setValue(const std::string &) {}

void MenuItem::setIntValue(S32) {}

bool MenuItem::handleKey(InputCode code)
{
    if (!isActivationKey(code)) return false;
    UserInterface::playBoop();
    runCallback(mIndex);
    // The key counts as used even when the item has no callback.
    return true;
}

void MenuItem::handleTextInput(char) {}

void MenuItem::setFilter(S32) {}

void MenuItem::activatedWithShortcutKey()
{
    // Acts as a left click through the virtual handleKey, so a subclass with its own handling
    // decides what a shortcut does.
    handleKey(MOUSE_LEFT);
}

bool MenuItem::enterAdvancesItem() const
{
    return mEnterAdvancesItem;
}

bool MenuItem::hasTextInput() const
{
    return false;
}

void MenuItem::setSelectedValueColor(const Color &) {}

void MenuItem::setUnselectedValueColor(const Color &) {}

void MenuItem::setLuaProxy(U8 *defunctFlag)
{
    mLuaProxyDefunct = defunctFlag;
}

void MenuItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

UIClientGame *MenuItem::getMenuGame() const
{
    return mMenu ? mMenu->getGame() : nullptr;
}

void MenuItem::runCallback(S32 index)
{
    if (mCallback) mCallback(getMenuGame(), index);
}

// ---- MessageMenuItem ----

MessageMenuItem::MessageMenuItem(const std::string &label, const Color &color) : MenuItem(label)
{
    // The base constructor has set the default prompt, so it is cleared afterwards; the selected
    // colour stays yellow.
    mPrompt.clear();
    mUnselectedColor = color;
}

// ---- ValueMenuItem ----

ValueMenuItem::ValueMenuItem(const std::string &label, MenuItemCallback callback, const std::string &help,
                             InputCode key1, InputCode key2)
{
    // The base constructor ran MenuItem's own version, which does not set the value colours.
    ValueMenuItem::initialize();
    setFields(-1, label, std::move(callback), help, key1, key2);
}

void ValueMenuItem::initialize()
{
    MenuItem::initialize();
    mSelectedValueColor = Colors::cyan;
    mUnselectedValueColor = Colors::cyan;
}

void ValueMenuItem::setSelectedValueColor(const Color &color)
{
    mSelectedValueColor = color;
}

void ValueMenuItem::setUnselectedValueColor(const Color &color)
{
    mUnselectedValueColor = color;
}

void ValueMenuItem::renderPair(S32 x, S32 y, S32 textSize, bool isSelected, const std::string &value)
{
    drawCenteredStringPair(x, y, textSize, MenuContext, InputContext, getColor(isSelected), getValueColor(isSelected),
                           mDisplayValue.c_str(), value.c_str());
}

S32 ValueMenuItem::getPairWidth(S32 textSize, const std::string &value) const
{
    // Same font contexts as renderPair, so the width fits what is drawn.
    return getStringPairWidth(textSize, MenuContext, InputContext, mDisplayValue.c_str(), value.c_str());
}

// ---- PlayerMenuItem ----

PlayerMenuItem::PlayerMenuItem(S32 index, const std::string &name, MenuItemCallback callback, InputCode key1,
                               PlayerType playerType)
    : MenuItem(index, name, std::move(callback), "", key1, KEY_UNMATCHED), mPlayerType(playerType)
{
}

MenuItemType PlayerMenuItem::getItemType() const
{
    return MenuItemTypePlayer;
}

std::string PlayerMenuItem::getText() const
{
    // A type outside the table gets no prefix instead of a read past its end; type 1 with the name
    // "abc" gives "[Admin] abc".
    const bool known = mPlayerType >= 0 && mPlayerType < PlayerTypeCount;
    return (known ? PlayerTypePrefixes[mPlayerType] : "") + mDisplayValue;
}

void PlayerMenuItem::render(S32 x, S32 y, S32 textSize, bool isSelected)
{
    drawItemLine(getColor(isSelected), x, y, textSize, getText());
}

S32 PlayerMenuItem::getWidth(S32 textSize)
{
    return getStringWidth(textSize, getText().c_str());
}

// Replaces the base's simulated click, so a shortcut key alone does not run the callback;
// handleKey still does.
void PlayerMenuItem::activatedWithShortcutKey() {}

// ---- TeamMenuItem ----

TeamMenuItem::TeamMenuItem(S32 index, const Team *team, MenuItemCallback callback, InputCode key1, bool isCurrent)
    : MenuItem(index, team->getName().getString(), std::move(callback), "", key1, KEY_UNMATCHED), mTeam(team),
      mIsCurrent(isCurrent)
{
    // The colour is copied once, unlike the counts, which are read on each draw; both states share
    // it, so selection does not change the line's colour.
    mSelectedColor = team->getColor();
    mUnselectedColor = team->getColor();
}

MenuItemType TeamMenuItem::getItemType() const
{
    return MenuItemTypeTeam;
}

std::string TeamMenuItem::getText() const
{
    // The team is read through the stored pointer, so it must outlive the item. A current team Red
    // with 3 players, 1 robot and score 5 gives "* Red  [ 3 | 1 | 5 ]".
    std::string text = (mIsCurrent ? "* " : "") + std::string(mTeam->getName().getString()) + "  [ " +
                       std::to_string(mTeam->getPlayerCount()) + " | " + std::to_string(mTeam->getBotCount()) +
                       " | " + std::to_string(mTeam->getScore()) + " ]";
    // The cut is made at the end, so a very long team name loses its counts first.
    if (text.size() > MenuItemTextLimit) text.resize(MenuItemTextLimit);
    return text;
}

void TeamMenuItem::render(S32 x, S32 y, S32 textSize, bool isSelected)
{
    drawItemLine(getColor(isSelected), x, y, textSize, getText());
}

S32 TeamMenuItem::getWidth(S32 textSize)
{
    return getStringWidth(textSize, getText().c_str());
}

void TeamMenuItem::activatedWithShortcutKey() {}

} // namespace Vyn
