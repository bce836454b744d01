/*
 * Turns the quick-chat sections of the INI file into a flat list of nodes, where order and depth
 * stand for the menu's tree, and supplies a default set when the file has no group. Section names
 * alone carry the structure: a prefix marks a group or a top-tier message, and a message belongs
 * to the group whose name precedes its underscore. For a first run, writeQuickChatMessages has to
 * come before loadQuickChatMessages, which invents no sections and would produce just the two
 * boundary nodes from an empty file.
 */
#include "config/QuickChatMessages.h"

#include "core/StringUtils.h"

#include <algorithm>

namespace Vyn
{

namespace
{
// Holds only the help comments. The name lacks the "Group" part of GroupPrefix, so the section is
// never taken for a group.
const char *const HelpSection = "QuickChatMessages";
const std::string GroupPrefix = "QuickChatMessagesGroup";
// The underscore after "QuickChat" keeps this prefix apart from GroupPrefix: no section name can
// begin with both.
const std::string TopTierPrefix = "QuickChat_Message";

// Top-tier messages share this depth with the groups, as they sit beside them in the menu;
// messages inside a group are one level deeper.
constexpr TNL::S32 GroupDepth = 1;
constexpr TNL::S32 MessageDepth = 2;

// One default section; groups have no message.
struct DefaultItem
{
    const char *section;
    const char *key;
    const char *button; // "" for no button
    const char *caption;
    const char *message;
};

// The groups whose items go to all players; the others go to the team.
const char *const GlobalGroups[] = {"QuickChatMessagesGroup1", "QuickChatMessagesGroup7"};

const std::vector<std::string> QuickChatHelp = {
    "----------------",
    " The structure of the QuickChatMessages sections is a bit complicated.  The structure reflects the",
    " way the messages are displayed in the QuickChat menu, so make sure you are familiar with that before",
    " you start modifying these items. Messages are grouped, and each group has a Caption (short name",
    " shown on screen), a Key (the shortcut key used to select the group), and a Button (a shortcut button",
    " used when in joystick mode).  If the Button is \"Undefined key\", then that item will not be shown",
    " in joystick mode, unless the  setting is true.  Groups can be defined in",
    " any order, but will be displayed sorted by [section] name.  Groups are designated by the",
    " [QuickChatMessagesGroupXXX] sections, where XXX is a unique suffix, usually a number.",
    " ",
    " Each group can have one or more messages, as specified by the [QuickChatMessagesGroupXXX_MessageYYY]",
    " sections, where XXX is the unique group suffix, and YYY is a unique message suffix.  Again, messages",
    " can be defined in any order, and will appear sorted by their [section] name.  Key, Button, and",
    " Caption serve the same purposes as in the group definitions. Message is the actual message text that",
    " is sent, and MessageType should be either \"Team\" or \"Global\", depending on which users the",
    " message should be sent to.  You can mix Team and Global messages in the same section, but it may be",
    " less confusing not to do so.",
    " ",
    " Messages can also be added to the top-tier of items, by specifying a section like",
    " [QuickChat_MessageZZZ].",
    " ",
    " Note that no quotes are required around Messages or Captions, and if included, they will be sent as",
    " part of the message. Also, if you bullocks things up too badly, simply delete all QuickChatMessage",
    " sections, and they will be regenerated the next time you run the game (though your modifications",
    " will be lost).",
    " ",
    " Note that you can also use the QuickChat functionality to create shortcuts to commonly run /commands",
    " by setting the MessageType to \"Command\".  For example, if you define a QuickChat message to be",
    " \"addbots 2\" (without quotes, and without a slash), and the MessageType to \"Command\" (also",
    " without quotes), 2 robots will be added to the game when you press the appropriate keys.  You can",
    " use this functionality to assign commonly used commands to joystick buttons or short keyboard",
    " sequences.",
    "----------------",
};

// The first entry must be a group, because writeDefaultItem returns before the message text for
// it. Groups have a null message, which keeps the Message key out of their sections. Each
// message's section name must be its group's name plus an underscore and a suffix, or the loader
// will not find it under that group.
const DefaultItem DefaultTree[] = {
    {"QuickChatMessagesGroup1", "G", "Button 6", "Global", nullptr},
    {"QuickChatMessagesGroup1_Message1", "A", "Button 1", "No Problem", "No Problemo."},
    {"QuickChatMessagesGroup1_Message2", "T", "Button 2", "Thanks", "Thanks."},
    {"QuickChatMessagesGroup1_Message3", "X", "", "You idiot!", "You idiot!"},
    {"QuickChatMessagesGroup1_Message4", "E", "Button 3", "Duh", "Duh."},
    {"QuickChatMessagesGroup1_Message5", "C", "", "Crap", "Ah Crap!"},
    {"QuickChatMessagesGroup1_Message6", "D", "Button 4", "Damnit", "Dammit!"},
    {"QuickChatMessagesGroup1_Message7", "S", "Button 5", "Shazbot", "Shazbot!"},
    {"QuickChatMessagesGroup1_Message8", "Z", "Button 6", "Doh", "Doh!"},
    {"QuickChatMessagesGroup2", "D", "Button 5", "Defense", nullptr},
    {"QuickChatMessagesGroup2_Message1", "G", "", "Defend Our Base", "Defend our base."},
    {"QuickChatMessagesGroup2_Message2", "D", "Button 1", "Defending Base", "Defending our base."},
    {"QuickChatMessagesGroup2_Message3", "Q", "Button 2", "Is Base Clear?", "Is our base clear?"},
    {"QuickChatMessagesGroup2_Message4", "C", "Button 3", "Base Clear", "Base is secured."},
    {"QuickChatMessagesGroup2_Message5", "T", "Button 4", "Base Taken", "Base is taken."},
    {"QuickChatMessagesGroup2_Message6", "N", "Button 5", "Need More Defense", "We need more defense."},
    {"QuickChatMessagesGroup2_Message7", "E", "Button 6", "Enemy Attacking Base",
     "The enemy is attacking our base."},
    {"QuickChatMessagesGroup2_Message8", "A", "", "Attacked", "We are being attacked."},
    {"QuickChatMessagesGroup3", "F", "Button 4", "Flag", nullptr},
    {"QuickChatMessagesGroup3_Message1", "F", "Button 1", "Get enemy flag", "Get the enemy flag."},
    {"QuickChatMessagesGroup3_Message2", "R", "Button 2", "Return our flag", "Return our flag to base."},
    {"QuickChatMessagesGroup3_Message3", "S", "Button 3", "Flag secure", "Our flag is secure."},
    {"QuickChatMessagesGroup3_Message4", "H", "Button 4", "Have enemy flag", "I have the enemy flag."},
    {"QuickChatMessagesGroup3_Message5", "E", "Button 5", "Enemy has flag", "The enemy has our flag!"},
    {"QuickChatMessagesGroup3_Message6", "G", "Button 6", "Flag gone", "Our flag is not in the base!"},
    {"QuickChatMessagesGroup4", "S", "", "Incoming Enemies - Direction", nullptr},
    {"QuickChatMessagesGroup4_Message1", "S", "", "Incoming South", "*** INCOMING SOUTH ***"},
    {"QuickChatMessagesGroup4_Message2", "E", "", "Incoming East", "*** INCOMING EAST  ***"},
    {"QuickChatMessagesGroup4_Message3", "W", "", "Incoming West", "*** INCOMING WEST  ***"},
    {"QuickChatMessagesGroup4_Message4", "N", "", "Incoming North", "*** INCOMING NORTH ***"},
    {"QuickChatMessagesGroup4_Message5", "V", "", "Incoming Enemies", "Incoming enemies!"},
    {"QuickChatMessagesGroup5", "V", "Button 3", "Quick", nullptr},
    {"QuickChatMessagesGroup5_Message1", "J", "", "Capture the objective", "Capture the objective."},
    {"QuickChatMessagesGroup5_Message2", "O", "", "Go on the offensive", "Go on the offensive."},
    {"QuickChatMessagesGroup5_Message3", "A", "Button 1", "Attack!", "Attack!"},
    {"QuickChatMessagesGroup5_Message4", "W", "Button 2", "Wait for signal", "Wait for my signal to attack."},
    {"QuickChatMessagesGroup5_Message5", "V", "Button 3", "Help!", "Help!"},
    {"QuickChatMessagesGroup5_Message6", "E", "Button 4", "Regroup", "Regroup."},
    {"QuickChatMessagesGroup5_Message7", "G", "Button 5", "Going offense", "Going offense."},
    {"QuickChatMessagesGroup5_Message8", "Z", "Button 6", "Move out", "Move out."},
    {"QuickChatMessagesGroup6", "R", "Button 2", "Reponses", nullptr},
    {"QuickChatMessagesGroup6_Message1", "A", "Button 1", "Acknowledge", "Acknowledged."},
    {"QuickChatMessagesGroup6_Message2", "N", "Button 2", "No", "No."},
    {"QuickChatMessagesGroup6_Message3", "Y", "Button 3", "Yes", "Yes."},
    {"QuickChatMessagesGroup6_Message4", "S", "Button 4", "Sorry", "Sorry."},
    {"QuickChatMessagesGroup6_Message5", "T", "Button 5", "Thanks", "Thanks."},
    {"QuickChatMessagesGroup6_Message6", "D", "Button 6", "Don't know", "I don't know."},
    {"QuickChatMessagesGroup7", "T", "Button 1", "Taunts", nullptr},
    {"QuickChatMessagesGroup7_Message1", "R", "", "Rawr", "RAWR!"},
    {"QuickChatMessagesGroup7_Message2", "C", "Button 1", "Come get some!", "Come get some!"},
    {"QuickChatMessagesGroup7_Message3", "D", "Button 2", "Dance!", "Dance!"},
    {"QuickChatMessagesGroup7_Message4", "X", "Button 3", "Missed me!", "Missed me!"},
    {"QuickChatMessagesGroup7_Message5", "W", "Button 4", "I've had worse...", "I've had worse..."},
    {"QuickChatMessagesGroup7_Message6", "Q", "Button 5", "How'd THAT feel?", "How'd THAT feel?"},
    {"QuickChatMessagesGroup7_Message7", "E", "Button 6", "Yoohoo!", "Yoohoo!"},
};

bool startsWith(const std::string &text, const std::string &prefix)
{
    // A text shorter than the prefix compares as unequal and gives false. Position 0 is valid even
    // for an empty text, so compare cannot throw here.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isGroupSection(const std::string &name)
{
    // Message sections start with the group prefix too, and the underscore is what tells them
    // apart: "QuickChatMessagesGroup1" passes, "QuickChatMessagesGroup1_Message1" does not. A
    // group's own suffix must therefore contain no underscore.
    return startsWith(name, GroupPrefix) && name.find('_') == std::string::npos;
}

// Names of the sections that begin with prefix (exact case) and pass the
// filter, sorted without regard to case and returned last first.
std::vector<std::string> sectionsLastFirst(const CIniFile &ini, const std::string &prefix, bool groupsOnly)
{
    std::vector<std::string> names;
    for (TNL::S32 i = 0; i < ini.getSectionCount(); i++)
    {
        std::string name = ini.getSectionName(i);
        if (startsWith(name, prefix) && (!groupsOnly || isGroupSection(name))) names.push_back(name);
    }
    // Names are compared as text, not by number, so Group10 sorts before Group2 and, after the
    // reversal below, comes after it in the result.
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    std::reverse(names.begin(), names.end());
    return names;
}

TNL::S32 readInputCode(const CIniFile &ini, const std::string &section, const char *key, const char *defName,
                       const KeyNameToInputCode &toInputCode)
{
    std::string name = ini.getValue(section, key, defName);
    // An empty name means that no key or button is assigned, so it gets the special code and is
    // not passed to the converter. The default button texts of "" end up here.
    return name.empty() ? QuickChatNoInputCode : toInputCode(name);
}

QuickChatNode readNode(const CIniFile &ini, const std::string &section, TNL::S32 depth, bool isMessage,
                       const KeyNameToInputCode &toInputCode)
{
    // Each value has a fallback, so a section with just a Caption still yields a usable node: key
    // "A", "Button 1", sent to the team.
    QuickChatNode node;
    node.depth = depth;
    node.isMsgItem = isMessage;
    node.keyCode = readInputCode(ini, section, "Key", "A", toInputCode);
    node.buttonCode = readInputCode(ini, section, "Button", "Button 1", toInputCode);
    // Lower-cased so that "Team", "team" and "TEAM" mean the same. Global has no flag of its own:
    // any type other than team or command, a misspelt one included, leaves both flags false.
    std::string type = lcase(ini.getValue(section, "MessageType", "Team"));
    node.teamOnly = type == "team";
    node.commandOnly = type == "command";
    node.caption = ini.getValue(section, "Caption", "Caption");
    // Groups carry no text to send, so the Message key is looked up for messages only.
    if (isMessage) node.msg = ini.getValue(section, "Message", "Message");
    return node;
}

// Decides whether the defaults are written. A single group of any name is enough to hold them
// back, so a default group the user has deleted does not return while another remains. Top-tier
// messages do not count as groups.
bool fileHasGroup(const CIniFile &ini)
{
    for (TNL::S32 i = 0; i < ini.getSectionCount(); i++)
        if (isGroupSection(ini.getSectionName(i))) return true;
    return false;
}

std::string defaultMessageType(const std::string &section)
{
    // The underscore is added before the prefix test so that only the group's own messages match.
    // "QuickChatMessagesGroup1_Message3" is Global, whereas "QuickChatMessagesGroup10_Message1"
    // does not begin with "QuickChatMessagesGroup1_" and stays Team.
    for (const char *group : GlobalGroups)
        if (section == group || startsWith(section, std::string(group) + "_")) return "Global";
    return "Team";
}

// Writes one default section. The firstGroup flag changes only the order in which keys are set,
// Caption before MessageType, and ends the work early because a group has no message.
void writeDefaultItem(CIniFile &ini, const DefaultItem &item, bool firstGroup)
{
    std::string type = defaultMessageType(item.section);
    ini.setValue(item.section, "Key", item.key, true);
    ini.setValue(item.section, "Button", item.button, true);
    if (firstGroup)
    {
        ini.setValue(item.section, "Caption", item.caption, true);
        ini.setValue(item.section, "MessageType", type, true);
        return;
    }
    ini.setValue(item.section, "MessageType", type, true);
    ini.setValue(item.section, "Caption", item.caption, true);
    // A null message marks a group; testing it also avoids building a string from a null pointer.
    if (item.message) ini.setValue(item.section, "Message", item.message, true);
}
} // namespace

QuickChatNode::~QuickChatNode() = default;

// Appends to nodeTree without clearing it, so the caller must pass an empty vector to get a single
// tree. Each group is followed directly by its messages, and siblings come last name first. With
// one top-tier message and groups 1 and 2 of two messages each, the order is: boundary, top-tier
// message, Group2, its Message2, its Message1, Group1, its Message2, its Message1, boundary.
void loadQuickChatMessages(const CIniFile &ini, std::vector<QuickChatNode> &nodeTree,
                           const KeyNameToInputCode &toInputCode)
{
    // A boundary node with default values; its counterpart closes the list, so real nodes always
    // have a neighbour on both sides.
    nodeTree.emplace_back();
    for (const std::string &section : sectionsLastFirst(ini, TopTierPrefix, false))
        nodeTree.push_back(readNode(ini, section, GroupDepth, true, toInputCode));

    for (const std::string &group : sectionsLastFirst(ini, GroupPrefix, true))
    {
        nodeTree.push_back(readNode(ini, group, GroupDepth, false, toInputCode));
        // Messages are looked up only through an existing group, so a message section without its
        // group section never reaches the tree. The added underscore stops Group1 from collecting
        // the messages of Group10. The match is exact in case, so both names must be spelled
        // alike.
        for (const std::string &message : sectionsLastFirst(ini, group + "_", false))
            nodeTree.push_back(readNode(ini, message, MessageDepth, true, toInputCode));
    }
    nodeTree.emplace_back();
}

void writeQuickChatMessages(CIniFile &ini)
{
    // Comes before the check for groups, so files with the user's own messages are offered the
    // instructions too.
    addSectionHelp(ini, HelpSection, QuickChatHelp);
    if (fileHasGroup(ini)) return;
    bool first = true;
    for (const DefaultItem &item : DefaultTree)
    {
        writeDefaultItem(ini, item, first);
        first = false;
    }
}

} // namespace Vyn
