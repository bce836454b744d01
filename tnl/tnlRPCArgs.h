// The wire forms of remote procedure call arguments. Each argument of a
// declared call is written and read with the form of its type, in
// declaration order, with nothing between them: both peers must agree on the
// signature, which the class version of the call's event guards.
//
//   bool                      one flag bit
//   U8/S8, U16/S16, U32/S32   8, 16, 32 raw bits
//   F32                       its 32 IEEE bits, raw
//   Int<N>, SignedInt<N>      N bits (BitStream::writeInt / writeSignedInt)
//   RangedU32<Min, Max>       value - Min in ceilLog2(Max - Min + 1) bits
//   SignedFloat<N>            BitStream::writeSignedFloat with N bits
//   StringPtr, std::string    BitStream::writeString, at most 255 characters
//   StringTableEntry          BitStream::writeStringTableEntry
//   RefPtr<ByteBuffer>        10-bit size, then the bytes (at most 1023)
//   IPAddress                 32-bit address, then 16-bit port
//   Vector<T>                 count (8 bits below 255, else 255 then count -
//                             255 in 16 bits), then each element as T
//   any type with read(BitStream *) and write(BitStream *) const (Point, the
//   game's own records): its own form
//
// Readers never fail loudly: a read past the end leaves the stream's error
// flag set, and a value outside its declared range also sets it. Whatever a
// reader stores stays within its type's limits.
//
// describeRpcArg gives the text of an argument for the lines a call leaves
// in logs and tests: bool as 1 or 0, integers in decimal, floats as "%g",
// texts in double quotes, a byte buffer as <N bytes>, a vector as [a,b].
// A form without a text of its own shows as "?".
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlStringPtr.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <concepts>
#include <string>
#include <utility>

namespace TNL
{

// A vector count below the escape value takes 8 bits; from it on, the escape
// value is followed by count - 255 in 16 bits.
constexpr U32 RpcVectorShortCountBitCount = 8;
constexpr U32 RpcVectorCountEscape = 255;
constexpr U32 RpcVectorLongCountBitCount = 16;
// A longer vector is cut to its first MaxRpcVectorLength elements.
constexpr U32 MaxRpcVectorLength = RpcVectorCountEscape + 0xFFFF;
// A longer buffer is cut to its first MaxRpcByteBufferSize bytes; larger data
// travels in several calls.
constexpr U32 MaxRpcByteBufferSize = MaxWireByteBufferSize;
constexpr U32 RpcIPAddressBitCount = 32;
constexpr U32 RpcIPPortBitCount = 16;

// The value a sized argument form carries, converting to and from it.
template <class T> struct RpcSizedValue
{
    T value{};
    RpcSizedValue() = default;
    RpcSizedValue(T v) : value(v) {}
    operator T() const { return value; }
};

// An unsigned integer sent in BitCount bits; only its low bits travel.
template <U32 BitCount> struct Int : RpcSizedValue<U32>
{
    static_assert(BitCount >= 1 && BitCount <= MaxIntBitCount, "Int takes 1 to 32 bits");
    using RpcSizedValue::RpcSizedValue;
};

// A signed integer sent in BitCount bits, sign-extended on reading.
template <U32 BitCount> struct SignedInt : RpcSizedValue<S32>
{
    static_assert(BitCount >= 1 && BitCount <= MaxIntBitCount, "SignedInt takes 1 to 32 bits");
    using RpcSizedValue::RpcSizedValue;
};

// An unsigned value in [RangeStart, RangeEnd], RangeStart by default. The
// writer clamps a value outside the range; a received value above the range
// sets the stream's error flag and is clamped.
template <U32 RangeStart, U32 RangeEnd> struct RangedU32 : RpcSizedValue<U32>
{
    static_assert(RangeStart <= RangeEnd, "RangedU32 needs start <= end");
    RangedU32() : RpcSizedValue(RangeStart) {}
    RangedU32(U32 v) : RpcSizedValue(v) {}
};

// A value in [-1, 1] sent in BitCount bits (outside is a fatal assertion on
// writing, as for BitStream::writeSignedFloat).
template <U32 BitCount> struct SignedFloat : RpcSizedValue<F32>
{
    static_assert(BitCount >= 2 && BitCount <= MaxIntBitCount, "SignedFloat takes 2 to 32 bits");
    using RpcSizedValue::RpcSizedValue;
};

void writeRpcArg(BitStream *stream, bool value);
void readRpcArg(BitStream *stream, bool &value);
void writeRpcArg(BitStream *stream, U8 value);
void readRpcArg(BitStream *stream, U8 &value);
void writeRpcArg(BitStream *stream, S8 value);
void readRpcArg(BitStream *stream, S8 &value);
void writeRpcArg(BitStream *stream, U16 value);
void readRpcArg(BitStream *stream, U16 &value);
void writeRpcArg(BitStream *stream, S16 value);
void readRpcArg(BitStream *stream, S16 &value);
void writeRpcArg(BitStream *stream, U32 value);
void readRpcArg(BitStream *stream, U32 &value);
void writeRpcArg(BitStream *stream, S32 value);
void readRpcArg(BitStream *stream, S32 &value);
void writeRpcArg(BitStream *stream, F32 value);
void readRpcArg(BitStream *stream, F32 &value);

void writeRpcArg(BitStream *stream, const StringPtr &value);
void readRpcArg(BitStream *stream, StringPtr &value);
void writeRpcArg(BitStream *stream, const std::string &value);
void readRpcArg(BitStream *stream, std::string &value);
void writeRpcArg(BitStream *stream, const StringTableEntry &value);
void readRpcArg(BitStream *stream, StringTableEntry &value);
// A null buffer travels as an empty one; the reader always makes a new
// owning buffer.
void writeRpcArg(BitStream *stream, const RefPtr<ByteBuffer> &value);
void readRpcArg(BitStream *stream, RefPtr<ByteBuffer> &value);
void writeRpcArg(BitStream *stream, const IPAddress &value);
void readRpcArg(BitStream *stream, IPAddress &value);

// The range check of RangedU32, shared by every range.
void writeRpcRangedU32(BitStream *stream, U32 value, U32 rangeStart, U32 rangeEnd);
U32 readRpcRangedU32(BitStream *stream, U32 rangeStart, U32 rangeEnd);

template <U32 N> void writeRpcArg(BitStream *stream, const Int<N> &value)
{
    stream->writeInt(value.value, U8(N));
}
template <U32 N> void readRpcArg(BitStream *stream, Int<N> &value)
{
    value.value = stream->readInt(U8(N));
}
template <U32 N> void writeRpcArg(BitStream *stream, const SignedInt<N> &value)
{
    stream->writeSignedInt(value.value, U8(N));
}
template <U32 N> void readRpcArg(BitStream *stream, SignedInt<N> &value)
{
    value.value = stream->readSignedInt(U8(N));
}
template <U32 A, U32 B> void writeRpcArg(BitStream *stream, const RangedU32<A, B> &value)
{
    writeRpcRangedU32(stream, value.value, A, B);
}
template <U32 A, U32 B> void readRpcArg(BitStream *stream, RangedU32<A, B> &value)
{
    value.value = readRpcRangedU32(stream, A, B);
}
template <U32 N> void writeRpcArg(BitStream *stream, const SignedFloat<N> &value)
{
    stream->writeSignedFloat(value.value, U8(N));
}
template <U32 N> void readRpcArg(BitStream *stream, SignedFloat<N> &value)
{
    value.value = stream->readSignedFloat(U8(N));
}

// Value types that bring their own bit-stream form.
template <class T>
concept RpcStreamable = requires(T &target, const T &source, BitStream *stream)
{
    target.read(stream);
    source.write(stream);
};

template <RpcStreamable T> void writeRpcArg(BitStream *stream, const T &value)
{
    value.write(stream);
}
template <RpcStreamable T> void readRpcArg(BitStream *stream, T &value)
{
    value.read(stream);
}

std::string describeRpcArg(bool value);
std::string describeRpcArg(U8 value);
std::string describeRpcArg(S8 value);
std::string describeRpcArg(U16 value);
std::string describeRpcArg(S16 value);
std::string describeRpcArg(U32 value);
std::string describeRpcArg(S32 value);
std::string describeRpcArg(F32 value);
std::string describeRpcArg(const StringPtr &value);
std::string describeRpcArg(const std::string &value);
std::string describeRpcArg(const StringTableEntry &value);
std::string describeRpcArg(const RefPtr<ByteBuffer> &value);
template <class T> std::string describeRpcArg(const RpcSizedValue<T> &value)
{
    return describeRpcArg(value.value);
}

template <class T>
concept RpcDescribable = requires(const T &value)
{
    {
        describeRpcArg(value)
        } -> std::convertible_to<std::string>;
};

template <class T> std::string describeRpcArgOrMark(const T &value)
{
    if constexpr (RpcDescribable<T>)
        return describeRpcArg(value);
    else
        return "?";
}

template <class T> std::string describeRpcArg(const Vector<T> &values)
{
    std::string text = "[";
    for (S32 i = 0; i < values.size(); i++)
        text += (i ? "," : "") + describeRpcArgOrMark(values[i]);
    return text + "]";
}

// Vector counts, shared by every element type. The count written is at most
// MaxRpcVectorLength.
void writeRpcVectorCount(BitStream *stream, U32 count);
U32 readRpcVectorCount(BitStream *stream);

template <class T> void writeRpcVector(BitStream *stream, const Vector<T> &value)
{
    U32 count = U32(value.size()) < MaxRpcVectorLength ? U32(value.size()) : MaxRpcVectorLength;
    writeRpcVectorCount(stream, count);
    for (U32 i = 0; i < count; i++)
        writeRpcArg(stream, value[S32(i)]);
}

// Elements are read until the count is reached or the stream runs out, so
// what a count claims is only allocated as far as the stream backs it.
template <class T> void readRpcVector(BitStream *stream, Vector<T> &value)
{
    U32 count = readRpcVectorCount(stream);
    value.clear();
    while (U32(value.size()) < count && stream->isValid())
    {
        T element{};
        readRpcArg(stream, element);
        value.push_back(std::move(element));
    }
}

template <class T> void writeRpcArg(BitStream *stream, const Vector<T> &value)
{
    writeRpcVector(stream, value);
}
template <class T> void readRpcArg(BitStream *stream, Vector<T> &value)
{
    readRpcVector(stream, value);
}

// The vector form of string-table entries.
void writeStringTableEntryVector(BitStream *stream, const Vector<StringTableEntry> &value);
void readStringTableEntryVector(BitStream *stream, Vector<StringTableEntry> &value);

} // namespace TNL
