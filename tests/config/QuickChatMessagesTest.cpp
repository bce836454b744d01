/*
 * Checks how the quick-chat sections of an ini become a flat list of nodes, and when a save adds
 * the default messages. All of it runs in memory, with testInputCode turning key names into codes.
 * The list is a tree in preorder: depth gives the nesting, each group is followed by its messages,
 * and a boundary node of depth 0 stands at either end. Siblings come in descending order of their
 * section names, so the last section is the first entry.
 */
#include "config/QuickChatMessages.h"

#include "AllSections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{
using Tree = std::vector<QuickChatNode>;

// Starts from an empty list on each call, so the result shows just what the ini holds now.
Tree load(const CIniFile &ini)
{
    Tree tree;
    loadQuickChatMessages(ini, tree, testInputCode);
    return tree;
}

// Gives "depth:caption" for each node. Boundaries have no caption and appear as "0:", so one
// comparison covers order, nesting and both ends.
std::vector<std::string> captions(const Tree &tree)
{
    std::vector<std::string> out;
    for (const QuickChatNode &node : tree)
        out.push_back(std::to_string(node.depth) + ":" + node.caption);
    return out;
}

TEST(QuickChatMessages, NoSectionsGiveBoundariesNowAndDefaultsOnSave)
{
    CIniFile ini("unused");
    Tree tree = load(ini);
    // Loading alone does not supply defaults; they enter the ini with the write below.
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].keyCode, QuickChatNoInputCode);
    EXPECT_FALSE(tree[1].isMsgItem);

    writeQuickChatMessages(ini);
    EXPECT_EQ(ini.getSectionName(0), "QuickChatMessages");
    EXPECT_EQ(ini.getSectionCommentCount("QuickChatMessages"), 33);
    // One help section, 7 groups and 48 messages: 1 + 7 + 48 = 56, so the last index is 55.
    EXPECT_EQ(ini.getSectionCount(), 56);
    EXPECT_EQ(ini.getSectionName(1), "QuickChatMessagesGroup1");
    EXPECT_EQ(ini.getSectionName(55), "QuickChatMessagesGroup7_Message7");
    EXPECT_EQ(ini.getKeyName("QuickChatMessagesGroup1", 2), "Caption");
    EXPECT_EQ(ini.getKeyName("QuickChatMessagesGroup2", 2), "MessageType");
    // The key is there but empty, which means no button; an absent key would load as Button 1
    // instead.
    EXPECT_EQ(ini.getValue("QuickChatMessagesGroup4", "Button", "missing"), "");

    // The next start reads the defaults: 7 groups, 48 messages.
    tree = load(ini);
    EXPECT_EQ(tree.size(), 2u + 7 + 48);
    EXPECT_EQ(tree[1].caption, "Taunts"); // last group first in the list
    EXPECT_EQ(tree[1].keyCode, testInputCode("T"));
    EXPECT_EQ(tree[1].buttonCode, testInputCode("Button 1"));
    EXPECT_EQ(tree[2].msg, "Yoohoo!");
    EXPECT_FALSE(tree[2].teamOnly);
    auto incoming =
        std::find_if(tree.begin(), tree.end(),
                     [](const QuickChatNode &n) { return n.caption == "Incoming Enemies - Direction"; });
    // Once the group is found, incoming + 1 can be read, because at least the closing boundary
    // follows it.
    ASSERT_NE(incoming, tree.end());
    EXPECT_EQ(incoming->depth, 1);
    EXPECT_FALSE(incoming->isMsgItem);
    EXPECT_EQ(incoming->buttonCode, QuickChatNoInputCode);
    EXPECT_TRUE(incoming->teamOnly);
    EXPECT_EQ((incoming + 1)->caption, "Incoming Enemies"); // Message5, the last one, first
    EXPECT_EQ((incoming + 1)->depth, 2);
}

// Even a group without keys counts as the user's own set, so the save adds only the help section.
// The bare group loads with the caption "Caption".
TEST(QuickChatMessages, OneGroupOfTheUsersStopsTheDefaults)
{
    CIniFile ini("unused");
    ini.addSection("QuickChatMessagesGroup1");
    writeQuickChatMessages(ini);
    EXPECT_EQ(ini.getSectionCount(), 2);
    EXPECT_EQ(captions(load(ini)), (std::vector<std::string>{"0:", "1:Caption", "0:"}));
}

// Messages outside a group sit at depth 1 beside the groups, but only groups hold back the
// defaults.
TEST(QuickChatMessages, TopTierMessagesDoNotStopTheDefaults)
{
    CIniFile ini("unused");
    ini.setValue("QuickChat_Message1", "Caption", "one");
    ini.setValue("QuickChat_Message2", "Caption", "two");
    EXPECT_EQ(captions(load(ini)), (std::vector<std::string>{"0:", "1:two", "1:one", "0:"}));
    writeQuickChatMessages(ini);
    EXPECT_GE(ini.findSection("QuickChatMessagesGroup7_Message7"), 0);
}

// Names are compared as text: "Group2" ranks above "Group10" because '2' is greater than '1', and
// M2 above M10 likewise. A message whose group has no section is dropped, and so is a section
// whose name differs in case.
TEST(QuickChatMessages, SiblingsStandInDescendingSectionOrder)
{
    CIniFile ini("unused");
    ini.setValue("QuickChatMessagesGroup2", "Caption", "g2");
    ini.setValue("QuickChatMessagesGroup10", "Caption", "g10");
    ini.setValue("QuickChatMessagesGroup10_M2", "Caption", "g10m2");
    ini.setValue("QuickChatMessagesGroup10_M10", "Caption", "g10m10");
    ini.setValue("QuickChatMessagesGroup1_M1", "Caption", "orphan"); // group 1 does not exist
    ini.setValue("quickchatmessagesgroup3", "Caption", "wrong case");
    EXPECT_EQ(captions(load(ini)),
              (std::vector<std::string>{"0:", "1:g2", "1:g10", "2:g10m2", "2:g10m10", "0:"}));
}

TEST(QuickChatMessages, KeysOfAMessage)
{
    const struct
    {
        const char *type;
        bool team;
        bool command;
    } cases[] = {{"TEAM", true, false},
                 {"team", true, false},
                 {"Command", false, true},
                 {"", false, false},
                 {"Globl", false, false}};
    for (const auto &c : cases)
    {
        CIniFile ini("unused");
        ini.setValue("QuickChat_Message1", "MessageType", c.type);
        // An unknown key name and an empty one both end as no code, not as the default.
        ini.setValue("QuickChat_Message1", "Key", "NoSuchKey");
        ini.setValue("QuickChat_Message1", "Button", "");
        Tree tree = load(ini);
        EXPECT_EQ(tree[1].teamOnly, c.team) << c.type;
        EXPECT_EQ(tree[1].commandOnly, c.command) << c.type;
        EXPECT_EQ(tree[1].keyCode, QuickChatNoInputCode);
        EXPECT_EQ(tree[1].buttonCode, QuickChatNoInputCode);
    }

    // With no keys at all, each field takes its default. Note the message type: absent means team
    // only, while empty or misspelt text means neither flag.
    CIniFile bare("unused");
    bare.addSection("QuickChat_MessageX");
    QuickChatNode node = load(bare)[1];
    EXPECT_EQ(node.keyCode, testInputCode("A"));
    EXPECT_EQ(node.buttonCode, testInputCode("Button 1"));
    EXPECT_TRUE(node.teamOnly);
    EXPECT_EQ(node.caption, "Caption");
    EXPECT_EQ(node.msg, "Message");
    EXPECT_TRUE(node.isMsgItem);
}

TEST(QuickChatMessages, ExistingCommentIsLeftAlone)
{
    CIniFile ini("unused");
    ini.addSectionComment("QuickChatMessages", "edited");
    writeQuickChatMessages(ini);
    EXPECT_EQ(ini.getSectionCommentCount("QuickChatMessages"), 1);
}
} // namespace
