// Strings on the wire after the shared-prefix step: one fixed Huffman code
// built from a frequency table of typical English game text, the same on
// every peer, so no code table is ever sent. A string that would not get
// shorter goes raw.
//
// Wire form: flag (1 = coded, 0 = raw), length L in 8 bits, then L codes or
// L raw bytes.
//
// The tables are built once, on first use, by the main thread; afterwards
// they are read-only and may be read from any thread.
#pragma once

#include "tnl/tnlTypes.h"

namespace TNL
{

class BitStream;

class HuffmanStringProcessor
{
  public:
    static constexpr U32 LengthBitCount = 8;
    static constexpr U32 MaxStringLength = (1 << LengthBitCount) - 1;
    static constexpr U32 DestinationSize = MaxStringLength + 1;

    // Builds the code; called lazily by the two functions below. Building
    // twice is a fatal assertion.
    static void buildTables();

    // Writes at most maxLength (up to 255) characters of text; a null text is
    // flag 0 and length 0. Always returns true; a full stream shows in its
    // error flag.
    static bool writeHuffBuffer(BitStream &stream, const char *text, U32 maxLength);

    // Reads one string into destination (capacity bytes, at least 1) and
    // NUL-terminates it. A length that does not fit the capacity, or a stream
    // that runs out mid-string, sets the stream's error flag and returns false
    // with what was decoded so far.
    static bool readHuffBuffer(BitStream &stream, char *destination, U32 capacity = DestinationSize);

    // The code of a byte value: its bits in transmission order from bit 0 up.
    static U32 getCode(U8 byteValue);
    static U32 getCodeLength(U8 byteValue);

  private:
    static void ensureBuilt();
};

} // namespace TNL
