// The quick-chat menu of the play screen on a client game hosting its own
// server, with two more players joined through their sockets: the tree read
// from an INI file as start-up reads it, global and team messages reaching
// the right players, joystick mode, command items, and INI sections that
// are incomplete, wrong or missing.
#include "LocalChatGame.h"

#include "client/HelperManager.h"
#include "client/QuickChatHelper.h"
#include "client/ui/UserInterface.h"
#include "config/InputCodeManager.h"
#include "config/MainIniFile.h"

#include <gtest/gtest.h>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

class QuickChat : public LocalChatGame
{
  protected:
    void SetUp() override
    {
        LocalChatGame::SetUp();
        hostAndJoin();
        join("Kim");
        ASSERT_TRUE(pumpAll(ConnectLimitMs, [&] { return game->getClientCount() == 3; }));
        settleAll(QuietMs);
        RecordingConnection::requests().clear();
        settings->getIniSettings().settings.setVal<YesNo>("VerboseHelpMessages", YesNo::No);
    }

    void TearDown() override
    {
        getQuickChatNodeTree().clear();
        LocalChatGame::TearDown();
    }

    // As start-up does: the tree from the file as read, then the file written back.
    void startWith(const std::string &iniText)
    {
        writeText("vantrel.ini", iniText);
        CIniFile ini(path("vantrel.ini"));
        ini.readFile();
        getQuickChatNodeTree().clear();
        loadQuickChatMessages(ini, getQuickChatNodeTree(), InputCodeManager::stringToInputCode);
        writeQuickChatMessages(ini);
        ASSERT_TRUE(ini.writeFile());
    }
    // A second start reads what the first one wrote.
    void restart() { startWith(fileText("vantrel.ini")); }

    HelperManager &helpers() { return game->getGameUserInterface()->getHelperManager(); }
    QuickChatHelper &quickChat() { return *static_cast<QuickChatHelper *>(helpers().getHelper(QuickChatHelperType)); }
    void open()
    {
        const InputCode key = UserInterface::getInputCode(settings.get(), BINDING_QUICKCHAT);
        ASSERT_TRUE(game->getGameUserInterface()->onKeyDown(key));
        ASSERT_TRUE(helpers().isHelperActive(QuickChatHelperType));
    }
    // One Y or N per code: whether the menu took it.
    std::string press(const std::vector<InputCode> &codes)
    {
        std::string taken;
        for (InputCode code : codes)
            taken += helpers().processInputCode(code) ? 'Y' : 'N';
        return taken;
    }
    std::vector<std::string> captions()
    {
        std::vector<std::string> names;
        for (const OverlayMenuItem &item : quickChat().getMenuItems())
            names.push_back(item.name);
        return names;
    }
    // The players joined through their sockets, by name.
    TestClient &client(const std::string &name) { return *clients[name == "Jo Ann" ? 0 : 1]; }
    S32 serverTeamOf(const char *name) { return server->findClientInfo(StringTableEntry(name))->getTeamIndex(); }
};

TEST_F(QuickChat, TheDefaultTreeSendsGlobalChatToAllAndTeamChatToTeammates)
{
    // No section at all: an empty menu now, the defaults from the next start.
    startWith("");
    open();
    EXPECT_TRUE(captions().empty());
    EXPECT_EQ(press({KEY_G}), "N");
    helpers().reset();
    restart();

    open();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Global", "Defense", "Flag", "Incoming Enemies - Direction",
                                                    "Quick", "Reponses", "Taunts"}));
    EXPECT_EQ(press({KEY_G}), "Y");
    EXPECT_EQ(captions(), (std::vector<std::string>{"No Problem", "Thanks", "You idiot!", "Duh", "Crap", "Damnit",
                                                    "Shazbot", "Doh"}));
    EXPECT_EQ(press({KEY_A}), "Y");
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_EQ(sent(1), std::vector<std::string>{"c2sSendChatSTE 1 \"No Problemo.\""});
    ASSERT_TRUE(pumpAll(RequestLimitMs, [&] {
        return client("Jo Ann").hasLine("chat Host: No Problemo.") && client("Kim").hasLine("chat Host: No Problemo.");
    }));

    // A team message: only the player on the sender's team sees it. F is a
    // message key of another group, so Defense does not take it.
    const std::string mate = serverTeamOf("Jo Ann") == serverTeamOf("Host") ? "Jo Ann" : "Kim";
    const std::string rival = mate == "Kim" ? "Jo Ann" : "Kim";
    ASSERT_NE(serverTeamOf(rival.c_str()), serverTeamOf("Host"));
    open();
    EXPECT_EQ(press({KEY_D, KEY_F, KEY_Q}), "YNY");
    EXPECT_EQ(sent(1), std::vector<std::string>{"c2sSendChatSTE 0 \"Is our base clear?\""});
    ASSERT_TRUE(pumpAll(RequestLimitMs, [&] { return client(mate).hasLine("team chat Host: Is our base clear?"); }));
    settleAll(QuietMs);
    EXPECT_FALSE(client(rival).hasLineWith("Is our base clear?"));
}

TEST_F(QuickChat, JoystickModeListsOnlyWhatHasAButton)
{
    startWith("");
    restart();
    settings->getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);
    helpers().activateHelper(QuickChatHelperType);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Global", "Defense", "Flag", "Quick", "Reponses", "Taunts"}));
    EXPECT_EQ(press({BUTTON_6}), "Y");
    EXPECT_EQ(captions(), (std::vector<std::string>{"No Problem", "Thanks", "Duh", "Damnit", "Shazbot", "Doh"}));
    EXPECT_EQ(press({BUTTON_2}), "Y");
    EXPECT_EQ(sent(1), std::vector<std::string>{"c2sSendChatSTE 1 \"Thanks.\""});
}

TEST_F(QuickChat, ACommandItemRunsTheCommandHere)
{
    startWith("[QuickChat_Message1]\nKey=N\nMessageType=Command\nCaption=Next\nMessage=/next\n");
    open();
    EXPECT_EQ(captions(), std::vector<std::string>{"Next"});

    // The command's own permission check: without the right, a refusal and no request.
    game->getLocalClientInfo()->setRole(RoleNone);
    game->getGameUserInterface()->getMessageArea().clear();
    EXPECT_EQ(press({KEY_N}), "Y");
    EXPECT_TRUE(sent(0).empty());
    EXPECT_EQ(lastMessage(), "!!! You don't have permission to change levels");

    game->getLocalClientInfo()->setRole(RoleAdmin);
    open();
    EXPECT_EQ(press({KEY_N}), "Y");
    const std::vector<std::string> requests = sent(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("c2sRequestLevelChange")) << requests[0];
}

TEST_F(QuickChat, IncompleteWrongAndMissingSectionsFallBack)
{
    struct Case
    {
        const char *what;
        std::string ini;
        std::vector<InputCode> keys;
        std::string taken;
        std::vector<std::string> requests;
        bool stillOpen;
        std::vector<std::string> shown; // the options left when still open
    } cases[] = {
        // Every key missing: Key A, Button 1, a team message "Message" captioned "Caption".
        {"missing keys", "[QuickChatMessagesGroup1]\n[QuickChatMessagesGroup1_Message1]\n", {KEY_A, KEY_A}, "YY",
         {"c2sSendChatSTE 0 \"Message\""}, false, {}},
        {"unknown key name", "[QuickChatMessagesGroup1]\nKey=NoSuchKey\nButton=\n[QuickChatMessagesGroup1_M]\n",
         {KEY_A, KEY_N}, "NN", {}, true, {"Caption"}},
        // Two groups on one key: the greater section name wins.
        {"duplicate keys",
         "[QuickChatMessagesGroupA]\nKey=G\n[QuickChatMessagesGroupA_M]\nKey=M\nMessage=from A\n"
         "[QuickChatMessagesGroupB]\nKey=G\n[QuickChatMessagesGroupB_M]\nKey=M\nMessage=from B\n",
         {KEY_G, KEY_M}, "YY", {"c2sSendChatSTE 0 \"from B\""}, false, {}},
        // Chosen, it shows nothing to pick and takes no more keys but the cancel ones.
        {"group without messages", "[QuickChatMessagesGroup1]\nKey=E\nCaption=Empty\n", {KEY_E, KEY_A}, "YN", {},
         true, {}},
        {"no group at all", "[QuickChat_Message1]\nKey=H\nMessageType=Global\nMessage=hello\n", {KEY_H}, "Y",
         {"c2sSendChatSTE 1 \"hello\""}, false, {}},
    };
    for (const Case &c : cases)
    {
        startWith(c.ini);
        open();
        EXPECT_EQ(press(c.keys), c.taken) << c.what;
        EXPECT_EQ(sent(c.requests.size()), c.requests) << c.what;
        EXPECT_EQ(helpers().isHelperActive(), c.stillOpen) << c.what;
        if (c.stillOpen) {
            EXPECT_EQ(captions(), c.shown) << c.what;
        }
        EXPECT_EQ(press({KEY_ESCAPE}), c.stillOpen ? "Y" : "N") << c.what;
        helpers().reset();
    }

    // With no tree at all nothing is taken but the cancel keys.
    getQuickChatNodeTree().clear();
    helpers().activateHelper(QuickChatHelperType);
    EXPECT_EQ(press({KEY_A, KEY_ESCAPE}), "NY");
}

} // namespace
