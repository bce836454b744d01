/*
 * Stores equal strings once in chunk memory and hands out an index into a node table as their id.
 * An insert hashes the text, walks one bucket's chain and either raises a count or takes a free
 * slot; the last release unlinks the node, recycles its slot and may compact the chunks. Chains
 * and callers hold ids, not addresses, so nodes can move while only the node table is rewritten.
 * The first non-empty insert creates the table.
 */
#include "tnl/tnlStringTable.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlDataChunker.h"
#include "tnl/tnlLog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TNL
{

namespace
{

// One distinct string. The characters follow the length field directly, so a
// node of n characters takes n + NodeHeaderBytes bytes with its NUL.
// The count is 32 bits: with 16, one peer filling its connection string
// tables with the same text could wrap it and free the string while in use.
struct Node
{
    U32 id;
    U32 next; // next id in the bucket, 0 at the end
    // Kept so that rehash() and unlinkFromBucket() find the bucket without reading the text again.
    U32 hash;
    U32 refCount;
    U16 length;
    char text[2]; // the first characters; the rest follow in the allocation
};

constexpr std::size_t NodeTextOffset = offsetof(Node, text);
// The text starts at offset 18, so n characters and their NUL end at n + 19, inside the n + 20
// bytes allocated.
static_assert(sizeof(Node) == StringTable::NodeHeaderBytes);

char *nodeText(Node *node)
{
    return reinterpret_cast<char *>(node) + NodeTextOffset;
}

// Node-table words: a node's address (always even) or a free slot encoded as
// id x 2 + 1; 0 ends the free list.
using Slot = std::uintptr_t;

constexpr Slot encodeFree(U32 id)
{
    // Id 5 becomes 11, whose low bit is set as in no node address; shifting right by one gives 5
    // back. Even id 0 encodes as 1, which keeps 0 free to mean the end of the list.
    return Slot(id) * 2 + 1;
}
constexpr U32 decodeFree(Slot word)
{
    return U32(word >> 1);
}
constexpr bool isFreeSlot(Slot word)
{
    return (word & 1) != 0;
}

struct Table
{
    std::vector<Slot> nodes;
    Slot freeHead = 0;
    std::vector<U32> buckets;
    U32 itemCount = 0;
    DataChunker *chunker = nullptr;
    U32 freedBytes = 0;
};

Table *gTable = nullptr;

constexpr U8 lowerAscii(U8 c)
{
    return c >= 'A' && c <= 'Z' ? U8(c - 'A' + 'a') : c;
}

struct HashTable
{
    U8 values[256];
    constexpr HashTable() : values()
    {
        for (U32 c = 0; c < 256; c++)
        {
            U32 lower = lowerAscii(U8(c));
            // 'A' and 'a' both give 97 x 97 = 9409, stored as 193, so strings differing only in
            // letter case share a hash and a bucket.
            values[c] = U8(lower * lower);
        }
    }
};

constexpr HashTable gHashTable;

bool textsEqual(const char *a, const char *b, U32 n, bool caseSensitive)
{
    if (caseSensitive) return std::memcmp(a, b, n) == 0;
    for (U32 i = 0; i < n; i++)
        if (lowerAscii(U8(a[i])) != lowerAscii(U8(b[i]))) return false;
    return true;
}

Node *nodeAt(U32 id)
{
    TNLAssert(gTable && id < gTable->nodes.size(), "String table id out of range.");
    Slot word = gTable->nodes[id];
    TNLAssert(word != 0 && !isFreeSlot(word), "String table id is not a live string.");
    return reinterpret_cast<Node *>(word);
}

Node *allocNode(DataChunker &chunker, U32 length)
{
    return static_cast<Node *>(chunker.alloc(length + StringTable::NodeHeaderBytes));
}

// Appends count slots chained as free slots in increasing order.
void growNodeTable(U32 count)
{
    U32 first = U32(gTable->nodes.size());
    gTable->nodes.resize(first + count, 0);
    // The last new slot keeps the 0 from resize() and ends the list. The old list head is
    // overwritten below, so call this only when no free slot is left.
    for (U32 id = first; id + 1 < first + count; id++)
        gTable->nodes[id] = encodeFree(id + 1);
    gTable->freeHead = encodeFree(first);
}

void createTable()
{
    gTable = new Table;
    gTable->chunker = new DataChunker(StringTable::NodeChunkBytes);
    gTable->buckets.assign(StringTable::InitialBucketCount, 0);

    growNodeTable(StringTable::NodeTableGrowSlots);
    // Slot 0 is the empty string, never in a bucket; slots 1 onward are free.
    gTable->freeHead = gTable->nodes[0];
    Node *empty = allocNode(*gTable->chunker, 0);
    *empty = Node{0, 0, 0, 1, 0, {}};
    nodeText(empty)[0] = '\0';
    gTable->nodes[0] = reinterpret_cast<Slot>(empty);
}

void destroyTable()
{
    // The nodes, the empty string included, live in the chunks and go with them.
    delete gTable->chunker;
    delete gTable;
    gTable = nullptr;
}

void rehash(U32 newBucketCount)
{
    // Gather every node into one chain, then push each onto its new bucket.
    U32 chain = 0;
    for (U32 head : gTable->buckets)
    {
        for (U32 id = head; id;)
        {
            Node *node = nodeAt(id);
            U32 next = node->next;
            node->next = chain;
            chain = id;
            id = next;
        }
    }
    gTable->buckets.assign(newBucketCount, 0);
    for (U32 id = chain; id;)
    {
        Node *node = nodeAt(id);
        U32 next = node->next;
        // The two passes each reverse the order, so nodes that share a bucket before and after
        // keep their relative order. A case-insensitive search therefore still meets the earliest
        // inserted of several letter-case variants first.
        U32 &bucket = gTable->buckets[node->hash % newBucketCount];
        node->next = bucket;
        bucket = id;
        id = next;
    }
}

void compact()
{
    DataChunker *fresh = new DataChunker(StringTable::NodeChunkBytes);
    // A plain byte copy is enough because the chain links are ids. Slot 0 is moved like the
    // others, and the old chunks are deleted only after the last copy.
    for (Slot &word : gTable->nodes)
    {
        if (word == 0 || isFreeSlot(word)) continue;
        Node *old = reinterpret_cast<Node *>(word);
        U32 bytes = old->length + StringTable::NodeHeaderBytes;
        Node *moved = static_cast<Node *>(fresh->alloc(bytes));
        std::memcpy(moved, old, bytes);
        word = reinterpret_cast<Slot>(moved);
    }
    delete gTable->chunker;
    gTable->chunker = fresh;
    gTable->freedBytes = 0;
}

void unlinkFromBucket(Node *node)
{
    // link points at the word that names the current node, either the bucket head or a
    // predecessor's next, so removing the first node needs no special case.
    U32 *link = &gTable->buckets[node->hash % gTable->buckets.size()];
    while (*link != node->id)
    {
        TNLAssert(*link != 0, "String table node missing from its bucket.");
        link = &nodeAt(*link)->next;
    }
    *link = node->next;
}

} // namespace

U32 StringTable::hashStringN(const char *text, U32 n)
{
    U32 hash = 0;
    // "Ab" gives 193, then 386 ^ 132 = 262, and "aB" gives the same.
    for (U32 i = 0; i < n && text[i]; i++)
        hash = (hash << 1) ^ gHashTable.values[U8(text[i])];
    return hash;
}

U32 StringTable::hashString(const char *text)
{
    return hashStringN(text, U32(-1));
}

U32 StringTable::insert(const char *text, bool caseSensitive)
{
    if (!text || !text[0]) return 0;
    return insertN(text, U32(std::strlen(text)), caseSensitive);
}

U32 StringTable::insertN(const char *text, U32 n, bool caseSensitive)
{
    if (!text) return 0;
    // Hash, comparison and stored length must cover the same characters, so n is first cut at an
    // earlier NUL.
    n = U32(strnlen(text, n));
    if (n == 0) return 0;
    if (n > MaxStringLength)
    {
        logTyped(LogWarning, "A text of %u characters was cut to %u for the string table", n,
                 MaxStringLength);
        n = MaxStringLength;
    }
    if (!gTable) createTable();

    U32 hash = hashStringN(text, n);
    // When nothing matches, link ends on the 0 that closes the chain, which is where the new id is
    // written.
    U32 *link = &gTable->buckets[hash % gTable->buckets.size()];
    while (*link)
    {
        Node *node = nodeAt(*link);
        if (node->length == n && textsEqual(nodeText(node), text, n, caseSensitive))
        {
            node->refCount++;
            return node->id;
        }
        link = &node->next;
    }

    // Growing may move the nodes vector, but link points into a bucket or a node and stays valid.
    if (gTable->freeHead == 0) growNodeTable(NodeTableGrowSlots);

    U32 id = decodeFree(gTable->freeHead);
    gTable->freeHead = gTable->nodes[id];

    Node *node = allocNode(*gTable->chunker, n);
    *node = Node{id, 0, hash, 1, U16(n), {}};
    std::memcpy(nodeText(node), text, n);
    nodeText(node)[n] = '\0';
    gTable->nodes[id] = reinterpret_cast<Slot>(node);
    *link = id; // new strings go at the end of their bucket

    gTable->itemCount++;
    // The new node is already linked, so the rehash carries it along. With 1237 buckets the 2475th
    // string triggers it and the count becomes 4947.
    if (gTable->itemCount > 2 * gTable->buckets.size()) rehash(U32(gTable->buckets.size()) * 4 - 1);
    return id;
}

void StringTable::incRef(U32 id)
{
    if (id == 0) return;
    Node *node = nodeAt(id);
    TNLAssert(node->refCount != U32(-1), "String table reference count overflow.");
    node->refCount++;
}

void StringTable::decRef(U32 id)
{
    if (id == 0) return;
    Node *node = nodeAt(id);
    TNLAssert(node->refCount > 0, "String table reference count underflow.");
    if (--node->refCount != 0) return;

    // The chain must stop naming this id before its slot becomes free, or a later walk would fail
    // in nodeAt().
    unlinkFromBucket(node);
    gTable->freedBytes += node->length + NodeHeaderBytes;
    gTable->nodes[id] = gTable->freeHead;
    gTable->freeHead = encodeFree(id);

    // The slot is already marked free, so the dead node is not copied, and node dangles after a
    // compaction. Strings of 12 characters count 32 bytes each, so the 1025th release since the
    // last compaction goes over the 32768 limit.
    if (gTable->freedBytes > CompactThresholdBytes) compact();

    if (--gTable->itemCount == 0) destroyTable();
}

const char *StringTable::getString(U32 id)
{
    if (id == 0) return "";
    return nodeText(nodeAt(id));
}

bool StringTable::exists()
{
    return gTable != nullptr;
}

U32 StringTable::getRefCount(U32 id)
{
    if (!gTable) return 0;
    // Id 0 reads 1 while a table exists, because its references are not counted.
    return nodeAt(id)->refCount;
}

U32 StringTable::getBucketCount()
{
    return gTable ? U32(gTable->buckets.size()) : 0;
}

U32 StringTable::getNodeTableSize()
{
    return gTable ? U32(gTable->nodes.size()) : 0;
}

U32 StringTable::getItemCount()
{
    return gTable ? gTable->itemCount : 0;
}

} // namespace TNL
