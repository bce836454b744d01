// The table of the game connection's remote procedure calls: for every call
// its registered event class, delivery guarantee and direction, and the exact
// bits its arguments take on the wire; then what a received call does.
#include "game/GameConnection.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlNetEvent.h"
#include "tnl/tnlRPC.h"

#include "TestClient.h"
#include "tests/tnl/BitPatterns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace Vyn;
using TNL::NetEvent;
using TNLTest::lsbFirst;
using TNLTest::streamBits;

namespace
{

// An expected bit pattern in stream order, built from the primitive forms.
struct Bits
{
    // One character, '0' or '1', for each bit, in the order in which the bits are written.
    std::string bits;
    // Like the other builders it returns the object itself, so a row can chain the arguments in
    // the order of the call and take .bits at the end.
    Bits &flag(bool value)
    {
        bits += value ? "1" : "0";
        return *this;
    }
    // Appends count bits, the least significant first: u(4, 3) gives "001".
    Bits &u(TNL::U64 value, U32 count)
    {
        bits += lsbFirst(value, count);
        return *this;
    }
    // Negative numbers go in as two's complement. s(-2, 32) is 0xFFFFFFFE, a "0" followed by 31
    // ones. The step through U32 stops the sign from spreading into the upper half of the 64-bit
    // value.
    Bits &s(S32 value, U32 count) { return u(U32(value), count); }
    Bits &f(F32 value)
    {
        U32 raw;
        // Copies the bits of the float without converting its value. 1.5f is 0x3FC00000, which
        // gives 22 zeros, eight ones and two zeros. memcpy is the defined way to do this; reading
        // through a cast pointer is not.
        std::memcpy(&raw, &value, sizeof(raw));
        return u(raw, 32);
    }
    // A string alone in its stream: the compressed-string form is pinned in
    // the network library's own tests; these texts share no prefixes.
    Bits &str(const char *text)
    {
        // A fresh stream knows no earlier string, so this matches a call with several strings only
        // while they have no beginning in common. A new row should keep to that, as "T", "I" and
        // "L" do.
        TNL::BitStream stream;
        stream.writeString(text);
        bits += streamBits(stream);
        return *this;
    }
};

using Build = std::function<NetEvent *(GameConnection &)>;

// What is expected of one remote call. The parameterised test below runs once for each row, so a
// new call is covered by adding a row.
struct RpcRow
{
    // The bare method name. It must match exactly, since the registered class name is put together
    // from it.
    const char *name;
    NetEvent::GuaranteeType guarantee;
    NetEvent::EventDirection direction;
    // Makes the event with sample arguments but doesn't send it. The result is a plain pointer
    // that the caller must put into a RefPtr.
    Build build;
    // Every bit that pack() should write, and nothing more; empty for a call without arguments.
    std::string bits;
};

constexpr NetEvent::GuaranteeType Ordered = NetEvent::OrderedGuaranteed;
constexpr NetEvent::GuaranteeType Unordered = NetEvent::UnorderedGuaranteed;
constexpr NetEvent::EventDirection Either = NetEvent::DirAny;
constexpr NetEvent::EventDirection ToClient = NetEvent::DirServerToClient;
constexpr NetEvent::EventDirection ToServer = NetEvent::DirClientToServer;

// The element type is deduced from the list, so callers write S32(-2) or SP("s") to get the vector
// type that the call takes.
template <class T> TNL::Vector<T> vectorOf(std::initializer_list<T> values)
{
    TNL::Vector<T> vector;
    for (const T &value : values)
        vector.push_back(value);
    return vector;
}

// Counts up from 0 and would start again after 255. byteBits() makes the same sequence in wire
// form, so the two must be changed together.
TNL::Vector<TNL::U8> bytesOfLength(U32 length)
{
    TNL::Vector<TNL::U8> bytes;
    for (U32 i = 0; i < length; i++)
        bytes.push_back(TNL::U8(i));
    return bytes;
}

std::string byteBits(U32 length)
{
    Bits bits;
    for (U32 i = 0; i < length; i++)
        bits.u(i & 0xFF, 8);
    return bits.bits;
}

RefPtr<TNL::ByteBuffer> threeBytes()
{
    TNL::U8 data[] = {1, 2, 3};
    RefPtr<TNL::ByteBuffer> buffer = new TNL::ByteBuffer(data, 3);
    // The buffer was built around the local array. takeOwnership() gives it a copy of its own,
    // without which it would point to dead stack memory after the return.
    buffer->takeOwnership();
    return buffer;
}

using STE = StringTableEntry;
using SP = TNL::StringPtr;

// The table is a local static, built on first use. INSTANTIATE_TEST_SUITE_P reads it during static
// initialisation, when a global vector from elsewhere might not be ready yet.
const std::vector<RpcRow> &rpcTable()
{
    // The sample values are chosen to show the width and the sign of each argument. An alert
    // volume of -3 takes eight bits and appears as 253, and a credit of -1 is 18 ones. A loadout
    // of 255 bytes is the first that no longer fits the short count: 255 in eight bits, then 0 in
    // sixteen, then the bytes. The data part writes its length, 3, in ten bits between the type
    // and the bytes.
    static const std::vector<RpcRow> rows = {
        {"s2rSetSuspendGame", Ordered, Either,
         [](GameConnection &c) { return c.s2rSetSuspendGame_newEvent(true); }, Bits().flag(true).bits},
        {"s2cPlayerSpawnDelayed", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cPlayerSpawnDelayed_newEvent(7); }, Bits().u(7, 8).bits},
        {"s2cPlayerSpawnUndelayed", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cPlayerSpawnUndelayed_newEvent(); }, ""},
        {"c2sPlayerSpawnUndelayed", Unordered, ToServer,
         [](GameConnection &c) { return c.c2sPlayerSpawnUndelayed_newEvent(); }, ""},
        {"c2sPlayerRequestSpawnDelayed", Unordered, ToServer,
         [](GameConnection &c) { return c.c2sPlayerRequestSpawnDelayed_newEvent(true); },
         Bits().flag(true).bits},
        {"c2sEngineerDeployObject", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sEngineerDeployObject_newEvent(4); }, Bits().u(4, 3).bits},
        {"c2sEngineerInterrupted", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sEngineerInterrupted_newEvent(1); }, Bits().u(1, 3).bits},
        {"s2cEngineerResponseEvent", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cEngineerResponseEvent_newEvent(3); }, Bits().u(3, 3).bits},
        {"s2cDisableWeaponsAndModules", Unordered, ToClient,
         [](GameConnection &c) { return c.s2cDisableWeaponsAndModules_newEvent(false); },
         Bits().flag(false).bits},
        {"c2sSubmitPassword", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sSubmitPassword_newEvent("ab"); }, Bits().str("ab").bits},
        {"c2sSetAuthenticated", Unordered, ToServer,
         [](GameConnection &c) { return c.c2sSetAuthenticated_newEvent(); }, ""},
        {"s2cSetAuthenticated", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cSetAuthenticated_newEvent(STE("Bo"), true, 0x80000001u, 513); },
         Bits().str("Bo").flag(true).u(0x80000001u, 32).u(513, 16).bits},
        {"c2sSetParam", Ordered, ToServer, [](GameConnection &c) { return c.c2sSetParam_newEvent("x", 9); },
         Bits().str("x").u(9, 4).bits},
        {"s2cSetRole", Ordered, ToClient, [](GameConnection &c) { return c.s2cSetRole_newEvent(3, true); },
         Bits().u(3, 3).flag(true).bits},
        {"s2cWrongPassword", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cWrongPassword_newEvent(); }, ""},
        {"s2cSetServerName", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cSetServerName_newEvent(STE("Srv")); }, Bits().str("Srv").bits},
        {"c2sRequestCommanderMap", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sRequestCommanderMap_newEvent(); }, ""},
        {"c2sReleaseCommanderMap", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sReleaseCommanderMap_newEvent(); }, ""},
        {"c2sDeploySpybug", Unordered, ToServer,
         [](GameConnection &c) { return c.c2sDeploySpybug_newEvent(); }, ""},
        {"s2cCreditEnergy", Unordered, ToClient,
         [](GameConnection &c) { return c.s2cCreditEnergy_newEvent(-1); }, std::string(18, '1')},
        {"s2cSetFastRechargeTime", Unordered, ToClient,
         [](GameConnection &c) { return c.s2cSetFastRechargeTime_newEvent(1000); }, Bits().u(1000, 32).bits},
        {"c2sRequestLoadout", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sRequestLoadout_newEvent(bytesOfLength(255)); },
         Bits().u(255, 8).u(0, 16).bits + byteBits(255)},
        {"s2cDisplayMessageESI", Ordered, ToClient,
         [](GameConnection &c)
         {
             // The longest form: two small numbers in three and six bits, the format text, then
             // three vectors. Each vector starts with its own eight-bit count, here 1, followed by
             // its elements, and the last one holds -2 in full 32 bits. The three lists are kept
             // separate on the wire and are not interleaved.
             return c.s2cDisplayMessageESI_newEvent(6, 52, STE("f"), vectorOf({STE("e")}),
                                                    vectorOf({SP("s")}), vectorOf({S32(-2)}));
         },
         Bits().u(6, 3).u(52, 6).str("f").u(1, 8).str("e").u(1, 8).str("s").u(1, 8).s(-2, 32).bits},
        {"s2cDisplayMessageE", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cDisplayMessageE_newEvent(1, 1, STE("g"), {}); },
         Bits().u(1, 3).u(1, 6).str("g").u(0, 8).bits},
        {"s2cTouchdownScored", Ordered, ToClient,
         [](GameConnection &c)
         { return c.s2cTouchdownScored_newEvent(10, -1, STE("t"), {}, Point(1.5f, -2)); },
         Bits().u(10, 6).s(-1, 32).str("t").u(0, 8).f(1.5f).f(-2).bits},
        {"s2cDisplayMessage", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cDisplayMessage_newEvent(5, 1, STE("m")); },
         Bits().u(5, 3).u(1, 6).str("m").bits},
        {"s2cDisplaySuccessMessage", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cDisplaySuccessMessage_newEvent(STE("ok")); },
         Bits().str("ok").bits},
        {"s2cDisplayErrorMessage", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cDisplayErrorMessage_newEvent(STE("no")); },
         Bits().str("no").bits},
        {"s2cDisplayMessageBox", Ordered, ToClient,
         [](GameConnection &c)
         { return c.s2cDisplayMessageBox_newEvent(STE("T"), STE("I"), vectorOf({STE("L")})); },
         Bits().str("T").str("I").u(1, 8).str("L").bits},
        {"s2cAddLevel", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cAddLevel_newEvent(STE("Lv"), 10); },
         Bits().str("Lv").u(10, 4).bits},
        {"s2cRemoveLevel", Ordered, ToClient, [](GameConnection &c) { return c.s2cRemoveLevel_newEvent(-1); },
         Bits().s(-1, 32).bits},
        {"c2sRequestLevelChange", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sRequestLevelChange_newEvent(3, true); },
         Bits().s(3, 32).flag(true).bits},
        {"c2sShowNextLevel", Unordered, ToServer,
         [](GameConnection &c) { return c.c2sShowNextLevel_newEvent(); }, ""},
        {"c2sRequestShutdown", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sRequestShutdown_newEvent(30, "r"); },
         Bits().u(30, 16).str("r").bits},
        {"c2sRequestCancelShutdown", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sRequestCancelShutdown_newEvent(); }, ""},
        {"s2cInitiateShutdown", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cInitiateShutdown_newEvent(30, STE("N"), "why", true); },
         Bits().u(30, 16).str("N").str("why").flag(true).bits},
        {"s2cCancelShutdown", Ordered, ToClient,
         [](GameConnection &c) { return c.s2cCancelShutdown_newEvent(); }, ""},
        {"s2cSetIsBusy", Unordered, ToClient,
         [](GameConnection &c) { return c.s2cSetIsBusy_newEvent(STE("B"), true); },
         Bits().str("B").flag(true).bits},
        {"c2sSetIsBusy", Ordered, ToServer, [](GameConnection &c) { return c.c2sSetIsBusy_newEvent(true); },
         Bits().flag(true).bits},
        {"c2sSetServerAlertVolume", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sSetServerAlertVolume_newEvent(-3); }, Bits().u(253, 8).bits},
        {"c2sRenameClient", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sRenameClient_newEvent(STE("New")); }, Bits().str("New").bits},
        {"c2sRequestCurrentLevel", Ordered, ToServer,
         [](GameConnection &c) { return c.c2sRequestCurrentLevel_newEvent(); }, ""},
        {"s2rSendableFlags", Unordered, Either,
         [](GameConnection &c) { return c.s2rSendableFlags_newEvent(1); }, Bits().u(1, 8).bits},
        {"s2rSendDataParts", Ordered, Either,
         [](GameConnection &c) { return c.s2rSendDataParts_newEvent(1, threeBytes()); },
         Bits().u(1, 8).u(3, 10).u(1, 8).u(2, 8).u(3, 8).bits},
        {"s2rTransferFileSize", Ordered, Either,
         [](GameConnection &c) { return c.s2rTransferFileSize_newEvent(4096); }, Bits().u(4096, 32).bits},
        {"s2rVoiceChatEnable", Ordered, Either,
         [](GameConnection &c) { return c.s2rVoiceChatEnable_newEvent(false); }, Bits().flag(false).bits},
    };
    return rows;
}

class GameConnectionRpc : public testing::TestWithParam<RpcRow>
{
  protected:
    // Never connected to anything. Building an event and packing it need only the object.
    GameConnection connection;
};

TEST(GameConnectionRpcTable, HoldsAllFortySixCalls)
{
    // Catches a row that is lost by accident. Whoever adds or removes a call has to change this
    // number and the test's name along with the table.
    EXPECT_EQ(rpcTable().size(), 46u);
}

TEST_P(GameConnectionRpc, IsRegisteredAndTakesItsWireForm)
{
    const RpcRow &row = GetParam();
    // The RefPtr takes charge of the new event and frees it when the test ends, also when an
    // ASSERT leaves early.
    RefPtr<NetEvent> event = row.build(connection);
    ASSERT_TRUE(event);

    // The class record shows whether the call was registered at all; the checks that follow read
    // its name, group, type and version from it. It is fatal when null because every one of them
    // goes through this pointer.
    const TNL::NetClassRep *rep = event->getNetClassRep();
    ASSERT_NE(rep, nullptr);
    // For the row "s2cSetRole" this is "RPC_GameConnection_s2cSetRole". Renaming a method changes
    // the registered name and so fails here.
    EXPECT_EQ(std::string(rep->getClassName()), std::string("RPC_GameConnection_") + row.name);
    EXPECT_EQ(rep->getClassGroupMask(), U32(TNL::NetClassGroupGameMask));
    EXPECT_EQ(rep->getClassType(), TNL::NetClassTypeEvent);
    EXPECT_EQ(rep->getClassVersion(), 0);
    // Guarantee and direction are properties of the event object, not of the class record, and are
    // not part of the packed bits. They need a check of their own.
    EXPECT_EQ(event->getGuaranteeType(), row.guarantee);
    EXPECT_EQ(event->getEventDirection(), row.direction);

    TNL::BitStream stream;
    event->pack(&connection, &stream);
    // The complete strings are compared, so a wrong width or an extra bit fails just as a wrong
    // value does.
    EXPECT_EQ(streamBits(stream), row.bits);
}

// Names each test after its call, so a failure shows which one broke. gtest accepts only letters,
// digits and underscores here and needs every name to be different, which a duplicate row would
// violate.
INSTANTIATE_TEST_SUITE_P(Calls, GameConnectionRpc, testing::ValuesIn(rpcTable()),
                         [](const testing::TestParamInfo<RpcRow> &info)
                         { return std::string(info.param.name); });

TEST(GameConnectionRpcForms, AVectorBelowTheEscapeHasAShortCount)
{
    GameConnection connection;
    // One below the 255 used in the table. The count now takes eight bits alone, without the
    // sixteen that follow at 255, so the stream has 8 + 254 * 8 = 2040 bits.
    RefPtr<NetEvent> event = connection.c2sRequestLoadout_newEvent(bytesOfLength(254));
    TNL::BitStream stream;
    event->pack(&connection, &stream);
    EXPECT_EQ(streamBits(stream), Bits().u(254, 8).bits + byteBits(254));
}

TEST(GameConnectionRpcForms, CreditOfMinusOneReadsBackAsMinusOne)
{
    GameConnection connection;
    RefPtr<NetEvent> sent = connection.s2cCreditEnergy_newEvent(-1);
    TNL::BitStream stream;
    sent->pack(&connection, &stream);

    // Built with 0, so a -1 found later can only have come from unpack().
    RefPtr<NetEvent> received = connection.s2cCreditEnergy_newEvent(0);
    // Reads straight from the first stream's buffer, which must stay alive until unpack() is done.
    // The size is in whole bytes, so the 18 bits take three.
    TNL::BitStream reading(stream.getBuffer(), stream.getBytePosition());
    received->unpack(&connection, &reading);
    // The test doesn't read the received argument directly. Packing the event once more and
    // comparing the bits shows what it holds.
    TNL::BitStream again;
    received->pack(&connection, &again);
    EXPECT_EQ(streamBits(again), std::string(18, '1'));
}

// ---- received on a client ----

class ClientCalls : public testing::Test
{
  protected:
    // The connection is given a pointer to owner, so owner has to be declared first: it is then
    // built before the connection and destroyed after it. The tests call the handlers directly, as
    // if the calls had just arrived, and owner.lines records what the client game was told.
    TestClient owner{"Caller"};
    GameConnection connection{&owner};
};

TEST_F(ClientCalls, MessagesReachTheClientGameInTheirColours)
{
    // The first argument selects the colour and the second the sound. Sound 1 leaves no line of
    // its own, while 43 is reported after its message.
    connection.s2cDisplayMessage_handler(6, 1, STE("hello"));
    connection.s2cDisplayMessage_handler(1, 43, STE("boop"));
    connection.s2cDisplayMessage_handler(7, 1, STE("seven"));
    connection.s2cDisplayErrorMessage_handler(STE("!!! bad"));
    connection.s2cDisplaySuccessMessage_handler(STE("good"));
    // The whole list is compared, so the order counts too. Colour 6 becomes (0.6 1 0.8), 1 becomes
    // (1 0 0) and 7 becomes (0.8 0 0); error and success texts arrive unchanged and without a
    // colour.
    const std::vector<std::string> expected = {
        "message (0.6 1 0.8) hello", "message (1 0 0) boop", "sound 43",
        "message (0.8 0 0) seven",   "error !!! bad",        "success good"};
    EXPECT_EQ(owner.lines, expected);
}

TEST_F(ClientCalls, RoleRepliesShowOnlyForATypedPassword)
{
    // No password was typed, so the role is stored but nothing is shown. The refusal that follows
    // is silent as well.
    connection.s2cSetRole_handler(1, false);
    EXPECT_EQ(owner.getLocalClientInfo()->getRole(), RoleLevelChanger);
    connection.s2cWrongPassword_handler();
    EXPECT_TRUE(owner.lines.empty());

    // Marks that the user is waiting for an answer. From here on replies are shown, and a refusal
    // doesn't keep the grant after it from being shown too.
    connection.setAwaitingRoleReply(true);
    connection.s2cWrongPassword_handler();
    connection.s2cSetRole_handler(2, true);
    // Set by the time both replies are in, so other code can ask whether an answer has come.
    EXPECT_TRUE(connection.isRoleReplyReceived());
    const std::vector<std::string> expected = {"wrong password", "role granted 2"};
    EXPECT_EQ(owner.lines, expected);
}

TEST_F(ClientCalls, TheLevelListFollowsAddsAndRemovals)
{
    connection.s2cAddLevel_handler(STE("A"), 1);
    connection.s2cAddLevel_handler(STE("B"), 2);
    connection.s2cRemoveLevel_handler(2); // the list's length: nothing
    // An index far past the end is ignored in the same way. It comes from the other side, so the
    // handler has to check it before using it.
    connection.s2cRemoveLevel_handler(99);
    ASSERT_EQ(connection.getLevelList().size(), 2);
    // Removing the first entry moves the rest down, so "B" is now at index 0 and keeps its own
    // game type.
    connection.s2cRemoveLevel_handler(0);
    ASSERT_EQ(connection.getLevelList().size(), 1);
    EXPECT_STREQ(connection.getLevelList()[0].name.getString(), "B");
    EXPECT_EQ(connection.getLevelList()[0].gameType, 2);
    // -1 is accepted where other indexes outside the list are ignored, and it leaves the list
    // empty.
    connection.s2cRemoveLevel_handler(-1);
    EXPECT_TRUE(connection.getLevelList().empty());
    connection.s2cAddLevel_handler(STE("C"), 3);
    // An entry of ClearLevelListType is a command and not a level: it empties the list and is not
    // added itself.
    connection.s2cAddLevel_handler(STE(""), ClearLevelListType);
    EXPECT_TRUE(connection.getLevelList().empty());
}

TEST_F(ClientCalls, RecordsOfUnknownNamesAreIgnored)
{
    // The only record in the client list. The handlers get a name and have to look the record up
    // by it.
    ClientInfo *known = new FullClientInfo(&owner, nullptr, STE("Known"), false);
    owner.addToClientList(known);
    connection.s2cSetIsBusy_handler(STE("Known"), true);
    // The lookup finds nothing for this name. The handler must then return without touching a
    // record, or it would work on one that doesn't exist.
    connection.s2cSetIsBusy_handler(STE("Stranger"), true);
    // The arguments after the name are the authenticated flag, the badges and the number of games
    // played, each read back below from the record.
    connection.s2cSetAuthenticated_handler(STE("Known"), true, 5u, 7);
    connection.s2cSetAuthenticated_handler(STE("Stranger"), true, 5u, 7);
    EXPECT_TRUE(known->isBusy());
    EXPECT_TRUE(known->isAuthenticated());
    EXPECT_EQ(known->getBadges(), 5u);
    EXPECT_EQ(known->getGamesPlayed(), 7);
}

TEST_F(ClientCalls, PeerStateCallsAreStored)
{
    // These handlers only keep what the other side reports about itself. Each value is read back
    // through its own getter, so two fields mixed up would show.
    connection.s2rSendableFlags_handler(1);
    connection.s2rTransferFileSize_handler(777);
    connection.s2rVoiceChatEnable_handler(false);
    connection.s2cSetServerName_handler(STE("Far Away"));
    EXPECT_EQ(connection.getPeerSendableFlags(), 1);
    EXPECT_EQ(connection.getExpectedTransferSize(), 777u);
    EXPECT_FALSE(connection.isVoiceToPeerEnabled());
    EXPECT_STREQ(connection.getServerName(), "Far Away");
}

} // namespace
