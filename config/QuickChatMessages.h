// The quick-chat tree: prepared chat messages and commands that a player picks
// with two key presses, configured in the main INI file as a family of
// QuickChatMessages* sections.
#pragma once

#include "config/IniFile.h"
#include "tnl/tnlTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace Vyn
{

// The input code of a key name that matches no key: the item has no key or
// no button.
constexpr TNL::S32 QuickChatNoInputCode = 274;

// One node of the tree, which is a flat list in depth-first order opened and
// closed by a boundary node (a default-constructed one).
struct QuickChatNode
{
    QuickChatNode() = default;
    QuickChatNode(const QuickChatNode &) = default;
    QuickChatNode &operator=(const QuickChatNode &) = default;
    virtual ~QuickChatNode();

    TNL::S32 depth = 0;                      // 0 boundary, 1 group or top-tier message, 2 message of a group
    TNL::S32 keyCode = QuickChatNoInputCode; // input code in keyboard mode
    TNL::S32 buttonCode = QuickChatNoInputCode; // input code in joystick mode
    bool teamOnly = false;
    bool commandOnly = false; // msg is run as a chat command
    std::string caption;
    std::string msg; // empty for groups and boundary nodes
    bool isMsgItem = false;
};

// Turns a key or button name into its input code, without regard to case;
// QuickChatNoInputCode for a name that is no key.
using KeyNameToInputCode = std::function<TNL::S32(const std::string &)>;

// Appends one complete tree built from the quick-chat sections of ini to
// nodeTree. Siblings stand in descending order of section name, top-tier
// messages ahead of the groups. Never fails.
void loadQuickChatMessages(const CIniFile &ini, std::vector<QuickChatNode> &nodeTree,
                           const KeyNameToInputCode &toInputCode);

// Adds the QuickChatMessages section with its help while it has no comments,
// and the default groups and messages when the file holds no group section.
void writeQuickChatMessages(CIniFile &ini);

} // namespace Vyn
