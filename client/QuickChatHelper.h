// The quick-chat menu of the play screen: the groups and messages of the
// process-wide quick-chat tree (read from the INI file at start-up), picked
// by their keys, or by their buttons in joystick mode. Picking a group
// shows its messages; picking a message sends it at once (to the team or
// to everyone) or runs it as a chat command, and closes the menu. Main
// thread only.
#pragma once

#include "client/HelperMenu.h"

#include <array>
#include <vector>

namespace Vyn
{

struct QuickChatNode;

class QuickChatHelper : public HelperMenu
{
  public:
    QuickChatHelper();
    ~QuickChatHelper() override;

    void onActivated() override;
    void render() override;
    bool processInputCode(InputCode code) override;
    bool isMovementDisabled() const override { return false; }
    HelperType getType() const override { return QuickChatHelperType; }

    // Index of the node whose children are shown.
    S32 getCurrentNode() const { return mCurrentNode; }
    // The options shown now; each itemValue is its node's index.
    const std::vector<OverlayMenuItem> &getMenuItems() const { return mMenuItems[mCurrentItems]; }

  private:
    // Makes node the current one and lists its children, last to first.
    void buildMenu(S32 node);
    void sendMessage(const QuickChatNode &node);

    S32 mCurrentNode = 0;
    // The current list and the one before it, drawn as the outgoing level.
    std::array<std::vector<OverlayMenuItem>, 2> mMenuItems;
    size_t mCurrentItems = 0;
    S32 mItemWidth = -1; // widest caption of the tree; -1 until measured
};

} // namespace Vyn
