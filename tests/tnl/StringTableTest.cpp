#include "tnl/tnlStringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TNL;

namespace
{

// Every test starts and ends with no table: a leaked reference shows up here.
class StringTableTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(StringTable::exists()) << "a string is still referenced"; }
    void TearDown() override { EXPECT_FALSE(StringTable::exists()) << "a string is still referenced"; }
};

std::string numbered(U32 i)
{
    return "string-" + std::to_string(i);
}

// Inserts numbered strings until count are alive; returns their ids.
void insertNumbered(std::vector<U32> &ids, U32 count)
{
    while (ids.size() < count)
        ids.push_back(StringTable::insert(numbered(U32(ids.size())).c_str()));
}

void releaseAll(std::vector<U32> &ids)
{
    for (U32 id : ids)
        StringTable::decRef(id);
    ids.clear();
}

} // namespace

TEST(StringTableHash, FollowsTheSquaredLowerCaseByteTable)
{
    struct Case
    {
        const char *text;
        U32 hash;
    };
    // table[c] = low byte of lower(c) squared; h = h x 2 XOR table[c].
    const Case cases[] = {
        {"", 0},      {"a", 193}, // 97 x 97 = 0x24C1
        {"ab", 262},              // 193 x 2 = 386, XOR 0x84 (98 x 98 = 0x2584)
        {"abc", 581},             // 262 x 2 = 524, XOR 0x49 (99 x 99 = 0x2649)
        {"AB", 262},              // A to Z fold to lower case
        {"Z", 36},                // 122 x 122 = 0x3A24
        {"[", 89},                // 91 x 91 = 0x2059: not a letter, not folded
        {"{", 25},                // 123 x 123 = 0x3B19
        {"\xFF", 1},              // 255 x 255 = 0xFE01: bytes index the table unsigned
    };
    for (const Case &c : cases)
        EXPECT_EQ(StringTable::hashString(c.text), c.hash) << c.text;
    EXPECT_EQ(StringTable::hashStringN("abcdef", 2), 262u);
}

TEST_F(StringTableTest, EqualTextSharesOneCountedIdAndFreedSlotsAreReusedFirst)
{
    U32 keeper = StringTable::insert("Keeper"); // keeps the table alive
    EXPECT_EQ(keeper, 1u);

    U32 alpha = StringTable::insert("Alpha");
    EXPECT_EQ(StringTable::insert("Alpha"), alpha);
    EXPECT_EQ(StringTable::getRefCount(alpha), 2u);
    EXPECT_EQ(StringTable::getItemCount(), 2u);

    StringTable::decRef(alpha);
    EXPECT_STREQ(StringTable::getString(alpha), "Alpha");
    StringTable::decRef(alpha);
    EXPECT_EQ(StringTable::getItemCount(), 1u);

    // The freed slot heads the free list.
    U32 beta = StringTable::insert("Beta");
    EXPECT_EQ(beta, alpha);
    EXPECT_STREQ(StringTable::getString(beta), "Beta");
    EXPECT_EQ(StringTable::insert("Gamma"), alpha + 1);

    StringTable::decRef(alpha + 1);
    StringTable::decRef(beta);
    StringTable::decRef(keeper);
}

TEST_F(StringTableTest, EmptyAndCountedInserts)
{
    EXPECT_EQ(StringTable::insert(nullptr), 0u);
    EXPECT_EQ(StringTable::insert(""), 0u);
    EXPECT_EQ(StringTable::insertN("abc", 0), 0u);
    EXPECT_FALSE(StringTable::exists());
    EXPECT_STREQ(StringTable::getString(0), "");

    U32 abc = StringTable::insert("abc");
    EXPECT_EQ(StringTable::insertN("abcdef", 3), abc);
    EXPECT_EQ(StringTable::insertN("abc\0def", 7), abc); // stops at the NUL
    U32 ab = StringTable::insertN("abcdef", 2);
    EXPECT_NE(ab, abc); // a prefix is a string of its own
    EXPECT_STREQ(StringTable::getString(ab), "ab");
    EXPECT_EQ(StringTable::getRefCount(abc), 3u);

    StringTable::decRef(ab);
    for (int i = 0; i < 3; i++)
        StringTable::decRef(abc);
}

TEST_F(StringTableTest, CaseInsensitiveInsertFindsTheFirstSpelling)
{
    U32 alpha = StringTable::insert("Alpha", true);
    EXPECT_EQ(StringTable::insert("ALPHA", false), alpha);
    EXPECT_STREQ(StringTable::getString(alpha), "Alpha");

    U32 upper = StringTable::insert("ALPHA", true);
    EXPECT_NE(upper, alpha);
    EXPECT_EQ(StringTable::hashString("ALPHA") % StringTable::getBucketCount(),
              StringTable::hashString("Alpha") % StringTable::getBucketCount());
    // Both now share the bucket; a case-sensitive look-up still tells them apart.
    EXPECT_EQ(StringTable::insert("ALPHA", true), upper);
    EXPECT_EQ(StringTable::insert("Alpha", true), alpha);

    StringTable::decRef(upper);
    StringTable::decRef(upper);
    for (int i = 0; i < 3; i++)
        StringTable::decRef(alpha);
}

TEST_F(StringTableTest, NodeTableAndBucketsGrowAndKeepEveryId)
{
    std::vector<U32> ids;
    insertNumbered(ids, 2047);
    EXPECT_EQ(StringTable::getNodeTableSize(), 2048u);
    insertNumbered(ids, 2048);
    EXPECT_EQ(StringTable::getNodeTableSize(), 4096u);
    EXPECT_EQ(ids.back(), 2048u); // the new slots continue in order

    insertNumbered(ids, 2474); // exactly twice the buckets: no rehash yet
    EXPECT_EQ(StringTable::getBucketCount(), 1237u);
    insertNumbered(ids, 2475);
    EXPECT_EQ(StringTable::getBucketCount(), 4947u);
    insertNumbered(ids, 2 * 4947 + 1);
    EXPECT_EQ(StringTable::getBucketCount(), 19787u);
    EXPECT_EQ(StringTable::getNodeTableSize(), 10240u);

    for (U32 i = 0; i < ids.size(); i++)
    {
        ASSERT_EQ(ids[i], i + 1);
        ASSERT_STREQ(StringTable::getString(ids[i]), numbered(i).c_str());
        ASSERT_EQ(StringTable::insert(numbered(i).c_str()), ids[i]); // still found after rehashing
        StringTable::decRef(ids[i]);
    }
    releaseAll(ids);
}

TEST_F(StringTableTest, CompactionMovesLiveStringsAndKeepsTheirIds)
{
    const std::string padding(200, 'x'); // 220 bytes a node
    std::vector<U32> doomed;
    U32 kept = StringTable::insert("kept");
    for (U32 i = 0; i < 148; i++)
        doomed.push_back(StringTable::insert((padding + std::to_string(i)).c_str()));
    U32 keptLate = StringTable::insert("kept late");
    const char *before = StringTable::getString(kept);

    // 148 releases of ~222 bytes pass 32768 freed bytes once.
    releaseAll(doomed);
    const char *after = StringTable::getString(kept);
    EXPECT_NE(after, before);
    EXPECT_STREQ(after, "kept");
    EXPECT_STREQ(StringTable::getString(keptLate), "kept late");
    EXPECT_EQ(StringTable::insert("kept"), kept);
    EXPECT_EQ(StringTable::getItemCount(), 2u);

    StringTable::decRef(kept);
    StringTable::decRef(kept);
    StringTable::decRef(keptLate);
}

TEST_F(StringTableTest, LastReleaseFreesTheTableAndTheNextInsertStartsAtSlotOne)
{
    U32 first = StringTable::insert("one");
    U32 second = StringTable::insert("two");
    EXPECT_EQ(second, 2u);
    StringTable::decRef(first);
    StringTable::decRef(second);
    EXPECT_FALSE(StringTable::exists());

    EXPECT_EQ(StringTable::insert("three"), 1u);
    EXPECT_EQ(StringTable::getBucketCount(), 1237u);
    StringTable::decRef(1);
}

TEST_F(StringTableTest, ReferenceCountDoesNotWrapAtSixteenBits)
{
    // One peer can hold thousands of references to one text; the string must
    // survive past 65536 of them.
    constexpr U32 References = 70000;
    U32 id = StringTable::insert("shared");
    for (U32 i = 0; i < References; i++)
        StringTable::incRef(id);
    EXPECT_EQ(StringTable::getRefCount(id), References + 1);
    for (U32 i = 0; i < References; i++)
        StringTable::decRef(id);
    EXPECT_STREQ(StringTable::getString(id), "shared");
    EXPECT_EQ(StringTable::getRefCount(id), 1u);
    StringTable::decRef(id);
}

TEST_F(StringTableTest, LongestStringFitsOneChunkAndLongerOnesAreCutToIt)
{
    const U32 longest = StringTable::NodeChunkBytes - StringTable::NodeHeaderBytes;
    std::string text(longest, 'q');
    U32 id = StringTable::insert(text.c_str());
    EXPECT_EQ(std::string(StringTable::getString(id)), text);

    // Over the limit: the same string, not the chunker's assertion.
    for (size_t extra : {size_t(1), size_t(20000), size_t(70000)})
    {
        const std::string longer = text + std::string(extra, 'r');
        EXPECT_EQ(StringTable::insert(longer.c_str()), id) << extra;
        EXPECT_EQ(StringTable::getRefCount(id), 2u);
        StringTable::decRef(id);
    }
    StringTable::decRef(id);
}

TEST_F(StringTableTest, EntryCopiesAssignmentsAndSetKeepCountsRight)
{
    {
        StringTableEntry name("Pilot");
        U32 id = name.getIndex();
        StringTableEntry copy(name);
        EXPECT_EQ(copy, name);
        EXPECT_EQ(StringTable::getRefCount(id), 2u);

        copy = copy; // self-assignment keeps the only other reference
        EXPECT_EQ(StringTable::getRefCount(id), 2u);

        StringTableEntry other("Other");
        other = name;
        EXPECT_EQ(StringTable::getRefCount(id), 3u);
        EXPECT_EQ(StringTable::getItemCount(), 1u); // "Other" died

        StringTableEntry moved(std::move(other));
        EXPECT_TRUE(other.isNull());
        EXPECT_EQ(StringTable::getRefCount(id), 3u);

        copy.set("Renamed");
        EXPECT_STREQ(copy.getString(), "Renamed");
        EXPECT_EQ(StringTable::getRefCount(id), 2u);
        EXPECT_NE(copy, name);
        EXPECT_EQ(name, StringTableEntry("Pilot"));

        copy = "";
        EXPECT_TRUE(copy.isNull());
        EXPECT_STREQ(copy.getString(), "");
        EXPECT_EQ(copy, StringTableEntry());
    }
    // TearDown checks that every reference was released.
}
