// The connection string table: a sender and a receiver table kept in step
// through the slot form, packet by packet, with acknowledgements and losses.
#include "tnl/tnlBitStream.h"
#include "tnl/tnlConnectionStringTable.h"
#include "tnl/tnlNetConnection.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace TNL;

namespace
{

// The slot width and slot count come from the table's own constants, so the expected sizes below
// follow the table if its size changes.
constexpr U32 SlotBits = ConnectionStringTable::EntryBitSize;
// A string the peer already holds costs its slot number plus one flag bit. No text follows, so an
// entry of exactly this length can be told from one with text by its size alone.
constexpr U32 KnownEntryBits = SlotBits + 1;
constexpr U32 SlotCount = ConnectionStringTable::EntryCount;

// A translating connection with only the notify queue the table relies on.
class TranslatingConnection : public NetConnection
{
  public:
    // The table has to exist before packetStream attaches it to a stream, so translation is
    // switched on in the constructor.
    TranslatingConnection() { setTranslatesStrings(); }
    // Entries written after this call leave their notes on the returned packet record, which is
    // how a later outcome finds the strings that packet carried.
    PacketNotify *beginPacket() { return appendPacketNotify(); }
    // Outcomes apply to the oldest unsettled packet, so tests must call this once per packet and
    // in sending order.
    void settle(bool delivered) { settleOldestPacket(delivered); }
};

// One packet's stream with the sender's table attached.
std::unique_ptr<BitStream> packetStream(TranslatingConnection &sender)
{
    // The packet record must exist before the first entry is written, because the table hangs a
    // note for each string on the newest record.
    sender.beginPacket();
    auto stream = std::make_unique<BitStream>();
    stream->setStringTable(sender.getStringTable());
    return stream;
}

// The receiving end of a written stream, with the receiver's table attached.
std::unique_ptr<BitStream> receivedStream(BitStream &sent, TranslatingConnection &receiver)
{
    // The byte position rounds up to whole bytes, so this length may include a few padding bits
    // after the last entry.
    auto stream = std::make_unique<BitStream>(sent.getBuffer(), sent.getBytePosition());
    // Cutting the readable range back to the exact bit count makes a read past the last written
    // bit an error, and lets callers loop until the maximum read position.
    stream->setMaxBitSizes(sent.getBitPosition(), 0);
    stream->setStringTable(receiver.getStringTable());
    return stream;
}

// One entry as it stands on the wire. The text stays empty when the flag says that the peer
// already knows the slot.
struct WireEntry
{
    U32 slot;
    bool known;
    std::string text;
};

// Parses the slot form from a plain stream, without any table.
WireEntry readWireEntry(BitStream &stream)
{
    // Braced initializers are evaluated from left to right, so the slot is read before the flag,
    // as the wire order requires.
    WireEntry entry{stream.readInt(SlotBits), stream.readFlag(), ""};
    if (!entry.known)
    {
        char text[StringBufferSize];
        stream.readString(text);
        entry.text = text;
    }
    return entry;
}

std::unique_ptr<BitStream> plainCopy(BitStream &sent)
{
    // No table is attached here, so looking at the raw form cannot change the state of either end.
    auto stream = std::make_unique<BitStream>(sent.getBuffer(), sent.getBytePosition());
    stream->setMaxBitSizes(sent.getBitPosition(), 0);
    return stream;
}

// Writes one entry into a packet of its own and returns its wire form.
WireEntry writeAlone(TranslatingConnection &sender, const char *text)
{
    // The packet stays unsettled. A caller that wants its outcome known must call settle, and any
    // older unsettled packets come first.
    auto stream = packetStream(sender);
    stream->writeStringTableEntry(StringTableEntry(text));
    return readWireEntry(*plainCopy(*stream));
}

std::string nthName(U32 n)
{
    return "name" + std::to_string(n);
}

TEST(ConnectionStringTable, TextGoesOutUntilAPacketCarryingItIsAcknowledged)
{
    TranslatingConnection sender;
    StringTableEntry alpha("Alpha");

    auto stream = packetStream(sender);
    stream->writeStringTableEntry(alpha);
    // Sending the text once is not enough to leave it out later in the same packet, since only an
    // acknowledgement proves that the peer holds it. Both entries must therefore carry the text
    // and name the same slot.
    stream->writeStringTableEntry(alpha);
    auto plain = plainCopy(*stream);
    WireEntry first = readWireEntry(*plain);
    WireEntry second = readWireEntry(*plain);
    EXPECT_FALSE(first.known);
    EXPECT_EQ(first.text, "Alpha");
    EXPECT_FALSE(second.known);
    EXPECT_EQ(second.text, "Alpha");
    EXPECT_EQ(second.slot, first.slot);

    // The acknowledgement covers the packet with both copies, so from here on the slot number and
    // a true flag are enough.
    sender.settle(true);
    auto next = packetStream(sender);
    next->writeStringTableEntry(alpha);
    EXPECT_EQ(next->getBitPosition(), KnownEntryBits);
    WireEntry known = readWireEntry(*plainCopy(*next));
    EXPECT_TRUE(known.known);
    EXPECT_EQ(known.slot, first.slot);
}

TEST(ConnectionStringTable, LostTextIsSentAgainInTheSameSlot)
{
    TranslatingConnection sender;
    WireEntry first = writeAlone(sender, "Beta");
    // A loss leaves the string in its slot but not marked as known, so the next write repeats the
    // text without taking a second slot.
    sender.settle(false);
    WireEntry again = writeAlone(sender, "Beta");
    EXPECT_FALSE(again.known);
    EXPECT_EQ(again.text, "Beta");
    EXPECT_EQ(again.slot, first.slot);
}

TEST(ConnectionStringTable, TheLeastRecentlyUsedSlotIsReusedFirst)
{
    TranslatingConnection sender;
    auto stream = packetStream(sender);
    // An empty table hands out its slots in rising order, so the string numbered i lands in slot i
    // and slot 0 becomes the least recently used one.
    for (U32 i = 0; i < SlotCount; i++)
        stream->writeStringTableEntry(StringTableEntry(nthName(i).c_str()));
    auto plain = plainCopy(*stream);
    for (U32 i = 0; i < SlotCount; i++)
        ASSERT_EQ(readWireEntry(*plain).slot, i);

    // With every slot taken, one more string must push out the oldest entry, which is name0 in
    // slot 0.
    EXPECT_EQ(writeAlone(sender, nthName(SlotCount).c_str()).slot, 0u);
    // The first string lost its slot, so it now takes the next oldest one.
    WireEntry evicted = writeAlone(sender, nthName(0).c_str());
    EXPECT_EQ(evicted.slot, 1u);
    EXPECT_FALSE(evicted.known);
}

TEST(ConnectionStringTable, AnAcknowledgementDoesNotMarkASlotReusedSince)
{
    // Slot 0 goes to Gamma first. The refill then works through slots 1 and up and comes to slot 0
    // last, pushing Gamma out while packet 1 is still unsettled.
    TranslatingConnection sender;
    WireEntry first = writeAlone(sender, "Gamma"); // packet 1, slot 0
    ASSERT_EQ(first.slot, 0u);

    auto refill = packetStream(sender); // packet 2 takes every slot, slot 0 last
    for (U32 i = 0; i < SlotCount; i++)
        refill->writeStringTableEntry(StringTableEntry(nthName(i).c_str()));

    sender.settle(true); // packet 1 only: the string now in slot 0 is still unacknowledged
    // The note of packet 1 names slot 0, but for Gamma. If the acknowledgement were matched by
    // slot alone, this string would go out without text although its own packet is still open.
    WireEntry reuser = writeAlone(sender, nthName(SlotCount - 1).c_str());
    EXPECT_EQ(reuser.slot, 0u);
    EXPECT_FALSE(reuser.known);
    // Gamma no longer has a slot, so the acknowledgement it did receive is of no use and its text
    // must be sent again.
    WireEntry again = writeAlone(sender, "Gamma");
    EXPECT_FALSE(again.known);
    EXPECT_EQ(again.text, "Gamma");
}

// The string comes back into its old slot before the first packet's
// acknowledgement arrives, and the packet that put it back is lost. The peer
// then holds the intervening string in that slot, so the old acknowledgement
// must not let the slot go out without its text.
TEST(ConnectionStringTable, AnOldAcknowledgementDoesNotMarkAStringThatCameBack)
{
    TranslatingConnection sender;
    TranslatingConnection receiver;
    std::vector<std::unique_ptr<BitStream>> packets;

    packets.push_back(packetStream(sender));
    packets.back()->writeStringTableEntry(StringTableEntry("Delta")); // slot 0
    packets.push_back(packetStream(sender));
    for (U32 i = 0; i < SlotCount; i++) // ends with slot 0 reused
        packets.back()->writeStringTableEntry(StringTableEntry(nthName(i).c_str()));
    packets.push_back(packetStream(sender));
    // These SlotCount - 1 strings take slots 1 up to the last, which leaves slot 0 as the oldest
    // for the string that follows.
    for (U32 i = SlotCount; i < 2 * SlotCount - 1; i++)
        packets.back()->writeStringTableEntry(StringTableEntry(nthName(i).c_str()));
    packets.back()->writeStringTableEntry(StringTableEntry("Delta")); // back in slot 0

    for (U32 p = 0; p < 2; p++) // the third packet never arrives
    {
        auto in = receivedStream(*packets[p], receiver);
        // Each packet must be read to its end, because the receiver's slots change with every
        // entry and the last entry of the second packet is the one that overwrites slot 0.
        while (in->getBitPosition() < in->getMaxReadBitPosition())
            in->readStringTableEntry();
        ASSERT_TRUE(in->isValid());
    }
    // The outcomes match what the receiver saw: two packets delivered and the third lost. The
    // first acknowledgement is the tempting one, as its note has both the right slot and the right
    // string.
    sender.settle(true);
    sender.settle(true);
    sender.settle(false);

    auto next = packetStream(sender);
    next->writeStringTableEntry(StringTableEntry("Delta"));
    auto in = receivedStream(*next, receiver);
    // The receiver's slot 0 holds the last string of the second packet. Had the sender written
    // only the slot number, that string would be read here instead of Delta.
    EXPECT_STREQ(in->readStringTableEntry().getString(), "Delta");
}

TEST(ConnectionStringTable, RolledBackNotesAreForgotten)
{
    TranslatingConnection sender;
    // The note count is shared by all tables, so the checks compare against the value at the start
    // and not against zero.
    U32 notesBefore = ConnectionStringTable::getLiveNoteCount();
    PacketNotify *notify = sender.beginPacket();
    BitStream stream;
    stream.setStringTable(sender.getStringTable());

    stream.writeStringTableEntry(StringTableEntry("kept"));
    // The last note at this moment marks the point to return to. Notes added after it belong to
    // entries that are taken back.
    ConnectionStringTable::StringNote *saved = notify->stringList.last;
    stream.writeStringTableEntry(StringTableEntry("rolledBackOne"));
    stream.writeStringTableEntry(StringTableEntry("rolledBackTwo"));
    EXPECT_EQ(ConnectionStringTable::getLiveNoteCount(), notesBefore + 3);

    // Pruning frees the notes after the saved one and makes the saved one the end of the list
    // again, so 3 new notes become 1.
    sender.getStringTable()->pruneNotes(&notify->stringList, saved);
    EXPECT_EQ(ConnectionStringTable::getLiveNoteCount(), notesBefore + 1);
    EXPECT_EQ(notify->stringList.last, saved);

    sender.settle(true);
    EXPECT_TRUE(writeAlone(sender, "kept").known);
    // The packet was acknowledged, yet this string's note was gone by then, so it must still be
    // sent with its text.
    EXPECT_FALSE(writeAlone(sender, "rolledBackOne").known);

    PacketNotify *whole = sender.beginPacket();
    stream.writeStringTableEntry(StringTableEntry("alsoRolledBack"));
    // A null position means that nothing is kept. Both ends of the list must become null, or a
    // later note would be linked to a freed one.
    sender.getStringTable()->pruneNotes(&whole->stringList, nullptr);
    EXPECT_EQ(whole->stringList.first, nullptr);
    EXPECT_EQ(whole->stringList.last, nullptr);
}

TEST(ConnectionStringTable, ADetachedStreamWritesThePlainText)
{
    TranslatingConnection sender;
    auto stream = packetStream(sender);
    // A reset drops the table from the stream, so the entry takes the same bits as a plain string,
    // with no slot number or flag in front.
    stream->reset();
    EXPECT_EQ(stream->getStringTable(), nullptr);
    stream->writeStringTableEntry(StringTableEntry("plain"));
    BitStream expected;
    expected.writeString("plain");
    EXPECT_EQ(stream->getBitPosition(), expected.getBitPosition());
}

// ---- malformed input -------------------------------------------------------

TEST(ConnectionStringTable, AKnownSlotThePeerNeverFilledIsTheEmptyString)
{
    TranslatingConnection receiver;
    BitStream sent;
    // The entry claims that slot 77 is already known, though this receiver has never been sent
    // anything. It reads as the empty string and does not count as a stream error.
    sent.writeInt(77, SlotBits);
    sent.writeFlag(true);
    auto in = receivedStream(sent, receiver);
    EXPECT_TRUE(in->readStringTableEntry().isNull());
    EXPECT_TRUE(in->isValid());
}

TEST(ConnectionStringTable, ATruncatedEntryIsEmptyAndLeavesTheSlotAlone)
{
    TranslatingConnection sender;
    TranslatingConnection receiver;
    auto first = packetStream(sender);
    first->writeStringTableEntry(StringTableEntry("Epsilon"));
    // The first string of a new sender goes into slot 0, the slot that the cut entries below try
    // to replace.
    ASSERT_STREQ(receivedStream(*first, receiver)->readStringTableEntry().getString(), "Epsilon");

    BitStream replacement;
    replacement.writeInt(0, SlotBits);
    replacement.writeFlag(false);
    replacement.writeString("a replacement that will be cut short");
    // Every length from 0 bits to one bit short of the whole entry is tried, so the cut falls in
    // the slot number, in the flag and throughout the text.
    for (U32 cut = 0; cut < replacement.getBitPosition(); cut++)
    {
        BitStream in(replacement.getBuffer(), replacement.getBytePosition());
        in.setMaxBitSizes(cut, 0);
        in.setStringTable(receiver.getStringTable());
        EXPECT_TRUE(in.readStringTableEntry().isNull()) << cut;
        EXPECT_FALSE(in.isValid()) << cut;
    }

    BitStream known;
    known.writeInt(0, SlotBits);
    known.writeFlag(true);
    // Slot 0 still yields the old string, which shows that none of the failed reads stored a
    // partial text.
    EXPECT_STREQ(receivedStream(known, receiver)->readStringTableEntry().getString(), "Epsilon");
}

TEST(ConnectionStringTable, RandomBytesNeverReadOutOfBounds)
{
    constexpr U32 SeedCount = 32;
    constexpr U32 MaxInputBytes = 200;
    for (U32 seed = 1; seed <= SeedCount; seed++)
    {
        std::mt19937 rng(seed);
        TranslatingConnection receiver;
        std::vector<U8> bytes(1 + rng() % MaxInputBytes);
        for (U8 &b : bytes)
            b = U8(rng());
        BitStream in(bytes.data(), U32(bytes.size()));
        in.setStringTable(receiver.getStringTable());
        // Each entry uses up bits, and a read past the end clears the valid state, so the loop
        // ends for any input.
        while (in.isValid())
        {
            StringTableEntry entry = in.readStringTableEntry();
            // The bound is checked on the last, failed entry as well, because the loop condition
            // is only tested afterwards.
            ASSERT_LE(std::string(entry.getString()).size(), MaxWireStringLength);
        }
    }
}

// ---- sender and receiver in step -------------------------------------------

struct SoakCase
{
    const char *name;
    U32 seed;
    U32 nameCount;   // distinct strings drawn from
    U32 maxEntries;  // per packet
    U32 maxInFlight; // packets sent and not yet settled
    F64 lossProbability;
};

class ConnectionStringTableSoak : public testing::TestWithParam<SoakCase>
{
};

// Packets arrive in order or not at all; the sender learns each outcome a
// few packets later, as over a real link. Every entry the receiver reads must
// be the one that was written.
TEST_P(ConnectionStringTableSoak, SenderAndReceiverStayInStep)
{
    constexpr U32 PacketCount = 300;
    const SoakCase &c = GetParam();
    // Both counts are taken before the connections exist and compared after the inner block has
    // destroyed them, so a leaked string or note shows up as a difference.
    U32 stringsBefore = StringTable::getItemCount();
    U32 notesBefore = ConnectionStringTable::getLiveNoteCount();
    U32 knownWrites = 0;
    U32 textWrites = 0;
    {
        std::mt19937 rng(c.seed);
        std::bernoulli_distribution lost(c.lossProbability);
        TranslatingConnection sender;
        TranslatingConnection receiver;
        std::deque<bool> inFlight; // delivered?

        for (U32 p = 0; p < PacketCount; p++)
        {
            auto stream = packetStream(sender);
            std::vector<std::string> written;
            U32 count = 1 + rng() % c.maxEntries;
            for (U32 i = 0; i < count; i++)
            {
                written.push_back(nthName(rng() % c.nameCount));
                // The bit length tells which form was written: exactly KnownEntryBits means the
                // slot alone, and anything else means that text went along.
                U32 before = stream->getBitPosition();
                stream->writeStringTableEntry(StringTableEntry(written.back().c_str()));
                (stream->getBitPosition() - before == KnownEntryBits ? knownWrites : textWrites)++;
            }
            // The outcome is drawn when the packet is written, but the sender hears of it only
            // when settle is called further down.
            bool delivered = !lost(rng);
            if (delivered)
            {
                auto in = receivedStream(*stream, receiver);
                for (const std::string &text : written)
                    ASSERT_EQ(in->readStringTableEntry().getString(), text) << "packet " << p;
                ASSERT_TRUE(in->isValid());
            }
            inFlight.push_back(delivered);
            // Over the limit, packets are settled without a draw. Below it each pass has a one in
            // three chance, so the lag varies between no packets and maxInFlight.
            while (inFlight.size() > c.maxInFlight || (!inFlight.empty() && rng() % 3 == 0))
            {
                sender.settle(inFlight.front());
                inFlight.pop_front();
            }
        }
    }
    // Both forms must have occurred, or the run would not have tested the switch between them.
    EXPECT_GT(knownWrites, 0u);
    EXPECT_GT(textWrites, 0u);
    // Packets still in flight when the block ended were never settled, so the destructors must
    // release their notes too.
    EXPECT_EQ(ConnectionStringTable::getLiveNoteCount(), notesBefore);
    EXPECT_EQ(StringTable::getItemCount(), stringsBefore);
}

// The cases vary how fast slots are reused against how long outcomes take. With 900 entries and 6
// packets in flight, up to 5400 entries can await their outcome at once.
INSTANTIATE_TEST_SUITE_P(Links, ConnectionStringTableSoak,
                         testing::Values(SoakCase{"FewNames", 11, 200, 30, 8, 0.2},
                                         SoakCase{"SlotsCycling", 12, 1400, 60, 8, 0.25},
                                         SoakCase{"SlotsCyclingWithinOneWindow", 13, 2600, 900, 6, 0.3},
                                         SoakCase{"LossyLink", 14, 1100, 200, 12, 0.6}),
                         [](const testing::TestParamInfo<SoakCase> &info) { return info.param.name; });

} // namespace
