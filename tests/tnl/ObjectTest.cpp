/*
 * Checks the lifetime rules of reference-counted objects, their weak watchers and shared strings.
 * RefPtr owns through a count and deletes on the last release, while SafePtr only watches and
 * becomes null when its target dies. Most object tests pass a local death counter to Tracked and
 * compare it before and after a release. Where no RefPtr is involved, the count stays at zero and
 * the test deletes the object itself.
 */
#include "tnl/tnlObject.h"
#include "tnl/tnlStringPtr.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TNL;

namespace
{

// Counts destructions so tests can see "deleted exactly once".
struct Tracked : Object
{
    // The counter must outlive the object, so tests declare it before any pointer that may trigger
    // the delete.
    explicit Tracked(int *deaths) : mDeaths(deaths) {}
    ~Tracked() override { (*mDeaths)++; }
    int *mDeaths;
};

// Object is not the first base, so its SafePtrData part sits at an offset.
struct OtherBase
{
    virtual ~OtherBase() = default;
    // These 24 bytes help push the Object part away from the start of Offset.
    double payload[3] = {1, 2, 3};
};
struct Offset : OtherBase, Object
{
    int value = 7;
};

} // namespace

TEST(RefPtr, LastReleaseDeletesOnceAndClearsWatchers)
{
    int deaths = 0;
    auto *object = new Tracked(&deaths);
    SafePtr<Tracked> weakA = object;
    SafePtr<Tracked> weakB = object;
    {
        RefPtr<Tracked> first = object;
        RefPtr<Tracked> second = first;
        EXPECT_EQ(object->getRefCount(), 2);
        // Drops the count from 2 to 1; the end of the block drops it to 0 and deletes.
        first = nullptr;
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(weakA.getPointer(), object);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(weakA.isNull());
    EXPECT_EQ(weakB.getPointer(), nullptr);
}

// With a count of 1, releasing the old target before taking the new one would delete the object
// during the assignment.
TEST(RefPtr, AssigningTheSameTargetKeepsItAlive)
{
    int deaths = 0;
    RefPtr<Tracked> strong = new Tracked(&deaths);
    strong = strong.getPointer();
    strong = strong;
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(strong->getRefCount(), 1);
    strong = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, UpcastCopySharesTheCount)
{
    int deaths = 0;
    RefPtr<Tracked> derived = new Tracked(&deaths);
    RefPtr<Object> base = derived;
    EXPECT_EQ(derived->getRefCount(), 2);
    derived = nullptr;
    EXPECT_EQ(deaths, 0);
    // The last release comes through the base type, so the derived destructor must run virtually
    // for deaths to reach 1.
    base = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, DeleteSelfIsVirtual)
{
    // Static because a local class cannot use its function's automatic variables.
    static int customDeletes = 0;
    struct Pooled : Object
    {
        void deleteSelf() override
        {
            customDeletes++;
            Object::deleteSelf();
        }
    };
    {
        RefPtr<Pooled> strong = new Pooled;
    }
    EXPECT_EQ(customDeletes, 1);
}

TEST(SafePtr, DetachingTheMiddleWatcherKeepsTheOthersLinked)
{
    int deaths = 0;
    auto *object = new Tracked(&deaths);
    SafePtr<Tracked> oldest = object;
    // Allocated on the heap so that it can be destroyed before its neighbours, which scope order
    // would not allow.
    auto *middle = new SafePtr<Tracked>(object);
    SafePtr<Tracked> newest = object;
    delete middle;
    EXPECT_EQ(oldest.getPointer(), object);
    EXPECT_EQ(newest.getPointer(), object);
    delete object;
    EXPECT_TRUE(oldest.isNull());
    EXPECT_TRUE(newest.isNull());
}

TEST(SafePtr, DetachingHeadAndTailWatchers)
{
    int deaths = 0;
    auto *object = new Tracked(&deaths);
    // New watchers join at the head, so the list runs d, c, b, a.
    SafePtr<Tracked> a = object, b = object, c = object, d = object;
    d = nullptr; // list head
    a = nullptr; // list tail
    EXPECT_EQ(b.getPointer(), object);
    EXPECT_EQ(c.getPointer(), object);
    delete object;
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(c.isNull());
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(d.isNull());
}

TEST(SafePtr, RepointedWatcherLeavesTheOldList)
{
    int deaths = 0;
    auto *a = new Tracked(&deaths);
    auto *b = new Tracked(&deaths);
    SafePtr<Tracked> onA = a;
    SafePtr<Tracked> moving = a;
    // Must unlink from a's list; otherwise deleting a would also clear this pointer, which now
    // watches b.
    moving = b;
    delete a;
    EXPECT_TRUE(onA.isNull());
    EXPECT_EQ(moving.getPointer(), b);
    SafePtr<Tracked> copy = moving;
    copy = copy;
    delete b;
    EXPECT_TRUE(moving.isNull());
    EXPECT_TRUE(copy.isNull());
}

TEST(SafePtr, WatchedPartAtAnOffsetYieldsTheWholeObject)
{
    auto *object = new Offset;
    SafePtr<Offset> weak = object;
    SafePtr<Object> weakBase = object;
    EXPECT_EQ(weak.getPointer(), object);
    EXPECT_EQ(weak->value, 7);
    // The cast shifts the address to the Object part, which is what a SafePtr to the base has to
    // return.
    EXPECT_EQ(weakBase.getPointer(), static_cast<Object *>(object));
    delete object;
    EXPECT_TRUE(weak.isNull());
    EXPECT_TRUE(weakBase.isNull());
}

TEST(Object, CopyStartsWithNoReferencesAndNoWatchers)
{
    int deaths = 0;
    RefPtr<Tracked> original = new Tracked(&deaths);
    SafePtr<Tracked> weak = original.getPointer();
    // The source has one reference and one watcher. A copied count of 1 would make the delete
    // below fatal, and a copied watcher list could clear weak.
    auto *copy = new Tracked(*original);
    SafePtr<Tracked> onCopy = copy;
    EXPECT_EQ(copy->getRefCount(), 0);
    delete copy;
    EXPECT_TRUE(onCopy.isNull());
    EXPECT_EQ(weak.getPointer(), original.getPointer());
    // Tracked declares no network class, so it has no class record.
    EXPECT_EQ(original->getNetClassRep(), nullptr);
}

// The statement runs in a child process, which must exit with code 1 and print the message to
// stderr.
TEST(ObjectDeathTest, DeletingAReferencedObjectIsFatal)
{
    EXPECT_EXIT(
        {
            int deaths = 0;
            auto *object = new Tracked(&deaths);
            object->incRef();
            delete object;
        },
        ::testing::ExitedWithCode(1), "Error! Object deleted with non-zero reference count!");
}

TEST(StringPtr, CopiesShareOneBlockUntilTheLastGoes)
{
    StringPtr original("ship");
    EXPECT_EQ(original.getRefCount(), 1u);
    {
        StringPtr copy = original;
        StringPtr assigned;
        assigned = copy;
        EXPECT_EQ(copy.getString(), original.getString());
        // The three holders are original, copy and assigned; the last two go at the end of the
        // block.
        EXPECT_EQ(original.getRefCount(), 3u);
    }
    EXPECT_EQ(original.getRefCount(), 1u);
    EXPECT_STREQ(original, "ship");
}

TEST(StringPtr, NullAndReassignment)
{
    StringPtr empty;
    EXPECT_TRUE(empty.isNull());
    // A null string still yields readable empty text, although it holds no block and its count is
    // 0.
    EXPECT_STREQ(empty.getString(), "");
    EXPECT_EQ(StringPtr(nullptr).getRefCount(), 0u);

    StringPtr text("alpha");
    StringPtr shared = text;
    text = text.getString(); // from its own characters: a fresh block
    EXPECT_STREQ(text, "alpha");
    EXPECT_NE(text.getString(), shared.getString());
    // Reassigning text gave up its hold on the first block, so shared is left as the only owner.
    EXPECT_EQ(shared.getRefCount(), 1u);
    text = shared;
    text = text;
    // The holders are text and shared; assigning text to itself must not change the count.
    EXPECT_EQ(shared.getRefCount(), 2u);

    std::string longText(5000, 'q');
    StringPtr big(longText.c_str());
    // Measures the stored copy up to its terminator, so a truncated text would come out shorter
    // than 5000.
    EXPECT_EQ(std::strlen(big), longText.size());
}
