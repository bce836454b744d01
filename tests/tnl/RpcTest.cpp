// Remote procedure calls: declaration and registration, calls on connections
// and on objects, and what their readers do with truncated or random input.
#include "RpcArgValues.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlEventConnection.h"
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlNetObject.h"
#include "tnl/tnlRPC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace TNL;
using namespace TNLTest;

namespace
{

// Every argument form in one call.
struct EveryArg
{
    // The order of these members, of EVERY_ARG_PARAMS and of the brace list in the rpcEveryArg
    // handler has to agree, because the handler fills this struct position by position. A new
    // argument form goes in at the same place in all of them, and in EVERY_ARG_NAMES and
    // callEveryArg too.
    bool flag = false;
    U8 u8 = 0;
    S8 s8 = 0;
    U16 u16 = 0;
    S16 s16 = 0;
    U32 u32 = 0;
    S32 s32 = 0;
    F32 f32 = 0;
    Int<5> int5;
    SignedInt<7> signed7;
    RangedU32<0, 999> ranged;
    SignedFloat<8> signedFloat;
    StringPtr text;
    std::string stdText;
    StringTableEntry entry;
    RefPtr<ByteBuffer> buffer;
    IPAddress address;
    Vector<U8> bytes;
    Vector<S32> ints;
    Vector<F32> floats;
    Vector<RangedU32<0, 999>> rangedList;
    Vector<SignedFloat<8>> signedFloats;
    Vector<StringPtr> texts;
    Vector<std::string> stdTexts;
    Vector<StringTableEntry> entries;
    Vector<IPAddress> addresses;
    Vector<TestPoint> points;
    TestPoint point;
};

// The outer parentheses belong to the list: they protect its commas, including those inside
// RangedU32<0, 999>, so the RPC macros receive the whole list as one argument. Declaration and
// implementation both use this macro, which keeps their signatures identical.
#define EVERY_ARG_PARAMS                                                                                     \
    (bool flag, U8 u8, S8 s8, U16 u16, S16 s16, U32 u32, S32 s32, F32 f32, Int<5> int5,                      \
     SignedInt<7> signed7, RangedU32<0, 999> ranged, SignedFloat<8> signedFloat, StringPtr text,             \
     std::string stdText, StringTableEntry entry, RefPtr<ByteBuffer> buffer, IPAddress address,              \
     Vector<U8> bytes, Vector<S32> ints, Vector<F32> floats, Vector<RangedU32<0, 999>> rangedList,           \
     Vector<SignedFloat<8>> signedFloats, Vector<StringPtr> texts, Vector<std::string> stdTexts,             \
     Vector<StringTableEntry> entries, Vector<IPAddress> addresses, Vector<TestPoint> points,                \
     TestPoint point)
// The same arguments by name only, in the same order as EVERY_ARG_PARAMS.
#define EVERY_ARG_NAMES                                                                                      \
    (flag, u8, s8, u16, s16, u32, s32, f32, int5, signed7, ranged, signedFloat, text, stdText, entry,        \
     buffer, address, bytes, ints, floats, rangedList, signedFloats, texts, stdTexts, entries, addresses,    \
     points, point)

// Serves as sender and as receiver. Calling an rpc method only queues an event; the body written
// under TNL_IMPLEMENT_RPC runs on the connection that processes the event and records what arrived
// in the public fields for the tests to read.
class RpcTestConnection : public EventConnection
{
  public:
    // The group selects the numbering of class ids that writeEvent and readEvent use, so both ends
    // of a test must return the same one.
    U32 getNetClassGroup() const override { return NetClassGroupGame; }
    // Asked when a call is made; while it returns false the call leaves nothing in the queues.
    bool isRpcSendAllowed() override { return sendAllowed; }

    TNL_DECLARE_RPC(rpcEveryArg, EVERY_ARG_PARAMS);
    TNL_DECLARE_RPC(rpcToServer, (U32 value));
    TNL_DECLARE_RPC(rpcToClient, (StringPtr text));
    TNL_DECLARE_RPC(rpcNoArgs, ());
    // The marker behind the buffer shows whether the reader is still at the right bit after a
    // buffer that was shortened on sending.
    TNL_DECLARE_RPC(rpcBufferThenMarker, (RefPtr<ByteBuffer> buffer, U32 marker));
    TNL_DECLARE_RPC(rpcLongVector, (Vector<U8> bytes));

    // Every queued event, unordered ones first.
    std::vector<NetEvent *> queuedEvents() const
    {
        // The pointers are borrowed: the queues keep their events, and walking the notes removes
        // nothing. Delivering twice from the same sender would therefore run its calls twice.
        std::vector<NetEvent *> events;
        for (const EventQueue *queue : {&mUnorderedSendEventQueue, &mSendEventQueue})
            for (EventNote *note = queue->head; note; note = note->next)
                events.push_back(note->event);
        return events;
    }
    // Sets by hand how many event classes the peer is taken to know, since no handshake runs in
    // these tests. A connected sender refuses the call with a count of 0 and takes it with the
    // full count.
    void agreeOnEventClasses(U32 count) { mEventClassCount = count; }

    bool sendAllowed = true;
    EveryArg everyArg;
    // Counts handler runs, so that a call that never arrived can't be mistaken for one that
    // arrived with default values.
    U32 everyArgCalls = 0;
    std::vector<U32> toServer;
    std::vector<std::string> toClient;
    U32 noArgsCalls = 0;
    // Holding a reference keeps the received buffer alive after the event that carried it has been
    // destroyed.
    RefPtr<ByteBuffer> lastBuffer;
    U32 lastMarker = 0;
    Vector<U8> lastLongVector;
};

TNL_IMPLEMENT_RPC(RpcTestConnection, rpcEveryArg, EVERY_ARG_PARAMS, EVERY_ARG_NAMES, NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    // Aggregate initialisation assigns strictly by position, so this list follows the member order
    // of EveryArg, not the names.
    everyArg =
        EveryArg{flag,       u8,           s8,    u16,      s16,     u32,       s32,     f32,   int5, signed7,
                 ranged,     signedFloat,  text,  stdText,  entry,   buffer,    address, bytes, ints, floats,
                 rangedList, signedFloats, texts, stdTexts, entries, addresses, points,  point};
    everyArgCalls++;
}

// The one call here with a version other than 0; the registration test expects to find that 1 in
// the class record.
TNL_IMPLEMENT_RPC(RpcTestConnection, rpcToServer, (U32 value), (value), NetClassGroupGameMask,
                  UnorderedGuaranteed, DirClientToServer, 1)
{
    toServer.push_back(value);
}

// Belongs to two class groups, so the registration test can see that a combined mask is kept
// whole.
TNL_IMPLEMENT_RPC(RpcTestConnection, rpcToClient, (StringPtr text), (text),
                  NetClassGroupGameMask | NetClassGroupMasterMask, Unguaranteed, DirServerToClient, 0)
{
    // The text is copied into a std::string, so the record doesn't depend on the event's lifetime.
    // Building that string needs a non-null pointer, which a null StringPtr sent by a test must
    // also yield on arrival.
    toClient.push_back(text.getString());
}

TNL_IMPLEMENT_RPC(RpcTestConnection, rpcNoArgs, (), (), NetClassGroupGameMask, SentInParts, DirAny, 0)
{
    noArgsCalls++;
}

TNL_IMPLEMENT_RPC(RpcTestConnection, rpcBufferThenMarker, (RefPtr<ByteBuffer> buffer, U32 marker),
                  (buffer, marker), NetClassGroupGameMask, OrderedGuaranteed, DirAny, 0)
{
    lastBuffer = buffer;
    lastMarker = marker;
}

TNL_IMPLEMENT_RPC(RpcTestConnection, rpcLongVector, (Vector<U8> bytes), (bytes), NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    lastLongVector = bytes;
}

// A ghost connection of either role, with the agreement steps of the
// handshake and the ghost stream done by hand.
class RpcGhostConnection : public GhostConnection
{
  public:
    // True builds the side that sends ghosts, the server in these tests; false builds the side
    // that receives them.
    explicit RpcGhostConnection(bool sends)
    {
        if (sends)
        {
            setSendsGhosts(true);
            mScoping = true;
            // Treats every object class of the group as known to the peer. The count is read at
            // construction, so NetClassRep::initialize must have run before such a connection is
            // built; the fixture's suite setup sees to that.
            mGhostClassCount = NetClassRep::getNetClassCount(NetClassGroupGame, NetClassTypeObject);
        }
        else
            setReceivesGhosts(true);
    }
    U32 getNetClassGroup() const override { return NetClassGroupGame; }

    // What the ghost stream does once the peer has the ghost.
    void acknowledgeCreation(NetObject *object)
    {
        // Clears only the AwaitingCreate bit and leaves the record's other flags alone. Until this
        // has happened getGhostIndex answers -1 for the object and calls to ghosts pass this
        // connection by.
        for (GhostRecord *record : mGhostRefs)
            if (record->object == object) record->flags &= ~U32(GhostRecord::AwaitingCreate);
    }
    // The index has to be the one the sending side holds for the object, because that is what
    // links the two copies.
    void ghostArrived(S32 index, NetObject *ghost) { installLocalGhost(index, ghost); }

    std::vector<NetEvent *> queuedEvents() const
    {
        std::vector<NetEvent *> events;
        for (const EventQueue *queue : {&mUnorderedSendEventQueue, &mSendEventQueue})
            for (EventNote *note = queue->head; note; note = note->next)
                events.push_back(note->event);
        return events;
    }
};

// One class plays both parts: the server's object and the client's ghost of it. Both handlers
// append to calls, so a test can tell from the copy that has an entry where the call ran.
class RpcTestObject : public NetObject
{
    TNL_DECLARE_CLASS(RpcTestObject);
    // Marks the object as one that may be ghosted, which the scoping done in ObjectRpcTest::ghost
    // depends on.
    RpcTestObject() { mNetFlags |= Ghostable; }

    TNL_DECLARE_RPC(rpcToGhosts, (StringPtr text, RangedU32<0, 99> value));
    TNL_DECLARE_RPC(rpcToServerObject, (U32 value));

    struct Call
    {
        std::string text;
        U32 value;
        // The connection the call arrived on, kept only to be compared.
        GhostConnection *from;
    };
    std::vector<Call> calls;
};

TNL_IMPLEMENT_NETOBJECT(RpcTestObject)

TNL_IMPLEMENT_NETOBJECT_RPC(RpcTestObject, rpcToGhosts, (StringPtr text, RangedU32<0, 99> value),
                            (text, value), NetClassGroupGameMask, OrderedGuaranteed, ObjectCallToGhosts, 0)
{
    // currentRpcConnection has a value only while a handler runs, so it has to be captured here;
    // after delivery it is null again.
    calls.push_back({text.getString(), value, NetObject::currentRpcConnection()});
}

TNL_IMPLEMENT_NETOBJECT_RPC(RpcTestObject, rpcToServerObject, (U32 value), (value), NetClassGroupGameMask,
                            Unguaranteed, ObjectCallToServer, 0)
{
    // This call carries no text, so the record gets an empty one.
    calls.push_back({"", value, NetObject::currentRpcConnection()});
}
// ---- moving events by hand -------------------------------------------------

// Writes the event as the event layer does (class id, then its fields) into
// a stream of its own; the receiving end recreates it from the id.
std::unique_ptr<BitStream> writeEvent(NetEvent *event, EventConnection &sender)
{
    auto stream = std::make_unique<BitStream>();
    // The table must be attached before pack runs, since string table arguments are written
    // through it. readEvent does the same with the receiver's table before unpack.
    stream->setStringTable(sender.getStringTable());
    U32 group = sender.getNetClassGroup();
    // The id is looked up for the sender's group, and its width follows from the group and class
    // type. The reader must use the same pair or it would take the wrong number of bits.
    stream->writeClassId(U32(event->getNetClassRep()->getClassId(group)), NetClassTypeEvent, group);
    event->pack(&sender, stream.get());
    return stream;
}

// Reads one event from the first bitCount bits and unpacks it; null when the
// class id is unknown.
RefPtr<NetEvent> readEvent(BitStream &sent, U32 bitCount, EventConnection &receiver, bool *valid = nullptr,
                           U32 *endPosition = nullptr)
{
    // Works on a copy cut to bitCount bits, so the sent stream stays untouched and can be read
    // again at another length, as the truncation test does for each cut.
    auto in = readableCopy(sent, bitCount);
    in->setStringTable(receiver.getStringTable());
    U32 group = receiver.getNetClassGroup();
    S32 id = in->readClassId(NetClassTypeEvent, group);
    // Returning here leaves valid and endPosition as the caller set them, so callers initialise
    // them first.
    if (id < 0 || !in->isValid()) return nullptr;
    // createById returns a general object, hence the cast to NetEvent. The RefPtr takes a
    // reference at once, so the event lives as long as a caller holds the result.
    RefPtr<NetEvent> event =
        dynamic_cast<NetEvent *>(NetClassRep::createById(group, NetClassTypeEvent, U32(id)));
    event->unpack(&receiver, in.get());
    if (valid) *valid = in->isValid();
    // Lets the caller check that unpack consumed exactly what pack wrote.
    if (endPosition) *endPosition = in->getBitPosition();
    return event;
}

// Sends every event queued on the sender to the receiver and runs it there.
template <class Sender> void deliverAll(Sender &sender, EventConnection &receiver)
{
    // Goes through a snapshot of the queues and leaves the events queued. A failed ASSERT leaves
    // only this function and the calling test carries on, so tests also check what the receiver
    // recorded.
    for (NetEvent *event : sender.queuedEvents())
    {
        auto stream = writeEvent(event, sender);
        bool valid = false;
        U32 end = 0;
        RefPtr<NetEvent> received = readEvent(*stream, stream->getBitPosition(), receiver, &valid, &end);
        ASSERT_FALSE(received.isNull());
        ASSERT_TRUE(valid) << event->getDebugName();
        // Reading must stop on the very bit where writing stopped. A reader that takes too few
        // bits would still leave a valid stream, and only this comparison would show it.
        ASSERT_EQ(end, stream->getBitPosition()) << event->getDebugName();
        received->process(&receiver);
    }
}

class RpcTest : public testing::Test
{
  protected:
    // Class ids exist only after initialisation. ObjectRpcTest inherits this function and is a
    // suite of its own, so it can run twice in one process.
    static void SetUpTestSuite() { NetClassRep::initialize(); }
    // The error text is shared by all connections, so a message left by one test would otherwise
    // show up in the next.
    void SetUp() override { NetConnection::clearErrorText(); }
};

// Values lie at or near the edges of their types where that is possible: 27 of at most 31 in 5
// bits, 998 of at most 999, and -2000000000 close to the lowest S32.
EveryArg sampleArgs()
{
    EveryArg a;
    a.flag = true;
    a.u8 = 0xA5;
    a.s8 = -100;
    a.u16 = 0xBEEF;
    a.s16 = -30000;
    a.u32 = 0xDEADBEEF;
    a.s32 = -2000000000;
    a.f32 = -1234.5f;
    a.int5 = 27;
    a.signed7 = -50;
    a.ranged = 998;
    // Eight bits can hold only a limited set of fractions. The samples keep to -1, 0 and 1 because
    // the comparison after the trip is exact.
    a.signedFloat = -1.0f;
    a.text = "a text argument";
    a.stdText = "a standard string";
    a.entry = StringTableEntry("EntryName");
    // The 0 inside the data would expose a reader or writer that treats the buffer as a terminated
    // string.
    a.buffer = bufferOf({1, 2, 3, 0, 255});
    a.address = IPAddress{0x7F000001, 28000};
    a.bytes = vectorOf<U8>({9, 8, 7});
    a.ints = vectorOf<S32>({-1, 0, 2147483647});
    a.floats = vectorOf<F32>({0.25f, -8.0f});
    a.rangedList = vectorOf<RangedU32<0, 999>>({0, 999, 500});
    a.signedFloats = vectorOf<SignedFloat<8>>({1.0f, 0.0f, -1.0f});
    // An empty string between two others checks that it takes up its own place and doesn't shift
    // "three".
    a.texts = vectorOf<StringPtr>({"one", "", "three"});
    a.stdTexts = vectorOf<std::string>({"four", "five"});
    // "EntryName" repeats the value of a.entry, so one call sends the same table string twice.
    a.entries = vectorOf<StringTableEntry>({StringTableEntry("six"), StringTableEntry("EntryName")});
    a.addresses = vectorOf<IPAddress>({IPAddress{1, 2}, IPAddress{0xFFFFFFFF, 65535}});
    a.points = vectorOf<TestPoint>({TestPoint{1.5f, -2.0f}});
    a.point = TestPoint{3.0f, 4.0f};
    return a;
}

template <class T> void expectSameVector(const Vector<T> &actual, const Vector<T> &expected, const char *what)
{
    // The sizes must match before the loop, which would otherwise index past the end of the
    // shorter vector. Elements need only an operator==, since EXPECT_TRUE doesn't print them.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (S32 i = 0; i < actual.size(); i++)
        EXPECT_TRUE(T(actual[i]) == T(expected[i])) << what << " element " << i;
}

void expectSameValues(const EveryArg &actual, const EveryArg &sent)
{
    EXPECT_EQ(actual.flag, sent.flag);
    EXPECT_EQ(actual.u8, sent.u8);
    EXPECT_EQ(actual.s8, sent.s8);
    EXPECT_EQ(actual.u16, sent.u16);
    EXPECT_EQ(actual.s16, sent.s16);
    EXPECT_EQ(actual.u32, sent.u32);
    EXPECT_EQ(actual.s32, sent.s32);
    EXPECT_EQ(actual.f32, sent.f32);
    // The sized and ranged types are compared as the plain numbers they convert to.
    EXPECT_EQ(U32(actual.int5), U32(sent.int5));
    EXPECT_EQ(S32(actual.signed7), S32(sent.signed7));
    EXPECT_EQ(U32(actual.ranged), U32(sent.ranged));
    EXPECT_EQ(F32(actual.signedFloat), F32(sent.signedFloat));
    EXPECT_STREQ(actual.text.getString(), sent.text.getString());
    EXPECT_EQ(actual.stdText, sent.stdText);
    EXPECT_EQ(actual.entry, sent.entry);
    // These two must stop the function on failure: the memcmp below dereferences the buffer and
    // reads as many bytes as were sent.
    ASSERT_FALSE(actual.buffer.isNull());
    ASSERT_EQ(actual.buffer->getBufferSize(), sent.buffer->getBufferSize());
    EXPECT_EQ(std::memcmp(actual.buffer->getBuffer(), sent.buffer->getBuffer(), sent.buffer->getBufferSize()),
              0);
    EXPECT_TRUE(actual.address == sent.address);
    expectSameVector(actual.bytes, sent.bytes, "bytes");
    expectSameVector(actual.ints, sent.ints, "ints");
    expectSameVector(actual.floats, sent.floats, "floats");
    ASSERT_EQ(actual.rangedList.size(), sent.rangedList.size());
    for (S32 i = 0; i < sent.rangedList.size(); i++)
        EXPECT_EQ(U32(actual.rangedList[i]), U32(sent.rangedList[i]));
    ASSERT_EQ(actual.signedFloats.size(), sent.signedFloats.size());
    for (S32 i = 0; i < sent.signedFloats.size(); i++)
        EXPECT_EQ(F32(actual.signedFloats[i]), F32(sent.signedFloats[i]));
    ASSERT_EQ(actual.texts.size(), sent.texts.size());
    for (S32 i = 0; i < sent.texts.size(); i++)
        EXPECT_STREQ(actual.texts[i].getString(), sent.texts[i].getString());
    expectSameVector(actual.stdTexts, sent.stdTexts, "stdTexts");
    expectSameVector(actual.entries, sent.entries, "entries");
    expectSameVector(actual.addresses, sent.addresses, "addresses");
    expectSameVector(actual.points, sent.points, "points");
    EXPECT_TRUE(actual.point == sent.point);
}

void callEveryArg(RpcTestConnection &connection, const EveryArg &a)
{
    // Passes the arguments in the order of EVERY_ARG_PARAMS. The call only queues an event on the
    // connection; it doesn't run the handler there.
    connection.rpcEveryArg(a.flag, a.u8, a.s8, a.u16, a.s16, a.u32, a.s32, a.f32, a.int5, a.signed7, a.ranged,
                           a.signedFloat, a.text, a.stdText, a.entry, a.buffer, a.address, a.bytes, a.ints,
                           a.floats, a.rangedList, a.signedFloats, a.texts, a.stdTexts, a.entries,
                           a.addresses, a.points, a.point);
}

// ---- declaration and registration ------------------------------------------

struct DeclaredCall
{
    // The name the macros register: RPC_ for connection calls or RPCEV_ for object calls, then the
    // class and the method.
    const char *className;
    NetEvent::GuaranteeType guarantee;
    NetEvent::EventDirection direction;
    U32 groupMask;
    S32 version;
};

// Object calls report DirAny as their event direction, although they are declared with a direction
// of their own. That one is kept by NetObjectRPCEvent and is checked separately at the end.
TEST_F(RpcTest, EveryCallRegistersItsEventClassWithItsGuaranteeAndDirection)
{
    const DeclaredCall calls[] = {
        {"RPC_RpcTestConnection_rpcEveryArg", NetEvent::OrderedGuaranteed, NetEvent::DirAny,
         NetClassGroupGameMask, 0},
        {"RPC_RpcTestConnection_rpcToServer", NetEvent::UnorderedGuaranteed, NetEvent::DirClientToServer,
         NetClassGroupGameMask, 1},
        {"RPC_RpcTestConnection_rpcToClient", NetEvent::Unguaranteed, NetEvent::DirServerToClient,
         NetClassGroupGameMask | NetClassGroupMasterMask, 0},
        {"RPC_RpcTestConnection_rpcNoArgs", NetEvent::SentInParts, NetEvent::DirAny, NetClassGroupGameMask,
         0},
        {"RPCEV_RpcTestObject_rpcToGhosts", NetEvent::OrderedGuaranteed, NetEvent::DirAny,
         NetClassGroupGameMask, 0},
        {"RPCEV_RpcTestObject_rpcToServerObject", NetEvent::Unguaranteed, NetEvent::DirAny,
         NetClassGroupGameMask, 0},
    };
    for (const DeclaredCall &call : calls)
    {
        // Creating by name needs no connection, which proves that the class is registered and can
        // be built with empty arguments.
        RefPtr<NetEvent> event = dynamic_cast<NetEvent *>(NetClassRep::createByName(call.className));
        ASSERT_FALSE(event.isNull()) << call.className;
        EXPECT_STREQ(event->getDebugName(), call.className);
        EXPECT_EQ(event->getGuaranteeType(), call.guarantee) << call.className;
        EXPECT_EQ(event->getEventDirection(), call.direction) << call.className;
        NetClassRep *rep = event->getNetClassRep();
        EXPECT_EQ(rep->getClassType(), NetClassTypeEvent);
        EXPECT_EQ(rep->getClassGroupMask(), call.groupMask) << call.className;
        EXPECT_EQ(rep->getClassVersion(), call.version) << call.className;
    }

    RefPtr<NetEvent> toGhosts =
        dynamic_cast<NetEvent *>(NetClassRep::createByName("RPCEV_RpcTestObject_rpcToGhosts"));
    EXPECT_EQ(static_cast<NetObjectRPCEvent *>(toGhosts.getPointer())->getObjectCallDirection(),
              NetObjectRPCEvent::ObjectCallToGhosts);
}

// ---- calls on connections --------------------------------------------------

TEST_F(RpcTest, ACallWithEveryArgumentTypeArrivesWithEqualValues)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    EveryArg sent = sampleArgs();
    callEveryArg(sender, sent);
    ASSERT_EQ(sender.queuedEvents().size(), 1u);

    deliverAll(sender, receiver);
    ASSERT_EQ(receiver.everyArgCalls, 1u);
    expectSameValues(receiver.everyArg, sent);
    // The handler must not have run on the side that made the call.
    EXPECT_EQ(sender.everyArgCalls, 0u);
}

TEST_F(RpcTest, StringTableArgumentsUseTheAttachedConnectionTable)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    // Both ends need this before anything is packed: each side attaches its own table, and the
    // reader has to understand the form the writer chose.
    sender.setTranslatesStrings();
    receiver.setTranslatesStrings();
    EveryArg sent = sampleArgs();
    callEveryArg(sender, sent);
    deliverAll(sender, receiver);
    expectSameValues(receiver.everyArg, sent);
}

TEST_F(RpcTest, ANullStringArrivesAsTheEmptyText)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    sender.rpcToClient(StringPtr());
    deliverAll(sender, receiver);
    ASSERT_EQ(receiver.toClient.size(), 1u);
    EXPECT_EQ(receiver.toClient[0], "");
}

TEST_F(RpcTest, CallsWithoutArgumentsAndOfEachGuaranteeAreQueued)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    // A call sent in parts is packed at once, which needs the agreed class ids.
    U32 classCount = NetClassRep::getNetClassCount(NetClassGroupGame, NetClassTypeEvent);
    sender.agreeOnEventClasses(classCount);
    receiver.agreeOnEventClasses(classCount);
    sender.rpcNoArgs();
    sender.rpcToServer(5);
    sender.rpcToClient("x");
    // The unordered queue is listed first, so the order differs from that of the calls:
    // rpcToServer, rpcToClient, and last rpcNoArgs, although it was called first.
    std::vector<NetEvent *> queued = sender.queuedEvents();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0]->getGuaranteeType(), NetEvent::UnorderedGuaranteed);
    EXPECT_EQ(queued[1]->getGuaranteeType(), NetEvent::Unguaranteed);
    deliverAll(sender, receiver);
    EXPECT_EQ(receiver.noArgsCalls, 1u);
    EXPECT_EQ(receiver.toServer, std::vector<U32>{5});
}

TEST_F(RpcTest, NewEventBuildsWithoutPosting)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    // The _newEvent form hands over an event that no queue holds, so the test keeps it in a
    // RefPtr.
    RefPtr<NetEvent> event = sender.rpcToServer_newEvent(77);
    EXPECT_TRUE(sender.queuedEvents().empty());
    auto stream = writeEvent(event, sender);
    RefPtr<NetEvent> received = readEvent(*stream, stream->getBitPosition(), receiver);
    received->process(&receiver);
    EXPECT_EQ(receiver.toServer, std::vector<U32>{77});
}

TEST_F(RpcTest, ACallDescribesItsArgumentsInOrder)
{
    RpcTestConnection sender;
    Vector<F32> floats;
    floats.push_back(0.5f);
    floats.push_back(-2);
    Vector<TestPoint> points;
    points.push_back(TestPoint());
    RefPtr<NetEvent> event = sender.rpcEveryArg_newEvent(
        true, 7, -7, 300, -300, 70000, -70000, 1.25f, 31, -5, 999, 0.5f, "text", "std", StringTableEntry("entry"),
        new ByteBuffer(12), IPAddress(), Vector<U8>(), Vector<S32>(), floats, Vector<RangedU32<0, 999>>(),
        Vector<SignedFloat<8>>(), Vector<StringPtr>(), Vector<std::string>(), Vector<StringTableEntry>(),
        Vector<IPAddress>(), points, TestPoint());
    // Each argument is preceded by a space. A bool prints as a number, strings are quoted, a
    // buffer shows only its size, and vectors are bracketed with commas and no spaces. IPAddress
    // and TestPoint have no text form here and print as a question mark.
    EXPECT_EQ(static_cast<RPCEvent *>(event.getPointer())->describeArguments(),
              " 1 7 -7 300 -300 70000 -70000 1.25 31 -5 999 0.5 \"text\" \"std\" \"entry\" <12 bytes> ? [] [] "
              "[0.5,-2] [] [] [] [] [] [] [?] ?");
}

TEST_F(RpcTest, ASenderThatMayNotSendPostsNothing)
{
    RpcTestConnection sender;
    sender.sendAllowed = false;
    sender.rpcToServer(1);
    EXPECT_TRUE(sender.queuedEvents().empty());
}

TEST_F(RpcTest, AClassThePeerDoesNotKnowIsRefusedWhileConnected)
{
    RpcTestConnection sender;
    // The refusal applies to a connected sender. The other tests leave the state alone, and their
    // calls are queued without an agreed count, except for the one sent in parts.
    sender.setConnectionState(NetConnection::Connected);
    sender.agreeOnEventClasses(0);
    sender.rpcToServer(1); // refused; the sender's hold deletes the event
    EXPECT_TRUE(sender.queuedEvents().empty());

    RefPtr<NetEvent> event = sender.rpcToServer_newEvent(2);
    EXPECT_FALSE(sender.postEvent(event));
    // A refused post keeps no reference: the only one left is this test's own, so the event can be
    // posted again below.
    EXPECT_EQ(event->getRefCount(), 1);

    sender.agreeOnEventClasses(NetClassRep::getNetClassCount(NetClassGroupGame, NetClassTypeEvent));
    EXPECT_TRUE(sender.postEvent(event));
}

TEST_F(RpcTest, AHandlerRunsOnlyOnTheDeclaringClass)
{
    RpcTestConnection sender;
    RpcGhostConnection stranger(false);
    sender.rpcToServer(3);
    auto stream = writeEvent(sender.queuedEvents()[0], sender);
    // The stranger uses the same class group, so the id resolves and the arguments unpack as
    // usual; the mismatch matters only when the event is processed.
    RefPtr<NetEvent> received = readEvent(*stream, stream->getBitPosition(), stranger);
    received->process(&stranger); // not an RpcTestConnection: nothing happens
    EXPECT_TRUE(sender.toServer.empty());
}

// ---- what a sender cannot express ------------------------------------------

TEST_F(RpcTest, AnOversizeBufferIsCutAndTheArgumentsBehindItStayInStep)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    RefPtr<ByteBuffer> big = new ByteBuffer(2000);
    for (U32 i = 0; i < 2000; i++)
        big->getBuffer()[i] = U8(i * 7);
    sender.rpcBufferThenMarker(big, 0xC0FFEE);
    deliverAll(sender, receiver);
    ASSERT_FALSE(receiver.lastBuffer.isNull());
    // The sender keeps the first MaxRpcByteBufferSize bytes and drops the rest, so the receiver
    // sees a shorter buffer rather than an error.
    ASSERT_EQ(receiver.lastBuffer->getBufferSize(), MaxRpcByteBufferSize);
    EXPECT_EQ(std::memcmp(receiver.lastBuffer->getBuffer(), big->getBuffer(), MaxRpcByteBufferSize), 0);
    // The buffer must have its own memory, because the stream it was read from is gone once
    // deliverAll returns.
    EXPECT_TRUE(receiver.lastBuffer->ownsMemory());
    EXPECT_EQ(receiver.lastMarker, 0xC0FFEEu);
}

TEST_F(RpcTest, AnOverlongVectorIsCutToTheLongestCount)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    // Ten elements too many. The count that is written has to be the shortened one, or the end
    // position check in deliverAll would fail.
    sender.rpcLongVector(bytesOfLength(MaxRpcVectorLength + 10));
    deliverAll(sender, receiver);
    EXPECT_EQ(U32(receiver.lastLongVector.size()), MaxRpcVectorLength);
}

// ---- malformed input -------------------------------------------------------

TEST_F(RpcTest, EveryTruncationOfACallSetsTheErrorFlag)
{
    RpcTestConnection sender;
    RpcTestConnection receiver;
    callEveryArg(sender, sampleArgs());
    auto stream = writeEvent(sender.queuedEvents()[0], sender);
    // Cuts start right behind the class id, so each one still yields an event and the failure
    // falls into its arguments. The full length is left out of the loop because it is valid.
    U32 idBits = NetClassRep::getNetClassBitSize(NetClassGroupGame, NetClassTypeEvent);
    for (U32 cut = idBits; cut < stream->getBitPosition(); cut++)
    {
        bool valid = true;
        RefPtr<NetEvent> event = readEvent(*stream, cut, receiver, &valid);
        ASSERT_FALSE(event.isNull());
        EXPECT_FALSE(valid) << cut;
        event->process(&receiver); // what a reader left behind is still safe to use
    }
}

// ---- calls on objects ------------------------------------------------------

class ObjectRpcTest : public RpcTest
{
  protected:
    // A server object ghosted on server, and its ghost on client.
    void ghost(RpcTestObject *object, RpcGhostConnection &serverSide, RpcGhostConnection &clientSide,
               RefPtr<RpcTestObject> &ghostOut)
    {
        // The order matters: scoping creates the record, the acknowledgement makes it usable, and
        // only then does getGhostIndex return an index of 0 or more to install the ghost under.
        serverSide.markInScope(object);
        serverSide.acknowledgeCreation(object);
        S32 index = serverSide.getGhostIndex(object);
        ASSERT_GE(index, 0);
        ghostOut = new RpcTestObject;
        clientSide.ghostArrived(index, ghostOut);
    }

    // Both connections belong to the fixture and so outlive the objects held by RefPtrs in a test
    // body.
    RpcGhostConnection server{true};
    RpcGhostConnection client{false};
};

TEST_F(ObjectRpcTest, AServerObjectCallRunsOnItsGhost)
{
    RefPtr<RpcTestObject> object = new RpcTestObject;
    RefPtr<RpcTestObject> ghostCopy;
    ghost(object, server, client, ghostCopy);

    object->rpcToGhosts("hello", 42);
    ASSERT_EQ(server.queuedEvents().size(), 1u);
    deliverAll(server, client);
    ASSERT_EQ(ghostCopy->calls.size(), 1u);
    EXPECT_EQ(ghostCopy->calls[0].text, "hello");
    EXPECT_EQ(ghostCopy->calls[0].value, 42u);
    // The handler sees the receiving end of the link, not the connection the call was queued on.
    EXPECT_EQ(ghostCopy->calls[0].from, &client);
    EXPECT_EQ(NetObject::currentRpcConnection(), nullptr);
    EXPECT_TRUE(object->calls.empty());
}

TEST_F(ObjectRpcTest, AGhostCallRunsOnItsServerObject)
{
    RefPtr<RpcTestObject> object = new RpcTestObject;
    RefPtr<RpcTestObject> ghostCopy;
    ghost(object, server, client, ghostCopy);

    // Called on the ghost, the event goes to the connection that owns it, so here the client's
    // queue fills and the server delivers.
    ghostCopy->rpcToServerObject(9);
    ASSERT_EQ(client.queuedEvents().size(), 1u);
    deliverAll(client, server);
    ASSERT_EQ(object->calls.size(), 1u);
    EXPECT_EQ(object->calls[0].value, 9u);
    EXPECT_EQ(object->calls[0].from, &server);
}

TEST_F(ObjectRpcTest, ACallOnAnObjectNeverGhostedThereIsOneZeroBit)
{
    RefPtr<RpcTestObject> object = new RpcTestObject; // never put into scope
    // With a target set, the call is queued on that connection even though the object has no ghost
    // there. The setting is static, so it is reset right after the call; otherwise later calls
    // would go to this connection too.
    NetObject::setRpcTargetConnection(&server);
    object->rpcToGhosts("lost", 1);
    NetObject::setRpcTargetConnection(nullptr);
    std::vector<NetEvent *> queued = server.queuedEvents();
    ASSERT_EQ(queued.size(), 1u);

    BitStream stream;
    queued[0]->pack(&server, &stream);
    // Without a ghost on this connection, pack writes a single false flag and no arguments.
    EXPECT_EQ(stream.getBitPosition(), 1u);
    auto in = readableCopy(stream, 1);
    EXPECT_FALSE(in->readFlag());

    auto whole = writeEvent(queued[0], server);
    bool valid = false;
    RefPtr<NetEvent> received = readEvent(*whole, whole->getBitPosition(), client, &valid);
    // The short form is a proper message: the stream stays valid, the event simply has no target,
    // and processing it does nothing.
    EXPECT_TRUE(valid);
    received->process(&client);
    EXPECT_EQ(static_cast<NetObjectRPCEvent *>(received.getPointer())->getTarget(), nullptr);
}

TEST_F(ObjectRpcTest, AnEventNoConnectionTakesIsDeleted)
{
    RefPtr<RpcTestObject> object = new RpcTestObject;
    NetEvent *event = object->rpcToGhosts_newEvent("nobody", 2);
    // A SafePtr watches the event without holding a reference, so it turns null when the event is
    // deleted. The raw pointer must not be used after postRpc.
    SafePtr<NetEvent> watch = event;
    object->postRpc(event);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(ObjectRpcTest, ACallGoesOnlyToConnectionsWhoseGhostIsAvailable)
{
    // Declared before the objects, so these connections are destroyed after the references to them
    // are released.
    RpcGhostConnection second(true);
    RpcGhostConnection pending(true);
    RpcGhostConnection secondClient(false);
    RefPtr<RpcTestObject> object = new RpcTestObject;
    RefPtr<RpcTestObject> ghostOne, ghostTwo;
    ghost(object, server, client, ghostOne);
    ghost(object, second, secondClient, ghostTwo);
    pending.markInScope(object); // creation still waiting
    EXPECT_EQ(pending.getGhostIndex(object), -1);

    object->rpcToGhosts("everyone", 3);
    EXPECT_EQ(server.queuedEvents().size(), 1u);
    EXPECT_EQ(second.queuedEvents().size(), 1u);
    EXPECT_TRUE(pending.queuedEvents().empty());
    // Both queues hold the same event. This works because pack is handed the connection it writes
    // for, so each peer gets its own encoding.
    EXPECT_EQ(server.queuedEvents()[0], second.queuedEvents()[0]); // one shared event

    NetObject::setRpcTargetConnection(&second);
    object->rpcToGhosts("only the second", 4);
    NetObject::setRpcTargetConnection(nullptr);
    EXPECT_EQ(server.queuedEvents().size(), 1u);
    // The targeted call adds to the second connection only: its queue grows from 1 to 2 while the
    // server's stays at 1.
    EXPECT_EQ(second.queuedEvents().size(), 2u);
}

TEST_F(ObjectRpcTest, ACallInTheWrongDirectionIsRefused)
{
    RefPtr<RpcTestObject> object = new RpcTestObject;
    RefPtr<RpcTestObject> ghostCopy;
    ghost(object, server, client, ghostCopy);
    object->rpcToGhosts("backwards", 5);
    auto stream = writeEvent(server.queuedEvents()[0], server);

    // A call to ghosts arriving on the side that sends them.
    RefPtr<NetEvent> received = readEvent(*stream, stream->getBitPosition(), server);
    // The refusal is reported through the shared error text. readEvent still returns an event, so
    // processing it must also leave the object alone.
    EXPECT_STREQ(NetConnection::getErrorText(), "Invalid Packet.");
    received->process(&server);
    EXPECT_TRUE(object->calls.empty());
}

TEST_F(ObjectRpcTest, ACallForADeletedObjectDoesNothing)
{
    RefPtr<RpcTestObject> object = new RpcTestObject;
    RefPtr<RpcTestObject> ghostCopy;
    ghost(object, server, client, ghostCopy);
    object->rpcToGhosts("late", 6);
    // Looked up before the object is released, since the lookup needs the object.
    S32 index = server.getGhostIndex(object);
    object = nullptr; // detaches its record: the queued call has no target now
    EXPECT_EQ(server.objectAtGhostIndex(index), nullptr);
    deliverAll(server, client);
    EXPECT_TRUE(ghostCopy->calls.empty());

    client.setReceivesGhosts(false); // removes the ghost
    EXPECT_EQ(client.ghostAt(index), nullptr);
    // ghostCopy still holds a reference, so the ghost outlives its removal from the connection and
    // can be asked for its owner.
    EXPECT_EQ(ghostCopy->getOwningConnection(), nullptr);
}

// ---- random input ----------------------------------------------------------

TEST_F(ObjectRpcTest, RandomBytesFedToEveryCallRunClean)
{
    constexpr U32 SeedCount = 24;
    constexpr U32 MaxInputBytes = 160;
    RefPtr<RpcTestObject> object = new RpcTestObject;
    RefPtr<RpcTestObject> ghostCopy;
    ghost(object, server, client, ghostCopy);
    RpcTestConnection plain;
    RpcTestConnection translating;
    translating.setTranslatesStrings();

    U32 group = NetClassGroupGame;
    U32 classCount = NetClassRep::getNetClassCount(group, NetClassTypeEvent);
    // Covers each event class registered in the group, so a newly declared call is included
    // without a change here.
    for (U32 id = 0; id < classCount; id++)
    {
        for (U32 seed = 1; seed <= SeedCount; seed++)
        {
            // The seed depends on both loop counters, so an input can be produced again: seed 3
            // with id 7 gives 3007. Inputs are 1 to 160 bytes long.
            std::mt19937 rng(seed * 1000 + id);
            std::vector<U8> bytes(1 + rng() % MaxInputBytes);
            for (U8 &b : bytes)
                b = U8(rng());
            for (EventConnection *receiver :
                 std::initializer_list<EventConnection *>{&plain, &translating, &client, &server})
            {
                // Each receiver gets a fresh event but the same bytes. The four differ in string
                // table use and in ghost role, which lead the readers down different paths.
                RefPtr<NetEvent> event =
                    dynamic_cast<NetEvent *>(NetClassRep::createById(group, NetClassTypeEvent, id));
                if (event.isNull()) continue;
                BitStream in(bytes.data(), U32(bytes.size()));
                in.setStringTable(receiver->getStringTable());
                event->unpack(receiver, &in);
                // Runs even when unpack has failed, since handlers must cope with whatever the
                // reader left in the arguments. The test has no expectations of its own; it passes
                // when nothing crashes or asserts.
                event->process(receiver);
                NetConnection::clearErrorText();
            }
        }
    }
}

} // namespace
