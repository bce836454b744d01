/*
 * Checks ban lines from parsing through matching, and kicks through their countdown. A ban is one
 * text line of address, nickname, start time and duration, and tests read the list back in that
 * same form to see what was kept. Two case tables drive the parameterized tests, one for which
 * lines parse and one for whom a parsed line bans. Start times near the present come from the
 * local clock, so those cases hold whenever the tests run. Kicks need no clock, since they expire
 * only as updateKickList is told how much time has passed.
 */
#include "config/BanList.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

using namespace Vyn;
using Texts = std::vector<std::string>;

namespace
{

// The local time secondsFromNow away, in the ban list's ISO basic form.
std::string localStamp(long secondsFromNow)
{
    // A negative offset gives a moment in the past: -60 is one minute ago.
    const std::time_t when = std::time(nullptr) + secondsFromNow;
    std::tm local{};
    localtime_r(&when, &local);
    // The stamp takes 15 characters and a terminator, for example 20110131T123000, so 32 bytes
    // leave room.
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%S", &local);
    return text;
}

TEST(BanListTest, LoadsWellFormedBansAndLogsTheRest)
{
    BanList bans("unused");
    LogCapture log(TNL::LogAllTypes);
    bans.loadBanList({"1.2.3.4|kolbrandix|20110131T123000|30", "*|bob|20110131T123000|120",
                      "1.2.3.4|only three|x", "1.2.3.4|nick|2011-01-31|30",
                      "1.2.3.4|nick|20110131T123000|soon", ""});

    EXPECT_EQ(bans.getBanLines(), (Texts{"1.2.3.4|kolbrandix|20110131T123000|30", "*|bob|20110131T123000|120"}));
    EXPECT_TRUE(log.contains("Loading ban: *|bob|20110131T123000|120"));
    EXPECT_TRUE(log.contains("Ban list item on line 3 is malformed: 1.2.3.4|only three|x"));
    EXPECT_TRUE(log.contains("Ban list item on line 5 is malformed: 1.2.3.4|nick|20110131T123000|soon"));
    EXPECT_TRUE(log.contains("Ban list item on line 6 is malformed: "));

    bans.loadBanList({}); // replaces, never appends
    EXPECT_TRUE(bans.getBanLines().empty());
    EXPECT_EQ(BanList::getDelimiter(), "|");
    EXPECT_EQ(BanList::getWildcard(), "*");
    EXPECT_EQ(BanList::getDefaultBanDuration(), 60);
    EXPECT_EQ(BanList::getKickDuration(), 30000);
}

struct BanLineCase
{
    const char *title;
    const char *line;
    bool valid;
};

// Dates are checked against the calendar and not just for digits, so February 30 is refused. A
// duration too large for an integer is accepted, while zero and negative ones are not.
const BanLineCase BanLineCases[] = {
    {"Plain", "1.2.3.4|bob|20110131T123000|30", true},
    {"SpacesAroundItemsAreTrimmed", " 1.2.3.4 | bob | 20110131T123000 | 30 ", true},
    {"ItemsAfterTheFourthAreIgnored", "*|bob|20110131T123000|30|extra|more", true},
    {"LeadingZerosAreAccepted", "001.002.003.004|*|20110131T123000|30", true},
    {"HugeDurationIsForGood", "*|bob|20110131T123000|99999999999999999999999999", true},
    {"EmptyNickname", "1.2.3.4||20110131T123000|30", false},
    {"ZeroDuration", "1.2.3.4|bob|20110131T123000|0", false},
    {"NegativeDuration", "1.2.3.4|bob|20110131T123000|-5", false},
    {"NoIsoDate", "1.2.3.4|bob|2011-01-31 12:30|30", false},
    {"MonthThirteen", "1.2.3.4|bob|20111331T123000|30", false},
    {"FebruaryThirtieth", "1.2.3.4|bob|20110230T123000|30", false},
    {"HourTwentyFour", "1.2.3.4|bob|20110131T243000|30", false},
    {"HostNameIsNeverLookedUp", "localhost|bob|20110131T123000|30", false},
    {"OctetAbove255", "1.2.3.256|bob|20110131T123000|30", false},
    {"ThreeOctets", "1.2.3|bob|20110131T123000|30", false},
    {"AddressWithPort", "1.2.3.4:28000|bob|20110131T123000|30", false},
};

class BanLineTest : public ::testing::TestWithParam<BanLineCase>
{
};

TEST_P(BanLineTest, ParsesOrRefusesTheLine)
{
    BanList bans("");
    EXPECT_EQ(bans.parseBanLine(GetParam().line), GetParam().valid);
    // The list is checked beside the return value, so a refused line must leave nothing behind.
    EXPECT_EQ(bans.getBanLines().size(), GetParam().valid ? 1u : 0u);
}

// The titles become part of the test names, so each must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(BanList, BanLineTest, ::testing::ValuesIn(BanLineCases),
                         [](const auto &info) { return std::string(info.param.title); });

struct BanMatchCase
{
    const char *title;
    // A string rather than a literal, because most lines are put together at run time around a
    // fresh stamp.
    std::string line;
    const char *address;
    const char *nickname;
    bool authenticated;
    bool banned;
};

class BanMatchTest : public ::testing::TestWithParam<BanMatchCase>
{
};

TEST_P(BanMatchTest, MatchesAddressNicknameAndTime)
{
    const BanMatchCase &c = GetParam();
    BanList bans("");
    // Stops the case here, since a line that failed to parse would otherwise pass as one that bans
    // nobody.
    ASSERT_TRUE(bans.parseBanLine(c.line)) << c.line;
    EXPECT_EQ(bans.isBanned(TNL::Address(c.address), c.nickname, c.authenticated), c.banned);
}

// Taken once at program start. Durations are in minutes, so a ban of 10 that began 60 seconds ago
// has about 9 minutes left for the tests to run in.
const std::string Recent = localStamp(-60);

// Only the end of a ban is compared with the clock. One begun 11 minutes ago for 10 ended a minute
// ago and matches nobody, while one starting in an hour for 1 minute ends 61 minutes ahead and
// already matches. Nicknames compare by case, and addresses as text once parsed, so leading zeros
// load but match no host.
INSTANTIATE_TEST_SUITE_P(
    BanList, BanMatchTest,
    ::testing::Values(
        BanMatchCase{"WildcardAddressBansTheNameAnywhere", "*|eve|" + Recent + "|10", "IP:9.9.9.9:1", "eve",
                     true, true},
        BanMatchCase{"WildcardAddressSparesOtherNames", "*|eve|" + Recent + "|10", "IP:9.9.9.9:1", "Eve",
                     false, false},
        BanMatchCase{"AddressBanSparesOtherHosts", "1.2.3.4|*|" + Recent + "|10", "IP:1.2.3.5:1", "eve",
                     false, false},
        BanMatchCase{"AddressBanIgnoresThePort", "1.2.3.4|*|" + Recent + "|10", "IP:1.2.3.4:999", "eve", true,
                     true},
        BanMatchCase{"NonAuthenticatedBansTheUnverified", "1.2.3.4|*NonAuthenticated|" + Recent + "|10",
                     "IP:1.2.3.4:1", "eve", false, true},
        BanMatchCase{"NonAuthenticatedAdmitsTheVerified", "1.2.3.4|*NonAuthenticated|" + Recent + "|10",
                     "IP:1.2.3.4:1", "eve", true, false},
        BanMatchCase{"LeadingZerosNeverMatch", "001.002.003.004|*|" + Recent + "|10", "IP:1.2.3.4:1", "eve",
                     false, false},
        BanMatchCase{"ExpiredBanMatchesNobody", "*|eve|" + localStamp(-11 * 60) + "|10", "IP:1.2.3.4:1", "eve",
                     false, false},
        BanMatchCase{"FutureStartAlreadyMatches", "*|eve|" + localStamp(3600) + "|1", "IP:1.2.3.4:1", "eve",
                     false, true},
        BanMatchCase{"OldButHugeStillMatches", "*|eve|20110131T123000|99999999999999999999", "IP:1.2.3.4:1",
                     "eve", false, true}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(BanListTest, CommandBansStampNowAndMatchAtOnce)
{
    BanList bans("");
    const std::string before = localStamp(0);
    bans.addToBanList(TNL::Address("IP:10.0.0.7:28000"), 5, true);
    bans.addToBanList("mallory", 60);
    const Texts lines = bans.getBanLines();
    ASSERT_EQ(lines.size(), 2u);
    // The fixed part is 27 characters, and the other 3 are the first digits of the year. Comparing
    // the whole stamp would fail if the second changed between the two clock readings.
    EXPECT_EQ(lines[0].substr(0, 30), "10.0.0.7|*NonAuthenticated|" + before.substr(0, 3));
    EXPECT_EQ(lines[0].substr(lines[0].size() - 2), "|5");
    EXPECT_EQ(lines[1].substr(0, 10), "*|mallory|");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "|60");

    EXPECT_TRUE(bans.isBanned(TNL::Address("IP:10.0.0.7:1"), "anyone", false));
    // The third argument of addToBanList was true, which wrote *NonAuthenticated as the nickname,
    // so a verified player from the same address gets in.
    EXPECT_FALSE(bans.isBanned(TNL::Address("IP:10.0.0.7:1"), "anyone", true));
    EXPECT_TRUE(bans.isBanned(TNL::Address("IP:10.0.0.8:1"), "mallory", true));

    // What the list writes it reads back the same.
    BanList reread("");
    reread.loadBanList(lines);
    EXPECT_EQ(reread.getBanLines(), lines);
}

TEST(BanListTest, AKickedHostIsRefusedOnEveryPortUntilItsTimeIsUp)
{
    BanList bans("");
    bans.addToKickList(TNL::Address("IP:127.0.0.1:5000"));
    EXPECT_TRUE(bans.isKicked(TNL::Address("IP:127.0.0.1:6000")));
    EXPECT_FALSE(bans.isKicked(TNL::Address("IP:127.0.0.2:5000")));

    // A kick starts at 30000, so this leaves 1.
    bans.updateKickList(29999);
    EXPECT_TRUE(bans.isKicked(TNL::Address("IP:127.0.0.1:5000")));
    bans.updateKickList(1); // exactly 0 left: still there
    EXPECT_TRUE(bans.isKicked(TNL::Address("IP:127.0.0.1:5000")));
    bans.updateKickList(0);
    EXPECT_TRUE(bans.isKicked(TNL::Address("IP:127.0.0.1:5000")));
    // The entry goes only when its time falls below zero, so a kick lasts until 30001 has been
    // counted off in all.
    bans.updateKickList(1);
    EXPECT_FALSE(bans.isKicked(TNL::Address("IP:127.0.0.1:5000")));
}

TEST(BanListTest, TenThousandHandEditedLinesLoadInBoundedForm)
{
    Texts lines;
    // Odd indexes give an oversized malformed line and even ones a good line with a 500-character
    // nickname, so 5000 of the 10000 are kept.
    for (int i = 0; i < 10000; i++)
        lines.push_back(i % 2 ? std::string(5000, 'x') + "|a|b|c" : "1.2.3.4|" + std::string(500, 'n') +
                                                                          "|20110131T123000|30");
    BanList bans("");
    LogCapture log(TNL::LogAllTypes);
    bans.loadBanList(lines);
    const Texts kept = bans.getBanLines();
    ASSERT_EQ(kept.size(), 5000u);
    // Each item is cut to 126 characters.
    EXPECT_EQ(kept[0], "1.2.3.4|" + std::string(126, 'n') + "|20110131T123000|30");
    ASSERT_EQ(log.lines.size(), 10000u);
    EXPECT_EQ(log.lines.back().rfind("Ban list item on line 10000 is malformed: xxx", 0), 0u);
}

} // namespace
