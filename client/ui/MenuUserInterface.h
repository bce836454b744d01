// The screen behind every list menu: a title and subtitle, a column of menu
// items of which one is selected, selection by keyboard, joystick and mouse,
// shortcut keys, paging of lists longer than the canvas holds, the selected
// item's help and editing hints, a navigation footer and a fading notice.
// Each concrete menu fills its items (normally when activated) and answers
// through the items' callbacks and its onEscape.
//
// The variant with an introduction (the main and name-entry menus) shows the
// splash screen the first time such a menu is activated in the process,
// fades in from black and draws the logo over the menu.
//
// Main thread only; drawing needs the video system's context and the fonts.
#pragma once

#include "client/ui/MenuItem.h"
#include "client/ui/UserInterface.h"
#include "core/Timer.h"

#include <string>
#include <vector>

namespace Vyn
{

constexpr S32 NormalMenuTextSize = 23;
constexpr S32 SmallMenuTextSize = 15;
constexpr S32 MenuItemGap = 18;
constexpr S32 MenuReservedHeight = 150; // canvas height without rows: title, help and footer
constexpr U32 MenuScrollStepMs = 100;   // rows scroll this often under a resting pointer
constexpr U32 NoticeFadeMs = 1000;      // a notice fades out over its last second
constexpr U32 IntroFadeInMs = 400;

inline constexpr const char *DefaultMenuTitle = "Menu:";
inline constexpr const char *KeyboardMenuFooter = "UP, DOWN to choose | ENTER to select | ESC exits menu";

class MenuUserInterface : public UserInterface
{
  public:
    explicit MenuUserInterface(UIClientGame *game);
    MenuUserInterface(UIClientGame *game, const std::string &title);
    ~MenuUserInterface() override;

    // ---- Screen operations ----

    void render() override;
    void idle(U32 timeDelta) override;
    void onActivate() override;   // selection and scroll back to the top
    void onReactivate() override; // keeps them
    bool onKeyDown(InputCode code) override;
    void onKeyUp(InputCode code) override;
    void onTextInput(char ch) override;
    void onMouseMoved() override;

    // ---- Added by menus ----

    // Drawn last, over the menu.
    virtual void renderExtras();
    // Back to the defaults (title "Menu:", first item selected, no scroll).
    virtual void initialize();
    // y of the top of the first row.
    virtual S32 getYStart() const;
    virtual S32 getTextSize(S32 size) const; // 23 normal, 15 small
    virtual S32 getGap(S32 size) const;      // 18
    // The items' shortcut keys.
    virtual bool processMenuSpecificKeys(InputCode code);
    // Item keys, navigation, activation and Esc.
    virtual bool processKeys(InputCode code);
    // The row under the mouse pointer.
    virtual S32 getSelectedMenuItem();
    virtual void onEscape();

    // ---- Items ----

    // The menu takes part in owning the item.
    void addMenuItem(MenuItem *item);
    void addMenuItem(const MenuItemPtr &item);
    MenuItem *getMenuItem(S32 index) const; // index must name an item
    S32 getMenuItemCount() const { return S32(mMenuItems.size()); }
    void clearMenuItems();
    // By label, case ignored; not stable.
    void sortMenuItems();
    // The first item from the selection on (from the next one for a prefix
    // shorter than two characters), wrapping, whose value in lower case
    // begins with the lower-case prefix; the selection when none does.
    S32 selectFirstItemStartingWith(const std::string &prefix) const;
    // getValue of every item, in list order.
    void getMenuResponses(std::vector<std::string> &responses) const;
    S32 getTotalMenuItemHeight() const;

    // A box with text whose top edge is at top, for ms milliseconds.
    void showFadingNotice(U32 ms, S32 top, const std::string &text);
    void *getAssociatedObject() const { return mAssociatedObject; }
    void setAssociatedObject(void *object) { mAssociatedObject = object; }

    // ---- State, for the menus and their tests ----

    S32 getSelectedIndex() const { return mSelectedIndex; }
    void setSelectedIndex(S32 index) { mSelectedIndex = index; }
    S32 getFirstVisibleItem() const { return mFirstVisibleItem; }
    S32 getMaxMenuItemsShown() const { return mMaxMenuItemsShown; }
    bool isItemSelectedWithMouse() const { return mItemSelectedWithMouse; }
    bool isScrolling() const;
    // The row count drawn: all items, or as many as fit.
    S32 getRowCount() const;
    const std::string &getMenuTitle() const { return mMenuTitle; }
    void setMenuTitle(const std::string &title) { mMenuTitle = title; }
    void setMenuSubtitle(const std::string &subtitle) { mMenuSubtitle = subtitle; }
    void setMenuSubtitleColor(const Color &color) { mMenuSubtitleColor = color; }
    void setRenderInstructions(bool render) { mRenderInstructions = render; }
    void setRenderSpecialInstructions(bool render) { mRenderSpecialInstructions = render; }
    void setIgnoreNextMouseEvent() { mIgnoreNextMouseEvent = true; }

  protected:
    // The selected item, or null when the selection names none.
    MenuItemPtr getSelectedItem() const;
    bool hasSelection() const;
    S32 getMaxFirstItem() const;
    S32 clampFirstItem(S32 first) const;
    // The top row for the selection (one row of context kept for the
    // keyboard), stored as the first visible item.
    S32 updateFirstVisibleItem();
    void trackMouse();
    void selectNextItem();
    void selectPreviousItem();
    // A local server reading levels takes every key; Esc abandons hosting.
    bool handleKeyWhileLoadingLevels(InputCode code);

    void renderRows();
    void renderScrollArrows() const;
    void renderItemHelp() const;
    void renderFooter() const;
    void renderJoystickFooter() const;
    void renderNotice() const;

    Timer mScrollTimer;
    Timer mNoticeTimer;
    S32 mNoticeTop = 0;
    std::string mNoticeText;
    bool mKeyRepeat = false;
    bool mKeyDown = false;
    std::vector<MenuItemPtr> mMenuItems;
    S32 mMaxMenuItemsShown = 0;
    S32 mFirstVisibleItem = 0;
    bool mRenderInstructions = true;
    bool mRenderSpecialInstructions = true;
    bool mIgnoreNextMouseEvent = false;
    void *mAssociatedObject = nullptr;
    bool mItemSelectedWithMouse = false;
    S32 mSelectedIndex = 0; // compared unsigned: at or beyond the count, none
    std::string mMenuTitle;
    std::string mMenuSubtitle;
    Color mMenuSubtitleColor;
};

class MenuUserInterfaceWithIntroductoryAnimation : public MenuUserInterface
{
  public:
    explicit MenuUserInterfaceWithIntroductoryAnimation(UIClientGame *game);

    void render() override;
    void idle(U32 timeDelta) override;
    // The first time in the process: the splash screen (remembering this
    // menu) and the fade. Never the menu base's: selection and scroll stay
    // from one activation to the next.
    void onActivate() override;
    // Swallows the one key that ends the introduction.
    bool onKeyDown(InputCode code) override;
    // A key the splash hands on as it ends acts on the menu.
    bool onKeyHandedOn(InputCode code);

    // The process-wide flag that the introduction is still to come.
    static bool isIntroductionPending();
    static void setIntroductionPending(bool pending);

  protected:
    Timer mFadeInTimer;
    bool mSkipFirstKey = false;
};

} // namespace Vyn
