// The base game type: its level line, clock, registry names, teams and script
// line, the team a new player joins, flag possession and the wire forms of
// its events' arguments.
#include "game/gametypes/GameType.h"
#include "tests/config/CaseTitles.h"
#include "tests/game/LoadedLevel.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

using namespace Vyn;

namespace
{

// One level line with the values it must produce. The line is read through a whole level, so the
// parser and the game type are tested together.
struct GameTypeLineCase
{
    const char *title;
    const char *line;
    // In milliseconds, while the line gives minutes: 2.5 minutes are 2.5 * 60000 = 150000. Zero
    // stands for no limit.
    U32 endTime;
    S32 winningScore;
    const char *writtenBack; // null: not checked
};

void PrintTo(const GameTypeLineCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// The first row shows the defaults, ten minutes and a score of 8, and writing back spells them
// out. Text that cannot be read as a usable time becomes 0, while a time too large to hold becomes
// MaxGameTimeMs. The winning score after it is still read in each of these cases.
const GameTypeLineCase GameTypeLineCases[] = {
    {"no arguments", "GameType", 600000, 8, "GameType 10 8"},
    {"no time limit", "GameType 0 5", 0, 5, "GameType 0 5"},
    {"fractional minutes", "GameType 2.5 3", 150000, 3, "GameType 2.5 3"},
    {"minutes only", "GameType 1.5", 90000, 8, "GameType 1.5 8"},
    // Times no clock can hold are not cast out of range.
    {"negative minutes mean no limit", "GameType -5 4", 0, 4, "GameType 0 4"},
    {"minutes that are no number mean no limit", "GameType soon 4", 0, 4, "GameType 0 4"},
    {"minutes of nan mean no limit", "GameType nan 4", 0, 4, "GameType 0 4"},
    {"huge minutes are the longest time", "GameType 1e30 4", MaxGameTimeMs, 4, nullptr},
    {"infinite minutes are the longest time", "GameType inf 4", MaxGameTimeMs, 4, nullptr},
};

class GameTypeLineTest : public ::testing::TestWithParam<GameTypeLineCase>
{
};

TEST_P(GameTypeLineTest, ReadsAndWritesTheLine)
{
    LoadedLevel level(std::string("LevelFormat 2\n") + GetParam().line + "\n");
    const GameType *gameType = level.game.getGameType<GameType>();
    ASSERT_NE(gameType, nullptr);
    EXPECT_EQ(gameType->getEndTime(), GetParam().endTime);
    EXPECT_EQ(gameType->getWinningScore(), GetParam().winningScore);
    // The two rows at the longest time have no text to compare, so the check is skipped for them.
    if (GetParam().writtenBack)
    {
        EXPECT_EQ(gameType->toLevelCode(), GetParam().writtenBack);
    }
    // The longest time still ends by the clock: it never reads as over.
    if (GetParam().endTime == MaxGameTimeMs)
    {
        EXPECT_EQ(gameType->getRemainingGameTimeInMs(), MaxGameTimeMs);
    }
}

INSTANTIATE_TEST_SUITE_P(GameType, GameTypeLineTest, ::testing::ValuesIn(GameTypeLineCases), CaseTitleName());

// One game type goes through the whole sequence, so each step builds on the time that has already
// elapsed.
TEST(GameType, ClockNeverGoesBelowZero)
{
    GameType gameType;
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), 600000u);
    EXPECT_EQ(gameType.getTotalGameTime(), 600);

    // 100000 ms have now passed. Setting 60000 ms as remaining moves the end to 100000 + 60000 =
    // 160000, because the end is counted from the start of the game.
    gameType.idle(IdlePathClientRemote, 100000);
    gameType.setTimeRemaining(60000, false);
    EXPECT_EQ(gameType.getEndTime(), 160000u);

    // 170000 ms have now passed, 10000 beyond the end. The times are unsigned, so a plain
    // subtraction would wrap round to a huge value; the result has to stop at 0.
    gameType.idle(IdlePathClientRemote, 70000);
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), 0u);

    // A game without a limit also reports 0 remaining, so a caller must ask isTimeUnlimited before
    // it takes 0 to mean that the time is up.
    gameType.setGameTime(0);
    EXPECT_TRUE(gameType.isTimeUnlimited());
    EXPECT_EQ(gameType.getRemainingGameTime(), 0);

    // Adding time never carries the end past the longest time left.
    gameType.setTimeRemaining(1000, false);
    // Without the cap, 1000 + 4000000000 ms would remain.
    gameType.extendGameTime(4000000000u);
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), MaxGameTimeMs);
}

// The lookup ignores case and gives back the registered spelling. The old hunters name leads to
// the Nexus type, and a name that is not known falls back to the base type.
TEST(GameType, CanonicalNames)
{
    EXPECT_STREQ(canonicalGameTypeName("huntersgametype"), "NexusGameType");
    EXPECT_STREQ(canonicalGameTypeName("ctfgametype"), "CTFGameType");
    EXPECT_STREQ(canonicalGameTypeName("BogusGameType"), "GameType");
    EXPECT_STREQ(getGameTypeNameFromId(0), "Vanmatch");
}

TEST(GameType, TeamGameNeedsTwoTeams)
{
    LoadedLevel oneTeam("GameType\nTeam Blue 0 0 1\n");
    EXPECT_FALSE(oneTeam.game.isTeamGame());
    LoadedLevel twoTeams("GameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\n");
    EXPECT_TRUE(twoTeams.game.isTeamGame());
    // The start help follows the same team count: one team gets the solo text, two get the team
    // text.
    EXPECT_EQ(oneTeam.game.getGameType<GameType>()->getGameStartHelpItem(), HelpItemSoloGameStart);
    EXPECT_EQ(twoTeams.game.getGameType<GameType>()->getGameStartHelpItem(), HelpItemTeamGameStart);
}

// The first Script line has a name and two arguments, the second has nothing. After both are read
// neither the name nor "a b" may remain, so a bare line does not leave the earlier script in
// force.
TEST(GameType, ScriptLineOnlyWithAScript)
{
    LoadedLevel level("GameType\nScript gen.levelgen a b\nScript\n");
    EXPECT_EQ(level.game.getGameType()->getScriptLine(), "");
    EXPECT_EQ(level.game.getGameType()->getScriptArgs().size(), 0);
}

// One line-up of teams and the index that must be chosen from it. Both vectors are indexed by team
// and need the same length, since the test walks them with one counter.
struct TeamChoiceCase
{
    const char *title;
    std::vector<S32> members; // humans and robots per team
    std::vector<F32> ratings; // rating sums per team
    S32 chosen;
};

void PrintTo(const TeamChoiceCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class TeamChoiceTest : public ::testing::TestWithParam<TeamChoiceCase>
{
};

// Builds the teams directly from the counts and sums, without making any clients, so the choice
// depends on nothing but these numbers.
TEST_P(TeamChoiceTest, FewestMembersThenLowestRating)
{
    const TeamChoiceCase &c = GetParam();
    TestGame game;
    for (size_t i = 0; i < c.members.size(); i++)
    {
        game.addTeamLine(("T" + std::to_string(i)).c_str());
        Team *team = static_cast<Team *>(game.getTeam(S32(i)));
        // Each member, human or robot, is entered through the player count, because the table
        // gives them as one sum.
        for (S32 member = 0; member < c.members[i]; member++)
            team->incrementPlayerCount();
        // Added once per team, as the table's value is already the sum over its members.
        team->addToRatingSum(c.ratings[i]);
    }
    EXPECT_EQ(chooseTeamForNewPlayer(game), c.chosen);
}

// In the first row team 0 drops out with two members, and of teams 1 and 2, with one each, team 2
// has the lower sum, 0.2 against 0.5. In the last row teams 1 and 2 tie at 0.3, below team 0, and
// the lower index wins.
const TeamChoiceCase TeamChoiceCases[] = {
    {"fewest members first, then the lowest rating", {2, 1, 1}, {0.9f, 0.5f, 0.2f}, 2},
    {"equal members and ratings give the lower index", {1, 1}, {0.5f, 0.5f}, 0},
    {"fewer members beat a lower rating", {1, 2}, {0.9f, 0.1f}, 0},
    {"a lower rating beats a lower index", {1, 1, 1}, {0.4f, 0.3f, 0.3f}, 1},
};
INSTANTIATE_TEST_SUITE_P(GameType, TeamChoiceTest, ::testing::ValuesIn(TeamChoiceCases), CaseTitleName());

// Each team with a flag sets the bit of its index: 1 for team 0 and 4 for team 2.
TEST(GameType, FlagPossessionOfTeamsZeroAndTwoIsFive)
{
    LoadedLevel level("GameType\nTeam A 0 0 1\nTeam B 1 0 0\nTeam C 0 1 0\n");
    level.game.setTeamHasFlag(0, true);
    level.game.setTeamHasFlag(2, true);
    EXPECT_EQ(level.game.getGameType<GameType>()->getFlagPossessionBits(), 5);
}

// The wire form of one event's arguments, read back field by field; the
// reads must end exactly where the writing did.
struct EncodingCase
{
    const char *title;
    // Takes a game type because the events are created through its own newEvent methods. The
    // returned event is handed to a reference pointer in the test, which keeps it alive and
    // releases it.
    std::function<TNL::NetEvent *(GameType &)> build;
    // Must consume each field, even one it does not compare, or the final check of the stream
    // position fails.
    std::function<void(TNL::BitStream &)> readBack;
};

void PrintTo(const EncodingCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// The values 0, 1, 2 and so on are small whole numbers that a float holds exactly, so they can be
// compared for equality after the trip.
TNL::Vector<F32> floats(S32 count)
{
    TNL::Vector<F32> values;
    for (S32 i = 0; i < count; i++)
        values.push_back(F32(i));
    return values;
}

// A float vector's count, then its elements in order.
void expectFloats(TNL::BitStream &stream, U32 countField, U32 escapeField, U32 count)
{
    // A count below 255 stands in these 8 bits alone. The value 255 is an escape: 16 more bits
    // follow with the amount above 255, so 300 is sent as 255 and 45. For a smaller count
    // escapeField is not looked at.
    EXPECT_EQ(stream.readInt(8), countField);
    if (countField == 255)
    {
        EXPECT_EQ(stream.readInt(16), escapeField);
    }
    for (U32 i = 0; i < count; i++)
    {
        // The element is read as its raw 32 bits and copied into a float, so the test checks the
        // bit pattern on the wire and does not depend on the stream's own float reading.
        const U32 bits = stream.readInt(32);
        F32 value;
        std::memcpy(&value, &bits, sizeof(value));
        // A mismatch leaves this helper at once, which keeps one shifted field from reporting
        // hundreds of failures. The calling reader still goes on.
        ASSERT_EQ(value, F32(i));
    }
}

// The buffer has TNL's own string size, which the stream's string reading expects of its
// destination.
std::string readText(TNL::BitStream &stream)
{
    char text[TNL::StringBufferSize];
    stream.readString(text);
    return text;
}

// The rows sit at the edges of each form: the counts around the 255 escape, the largest buffer
// length, a text that is too long, and numbers that nearly or fully fill their bits.
const EncodingCase EncodingCases[] = {
    {"254 elements have an 8-bit count",
     [](GameType &g) { return g.s2cAddWalls_newEvent(floats(254), 2, true); },
     [](TNL::BitStream &s)
     {
         // 254 is the largest count that fits without the escape.
         expectFloats(s, 254, 0, 254);
         EXPECT_EQ(s.readInt(32), 0x40000000u); // 2.0f
         EXPECT_TRUE(s.readFlag());
     }},
    {"255 elements are 255 and 0", [](GameType &g) { return g.s2cAddWalls_newEvent(floats(255), 0, false); },
     [](TNL::BitStream &s)
     {
         // Exactly 255 elements already need the escape, with 0 as the amount above it; otherwise
         // a reader could not tell the count from the escape mark.
         expectFloats(s, 255, 0, 255);
         // The value and the flag are read merely to move past them; the first row has already
         // checked their contents.
         s.readInt(32);
         s.readFlag();
     }},
    {"300 elements are 255 and 45", [](GameType &g) { return g.s2cAddWalls_newEvent(floats(300), 0, false); },
     [](TNL::BitStream &s)
     {
         expectFloats(s, 255, 45, 300);
         s.readInt(32);
         s.readFlag();
     }},
    {"a buffer of 1023 bytes has a 10-bit count",
     [](GameType &g) { return g.c2sVoiceChat_newEvent(true, new TNL::ByteBuffer(1023)); },
     [](TNL::BitStream &s)
     {
         EXPECT_TRUE(s.readFlag());
         // 1023 is 2^10 - 1, the largest length that 10 bits can hold.
         EXPECT_EQ(s.readInt(10), 1023u);
         for (U32 i = 0; i < 1023; i++)
             s.readInt(8);
     }},
    {"a 300-character text arrives as 255",
     [](GameType &g) { return g.c2sSendChat_newEvent(true, std::string(300, 'x').c_str()); },
     [](TNL::BitStream &s)
     {
         EXPECT_TRUE(s.readFlag());
         // The text is cut to 255 characters on its way and not refused, so the receiver gets the
         // beginning of it.
         EXPECT_EQ(readText(s), std::string(255, 'x'));
     }},
    {"a weapon index takes 2 bits", [](GameType &g) { return g.c2sSelectWeapon_newEvent(3); },
     [](TNL::BitStream &s) { EXPECT_EQ(s.readInt(2), 3u); }},
    {"a role takes 3 bits",
     [](GameType &g) { return g.s2cClientChangedRoles_newEvent(StringTableEntry("R"), 4); },
     [](TNL::BitStream &s)
     {
         EXPECT_EQ(readText(s), "R");
         EXPECT_EQ(s.readInt(3), 4u);
     }},
    {"a team index takes 4 bits", [](GameType &g) { return g.s2cSetTeamScore_newEvent(9, 7); },
     [](TNL::BitStream &s)
     {
         EXPECT_EQ(s.readInt(4), 9u);
         EXPECT_EQ(s.readInt(32), 7u);
     }},
    {"a ping takes 10 bits",
     [](GameType &g)
     {
         TNL::Vector<RangedU32<0, GameType::MaxSentPing>> pings;
         pings.push_back(999);
         TNL::Vector<TNL::SignedFloat<8>> ratings;
         ratings.push_back(-1.0f);
         return g.s2cScoreboardUpdate_newEvent(pings, ratings);
     },
     [](TNL::BitStream &s)
     {
         EXPECT_EQ(s.readInt(8), 1u);
         EXPECT_EQ(s.readInt(10), 999u);
         // The second vector has its own count, although both describe the same players.
         EXPECT_EQ(s.readInt(8), 1u);
         // -1 is the lower end of the signed form and comes back exactly, so an exact comparison
         // is fine here.
         EXPECT_EQ(s.readSignedFloat(8), -1.0f);
     }},
    {"a kill streak takes 12 bits and stops at 4095",
     [](GameType &g)
     {
         // The 32-bit and 16-bit arguments have all their bits set, so a narrower field would
         // show. The streak of 5000 is above 2^12 - 1 = 4095 and has to stop there; merely cutting
         // off the upper bits would give 5000 - 4096 = 904.
         return g.s2cAddClient_newEvent(StringTableEntry("K"), true, 0xFFFFFFFF, 65535, 5000, true, 3, false,
                                        true, false, true, false);
     },
     [](TNL::BitStream &s)
     {
         EXPECT_EQ(readText(s), "K");
         EXPECT_TRUE(s.readFlag());
         EXPECT_EQ(s.readInt(32), 0xFFFFFFFFu);
         EXPECT_EQ(s.readInt(16), 65535u);
         EXPECT_EQ(s.readInt(12), 4095u);
         EXPECT_TRUE(s.readFlag());
         EXPECT_EQ(s.readInt(3), 3u);
         // The last five booleans in the order of the call. They alternate, so a swapped neighbour
         // or a skipped bit changes the result.
         const bool flags[] = {false, true, false, true, false};
         for (bool flag : flags)
             EXPECT_EQ(s.readFlag(), flag);
     }},
};

class EventEncodingTest : public ::testing::TestWithParam<EncodingCase>
{
};

// Packs an event, rewinds the same stream and lets the case read it. Equal end positions show that
// no field is wider or narrower than stated, which comparing values alone could miss when the
// extra bits are zero.
TEST_P(EventEncodingTest, ArgumentsTravelInTheirForms)
{
    GameType gameType;
    TNL::RefPtr<TNL::NetEvent> event = GetParam().build(gameType);
    TNL::BitStream stream;
    // The arguments alone, without the target's ghost index.
    static_cast<TNL::RPCEvent *>(event.getPointer())->TNL::RPCEvent::pack(nullptr, &stream);
    // Taken before the rewind, since setting the position back to 0 loses the length that was
    // written.
    const U32 written = stream.getBitPosition();
    stream.setBitPosition(0);
    GetParam().readBack(stream);
    EXPECT_EQ(stream.getBitPosition(), written);
    EXPECT_TRUE(stream.isValid());
}

INSTANTIATE_TEST_SUITE_P(GameType, EventEncodingTest, ::testing::ValuesIn(EncodingCases), CaseTitleName());

// A received count is a claim by the sender. The unpacking must stop when the stream runs out and
// must not keep elements for the whole claimed count.
TEST(GameType, AVectorCountBeyondTheStreamReadsOnlyWhatIsThere)
{
    TNL::BitStream stream;
    // The escape 255 and the largest 16-bit amount give 255 + 65535 = 65790.
    stream.writeInt(255, 8);
    stream.writeInt(65535, 16); // claims 65,790 floats
    for (S32 i = 0; i < 3; i++)
        stream.writeInt(0, 32);
    const U32 written = stream.getBitPosition();
    // 8 + 16 + 3 * 32 = 120 bits, which is 15 bytes. The second stream ends there, so reading on
    // runs past its end and does not find spare room in the writing buffer.
    TNL::BitStream in(stream.getBuffer(), (written + 7) / 8);

    GameType gameType;
    // The empty vector is a placeholder; unpacking fills in the arguments from the stream.
    TNL::RefPtr<TNL::NetEvent> event = gameType.s2cAddWalls_newEvent(TNL::Vector<F32>(), 0, false);
    auto *call = static_cast<TNL::RPCEvent *>(event.getPointer());
    // The qualified call runs the base unpacking without the virtual override, so no target index
    // is expected in front of the arguments.
    call->TNL::RPCEvent::unpack(nullptr, &in);
    // Reading past the end marks the stream as invalid, which is how the caller learns that the
    // arguments are incomplete.
    EXPECT_FALSE(in.isValid());
    // At most the three floats (and a last one of padding bits) were kept.
    EXPECT_LE(call->describeArguments().size(), std::string(" [0,0,0,0] 0 0").size());
}

TEST(GameType, EventsSortByVersionThenName)
{
    // The version-0 events take consecutive ids in name order; the two
    // announcements, of version 1, the two highest ids of the group.
    TNL::NetClassRep::initialize();
    // Three neighbours in name order. AddBot comes before AddBots because it is a prefix of it.
    const char *const ordered[] = {"RPCEV_GameType_c2sAddBot", "RPCEV_GameType_c2sAddBots",
                                   "RPCEV_GameType_c2sAddTime"};
    // -1 means that there is no predecessor yet, so the first event's id is taken as it is and the
    // other two must follow it without a gap.
    S32 previous = -1;
    for (const char *name : ordered)
    {
        TNL::RefPtr<TNL::Object> event = TNL::NetClassRep::createByName(name);
        ASSERT_TRUE(event) << name;
        const S32 id = event->getNetClassRep()->getClassId(TNL::NetClassGroupGame);
        if (previous >= 0)
        {
            EXPECT_EQ(id, previous + 1) << name;
        }
        previous = id;
    }
    // Ids start at 0, so the two highest are count - 2 and count - 1. Between the two
    // announcements the name decides again, and c2s sorts before s2c.
    const U32 count = TNL::NetClassRep::getNetClassCount(TNL::NetClassGroupGame, TNL::NetClassTypeEvent);
    for (auto [name, id] : {std::pair{"RPCEV_GameType_c2sSendAnnouncement", count - 2},
                            std::pair{"RPCEV_GameType_s2cDisplayAnnouncement", count - 1}})
    {
        TNL::RefPtr<TNL::Object> event = TNL::NetClassRep::createByName(name);
        ASSERT_TRUE(event) << name;
        EXPECT_EQ(event->getNetClassRep()->getClassVersion(), 1);
        EXPECT_EQ(U32(event->getNetClassRep()->getClassId(TNL::NetClassGroupGame)), id);
    }
}

} // namespace
