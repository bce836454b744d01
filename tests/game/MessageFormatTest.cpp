// How a client shows the server's messages: the expansion of the numbered
// placeholders in the E and ESI forms with the 255-character cut, the colour
// table, the sound that is or is not played, plain success and error lines,
// the message box and a touchdown on a client without a game type.
#include "game/GameConnection.h"
#include "game/MessageFormat.h"
#include "tests/config/CaseTitles.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using namespace Vyn;
using STE = StringTableEntry;

namespace
{

// Builds a list whose positions match the digits of the placeholders: the first text is number 0.
TNL::Vector<STE> entries(std::initializer_list<const char *> texts)
{
    TNL::Vector<STE> list;
    for (const char *text : texts)
        list.push_back(STE(text));
    return list;
}

// One format and its expected text. The lists to insert are the same for all cases and stand in
// the test itself.
struct ExpansionCase
{
    const char *title;
    bool esi; // the ESI form, else the E form
    std::string format;
    std::string expected;
};

void PrintTo(const ExpansionCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Longer than MaxMessageLength, so it is cut wherever it is shown or inserted.
const std::string Long(300, 'x');

// Two kinds of failed placeholder differ here. A known letter with a digit past the list vanishes,
// so "%e5 after" leaves " after", while a percent sign that begins no valid placeholder is copied
// as it stands.
const ExpansionCase ExpansionCases[] = {
    {"two entries in order", false, "%e0 changed the level to %e1.", "Ann changed the level to Arena."},
    {"an entry used twice", false, "%e1 %e1", "Arena Arena"},
    {"a digit beyond the list inserts nothing", false, "%e5 after", " after"},
    {"a percent at the end is copied", false, "100%", "100%"},
    {"e at the end is copied", false, "ends in %e", "ends in %e"},
    {"e without a digit is copied", false, "%ex", "%ex"},
    {"the E form knows no s or i", false, "%s0 and %i0", "%s0 and %i0"},
    {"ESI percent x and a digit is copied", true, "%x5", "%x5"},
    {"ESI percent s and a space is copied", true, "%s ", "%s "},
    {"ESI s at the end is copied", true, "%s", "%s"},
    {"ESI all three lists", true, "%s0 has %i0 points for %e0", "Bob has -3 points for Ann"},
    {"ESI beyond the lists", true, "[%s1%i1%e2]", "[]"},
    {"an overlong format is cut", false, Long, Long.substr(0, MaxMessageLength)},
    {"an overlong format is cut in the ESI form", true, Long + "%s0", Long.substr(0, MaxMessageLength)},
};

class Expansion : public testing::TestWithParam<ExpansionCase>
{
};

TEST_P(Expansion, ExpandsAsAClientShowsIt)
{
    const ExpansionCase &entry = GetParam();
    const TNL::Vector<STE> e = entries({"Ann", "Arena"});
    TNL::Vector<TNL::StringPtr> s;
    s.push_back("Bob");
    TNL::Vector<S32> i;
    i.push_back(-3);
    // The E form gets only the first list, so a case for it cannot use Bob or -3.
    const std::string text = entry.esi ? expandMessageESI(entry.format.c_str(), e, s, i)
                                       : expandMessageE(entry.format.c_str(), e);
    EXPECT_EQ(text, entry.expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, Expansion, testing::ValuesIn(ExpansionCases), CaseTitleName());

TEST(ExpansionCut, AnInsertedEntryIsCutToTheRoomLeft)
{
    const std::string head(250, 'h');
    // The head takes 250 of 255 characters. Five of the ten digits fit, and the tail is dropped
    // whole.
    const std::string text = expandMessageE((head + "%e0 tail").c_str(), entries({"1234567890"}));
    EXPECT_EQ(text, head + "12345");

    TNL::Vector<TNL::StringPtr> s;
    s.push_back(Long.c_str());
    // The first insertion is cut from 300 to 255 characters and fills the message, leaving no room
    // for the second.
    EXPECT_EQ(expandMessageESI("%s0%s0", {}, s, {}), Long.substr(0, MaxMessageLength));
}

// ---- the handlers on a client ----

class ServerMessages : public testing::Test
{
  protected:
    // Declared before the connection, which keeps a pointer to it, so the client is made first and
    // destroyed last.
    TestClient owner{"Reader"};
    GameConnection connection{&owner};
};

TEST_F(ServerMessages, PlaceholderFormsShowExpandedWithTheirSound)
{
    // Handlers are called directly, without a network. The first two numbers are the colour and
    // the sound: colour 2 shows as (0 1 0).
    connection.s2cDisplayMessageE_handler(2, 1, STE("%e0 changed the level to %e1."), entries({"Ann", "Arena"}));
    // Sound 0 is a real sound and is played. Number 1 is the one that stays silent.
    connection.s2cDisplayMessageE_handler(0, 0, STE("zero"), {});
    TNL::Vector<TNL::StringPtr> s;
    s.push_back("Bo");
    TNL::Vector<S32> i;
    i.push_back(12);
    connection.s2cDisplayMessageESI_handler(7, 52, STE("%s0 scored %i0 (%x5)"), {}, s, i);
    const std::vector<std::string> expected = {
        "message (0 1 0) Ann changed the level to Arena.", // sound 1 plays nothing
        "message (1 1 1) zero",         "sound 0",
        "message (0.8 0 0) Bo scored 12 (%x5)", "sound 52",
    };
    EXPECT_EQ(owner.lines, expected);
}

TEST_F(ServerMessages, SuccessAndErrorLinesArePlainText)
{
    // These lines take no lists, so percent signs and would-be placeholders must come through
    // untouched.
    connection.s2cDisplaySuccessMessage_handler(STE("100% done %e0"));
    connection.s2cDisplayErrorMessage_handler(STE("!!! 50% %s"));
    const std::vector<std::string> expected = {"success 100% done %e0", "error !!! 50% %s"};
    EXPECT_EQ(owner.lines, expected);
}

TEST_F(ServerMessages, TheMessageBoxOpensWithItsLines)
{
    // An empty line in the middle is kept as an empty field, so the box keeps its spacing. An
    // empty prompt likewise still gets its bar.
    connection.s2cDisplayMessageBox_handler(STE("Rules"), STE("Press any key"), entries({"One", "", "Two"}));
    connection.s2cDisplayMessageBox_handler(STE("Empty"), STE(""), {});
    const std::vector<std::string> expected = {"message box Rules | Press any key | One |  | Two",
                                               "message box Empty | "};
    EXPECT_EQ(owner.lines, expected);
}

TEST_F(ServerMessages, ATouchdownWithoutAGameTypeShowsOnlyItsLine)
{
    // Colour and text are shown and sound 35 is played, in that order. The handler must get this
    // far without a game type to tell about the score.
    connection.s2cTouchdownScored_handler(35, 0, STE("Team %e0 scored a touchdown!"), entries({"Blue"}),
                                          Point(1, 2));
    const std::vector<std::string> expected = {"message (0.6 1 0.8) Team Blue scored a touchdown!", "sound 35"};
    EXPECT_EQ(owner.lines, expected);
}

} // namespace
