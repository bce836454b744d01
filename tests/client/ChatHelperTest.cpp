// The play screen's helper manager and its chat entry, on a client game
// hosting its own server: which keys close a helper, the spawn undelay when
// the last helper but the chat entry closes, the stack's placements, the
// dim factor, and the chat entry's busy flag, prompts, completion, argument
// hints, hidden passwords and sending.
#include "LocalChatGame.h"

#include "client/ChatHelper.h"
#include "client/HelperManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"

#include <gtest/gtest.h>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// A helper of another kind, with its own activation key.
class StubHelper : public HelperMenu
{
  public:
    // The slide time decides how a stub closes. With 0 ms it leaves the screen as soon as it
    // exits, while a longer time keeps it drawn as the closing helper until it has slid out.
    StubHelper(HelperType type, U32 slideMs) : mType(type) { setAnimationTime(slideMs); }
    void render() override {}
    HelperType getType() const override { return mType; }
    InputCode getActivationKey() const override { return KEY_Q; }
    std::string getCancelMessage() const override { return "Stub closed"; }

  private:
    HelperType mType;
};

// The stubs are members installed by address, so the fixture keeps ownership and the manager
// merely points at them.
class Helpers : public LocalChatGame
{
  protected:
    void SetUp() override
    {
        LocalChatGame::SetUp();
        hostAndJoin();
        helpers().installHelper(&quickChat);
        helpers().installHelper(&shuffle);
    }

    HelperManager &helpers() { return game->getGameUserInterface()->getHelperManager(); }
    ChatHelper &chat() { return helpers().getChatHelper(); }
    void setInputMode(InputMode mode) { settings->getInputCodeManager().setInputMode(mode); }
    void setVerbose(bool on)
    {
        settings->getIniSettings().settings.setVal<YesNo>("VerboseHelpMessages", on ? YesNo::Yes : YesNo::No);
    }
    // Feeds the text to the manager one character at a time, as key presses would arrive, so a
    // helper must be active first and the manager's routing is exercised along with the entry.
    void type(const std::string &text)
    {
        for (char c : text)
            helpers().onTextInput(c);
    }
    std::string line() { return chat().getLineEditor().getString(); }

    // One stub slides and the other does not, so the stack and dimming tests can compare both ways
    // of closing.
    StubHelper quickChat{QuickChatHelperType, 150};
    StubHelper shuffle{TeamShuffleHelperType, 0};
};

TEST_F(Helpers, KeysThatCloseAHelperByInputMode)
{
    // The activation key closes its helper in keyboard mode but not in joystick mode, where Back
    // and D-pad left do it instead. The W row shows that an unrelated key is reported as unhandled
    // and leaves the helper open.
    struct Case
    {
        InputMode mode;
        InputCode code;
        bool closes;
    } cases[] = {
        {INPUT_MODE_KEYBOARD, KEY_Q, true},         {INPUT_MODE_JOYSTICK, KEY_Q, false},
        {INPUT_MODE_JOYSTICK, BUTTON_BACK, true},   {INPUT_MODE_JOYSTICK, BUTTON_DPAD_LEFT, true},
        {INPUT_MODE_KEYBOARD, KEY_ESCAPE, true},    {INPUT_MODE_KEYBOARD, KEY_W, false},
    };
    // Quiet help keeps the closing cases from writing cancel lines, which the empty message area
    // after the loop confirms.
    setVerbose(false);
    for (const Case &c : cases)
    {
        setInputMode(c.mode);
        helpers().activateHelper(QuickChatHelperType);
        EXPECT_EQ(helpers().processInputCode(c.code), c.closes) << c.code;
        EXPECT_EQ(helpers().isHelperActive(), !c.closes) << c.code;
        // Cases that don't close the helper leave it on the stack. Without the reset it would
        // still be there in the next case and spoil the check that nothing is active.
        helpers().reset();
    }
    setInputMode(INPUT_MODE_KEYBOARD);
    EXPECT_TRUE(game->getGameUserInterface()->getMessageArea().getLines().empty());

    // With verbose help, the helper's cancel line; the chat entry has none.
    setVerbose(true);
    helpers().activateHelper(QuickChatHelperType);
    helpers().processInputCode(KEY_ESCAPE);
    ASSERT_FALSE(game->getGameUserInterface()->getMessageArea().getLines().empty());
    EXPECT_EQ(game->getGameUserInterface()->getMessageArea().getLines().back().text, "Stub closed");
}

TEST_F(Helpers, ClosingTheLastHelperButTheChatEntryEndsTheSpawnDelay)
{
    // The undelay request depends on this flag. It stays set while the chat entry opens and closes
    // below, yet that closing sends just the busy pair.
    game->getLocalClientInfo()->setSpawnDelayed(true);

    helpers().activateChatHelper(GlobalChatMode);
    helpers().processInputCode(KEY_ESCAPE);
    // What has been read here does not come back in later calls, so the empty result further down
    // covers the two stub helpers alone.
    EXPECT_EQ(sent(2), (std::vector<std::string>{"c2sSetIsBusy 1", "c2sSetIsBusy 0"}));

    helpers().activateHelper(QuickChatHelperType);
    helpers().activateHelper(TeamShuffleHelperType);
    helpers().exitHelper(); // one still open: the delay stays
    EXPECT_TRUE(sent().empty());
    helpers().exitHelper();
    EXPECT_EQ(sent(1), (std::vector<std::string>{"c2sPlayerSpawnUndelayed"}));
}

TEST_F(Helpers, TheStackPlacesHelpersAndKeepsTheClosingOneDrawn)
{
    // One past the last type and one below the first are both refused, leaving the stack empty.
    helpers().activateHelper(HelperTypeCount);
    helpers().activateHelper(-1);
    EXPECT_FALSE(helpers().isHelperActive());

    // Beneath the top of an empty stack: on top.
    helpers().activateHelper(TeamShuffleHelperType, true);
    EXPECT_TRUE(helpers().isHelperActive(TeamShuffleHelperType));
    helpers().reset();

    helpers().activateChatHelper(CommandChatMode);
    // The second argument puts the new helper beneath the top one, so the chat entry stays active
    // although it was opened first.
    helpers().activateHelper(QuickChatHelperType, true);
    // A helper that has not come out at all leaves at once when closed. These 30 ms give the chat
    // entry, and the stub beneath it, some slide to undo, and the closing-helper checks below rely
    // on that.
    helpers().idle(30); // both part-way out
    ASSERT_EQ(helpers().getStack().size(), 2u);
    EXPECT_TRUE(helpers().isHelperActive(ChatHelperType));
    chat().exitHelper();
    EXPECT_TRUE(helpers().isHelperActive(QuickChatHelperType));
    EXPECT_EQ(helpers().getClosingHelper(), &chat());

    // A helper without a slide goes at once; one with a slide stays drawn
    // until it has slid out, and one closed before it came out at all goes
    // at once too.
    helpers().activateHelper(TeamShuffleHelperType);
    // No time passes between the chat entry's closing and this one, so the entry leaves the
    // closing slot because another helper opened and closed, not because its slide ended.
    helpers().exitHelper();
    EXPECT_EQ(helpers().getClosingHelper(), nullptr);
    helpers().exitHelper();
    EXPECT_EQ(helpers().getClosingHelper(), &quickChat);
    // The extra millisecond carries the time past the end of the slide.
    helpers().idle(UI::SlideAnimationMs + 1);
    EXPECT_EQ(helpers().getClosingHelper(), nullptr);
    helpers().activateHelper(QuickChatHelperType);
    helpers().exitHelper();
    EXPECT_EQ(helpers().getClosingHelper(), nullptr);
}

TEST_F(Helpers, TheDimFactorFollowsTheHelpersThatForbidChat)
{
    EXPECT_FLOAT_EQ(helpers().getDimFactor(), 1);
    EXPECT_TRUE(helpers().isChatAllowed());

    helpers().activateChatHelper(GlobalChatMode); // allows chat: no dimming
    EXPECT_FLOAT_EQ(helpers().getDimFactor(), 1);
    chat().exitHelper();
    // Lets the chat entry finish sliding out, so that the factors measured next come from the stub
    // alone.
    helpers().idle(ChatSlideMs + 1);

    helpers().activateHelper(QuickChatHelperType); // just opening: still fully hidden
    EXPECT_FLOAT_EQ(helpers().getDimFactor(), 1);
    EXPECT_FALSE(helpers().isChatAllowed());
    helpers().idle(UI::SlideAnimationMs);
    EXPECT_FLOAT_EQ(helpers().getDimFactor(), HelperDimmedBrightness);

    helpers().exitHelper(); // closing, half-way out
    // Half of the slide back gives 0.2 + 0.5 * 0.8 = 0.6, that is, half of the way from the dimmed
    // level to full brightness.
    helpers().idle(UI::SlideAnimationMs / 2);
    EXPECT_NEAR(helpers().getDimFactor(), 0.2f + 0.5f * 0.8f, 0.01f);

    // No idle follows, so the factor drops from about 0.6 straight to the dimmed level. The
    // closing helper stops brightening the screen when its successor forbids chat too.
    helpers().activateHelper(TeamShuffleHelperType); // both forbid chat
    EXPECT_FLOAT_EQ(helpers().getDimFactor(), HelperDimmedBrightness);
}

TEST_F(Helpers, TabCompletesCommandsAndPlayersAndTheHintShowsTheArgument)
{
    helpers().activateChatHelper(GlobalChatMode);
    type("/m");
    std::vector<std::string> cycle;
    // Six commands match, so the seventh press shows the wrap to the first. Completion keeps
    // working from the typed "/m"; matching against the completed "/maxbots" would never reach the
    // next command.
    for (int i = 0; i < 7; i++)
    {
        helpers().processInputCode(KEY_TAB);
        cycle.push_back(line());
    }
    EXPECT_EQ(cycle, (std::vector<std::string>{"/maxbots", "/maxfps", "/mnext", "/mprev", "/mute", "/mvol",
                                               "/maxbots"}));

    // Typed text is added to what is already there, so the last completion has to go first.
    chat().getLineEditor().clear();
    // The trailing space ends the command word, so Tab now completes its argument from the player
    // names. A name with a space comes back in quotes, which keeps it one argument.
    type("/kick ");
    helpers().processInputCode(KEY_TAB);
    EXPECT_EQ(line(), "/kick Host");
    helpers().processInputCode(KEY_TAB);
    EXPECT_EQ(line(), "/kick \"Jo Ann\"");

    chat().getLineEditor().clear();
    type("/");
    helpers().processInputCode(KEY_TAB);
    EXPECT_EQ(line(), "/add");

    // A chat line is never completed.
    chat().getLineEditor().clear();
    type("hel");
    helpers().processInputCode(KEY_TAB);
    EXPECT_EQ(line(), "hel");

    // A hint appears once a space has ended the word before it: "/addbot x " has one finished
    // argument and shows the second hint, while "/addbot x" is still inside the first. An open
    // quote makes the space part of the argument, so no hint shows. Upper case matches too, but an
    // unknown command, a line without the slash and a line with three finished arguments get none.
    struct Case
    {
        const char *line;
        const char *hint;
    } hints[] = {{"/addbot ", "[file]"},          {"/addbot x ", "[team name or num]"},
                 {"/addbot x", ""},               {"/addbot \"x ", ""},
                 {"/addbot a b c ", ""},          {"/ADDBOT ", "[file]"},
                 {"/nosuch ", ""},                {"addbot ", ""}};
    for (const Case &c : hints)
    {
        chat().getLineEditor().setString(c.line);
        EXPECT_EQ(chat().getArgumentHint(), c.hint) << c.line;
    }
}

TEST_F(Helpers, TheEntrySendsChatRunsCommandsAndHidesPasswords)
{
    helpers().activateChatHelper(TeamChatMode);
    EXPECT_EQ(chat().getPrompt(), "(Team): ");
    // The leading slash alone turns a team chat line into a command, which changes the prompt
    // while the entry stays in team mode.
    type("/password abc");
    EXPECT_EQ(chat().getPrompt(), "(Command): ");
    EXPECT_EQ(chat().getShownText(), "/password ***");
    helpers().processInputCode(KEY_ENTER);
    // The password request sits between the two busy messages, hence index 1. The typed text must
    // not appear in it, since the password does not leave the client in plain form.
    const std::vector<std::string> requests = sent(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].find("abc"), std::string::npos) << requests[1];
    EXPECT_TRUE(requests[1].starts_with("c2sSubmitPassword \"")) << requests[1];
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_EQ(line(), "");

    // Masking starts after the command word and covers the whole rest, spaces included, so "a b"
    // becomes three stars. Command mode needs no slash, and case does not matter. A chat line, a
    // longer word such as "/passwords" and a command without an argument stay as typed.
    struct Case
    {
        S32 mode;
        const char *typed, *shown;
    } masks[] = {
        {CommandChatMode, "setadminpass hunter2", "setadminpass *******"},
        {CommandChatMode, "/SetLevPass a b", "/SetLevPass ***"},
        {GlobalChatMode, "password abc", "password abc"},
        {GlobalChatMode, "/passwords abc", "/passwords abc"},
        {GlobalChatMode, "/setserverpass", "/setserverpass"},
    };
    for (const Case &c : masks)
    {
        helpers().activateChatHelper(c.mode);
        type(c.typed);
        EXPECT_EQ(chat().getShownText(), c.shown) << c.typed;
        chat().exitHelper();
    }
    // Takes the busy pairs of the five rounds above, 5 * 2 = 10 requests, so the next check sees
    // its own pair alone.
    sent(10);

    // Enter on an empty line only closes; a chat line goes as chat.
    helpers().activateChatHelper(GlobalChatMode);
    helpers().processInputCode(KEY_ENTER);
    EXPECT_EQ(sent(2), (std::vector<std::string>{"c2sSetIsBusy 1", "c2sSetIsBusy 0"}));
    helpers().activateChatHelper(GlobalChatMode);
    // The percent sign must arrive unchanged, which shows that chat text is not treated as a
    // format string.
    type("hi %d");
    helpers().processInputCode(KEY_ENTER);
    EXPECT_EQ(sent(3), (std::vector<std::string>{"c2sSetIsBusy 1", "c2sSendChat 1 \"hi %d\"", "c2sSetIsBusy 0"}));
}

TEST(ChatHelperUnconnected, DropsTypedCharacters)
{
    auto settings = std::make_shared<GameSettings>();
    // Nothing joins a server here. The entry still opens, but the typed character must not reach
    // its line.
    RecordingClientGame game(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    HelperManager &helpers = game.getGameUserInterface()->getHelperManager();
    helpers.activateChatHelper(GlobalChatMode);
    helpers.onTextInput('x');
    EXPECT_EQ(helpers.getChatHelper().getLineEditor().getString(), "");
}

} // namespace
