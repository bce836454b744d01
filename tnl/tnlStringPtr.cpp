/*
 * Keeps a text and its share count in one malloc block: the count sits in the first bytes and the
 * characters follow it. Copying a pointer raises the count, and whatever lets go of a block does
 * so through release(), which frees it when the count reaches zero. The count is a plain integer,
 * so pointers sharing a block must not be copied or dropped on two threads at once.
 */
#include "tnl/tnlStringPtr.h"

#include <cstdlib>
#include <cstring>

namespace TNL
{

namespace
{

constexpr size_t CountBytes = sizeof(U32);
constexpr size_t SpareBytes = 3;

U32 &countOf(U8 *block)
{
    return *reinterpret_cast<U32 *>(block);
}

U8 *newBlock(const char *text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    U8 *block = static_cast<U8 *>(std::malloc(CountBytes + length + 1 + SpareBytes));
    countOf(block) = 1;
    std::memcpy(block + CountBytes, text, length + 1);
    return block;
}

} // namespace

StringPtr::StringPtr(const char *text) : mBlock(newBlock(text))
{
}

StringPtr::StringPtr(const StringPtr &other) : mBlock(other.mBlock)
{
    if (mBlock)
        countOf(mBlock)++;
}

StringPtr::~StringPtr()
{
    release();
}

StringPtr &StringPtr::operator=(const StringPtr &other)
{
    // Read the block first: other may be this object.
    U8 *block = other.mBlock;
    // Counting up before release() keeps the block alive on self-assignment: a count of 1 goes to
    // 2 and back to 1.
    if (block)
        countOf(block)++;
    release();
    mBlock = block;
    return *this;
}

StringPtr &StringPtr::operator=(const char *text)
{
    // Build first: text may point into our own block.
    U8 *block = newBlock(text);
    release();
    mBlock = block;
    return *this;
}

const char *StringPtr::getString() const
{
    return mBlock ? reinterpret_cast<const char *>(mBlock + CountBytes) : "";
}

U32 StringPtr::getRefCount() const
{
    return mBlock ? countOf(mBlock) : 0;
}

void StringPtr::release()
{
    if (mBlock && --countOf(mBlock) == 0)
        std::free(mBlock);
    mBlock = nullptr;
}

} // namespace TNL
