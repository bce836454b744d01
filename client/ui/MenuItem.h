// The lines of every menu: the base menu item (a label, a prompt, help text,
// colours, shortcut keys and an activation callback), a plain message line,
// the base of items that show a value beside their label, and the player
// and team lines of the player and team menus. A menu holds its items
// through shared pointers, draws the selected one highlighted, hands it keys
// and typed characters, and reads values back.
//
// Labels are drawn in font context 4 and values in 16, always as plain text.
// Main thread only; drawing and measuring need the fonts.
#pragma once

#include "config/InputCode.h"
#include "core/Color.h"
#include "lua/binding/LuaWrapper.h"
#include "tnl/tnlTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace Vyn
{

using namespace TNL;

class MenuUserInterface;
class Team;
class UIClientGame;

enum MenuItemSize : S32
{
    MenuItemSizeSmall = 0, // any size other than normal is small
    MenuItemSizeNormal = 1,
};

enum MenuItemType : S32
{
    MenuItemTypePlain = 0,
    MenuItemTypeToggle = 1, // and yes/no
    MenuItemTypeCounter = 2,
    MenuItemTypeTimeCounter = 3,
    MenuItemTypeTextEntry = 4,
    MenuItemTypePlayer = 5,
    MenuItemTypeTeam = 6,
};

enum PlayerType : S32
{
    PlayerTypePlayer = 0,
    PlayerTypeAdmin = 1,
    PlayerTypeRobot = 2,
};

// Run when an item is activated: the client game of the item's menu (null
// for an item in no menu) and the item's index.
using MenuItemCallback = std::function<void(UIClientGame *game, S32 index)>;

inline constexpr const char *DefaultMenuItemPrompt = " >";
constexpr size_t MenuItemTextLimit = 2047; // characters of a composed line

// Scripts (editor plugins) build items as the Lua classes MenuItem,
// ToggleMenuItem, YesNoMenuItem, CounterMenuItem and TextEntryMenuItem,
// which have no methods. An item a script built belongs to the script until
// the program takes it over; a script that keeps an item after the program
// destroyed it finds it defunct.
class MenuItem
{
    VYN_LUA_DECLARE_CLASS(MenuItem);

  public:
    MenuItem();
    // From Lua: every field at its default; no argument is read.
    explicit MenuItem(lua_State *L);
    explicit MenuItem(const std::string &label);
    MenuItem(const std::string &label, MenuItemCallback callback, const std::string &help,
             InputCode key1 = KEY_UNMATCHED, InputCode key2 = KEY_UNMATCHED);
    MenuItem(S32 index, const std::string &label, MenuItemCallback callback, const std::string &help,
             InputCode key1 = KEY_UNMATCHED, InputCode key2 = KEY_UNMATCHED);
    virtual ~MenuItem();
    MenuItem(const MenuItem &) = delete;
    MenuItem &operator=(const MenuItem &) = delete;

    // Every field but the owning menu back to its default.
    virtual void initialize();
    virtual MenuItemType getItemType() const;
    // Centred on x with the top at y.
    virtual void render(S32 x, S32 y, S32 textSize, bool isSelected);
    virtual void render(S32 y, S32 textSize, bool isSelected); // centred on the canvas
    virtual S32 getWidth(S32 textSize);
    virtual std::string getUnits() const;
    virtual void setSecret(bool secret);
    virtual void setEnterAdvancesItem(bool advances);
    virtual std::string getSpecialEditingInstructions() const;
    virtual S32 getIntValue() const;
    virtual std::string getValueForWritingToLevelFile() const;
    virtual std::string getValue() const;
    virtual void setValue(const std::string &value);
    virtual void setIntValue(S32 value);
    // Right Arrow, Enter, Space and the left mouse button: the click and the
    // callback; true. Every other code: false.
    virtual bool handleKey(InputCode code);
    virtual void handleTextInput(char ch);
    virtual void setFilter(S32 filter);
    virtual void activatedWithShortcutKey();
    virtual bool enterAdvancesItem() const;
    // Items that take typed text keep letters and Space from the menu.
    virtual bool hasTextInput() const;
    virtual void setSelectedValueColor(const Color &color);
    virtual void setUnselectedValueColor(const Color &color);
    // The flag, when set, becomes 1 when this item is destroyed, so that a
    // script's handle on it knows.
    virtual void setLuaProxy(U8 *defunctFlag);
    void setProxyFlag(U8 *flag) { setLuaProxy(flag); }
    // Pushes the item as the most specific Lua class of its own class.
    virtual void push(lua_State *L);
    // The program owns the item from now on; Lua never deletes it.
    void takeOverFromLua() { mHeldByProgram = true; }
    bool isHeldByProgram() const { return mHeldByProgram; }
    bool canBeDeletedByLua() const { return !mHeldByProgram; }

    S32 getIndex() const { return mIndex; }
    S32 getSize() const { return mSize; }
    void setSize(S32 size) { mSize = size; }
    MenuUserInterface *getMenu() const { return mMenu; }
    void setMenu(MenuUserInterface *menu) { mMenu = menu; }
    const Color &getColor(bool isSelected) const { return isSelected ? mSelectedColor : mUnselectedColor; }
    void setUnselectedColor(const Color &color) { mUnselectedColor = color; }
    void setHelp(const std::string &help) { mHelp = help; }
    std::string getLabel() const { return mDisplayValue; }
    std::string getHelp() const { return mHelp; }
    InputCode getKey1() const { return mKey1; }
    InputCode getKey2() const { return mKey2; }
    const std::string &getPrompt() const { return mPrompt; }

  protected:
    void setFields(S32 index, const std::string &label, MenuItemCallback callback, const std::string &help,
                   InputCode key1, InputCode key2);
    // The client game of the owning menu; null outside a menu.
    UIClientGame *getMenuGame() const;
    // The callback, when there is one, with the menu's client game.
    void runCallback(S32 index);

    S32 mIndex;
    S32 mSize;
    std::string mDisplayValue;
    std::string mHelp;
    MenuUserInterface *mMenu = nullptr;
    Color mSelectedColor;
    Color mUnselectedColor;
    bool mEnterAdvancesItem;
    MenuItemCallback mCallback;
    std::string mPrompt;
    InputCode mKey1;
    InputCode mKey2;
    U8 *mLuaProxyDefunct;
    bool mHeldByProgram = false;
};

using MenuItemPtr = std::shared_ptr<MenuItem>;

// A plain line without prompt, in its own colour when not selected.
class MessageMenuItem : public MenuItem
{
  public:
    MessageMenuItem(const std::string &label, const Color &color);
};

// The base of items that show a value beside their label.
class ValueMenuItem : public MenuItem
{
  public:
    ValueMenuItem(const std::string &label, MenuItemCallback callback, const std::string &help,
                  InputCode key1 = KEY_UNMATCHED, InputCode key2 = KEY_UNMATCHED);

    void initialize() override;
    void setSelectedValueColor(const Color &color) override;
    void setUnselectedValueColor(const Color &color) override;

    const Color &getValueColor(bool isSelected) const
    {
        return isSelected ? mSelectedValueColor : mUnselectedValueColor;
    }

  protected:
    // The label and the value text as a pair centred on x.
    void renderPair(S32 x, S32 y, S32 textSize, bool isSelected, const std::string &value);
    S32 getPairWidth(S32 textSize, const std::string &value) const;

    Color mSelectedValueColor;
    Color mUnselectedValueColor;
};

class PlayerMenuItem : public MenuItem
{
  public:
    PlayerMenuItem(S32 index, const std::string &name, MenuItemCallback callback, InputCode key1,
                   PlayerType playerType);

    using MenuItem::render;
    MenuItemType getItemType() const override;
    void render(S32 x, S32 y, S32 textSize, bool isSelected) override;
    S32 getWidth(S32 textSize) override;
    void activatedWithShortcutKey() override;

    // The prefix of the player type, then the name.
    std::string getText() const;

  private:
    PlayerType mPlayerType;
};

// A team with its player and robot counts and its score, in the team's
// colour; the team is read each time the line is drawn.
class TeamMenuItem : public MenuItem
{
  public:
    TeamMenuItem(S32 index, const Team *team, MenuItemCallback callback, InputCode key1, bool isCurrent);

    using MenuItem::render;
    MenuItemType getItemType() const override;
    void render(S32 x, S32 y, S32 textSize, bool isSelected) override;
    S32 getWidth(S32 textSize) override;
    void activatedWithShortcutKey() override;

    std::string getText() const;

  private:
    const Team *mTeam;
    bool mIsCurrent;
};

} // namespace Vyn
