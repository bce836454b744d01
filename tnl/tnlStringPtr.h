// Reference-counted immutable text. Copies share one heap block; the block is
// freed when the last copy goes. A null StringPtr holds no text at all.
#pragma once

#include "tnl/tnlTypes.h"

namespace TNL
{

class StringPtr
{
public:
    StringPtr() = default;
    // Copies text into a new block with count 1; null text gives a null pointer.
    StringPtr(const char *text);
    StringPtr(const StringPtr &other);
    ~StringPtr();

    StringPtr &operator=(const StringPtr &other);
    StringPtr &operator=(const char *text);

    bool isNull() const { return mBlock == nullptr; }

    // The text, or "" when null.
    const char *getString() const;
    operator const char *() const { return getString(); }

    // Copies sharing this block (0 when null).
    U32 getRefCount() const;

private:
    void release();

    // [U32 count][characters][NUL][spare]
    U8 *mBlock = nullptr;
};

} // namespace TNL
