/*
 * Tests the registry that gives network classes their ids, sends those ids in bit streams and
 * creates objects from names or ids. Static objects register the classes before main; initialize
 * then sorts each table of a group and a type, and a class's place in it is its id. The fixture
 * calls initialize before every test, and repeated calls change nothing. The registry, the usage
 * totals and the captured log lines are shared by the whole process, so some tests depend on what
 * ran before them.
 */
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace TNL;

// The registrations below are static, so they are in place before any test of
// this binary calls NetClassRep::initialize. They use the data type and the
// community, master and unused groups, which the library's own classes leave
// alone, so the counts stay pinned whatever else the binary registers.
//
//   game group, data type:      a, b, <E9>t<E9> (version 0), Zed (1), Alpha (3)
//   community group, data type: SharedRecord
//   community group, objects:   CommunityObjectOne, CommunityObjectTwo
//   master group, data type:    Numbered00 to Numbered34, SharedRecord
//   unused group, objects:      AbstractRecord, UnusedObject1, UnusedObject2
//   unused group, data type:    none

namespace
{

// Records every LogNetBase line from static initialisation on, so the class
// tables logged by initialize are seen whichever test calls it first.
class NetBaseLogCapture : public LogConsumer
{
  public:
    NetBaseLogCapture() { setTypeMask(LogNetBase); }
    std::vector<std::string> lines;

  protected:
    // Keeps the line feed, so the expected lines in the tests end in one.
    void writeText(const char *text) override { lines.emplace_back(text); }
};

// Defined above the registrations, because objects in one source file are constructed in the order
// of their definitions.
NetBaseLogCapture gNetBaseLog;

// One class stands behind many registrations. Each has its own name, version and ids, so sorting
// can be tested without a class for every name.
class SortedRecord : public Object
{
};

// Registered in neither name nor version order, so the ids come out right only if initialize
// sorts.
NetClassRepInstance<SortedRecord> gRecordB("b", NetClassGroupGameMask, NetClassTypeData, 0);
NetClassRepInstance<SortedRecord> gRecordZed("Zed", NetClassGroupGameMask, NetClassTypeData, 1);
NetClassRepInstance<SortedRecord> gRecordA("a", NetClassGroupGameMask, NetClassTypeData, 0);
NetClassRepInstance<SortedRecord> gRecordHighByte("\xE9t\xE9", NetClassGroupGameMask, NetClassTypeData, 0);
NetClassRepInstance<SortedRecord> gRecordAlpha("Alpha", NetClassGroupGameMask, NetClassTypeData, 3);

class SharedRecord : public Object
{
    TNL_DECLARE_CLASS(SharedRecord);
};
// With two group bits set the class stands in two tables and can have a different id in each.
TNL_IMPLEMENT_NETCLASS(SharedRecord, NetClassGroupCommunityMask | NetClassGroupMasterMask, NetClassTypeData,
                       0)

class CommunityObjectOne : public Object
{
    TNL_DECLARE_CLASS(CommunityObjectOne);
};
TNL_IMPLEMENT_NETCLASS(CommunityObjectOne, NetClassGroupCommunityMask, NetClassTypeObject, 0)

class CommunityObjectTwo : public Object
{
    TNL_DECLARE_CLASS(CommunityObjectTwo);
};
TNL_IMPLEMENT_NETCLASS(CommunityObjectTwo, NetClassGroupCommunityMask, NetClassTypeObject, 0)

class AbstractRecord : public Object
{
  public:
    // Makes the class abstract. It still takes a place in its table, but a request to create one
    // gives null.
    virtual void mustOverride() = 0;
};
NetClassRepInstance<AbstractRecord> gAbstractRecord("AbstractRecord", NetClassGroupUnusedMask,
                                                    NetClassTypeObject, 0);

// A connection-like class: created by name only, in no class table.
class NamedOnly : public Object
{
    TNL_DECLARE_CLASS(NamedOnly);
};
// Registers a name without group or type, so the class can be created by name but has no id.
TNL_IMPLEMENT_CLASS(NamedOnly)

NetClassRepInstance<SortedRecord> gUnusedObject1("UnusedObject1", NetClassGroupUnusedMask, NetClassTypeObject,
                                                 0);
NetClassRepInstance<SortedRecord> gUnusedObject2("UnusedObject2", NetClassGroupUnusedMask, NetClassTypeObject,
                                                 0);

// SharedRecord joins these in the master group, which makes 36 classes with ids 6 bits wide.
constexpr U32 NumberedClassCount = 35;

std::vector<std::unique_ptr<NetClassRepInstance<SortedRecord>>> makeNumberedRecords()
{
    // Held by pointer, so each registration keeps its address while the vector grows.
    std::vector<std::unique_ptr<NetClassRepInstance<SortedRecord>>> records;
    for (U32 i = 0; i < NumberedClassCount; i++)
    {
        char name[16];
        // Two digits make name order the same as number order, so record 7 gets id 7. Without the
        // zero, Numbered10 would sort before Numbered2.
        std::snprintf(name, sizeof(name), "Numbered%02u", unsigned(i));
        records.push_back(std::make_unique<NetClassRepInstance<SortedRecord>>(name, NetClassGroupMasterMask,
                                                                              NetClassTypeData, 0));
    }
    return records;
}

// Lives as long as the process, so the registrations stay valid for every test.
const auto gNumberedRecords = makeNumberedRecords();

class NetClassRepTest : public ::testing::Test
{
  protected:
    // Each test can run on its own this way, whichever one is selected.
    void SetUp() override { NetClassRep::initialize(); }
};

// Checks the type of a created object and takes ownership of it, so that it is deleted at the end
// of the test.
template <class T> std::unique_ptr<Object> owned(Object *object)
{
    EXPECT_NE(dynamic_cast<T *>(object), nullptr);
    return std::unique_ptr<Object>(object);
}

} // namespace

TEST(NetClassIdWidth, IsCeilLog2OfCountPlusOne)
{
    struct Case
    {
        U32 count;
        U32 bits;
    };
    // The width has to hold the count itself and not just the highest id. Four classes have ids 0
    // to 3, which fit in 2 bits, but the count 4 needs 3. The cases sit on both sides of the
    // powers of two, where the width changes.
    const Case cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 2},   {4, 3},   {7, 3},   {8, 4},
                          {36, 6}, {63, 6}, {64, 7}, {121, 7}, {127, 7}, {128, 8}, {255, 8}};
    for (const Case &c : cases)
        EXPECT_EQ(netClassIdBitCount(c.count), c.bits) << c.count << " classes";
}

TEST_F(NetClassRepTest, SortsByVersionThenUnsignedName)
{
    // Version 0 first, names by unsigned bytes (0xE9 after every ASCII letter),
    // then version 1, then version 3 whatever the names.
    EXPECT_EQ(gRecordA.getClassId(NetClassGroupGame), 0);
    EXPECT_EQ(gRecordB.getClassId(NetClassGroupGame), 1);
    EXPECT_EQ(gRecordHighByte.getClassId(NetClassGroupGame), 2);
    EXPECT_EQ(gRecordZed.getClassId(NetClassGroupGame), 3);
    EXPECT_EQ(gRecordAlpha.getClassId(NetClassGroupGame), 4);

    // A class in two groups has an id in each.
    EXPECT_EQ(SharedRecord::sNetClassRep.getClassId(NetClassGroupCommunity), 0);
    // S sorts after N, so the class follows all the numbered ones, whose ids are 0 to 34.
    EXPECT_EQ(SharedRecord::sNetClassRep.getClassId(NetClassGroupMaster), S32(NumberedClassCount));
    EXPECT_EQ(gNumberedRecords[7]->getClassId(NetClassGroupMaster), 7);
}

TEST_F(NetClassRepTest, CountsAndWidthsOfRealRegistrations)
{
    struct Case
    {
        U32 group;
        U32 type;
        U32 count;
        U32 bits;
    };
    // An empty table and the invalid group both answer 0 classes in 0 bits instead of failing.
    const Case cases[] = {
        {NetClassGroupGame, NetClassTypeData, 5, 3},        {NetClassGroupCommunity, NetClassTypeData, 1, 1},
        {NetClassGroupCommunity, NetClassTypeObject, 2, 2}, {NetClassGroupMaster, NetClassTypeData, 36, 6},
        {NetClassGroupUnused, NetClassTypeObject, 3, 2},    {NetClassGroupUnused, NetClassTypeData, 0, 0},
        {NetClassGroupInvalid, NetClassTypeData, 0, 0},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(NetClassRep::getNetClassCount(c.group, c.type), c.count) << c.group << "/" << c.type;
        EXPECT_EQ(NetClassRep::getNetClassBitSize(c.group, c.type), c.bits) << c.group << "/" << c.type;
    }
}

TEST_F(NetClassRepTest, ClassIdsTravelInTheirGroupsWidth)
{
    // Zeroed, so the bits after the tenth are known and the second byte can be compared whole.
    U8 bytes[4] = {};
    BitStream stream(bytes, sizeof(bytes));
    stream.writeClassId(4, NetClassTypeData, NetClassGroupGame);      // 100 in 3 bits
    stream.writeClassId(35, NetClassTypeData, NetClassGroupMaster);   // 100011 in 6 bits
    stream.writeClassId(0, NetClassTypeData, NetClassGroupCommunity); // 0 in 1 bit
    EXPECT_EQ(stream.getBitPosition(), 10u);
    // Least significant bit first: bits 0-2 = 0,0,1; bits 3-8 = 1,1,0,0,0,1; bit 9 = 0.
    EXPECT_EQ(bytes[0], 0x1C);
    // The first byte has bits 2, 3 and 4 set, 4 + 8 + 16 = 0x1C. Bit 8, the top bit of 35, is the
    // lowest bit of this one.
    EXPECT_EQ(bytes[1], 0x01);

    stream.setBitPosition(0);
    EXPECT_EQ(stream.readClassId(NetClassTypeData, NetClassGroupGame), 4);
    EXPECT_EQ(stream.readClassId(NetClassTypeData, NetClassGroupMaster), 35);
    EXPECT_EQ(stream.readClassId(NetClassTypeData, NetClassGroupCommunity), 0);
    EXPECT_TRUE(stream.isValid());
}

TEST_F(NetClassRepTest, WireIdsAtOrBeyondTheCountGiveMinusOne)
{
    U8 bytes[4] = {};
    BitStream stream(bytes, sizeof(bytes));
    // Game data has 5 classes in 3 bits: 5, 6 and 7 are not classes.
    for (U32 raw : {5u, 6u, 7u, 4u})
        stream.writeInt(raw, 3);
    stream.setBitPosition(0);
    // The valid 4 comes last to show that each refused id still used up its 3 bits. If one did
    // not, the reads after it would be out of step.
    for (S32 expected : {-1, -1, -1, 4})
        EXPECT_EQ(stream.readClassId(NetClassTypeData, NetClassGroupGame), expected);

    // An empty table reads nothing and never has a class.
    stream.setBitPosition(5);
    EXPECT_EQ(stream.readClassId(NetClassTypeData, NetClassGroupUnused), -1);
    EXPECT_EQ(stream.getBitPosition(), 5u);
    // A refused id is an answer and not a stream error, so the stream stays valid.
    EXPECT_TRUE(stream.isValid());
}

TEST_F(NetClassRepTest, RandomWireBytesNeverGiveAnIdOutsideTheTable)
{
    std::mt19937 random(1234);
    const U32 groups[] = {NetClassGroupGame, NetClassGroupCommunity, NetClassGroupMaster,
                          NetClassGroupUnused};
    for (int round = 0; round < 200; round++)
    {
        // These are 128 bits, and 40 reads can ask for more: at 6 bits each they would take 240.
        // The range must hold for reads past the end as well.
        U8 bytes[16];
        for (U8 &b : bytes)
            b = U8(random());
        BitStream stream(bytes, sizeof(bytes));
        for (int read = 0; read < 40; read++)
        {
            U32 group = groups[random() % 4];
            U32 type = random() % NetClassTypeCount;
            S32 id = stream.readClassId(type, group);
            ASSERT_GE(id, -1);
            ASSERT_LT(id, S32(NetClassRep::getNetClassCount(group, type)));
            // An id of -1 must not reach createById, which ends the process on an id outside the
            // table.
            if (id >= 0) delete NetClassRep::createById(group, type, U32(id)); // null for the abstract class
        }
    }
}

TEST_F(NetClassRepTest, CreatesByNameAndById)
{
    auto shared = owned<SharedRecord>(NetClassRep::createByName("SharedRecord"));
    EXPECT_EQ(shared->getNetClassRep(), &SharedRecord::sNetClassRep);
    // The returned owner is a temporary, so the object is deleted at the end of this statement.
    owned<NamedOnly>(NetClassRep::createByName("NamedOnly"));
    EXPECT_EQ(NetClassRep::createByName("NoSuchClass"), nullptr);
    EXPECT_EQ(NetClassRep::createByName("sharedrecord"), nullptr); // exact bytes only
    EXPECT_EQ(NetClassRep::createByName(nullptr), nullptr);
    EXPECT_EQ(NetClassRep::createByName("AbstractRecord"), nullptr); // cannot be made

    auto byId =
        owned<CommunityObjectTwo>(NetClassRep::createById(NetClassGroupCommunity, NetClassTypeObject, 1));
    EXPECT_EQ(byId->getNetClassRep(), &CommunityObjectTwo::sNetClassRep);
    EXPECT_EQ(NamedOnly::sNetClassRep.getClassType(), NetClassTypeNone);
}

TEST_F(NetClassRepTest, InitializeLoggedEachNonEmptyTableOnce)
{
    NetClassRep::initialize(); // a second call logs nothing more
    const std::vector<std::string> expected = {
        "Class Group: 0 (Game Group) Class Type: 1 (Data Type)  Count: 5\n",
        "\tClass 1: a\n",
        "\tClass 2: b\n",
        "\tClass 3: \xE9t\xE9\n",
        "\tClass 4: Zed\n",
        "\tClass 5: Alpha\n",
    };
    auto &lines = gNetBaseLog.lines;
    auto header = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(header, lines.end());
    // Makes sure enough lines follow the header before the next check copies that range. The lines
    // of a table have to stand directly under its header.
    ASSERT_GE(lines.end() - header, std::ptrdiff_t(expected.size()));
    EXPECT_EQ(std::vector<std::string>(header, header + std::ptrdiff_t(expected.size())), expected);

    // The fixture has called initialize again for each test since, so a single header shows that
    // repeated calls log nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected[0]), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Class Group: 1 (Community Group) Class Type: 0 (Object Type)  Count: 2\n"),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Class Group: 2 (Master Group) Class Type: 1 (Data Type)  Count: 36\n"),
              1);
    // The unused group has no data classes, so its table must not appear at all.
    for (const std::string &line : lines)
        EXPECT_EQ(line.find("Class Group: 3 (Unused Group) Class Type: 1"), std::string::npos) << line;
}

TEST_F(NetClassRepTest, LogBitUsageReportsOnlyClassesWithData)
{
    // Clearing throws away the class tables that initialize logged. The test above needs them, so
    // it has to run first, as it does in order of definition.
    auto logged = []
    {
        gNetBaseLog.lines.clear();
        NetClassRep::logBitUsage();
        return gNetBaseLog.lines;
    };
    const std::string header = "Net Class Bit Usage (i.e. how much data did we transmit?):\n";
    const std::string nothingSent = "No net class data was transmitted\n";
    // Earlier tests of this process may have left totals on other classes:
    // the closing line shows exactly when no class line does.
    std::vector<std::string> before = logged();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), header);
    const bool anyClassData = std::any_of(before.begin() + 1, before.end(), [&](const std::string &line)
                                          { return line.find(") - Count: ") != std::string::npos; });
    if (anyClassData)
        EXPECT_EQ(std::find(before.begin(), before.end(), nothingSent), before.end());
    else
        EXPECT_EQ(before, (std::vector<std::string>{header, nothingSent}));

    // Zed's totals from here on, whatever it held before.
    const U32 initialCount = gRecordZed.getInitialUpdateCount() + 2;
    const U32 initialBits = gRecordZed.getInitialUpdateBits() + 31;
    const U32 partialCount = gRecordZed.getPartialUpdateCount() + 1;
    const U32 partialBits = gRecordZed.getPartialUpdateBits() + 7;
    gRecordZed.addInitialUpdate(10);
    gRecordZed.addInitialUpdate(21);
    gRecordZed.addPartialUpdate(7);
    auto line = [](const char *kind, U32 count, U32 total)
    {
        char text[128];
        // Has to match the library's line character for character, the three spaces between the
        // fields included.
        std::snprintf(text, sizeof(text), "Zed (%s) - Count: %u   Total: %u   Avg Size: %g\n", kind, count, total,
                      F64(total) / F64(count));
        return std::string(text);
    };
    std::vector<std::string> after = logged();
    EXPECT_NE(std::find(after.begin(), after.end(), line("Initialized", initialCount, initialBits)), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), line("Updated", partialCount, partialBits)), after.end());
    // Zed now has data, so the line for an empty report must be gone.
    EXPECT_EQ(std::find(after.begin(), after.end(), nothingSent), after.end());
}

TEST(NetClassRepDeathTest, CreatingBeforeInitializeIsFatal)
{
    // Nothing here undoes initialize, so this can only be tested while no other test has called
    // it. GoogleTest runs suites named DeathTest first, which gives it that chance. It also has to
    // stay above the next test, which initialises the registry.
    if (NetClassRep::isInitialized()) GTEST_SKIP() << "another test of this process initialised the registry";
    EXPECT_EXIT(NetClassRep::createByName("SharedRecord"), ::testing::ExitedWithCode(1),
                "creating an object before NetClassRep::initialize\\.");
    EXPECT_EXIT(NetClassRep::createById(NetClassGroupGame, NetClassTypeData, 0), ::testing::ExitedWithCode(1),
                "creating an object before NetClassRep::initialize\\.");
}

TEST(NetClassRepDeathTest, CallersErrorsAreFatal)
{
    // Runs in the parent process, so each child below starts with the tables in place.
    NetClassRep::initialize();
    U8 bytes[4] = {};
    BitStream stream(bytes, sizeof(bytes));
    // The type count is one past the last valid type.
    EXPECT_EXIT(stream.writeClassId(0, NetClassTypeCount, NetClassGroupGame), ::testing::ExitedWithCode(1),
                "Out of range class type\\.");
    EXPECT_EXIT(stream.readClassId(NetClassTypeCount, NetClassGroupGame), ::testing::ExitedWithCode(1),
                "Out of range class type\\.");
    // Game data has ids 0 to 4. The value 5 would fit in the 3 bits, but writing it is the
    // caller's error and ends the process, while reading it from a stream gives -1.
    EXPECT_EXIT(stream.writeClassId(5, NetClassTypeData, NetClassGroupGame), ::testing::ExitedWithCode(1),
                "Out of range class id\\.");
    EXPECT_EXIT(NetClassRep::createById(NetClassGroupGame, NetClassTypeData, 5), ::testing::ExitedWithCode(1),
                "Class id out of range\\.");
    // The table is empty, so even id 0 is out of range.
    EXPECT_EXIT(NetClassRep::createById(NetClassGroupUnused, NetClassTypeData, 0),
                ::testing::ExitedWithCode(1), "Class id out of range\\.");
}
