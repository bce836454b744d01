// The process-wide table of reference-counted, interned strings. Equal texts
// share one copy, so entries compare by id in constant time; the empty string
// is id 0. Main thread only: worker threads must not touch entries.
#pragma once

#include "tnl/tnlTypes.h"

namespace TNL
{

class StringTable
{
  public:
    // Bucket count of a new table; a rehash makes it count x 4 - 1.
    static constexpr U32 InitialBucketCount = 1237;
    // Node-table slots at creation and per growth step.
    static constexpr U32 NodeTableGrowSlots = 2048;
    // Bytes of each node besides its characters (the NUL fits inside).
    static constexpr U32 NodeHeaderBytes = 20;
    // Block size of the node chunks; a string is at most NodeChunkBytes - NodeHeaderBytes characters.
    static constexpr U32 NodeChunkBytes = 16376;
    static constexpr U32 MaxStringLength = NodeChunkBytes - NodeHeaderBytes;
    // Freed node bytes that trigger a compaction of the chunks.
    static constexpr U32 CompactThresholdBytes = 0x8000;

    // Id of text (null or empty: 0); an equal string gains a reference, a new
    // one starts with one. The case-insensitive form finds a string differing
    // only in letter case and keeps the text of its first insertion.
    static U32 insert(const char *text, bool caseSensitive = true);
    // As insert, for the first n characters of text (fewer when a NUL comes
    // first). A longer text than MaxStringLength keeps its first
    // MaxStringLength characters, with a warning: callers bound what they
    // take in, and this is the last guard.
    static U32 insertN(const char *text, U32 n, bool caseSensitive = true);

    // Takes / releases one reference; id 0 is ignored. The last release frees
    // the string (its id may name another string later) and, with the last
    // string of all, the whole table.
    static void incRef(U32 id);
    static void decRef(U32 id);

    // Text of a live id; id 0 gives "". Valid only until the next release of
    // any entry: a release may compact and move every string.
    static const char *getString(U32 id);

    // Case-blind hash; the bucket of a string is hash modulo the bucket count.
    static U32 hashString(const char *text);
    static U32 hashStringN(const char *text, U32 n);

    // Inspection, mostly for tests. With no table: 0 buckets, 0 slots, 0 items.
    static bool exists();
    static U32 getRefCount(U32 id);
    static U32 getBucketCount();
    static U32 getNodeTableSize();
    static U32 getItemCount(); // live strings, the empty string not counted
};

// A counted reference to a string of the StringTable: copying takes a
// reference, destruction releases it, comparison compares ids.
class StringTableEntry
{
  public:
    StringTableEntry() = default;
    StringTableEntry(const char *text, bool caseSensitive = true)
        : mId(StringTable::insert(text, caseSensitive))
    {
    }
    StringTableEntry(const StringTableEntry &other) : mId(other.mId) { StringTable::incRef(mId); }
    StringTableEntry(StringTableEntry &&other) noexcept : mId(other.mId) { other.mId = 0; }
    ~StringTableEntry() { StringTable::decRef(mId); }

    StringTableEntry &operator=(const StringTableEntry &other)
    {
        // New reference first, so self-assignment keeps the string alive.
        StringTable::incRef(other.mId);
        StringTable::decRef(mId);
        mId = other.mId;
        return *this;
    }

    StringTableEntry &operator=(StringTableEntry &&other) noexcept
    {
        if (this != &other)
        {
            StringTable::decRef(mId);
            mId = other.mId;
            other.mId = 0;
        }
        return *this;
    }

    StringTableEntry &operator=(const char *text)
    {
        set(text);
        return *this;
    }

    // Inserts text case-sensitively, then releases the old string.
    void set(const char *text)
    {
        U32 old = mId;
        mId = StringTable::insert(text, true);
        StringTable::decRef(old);
    }

    // See StringTable::getString for how long the text stays valid.
    const char *getString() const { return StringTable::getString(mId); }
    U32 getIndex() const { return mId; }
    bool isNull() const { return mId == 0; }
    bool isNotNull() const { return mId != 0; }

    bool operator==(const StringTableEntry &other) const { return mId == other.mId; }
    bool operator!=(const StringTableEntry &other) const { return mId != other.mId; }

  private:
    U32 mId = 0;
};

} // namespace TNL
