// The common base of the play screen's slide-out helpers (the chat entry,
// quick chat, the loadout picker, the engineer's menu, the team-shuffle
// preview): a panel that slides in from the left edge with a list of
// options, each with its key symbol, a title, an optional legend and a
// cancel line, and the default key handling that closes it. The helper
// manager owns every helper and keeps the stack of active ones. Main
// thread only; drawing needs the video system's context.
#pragma once

#include "client/ui/AToBScroller.h"
#include "client/ui/SlideOutWidget.h"
#include "config/InputCode.h"
#include "core/Color.h"

#include <string>

namespace Vyn
{

using namespace TNL;

class ClientGame;
class HelperManager;
class UIManager;

enum HelperType : S32
{
    ChatHelperType = 0,
    QuickChatHelperType = 1,
    LoadoutHelperType = 2,
    EngineerHelperType = 3,
    TeamShuffleHelperType = 4,
    HelperTypeCount = 5,
};

constexpr S32 HelperRowHeight = 22;
constexpr S32 HelperLeftMargin = 8;
constexpr S32 HelperGap = 9;
constexpr S32 HelperPanelTop = 175;
constexpr S32 HelperTitleY = 184;
constexpr S32 HelperTitleSize = 20;
constexpr S32 HelperSeparatorY = 216;
constexpr S32 HelperSeparatorInset = 20;
constexpr S32 HelperPreviousItemsY = 226;
constexpr S32 HelperItemsY = 224;
constexpr S32 HelperItemTextSize = 15;
constexpr S32 HelperLegendTextSize = 11;
constexpr S32 HelperLegendGap = 7;
constexpr S32 HelperBottomBase = 271; // the panel's bottom with no options
constexpr S32 HelperNoLegendSaving = 18;
constexpr S32 HelperLegendFromBottom = 49;
constexpr S32 HelperCancelFromBottom = 10;

// One option of a helper's list.
struct OverlayMenuItem
{
    InputCode key;    // picks it on the keyboard
    InputCode button; // picks it on a controller
    bool shown;
    S32 itemValue; // what it stands for; each helper its own meaning
    const char *name;
    const Color *nameColor;
    const char *help; // drawn after the name; may be empty
    const Color *helpColor;
    const Color *keyColor; // null: the symbol's own colours
};

class HelperMenu : public UI::SlideOutWidget, public UI::AToBScroller
{
  public:
    HelperMenu();
    ~HelperMenu() override;

    void initialize(ClientGame *game, HelperManager *manager);
    // The slide's hidden fraction (the scroller has its own).
    using UI::SlideOutWidget::getFraction;

    void idle(U32 timeDelta) override;
    void onActivated() override;   // starts sliding open
    void onWidgetClosed() override; // the manager forgets the closing helper

    virtual std::string getCancelMessage() const { return ""; }
    virtual InputCode getActivationKey() const { return KEY_NONE; }
    // Starts sliding closed and leaves the manager's stack.
    virtual void exitHelper();
    virtual void render() = 0;
    // Esc, the controller's Back and DPad Left close it; so does the
    // activation key, on the keyboard only. True when the code was taken.
    virtual bool processInputCode(InputCode code);
    virtual void onTextInput(char ch) {}
    virtual void activateHelp(UIManager *uiManager);
    virtual bool isMovementDisabled() const { return false; }
    virtual bool isChatDisabled() const { return true; }
    virtual HelperType getType() const = 0;

    // The whole panel; see the constants above.
    void drawItemMenu(const char *title, const OverlayMenuItem *items, S32 count, const OverlayMenuItem *prevItems,
                      S32 prevCount, const char **legendTexts, const Color **legendColors, S32 legendCount);
    // The widest name plus help at option size; -1 for no options.
    S32 getMaxItemWidth(const OverlayMenuItem *items, S32 count) const;
    // The widest key or button symbol of the shown options; 0 for none.
    S32 getButtonWidth(const OverlayMenuItem *items, S32 count) const;

  protected:
    bool isKeyboardMode() const;
    ClientGame *getClientGame() const { return mGame; }
    HelperManager *getManager() const { return mManager; }

    S32 mItemColumnWidth = 0;

  private:
    void drawMenuItems(const OverlayMenuItem *items, S32 count, S32 top, S32 buttonWidth) const;
    void renderLegend(S32 centreX, S32 y, const char **texts, const Color **colors, S32 count) const;
    void renderPressEscToCancel(S32 centreX, S32 y, const Color &color) const;

    ClientGame *mGame = nullptr;
    HelperManager *mManager = nullptr;
    S32 mLastBottom = HelperBottomBase;
    S32 mLastItemCount = 0;
};

} // namespace Vyn
