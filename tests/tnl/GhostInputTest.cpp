// Malformed ghost sections fed to a receiving connection: each is refused
// with the error text (or as a broken stream) or ignored, never acted on;
// random bytes run clean.
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetBase.h"

#include "GhostTestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace GhostTest
{

// An object class that cannot be made and one that is no network object,
// both registered as ghost classes of the game group.
class UncreatableGhost : public NetObject
{
    TNL_DECLARE_CLASS(UncreatableGhost);

  public:
    // Left pure, which makes the class abstract: it gets a class id, but no object can be made
    // from it.
    virtual void mustBeOverridden() = 0;
};
TNL_IMPLEMENT_NETOBJECT(UncreatableGhost);

class PlainObjectClass : public Object
{
    TNL_DECLARE_CLASS(PlainObjectClass);
};
// Registered in the same way as a ghost class, so its id passes the range check and the refusal
// has to come from the type of the object made.
TNL_IMPLEMENT_NETOBJECT(PlainObjectClass);

} // namespace GhostTest

using namespace GhostTest;

namespace
{

using Bytes = std::vector<U8>;
constexpr U32 FullMask = GhostTestObject::KnownMask;
const char *const InvalidText = "Invalid packet.";

// A connected pair whose client receives what the tests craft.
struct Receiver
{
    // The handshake settles the ghost class count and the width of a class id, which the crafted
    // sections depend on.
    Receiver()
    {
        NetClassRep::initialize();
        handshake(server, client);
    }
    GhostTestConnection server;
    GhostTestConnection client;
};

U32 classIdOf(const NetClassRep &rep)
{
    return U32(rep.getClassId(NetClassGroupGame));
}

// An empty event section, the ghost section flag, then what write adds.
Bytes craftGhostSection(const std::function<void(BitStream &)> &write)
{
    // Written by a separate connection, so crafting leaves the receiver's own state alone. The
    // qualified call writes the event section without a ghost section behind it.
    GhostTestConnection scratch;
    PacketStream stream;
    scratch.EventConnection::writePacket(&stream, scratch.beginPacket());
    stream.writeFlag(true);
    write(stream);
    // Copied in whole bytes, so a few spare bits may follow the last one written.
    return Bytes(stream.getBuffer(), stream.getBuffer() + stream.getBytePosition());
}

// A refusal shows up in one of two ways: an error text, or a stream read past its end. The tests
// expect one or the other, or neither where the input is accepted or ignored.
struct Outcome
{
    std::string errorText;
    bool brokenStream = false;
};

// The bytes come by value because the stream needs a buffer it may write to. readPacket is called
// without the packet layer around it, so the stream has to be checked here.
Outcome feed(GhostTestConnection &receiver, Bytes bytes)
{
    NetConnection::clearErrorText();
    BitStream stream(bytes.data(), U32(bytes.size()));
    receiver.readPacket(&stream);
    // The text is copied into the outcome before the shared buffer is cleared for the next packet.
    Outcome outcome{NetConnection::getErrorText(), !stream.isValid()};
    NetConnection::clearErrorText();
    return outcome;
}

// Flag, width, index, deletion flag. The width is sent with the first entry of a section and holds
// for the rest, so a later entry passes first = false and must be given the same width.
void writeEntryHead(BitStream &stream, U32 width, U32 index, bool deleting, bool first = true)
{
    stream.writeFlag(true);
    if (first)
        stream.writeInt(width - GhostConnection::MinGhostIndexBitSize,
                        GhostConnection::GhostIndexWidthBitCount);
    stream.writeInt(index, U8(width));
    stream.writeFlag(deleting);
}

// Follows the form GhostTestObject reads: the mask, then the parts it names in the order position,
// state, payload. The payload length is 0, so no payload bits follow it.
void writeTestUpdate(BitStream &stream, U32 mask)
{
    stream.writeInt(mask, GhostTestObject::MaskBitCount);
    if (mask & GhostTestObject::PositionMask)
    {
        stream.writeSignedInt(3, GhostTestObject::CoordinateBitCount);
        stream.writeSignedInt(4, GhostTestObject::CoordinateBitCount);
    }
    if (mask & GhostTestObject::StateMask) stream.writeInt(5, GhostTestObject::StateBitCount);
    if (mask & GhostTestObject::PayloadMask) stream.writeInt(0, GhostTestObject::PayloadLengthBitCount);
}

// The class id belongs in the entry of a slot that has no ghost yet. For a slot that has one, the
// reader takes the bits behind the head as an update.
void writeNewGhostHead(GhostTestConnection &receiver, BitStream &stream, U32 width, U32 index,
                       const NetClassRep &rep, bool first = true)
{
    writeEntryHead(stream, width, index, false, first);
    stream.writeInt(classIdOf(rep), receiver.getGhostClassBitSize());
}

struct BadSection
{
    const char *name;
    std::function<void(GhostTestConnection &receiver, BitStream &)> write;
    const char *errorText;
    bool brokenStream;
    S32 index;       // a slot to look at afterwards
    bool ghostThere; // whether it holds a ghost then
};

TEST(GhostInput, MalformedSectionsAreRefusedAndNeverActedOn)
{
    const NetClassRep &testClass = GhostTestObject::sNetClassRep;
    const BadSection cases[] = {
        {"class id beyond the agreed count",
         [](GhostTestConnection &r, BitStream &s)
         {
             // With one class agreed, 0 is the sole valid id, but the one-bit field can still say
             // 1.
             r.setGhostClassCountForTest(1, 1);
             writeEntryHead(s, 3, 0, false);
             s.writeInt(1, 1);
             writeTestUpdate(s, FullMask);
         },
         InvalidText, false, 0, false},
        {"class that cannot be made",
         [](GhostTestConnection &r, BitStream &s)
         { writeNewGhostHead(r, s, 3, 1, UncreatableGhost::sNetClassRep); },
         InvalidText, false, 1, false},
        {"class that is no network object",
         [](GhostTestConnection &r, BitStream &s)
         { writeNewGhostHead(r, s, 3, 1, PlainObjectClass::sNetClassRep); },
         InvalidText, false, 1, false},
        {"partial update for a ghost never created",
         [&](GhostTestConnection &r, BitStream &s)
         {
             // The head is sound and index 9 fits its four bits. What is wrong is the mask: a
             // first update has to carry the full one.
             writeNewGhostHead(r, s, 4, 9, testClass);
             writeTestUpdate(s, GhostTestObject::PositionMask);
         },
         InvalidText, false, 9, false},
        {"partial mask with unknown bits",
         [&](GhostTestConnection &r, BitStream &s)
         {
             // A good creation first, then a second entry for the same slot whose mask has a bit
             // outside KnownMask. The error concerns the second entry, so the ghost made by the
             // first stays.
             writeNewGhostHead(r, s, 3, 2, testClass);
             writeTestUpdate(s, FullMask);
             writeEntryHead(s, 3, 2, false, false);
             s.writeInt(8, GhostTestObject::MaskBitCount);
         },
         InvalidText, false, 2, true},
        {"first update cut short by the end of the packet",
         [&](GhostTestConnection &r, BitStream &s)
         {
             writeNewGhostHead(r, s, 3, 3, testClass);
             // The mask promises position, state and payload, but the packet ends after one
             // coordinate. The stream breaks and the half-read ghost is not kept.
             s.writeInt(FullMask, GhostTestObject::MaskBitCount);
             s.writeSignedInt(1, GhostTestObject::CoordinateBitCount);
         },
         "", true, 3, false},
        {"deletion of an empty slot far away",
         [](GhostTestConnection &, BitStream &s)
         {
             // Index 40 needs six bits. There is no ghost to delete, which is ignored rather than
             // refused, and the false flag ends the section in good order.
             writeEntryHead(s, 6, 40, true);
             s.writeFlag(false);
         },
         "", false, 40, false},
        {"the largest index there is",
         [&](GhostTestConnection &r, BitStream &s)
         {
             // The last slot of the table, written at the greatest width, must still be accepted.
             writeNewGhostHead(r, s, GhostConnection::GhostIdBitSize, GhostConnection::MaxGhostCount - 1,
                               testClass);
             writeTestUpdate(s, FullMask);
             s.writeFlag(false);
         },
         "", false, S32(GhostConnection::MaxGhostCount - 1), true},
    };
    for (const BadSection &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new pair for each case, because a case may change the agreed class count or leave a
        // ghost behind.
        Receiver receiver;
        S32 addedBefore = GhostTestObject::sAddedGhosts;
        // The client is handed to the case while the bytes are written, since the class id width
        // comes from it and one case alters it before the packet is fed.
        Bytes bytes = craftGhostSection([&](BitStream &s) { c.write(receiver.client, s); });
        Outcome outcome = feed(receiver.client, bytes);
        EXPECT_EQ(outcome.errorText, c.errorText);
        EXPECT_EQ(outcome.brokenStream, c.brokenStream);
        EXPECT_EQ(receiver.client.ghostAt(c.index) != nullptr, c.ghostThere);
        // The slot alone would not show a ghost that was added elsewhere or left over from a
        // refused creation, so the total is compared too.
        EXPECT_EQ(GhostTestObject::sAddedGhosts - addedBefore, c.ghostThere ? 1 : 0);
    }
}

TEST(GhostInput, RandomBytesAfterTheSectionFlagRunClean)
{
    constexpr U32 Rounds = 40;
    constexpr U32 PacketsPerRound = 100;
    constexpr U32 MaxRandomBytes = 96;
    // Leading indexes run from 0 to 39 and so fit the six-bit width used below.
    constexpr U32 MaxLeadIndex = 40;
    // A fixed seed, so a failing packet comes up again at the same place on the next run.
    std::mt19937 random(4242);
    for (U32 round = 0; round < Rounds; round++)
    {
        // Each round's connection keeps its ghosts, and half the packets
        // start with a sound creation, so the noise also reaches updates and
        // deletions of ghosts that exist.
        auto receiver = std::make_unique<Receiver>();
        GhostTestConnection &client = receiver->client;
        for (U32 packet = 0; packet < PacketsPerRound; packet++)
        {
            bool lead = random() % 2 == 0;
            U32 leadIndex = random() % MaxLeadIndex;
            U32 count = 1 + random() % MaxRandomBytes;
            Bytes bytes = craftGhostSection(
                [&](BitStream &s)
                {
                    if (lead)
                    {
                        // The index may repeat within a round. The slot then holds a ghost
                        // already, and the class id written here is read as the start of an
                        // update, which adds to the noise.
                        writeNewGhostHead(client, s, 6, leadIndex, GhostTestObject::sNetClassRep);
                        writeTestUpdate(s, FullMask);
                    }
                    for (U32 i = 0; i < count; i++)
                        s.writeInt(random() & 0xFF, 8);
                });
            // The outcome is not looked at, since random bytes may be accepted or refused. What
            // counts is that all 4000 packets are read without a crash or a hang.
            feed(client, bytes);
        }
    }
}

} // namespace
