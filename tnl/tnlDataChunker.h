// Block allocators for many small records: DataChunker hands out pieces of
// large blocks and frees them all at once; ClassChunker keeps records of one
// type on a free list for reuse. Neither is thread-safe.
#pragma once

#include "tnl/tnlTypes.h"

#include <cstddef>
#include <new>
#include <utility>

namespace TNL
{

// Block size of most chunkers in the library, in bytes.
constexpr U32 DefaultChunkSize = 16376;

// Every allocation advances the used count by its size rounded up to this many bytes.
constexpr U32 ChunkAllocationGranuleBytes = 4;

class DataChunker
{
  public:
    // Allocates the first block of blockSize bytes.
    explicit DataChunker(U32 blockSize = DefaultChunkSize);
    ~DataChunker();
    DataChunker(const DataChunker &) = delete;
    DataChunker &operator=(const DataChunker &) = delete;

    // Returns size bytes (1 to the block size) inside the current block; a new
    // block goes in front when the current one has too little room left. The
    // memory lives until freeBlocks or the destructor. Addresses are aligned to
    // 4 bytes; a caller that allocates only multiples of a larger alignment
    // (up to that of std::max_align_t) keeps that alignment.
    // A size of 0 or above the block size is a fatal assertion.
    void *alloc(U32 size);

    // Frees every block at once; the next alloc starts a new block.
    void freeBlocks();

    U32 getBlockSize() const { return mBlockSize; }

  private:
    struct Block
    {
        Block *next;
        U8 *data;
        U32 used; // bytes of data handed out
    };

    void addBlock();

    Block *mCurrentBlock = nullptr; // most recent first
    U32 mBlockSize;
};

// Records of type T taken from chunks and reused through a free list, most
// recently freed first. alloc default-constructs a T; free destroys it. Records
// still alive when the chunker dies are released without their destructors.
template <class T> class ClassChunker
{
  public:
    explicit ClassChunker(U32 blockSize = DefaultChunkSize) : mChunker(blockSize) {}

    T *alloc()
    {
        mLiveCount++;
        void *record = mFreeList;
        if (record)
            mFreeList = mFreeList->next;
        else
            record = mChunker.alloc(RecordSize);
        return new (record) T();
    }

    void free(T *record)
    {
        record->~T();
        FreeRecord *freed = new (record) FreeRecord;
        freed->next = mFreeList;
        mFreeList = freed;
        mLiveCount--;
    }

    U32 getLiveCount() const { return mLiveCount; }

  private:
    // A free record's first word links to the next free record.
    struct FreeRecord
    {
        FreeRecord *next;
    };

    static constexpr std::size_t roundUp(std::size_t size, std::size_t multiple)
    {
        return (size + multiple - 1) / multiple * multiple;
    }

    static constexpr std::size_t RecordAlignment = alignof(T) > alignof(FreeRecord) ? alignof(T)
                                                                                    : alignof(FreeRecord);
    static_assert(RecordAlignment <= alignof(std::max_align_t), "record alignment too large for a chunk");
    static constexpr U32 RecordSize =
        U32(roundUp(sizeof(T) > sizeof(FreeRecord) ? sizeof(T) : sizeof(FreeRecord), RecordAlignment));

    DataChunker mChunker;
    FreeRecord *mFreeList = nullptr;
    U32 mLiveCount = 0;
};

} // namespace TNL
