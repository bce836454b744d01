// The key definition screen: two columns of actions with the key or
// controller button bound to each in the current input mode, keys bound
// twice drawn red, a capture of the next key for the selected action
// (reserved keys refused with a fading message) and the INI file written on
// leaving. Made by the screen manager on first use; the rows follow the
// input mode at each activation. Main thread only.
#pragma once

#include "client/ui/UserInterface.h"
#include "config/BindingSet.h"
#include "core/Timer.h"

#include <string>
#include <vector>

namespace Vyn
{

constexpr U32 KeyDefErrorMessageMs = 6000;
constexpr S32 KeyDefFirstRowY = 130;
constexpr S32 KeyDefRowHeight = 30;
constexpr S32 KeyDefTextOffset = 5;

inline constexpr const char *KeyDefReservedFKeysMessage =
    "Keys F1 - F12 are reserved.  You cannot redefine them.  Sorry!";
inline constexpr const char *KeyDefReservedCtrlMessage =
    "Control key is reserved.  You cannot use it for binding.  Sorry!";

class KeyDefMenuItem
{
  public:
    KeyDefMenuItem(const char *text, S32 column, BindingName binding, const char *helpString);
    virtual ~KeyDefMenuItem();

    const char *text;
    S32 column; // 1 (left) or 2 (right)
    BindingName binding;
    const char *helpString;
};

class KeyDefMenuUserInterface : public UserInterface
{
  public:
    explicit KeyDefMenuUserInterface(UIClientGame *game);
    ~KeyDefMenuUserInterface() override;

    void render() override;
    void idle(U32 timeDelta) override;
    void onActivate() override;
    bool onKeyDown(InputCode code) override;
    void onMouseMoved() override;

    // ---- For tests and the drawing ----
    const std::vector<KeyDefMenuItem> &getItems() const { return mItems; }
    S32 getSelectedIndex() const { return mSelectedIndex; }
    S32 getChangingItem() const { return mChangingItem; }
    const std::string &getMenuTitle() const { return mMenuTitle; }
    const std::string &getErrorMessage() const { return mErrorMessage; }
    U32 getErrorTimeLeft() const { return mErrorMsgTimer.getCurrent(); }
    static S32 getFirstItemInCol2() { return mFirstItemInCol2; }
    // At least two rows (this one included) have the row's code bound.
    bool isDuplicate(S32 index) const;

  private:
    void buildItems();
    bool captureKey(InputCode code);
    void showError(const char *message);
    void moveAcross();
    void renderRow(S32 index, S32 canvasWidth) const;

    Timer mErrorMsgTimer;
    std::string mErrorMessage;
    std::vector<KeyDefMenuItem> mItems;
    static S32 mFirstItemInCol2;
    S32 mMaxMenuItemsInAnyCol = 0;
    std::string mMenuTitle;
    std::string mMenuSubTitle;
    std::string mMenuFooter;
    S32 mSelectedIndex = 0;
    S32 mChangingItem = -1;
};

} // namespace Vyn
