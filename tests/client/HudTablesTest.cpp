// The heads-up display's arithmetic without a window: the voice recorder's
// automatic gain and meter colours, the scoreboard's layout, role markers and
// badge group, the frame-rate panel's first figures, the leader lines of a
// game without teams, and the rating and time texts.
#include "client/HudPanels.h"
#include "client/Scoreboard.h"
#include "client/VoiceRecorder.h"
#include "client/ClientGame.h"
#include "game/ClientInfo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vyn;

namespace
{

TEST(VoiceGain, QuietSourcesStayUnchangedAndABurstLevelsThenDecays)
{
    struct Round
    {
        S16 amplitude;   // every sample of the round
        S32 wantGain;    // gain level after the round
        S16 wantSample;  // a sample after gain
    } rounds[] = {
        {0, 2048, 0},                // silence: the floor, samples untouched
        {1000, 3048, 10750},         // 1000 + 2048, scaled by 32767 / 3048
        {30000, 32048, 30672},       // a burst raises it at once
        {0, 30445, 0},               // then 5% less a round
        {1000, 28922, 1132},         // later quiet speech is amplified gradually
        {-32768, 34816, -30839},     // the lowest sample counts as 32768
    };
    S32 gain = 0;
    for (const Round &round : rounds)
    {
        std::vector<S16> samples(160, round.amplitude);
        applyVoiceGain(samples.data(), samples.size(), gain);
        EXPECT_EQ(gain, round.wantGain) << round.amplitude;
        EXPECT_NEAR(samples[0], round.wantSample, 1) << round.amplitude;
    }

    // A quiet source keeps 2048 round after round and passes its samples on.
    gain = 2048;
    std::vector<S16> quiet = {0, 0, 0};
    EXPECT_EQ(applyVoiceGain(quiet.data(), quiet.size(), gain), 0);
    EXPECT_EQ(gain, 2048);
    EXPECT_EQ(quiet, std::vector<S16>({0, 0, 0}));
}

TEST(VoiceGain, MeterBarsRunFromGreenThroughYellowToRed)
{
    struct Case
    {
        S32 bar;
        Color want;
    } cases[] = {{1, Color(0.04f, 1, 0)}, {24, Color(0.96f, 1, 0)}, {25, Color(1, 1, 0)}, {49, Color(1, 0.04f, 0)}};
    for (const Case &c : cases)
    {
        const Color color = voiceMeterBarColor(c.bar);
        EXPECT_NEAR(color.r, c.want.r, 1e-5) << c.bar;
        EXPECT_NEAR(color.g, c.want.g, 1e-5) << c.bar;
        EXPECT_EQ(color.b, 0) << c.bar;
    }
}

TEST(ScoreboardLayoutTable, SectionsTwoARowAndTheLineHeightFitsTheLargestSection)
{
    struct Case
    {
        const char *name;
        bool teams;
        std::vector<S32> sizes;
        S32 columns, rows, columnWidth;
        F32 lineHeight;
    } cases[] = {
        {"two small teams", true, {2, 1}, 2, 1, 385, 30},
        {"three teams", true, {3, 15, 2}, 3, 2, 385, (385 - 40) / 15.0f},
        {"one team", true, {30}, 1, 1, 770, (770 - 40) / 30.0f},
        {"nine teams", true, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 5, 385, 30},
        {"no teams", false, {40}, 1, 1, 770, (770 - 2) / 40.0f},
    };
    for (const Case &c : cases)
    {
        const ScoreboardLayout layout = computeScoreboardLayout(800, 800, c.teams, c.sizes);
        EXPECT_EQ(layout.columns, c.columns) << c.name;
        EXPECT_EQ(layout.rows, c.rows) << c.name;
        EXPECT_EQ(layout.columnWidth, c.columnWidth) << c.name;
        EXPECT_NEAR(layout.lineHeight, c.lineHeight, 1e-4) << c.name;
        EXPECT_LE(layout.lineHeight, MaxScoreboardLineHeight) << c.name;
        EXPECT_EQ(layout.textSize, S32(layout.lineHeight * 0.75f)) << c.name;
        // The box fits the canvas.
        EXPECT_GE(layout.top, 0) << c.name;
        EXPECT_LE(layout.top + layout.totalHeight, 800) << c.name;
    }
    // A game with no players lays out nothing.
    EXPECT_EQ(computeScoreboardLayout(800, 600, true, {}).columns, 0);
}

TEST(ScoreboardMarkers, RoleSymbolsColoursAndTheBadgeGroup)
{
    auto record = [](bool robot, S32 role, S32 streak, bool delayed) {
        RefPtr<RemoteClientInfo> info =
            new RemoteClientInfo(nullptr, "P%s", false, 0, 0, streak, robot, role, delayed, false);
        return info;
    };
    struct Case
    {
        bool robot;
        S32 role, streak;
        bool delayed;
        const char *symbol;
        Color color;
    } cases[] = {
        {true, RoleAdmin, 0, false, "B", Color(1.0f)},   // a robot admin is a robot
        {false, RoleOwner, 5, false, "@", RampageColor}, // a rampage from five kills
        {false, RoleLevelChanger, 4, false, "+", Color(1.0f)},
        {false, RoleNone, 9, true, "", IdlePlayerColor}, // idle wins over rampage
    };
    for (const Case &c : cases)
    {
        RefPtr<RemoteClientInfo> info = record(c.robot, c.role, c.streak, c.delayed);
        EXPECT_STREQ(scoreboardRoleSymbol(*info), c.symbol);
        const Color color = scoreboardRoleColor(*info);
        EXPECT_EQ(color.r, c.color.r) << c.symbol;
        EXPECT_EQ(color.g, c.color.g) << c.symbol;
    }

    EXPECT_EQ(visibleBadges((1u << 4) | (1u << 5)), std::vector<S32>({4}));
    EXPECT_EQ(visibleBadges(0), std::vector<S32>());
    const std::vector<S32> all = visibleBadges(0xFFFFFFFFu);
    EXPECT_EQ(all.size(), 29u); // 32 bits, three of the group hidden
    EXPECT_EQ(all[3], 3);
    EXPECT_EQ(all[4], 7);
    EXPECT_EQ(humanCountText(1), "1 Human");
    EXPECT_EQ(humanCountText(4), "4 Humans");
}

TEST(FpsPanel, TheFirstFiguresComeFromTheInitialRingsThenEvery750Ms)
{
    FpsRenderer fps(nullptr);
    fps.idle(10); // hidden: nothing computed, nothing kept
    EXPECT_EQ(fps.getFrameRate(), 0);
    fps.toggleVisibility();
    EXPECT_TRUE(fps.isVisible());
    fps.idle(10);
    // 32000 / (32 x 50) and 100 ms.
    EXPECT_FLOAT_EQ(fps.getFrameRate(), 20);
    EXPECT_FLOAT_EQ(fps.getAveragePing(), 100);
    // Recomputed once the 750 ms countdown has run out: from frames of 10 ms.
    for (S32 i = 0; i < 75; i++)
        fps.idle(10);
    EXPECT_FLOAT_EQ(fps.getFrameRate(), 20);
    fps.idle(10);
    EXPECT_FLOAT_EQ(fps.getFrameRate(), 100);
    EXPECT_FLOAT_EQ(fps.getAveragePing(), 100); // no connection: the pings stay
}

TEST(TimeLeftLeaders, OneLineWhenTheLocalPlayerLeadsAlone)
{
    const std::string second = "Bob";
    struct Case
    {
        const char *name;
        const std::string *secondName;
        S32 secondScore;
        const char *localName;
        S32 localScore;
        bool localLeads;
        std::vector<std::string> wantNames;
        std::vector<bool> wantRed;
    } cases[] = {
        {"leads alone", nullptr, 0, "Ann", 7, true, {"Ann"}, {true}},
        {"leads a field", &second, 3, "Ann", 7, true, {"Ann", "Bob"}, {true, false}},
        {"trails", &second, 3, "Cy", 2, false, {"Ann", "Cy"}, {true, false}},
        {"tied with the leader", &second, 7, "Cy", 7, false, {"Ann", "Cy"}, {true, true}},
    };
    for (const Case &c : cases)
    {
        const auto lines = leaderLines("Ann", 7, c.secondName, c.secondScore, c.localName, c.localScore, c.localLeads);
        ASSERT_EQ(lines.size(), c.wantNames.size()) << c.name;
        for (size_t i = 0; i < lines.size(); i++)
        {
            EXPECT_EQ(lines[i].name, c.wantNames[i]) << c.name;
            EXPECT_EQ(lines[i].color.r, c.wantRed[i] ? 1.0f : 0.6f) << c.name;
        }
    }
}

TEST(HudTexts, RatingsAndTimes)
{
    struct Rating
    {
        S32 value;
        const char *text;
    } ratings[] = {{UnknownLevelRating, "?"}, {UnratedLevel, "Unrated"}, {1, "+1"}, {0, "0"}, {-1, "-1"},
                   {32767, "+32767"}, {-32766, "-32766"}};
    for (const Rating &r : ratings)
        EXPECT_EQ(levelRatingText(r.value), r.text) << r.value;

    EXPECT_EQ(timeLeftText(true, 5000), "Unlim.");
    EXPECT_EQ(timeLeftText(false, 599999), "09:59");
    EXPECT_EQ(timeLeftText(false, 600000), "10:00");
    EXPECT_EQ(timeLeftText(false, 0), "00:00");
}

} // namespace
