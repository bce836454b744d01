// Argument values and stream helpers shared by the remote procedure call tests.
#pragma once

#include "tnl/tnlBitStream.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlRPCArgs.h"
#include "tnl/tnlVector.h"

#include <cstring>
#include <initializer_list>
#include <memory>

namespace TNLTest
{
using namespace TNL;

// A value type with its own stream form (as the game's Point has).
struct TestPoint
{
    F32 x = 0;
    F32 y = 0;
    void read(BitStream *stream)
    {
        // x goes before y here and in write(); the two must keep the same order.
        readRpcArg(stream, x);
        readRpcArg(stream, y);
    }
    void write(BitStream *stream) const
    {
        writeRpcArg(stream, x);
        writeRpcArg(stream, y);
    }
    bool operator==(const TestPoint &) const = default;
};

inline std::unique_ptr<BitStream> readableCopy(BitStream &sent, U32 bitCount)
{
    auto stream = std::make_unique<BitStream>(sent.getBuffer(), sent.getBytePosition());
    // Limits reading to the bits really written. A 3-bit message still occupies a whole byte, and
    // without this the 5 spare bits could be read as data.
    stream->setMaxBitSizes(bitCount, 0);
    return stream;
}

inline RefPtr<ByteBuffer> bufferOf(std::initializer_list<U8> bytes)
{
    // The size is fixed at creation, so the copy below fills the buffer exactly.
    RefPtr<ByteBuffer> buffer = new ByteBuffer(U32(bytes.size()));
    std::memcpy(buffer->getBuffer(), std::data(bytes), bytes.size());
    return buffer;
}

template <class T> Vector<T> vectorOf(std::initializer_list<T> values)
{
    Vector<T> vector;
    for (const T &value : values)
        vector.push_back(value);
    return vector;
}

inline Vector<U8> bytesOfLength(U32 length)
{
    Vector<U8> bytes;
    // Byte i holds i modulo 256, so the values start again at 0 from index 256.
    for (U32 i = 0; i < length; i++)
        bytes.push_back(U8(i));
    return bytes;
}

} // namespace TNLTest
