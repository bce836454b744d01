/*
 * Writes and reads the wire form of each argument type of a remote call, and turns arguments into
 * text for logs. Each writeRpcArg is paired with a readRpcArg that must consume the same bits in
 * the same order, since a mismatch would shift every argument behind it. Byte buffers, ranged
 * values and vector counts beyond their limits are cut or clamped by the writer; a ranged value
 * that arrives outside its limits is reported through the stream's error flag.
 */
#include "tnl/tnlRPCArgs.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace TNL
{

namespace
{
// Raw integers travel as their unsigned bit pattern of their own width.
template <class T> void writeRawInt(BitStream *stream, T value)
{
    // Casting to the unsigned type of the same width first prevents sign extension: an S8 of -1
    // becomes 255 and fits its 8 bits, where a direct cast to U32 would give 0xFFFFFFFF.
    stream->writeInt(U32(std::make_unsigned_t<T>(value)), U8(sizeof(T) * 8));
}
template <class T> void readRawInt(BitStream *stream, T &value)
{
    // The reverse path: 255 read from 8 bits becomes an unsigned 8-bit value, then an S8 of -1.
    value = T(std::make_unsigned_t<T>(stream->readInt(U8(sizeof(T) * 8))));
}
constexpr U8 BitsOf32 = 32;
} // namespace

void writeRpcArg(BitStream *stream, bool value)
{
    stream->writeFlag(value);
}
void readRpcArg(BitStream *stream, bool &value)
{
    value = stream->readFlag();
}

void writeRpcArg(BitStream *stream, U8 value)
{
    // The parameter type alone fixes the width on the wire, so changing an argument from U8 to U16
    // changes the format.
    writeRawInt(stream, value);
}
void readRpcArg(BitStream *stream, U8 &value)
{
    readRawInt(stream, value);
}
void writeRpcArg(BitStream *stream, S8 value)
{
    writeRawInt(stream, value);
}
void readRpcArg(BitStream *stream, S8 &value)
{
    readRawInt(stream, value);
}
void writeRpcArg(BitStream *stream, U16 value)
{
    writeRawInt(stream, value);
}
void readRpcArg(BitStream *stream, U16 &value)
{
    readRawInt(stream, value);
}
void writeRpcArg(BitStream *stream, S16 value)
{
    writeRawInt(stream, value);
}
void readRpcArg(BitStream *stream, S16 &value)
{
    readRawInt(stream, value);
}
void writeRpcArg(BitStream *stream, U32 value)
{
    writeRawInt(stream, value);
}
void readRpcArg(BitStream *stream, U32 &value)
{
    readRawInt(stream, value);
}
void writeRpcArg(BitStream *stream, S32 value)
{
    writeRawInt(stream, value);
}
void readRpcArg(BitStream *stream, S32 &value)
{
    readRawInt(stream, value);
}

void writeRpcArg(BitStream *stream, F32 value)
{
    U32 bits;
    // Copies the bit pattern without converting the number: 1.0f travels as 0x3F800000, and
    // negative zero keeps its sign.
    std::memcpy(&bits, &value, sizeof(bits));
    stream->writeInt(bits, BitsOf32);
}
void readRpcArg(BitStream *stream, F32 &value)
{
    U32 bits = stream->readInt(BitsOf32);
    std::memcpy(&value, &bits, sizeof(value));
}

void writeRpcArg(BitStream *stream, const StringPtr &value)
{
    stream->writeString(value.getString(), MaxWireStringLength);
}
void readRpcArg(BitStream *stream, StringPtr &value)
{
    char text[StringBufferSize];
    stream->readString(text);
    value = text;
}

void writeRpcArg(BitStream *stream, const std::string &value)
{
    // Only a pointer is passed, so text behind an embedded zero byte is not sent.
    stream->writeString(value.c_str(), MaxWireStringLength);
}
void readRpcArg(BitStream *stream, std::string &value)
{
    char text[StringBufferSize];
    stream->readString(text);
    value = text;
}

void writeRpcArg(BitStream *stream, const StringTableEntry &value)
{
    stream->writeStringTableEntry(value);
}
void readRpcArg(BitStream *stream, StringTableEntry &value)
{
    value = stream->readStringTableEntry();
}

void writeRpcArg(BitStream *stream, const RefPtr<ByteBuffer> &value)
{
    if (value.isNull())
    {
        // The reader expects a size field in any case, so null is sent as size zero and cannot be
        // told from an empty buffer on arrival.
        ByteBuffer empty;
        stream->writeByteBuffer(&empty);
        return;
    }
    // A buffer of exactly the maximum size still goes out whole.
    if (value->getBufferSize() <= MaxRpcByteBufferSize)
    {
        stream->writeByteBuffer(value);
        return;
    }
    // The count field cannot say more: send the first bytes so that the
    // reader stays in step with the arguments behind this one.
    ByteBuffer head(value->getBuffer(), MaxRpcByteBufferSize);
    stream->writeByteBuffer(&head);
}
void readRpcArg(BitStream *stream, RefPtr<ByteBuffer> &value)
{
    // Reading into a new buffer leaves the one value referred to before untouched, as other
    // references may share it.
    RefPtr<ByteBuffer> received = new ByteBuffer;
    stream->readByteBuffer(received);
    value = received;
}

void writeRpcArg(BitStream *stream, const IPAddress &value)
{
    // The two fields take 48 bits together, and the reader relies on this order.
    stream->writeInt(value.netNum, RpcIPAddressBitCount);
    stream->writeInt(value.port, RpcIPPortBitCount);
}
void readRpcArg(BitStream *stream, IPAddress &value)
{
    value.netNum = stream->readInt(RpcIPAddressBitCount);
    value.port = U16(stream->readInt(RpcIPPortBitCount));
}

std::string describeRpcArg(bool value)
{
    return value ? "1" : "0";
}
std::string describeRpcArg(U8 value)
{
    // The value is promoted to int, so 65 gives the digits 65 and not the letter A.
    return std::to_string(value);
}
std::string describeRpcArg(S8 value)
{
    return std::to_string(value);
}
std::string describeRpcArg(U16 value)
{
    return std::to_string(value);
}
std::string describeRpcArg(S16 value)
{
    return std::to_string(value);
}
std::string describeRpcArg(U32 value)
{
    return std::to_string(value);
}
std::string describeRpcArg(S32 value)
{
    return std::to_string(value);
}
std::string describeRpcArg(F32 value)
{
    char text[32];
    // Six significant digits at most, so 1234567 shows as 1.23457e+06; the text is not an exact
    // copy of the value.
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}
std::string describeRpcArg(const StringPtr &value)
{
    return std::string("\"") + value.getString() + "\"";
}
std::string describeRpcArg(const std::string &value)
{
    return "\"" + value + "\"";
}
std::string describeRpcArg(const StringTableEntry &value)
{
    return std::string("\"") + value.getString() + "\"";
}
std::string describeRpcArg(const RefPtr<ByteBuffer> &value)
{
    // A null buffer is described as 0 bytes, matching how it travels.
    return "<" + std::to_string(value ? value->getBufferSize() : 0) + " bytes>";
}

void writeRpcRangedU32(BitStream *stream, U32 value, U32 rangeStart, U32 rangeEnd)
{
    // For a range of 0 to 9, a value of 12 is sent as 9; unclamped, its offset would lie outside
    // what the range allows.
    U32 clamped = value < rangeStart ? rangeStart : value > rangeEnd ? rangeEnd : value;
    stream->writeRangedU32(clamped, rangeStart, rangeEnd);
}

U32 readRpcRangedU32(BitStream *stream, U32 rangeStart, U32 rangeEnd)
{
    U32 value = stream->readRangedU32(rangeStart, rangeEnd);
    // The bits can name values past the end of a range that is not a power of
    // two long; such a value (or one that wrapped past 2^32) is malformed.
    if (value < rangeStart || value > rangeEnd)
    {
        // A range of 0 to 9 takes 4 bits, which can also hold 10 to 15. A received 13 marks the
        // stream as failed and returns 9, so the caller still stores a value within the range.
        stream->setError();
        return value < rangeStart ? rangeStart : rangeEnd;
    }
    return value;
}

void writeRpcVectorCount(BitStream *stream, U32 count)
{
    // The cap is 255 + 65535 = 65790, which keeps the long part within 16 bits. writeRpcVector
    // applies the same cap to its element loop, so count and elements agree.
    if (count > MaxRpcVectorLength) count = MaxRpcVectorLength;
    // The comparison is strict because 255 is the escape itself: 254 takes the short form, 255 is
    // sent as 255 then 0, and 300 as 255 then 45.
    if (count < RpcVectorCountEscape)
    {
        stream->writeInt(count, RpcVectorShortCountBitCount);
        return;
    }
    stream->writeInt(RpcVectorCountEscape, RpcVectorShortCountBitCount);
    stream->writeInt(count - RpcVectorCountEscape, RpcVectorLongCountBitCount);
}

U32 readRpcVectorCount(BitStream *stream)
{
    U32 count = stream->readInt(RpcVectorShortCountBitCount);
    // Undoes the escape: 255 followed by 45 gives 300. The result is only the sender's claim,
    // which readRpcVector checks against the stream as it reads elements.
    if (count == RpcVectorCountEscape) count += stream->readInt(RpcVectorLongCountBitCount);
    return count;
}

void writeStringTableEntryVector(BitStream *stream, const Vector<StringTableEntry> &value)
{
    // Elements go through the StringTableEntry overload above, so the bits equal those of a
    // declared Vector argument.
    writeRpcVector(stream, value);
}
void readStringTableEntryVector(BitStream *stream, Vector<StringTableEntry> &value)
{
    readRpcVector(stream, value);
}

} // namespace TNL
