#include "tnl/tnlDataChunker.h"

#include "tnl/tnlAssert.h"

namespace TNL
{

DataChunker::DataChunker(U32 blockSize) : mBlockSize(blockSize)
{
    TNLAssert(blockSize > 0, "Cannot make a chunker with 0 byte blocks!");
    addBlock();
}

DataChunker::~DataChunker()
{
    freeBlocks();
}

void DataChunker::addBlock()
{
    // new[] of bytes is aligned for any fundamental type, so the block start is too.
    Block *block = new Block{mCurrentBlock, new U8[mBlockSize], 0};
    mCurrentBlock = block;
}

void *DataChunker::alloc(U32 size)
{
    TNLAssert(size <= mBlockSize, "Data chunk too large.");
    TNLAssert(size >= 1, "Cannot allocate a 0 byte block!");

    if (!mCurrentBlock || mBlockSize - mCurrentBlock->used < size) addBlock();

    void *result = mCurrentBlock->data + mCurrentBlock->used;
    U32 rounded =
        (size + ChunkAllocationGranuleBytes - 1) / ChunkAllocationGranuleBytes * ChunkAllocationGranuleBytes;
    // The rounding may pass the block's end only for the block's last piece.
    mCurrentBlock->used =
        rounded < mBlockSize - mCurrentBlock->used ? mCurrentBlock->used + rounded : mBlockSize;
    return result;
}

void DataChunker::freeBlocks()
{
    while (mCurrentBlock)
    {
        Block *next = mCurrentBlock->next;
        delete[] mCurrentBlock->data;
        delete mCurrentBlock;
        mCurrentBlock = next;
    }
}

} // namespace TNL
