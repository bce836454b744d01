/*
 * Turns what the server sends into text lines that a test can compare. Calls on the connection
 * arrive in the handlers generated at the end, which pass through record(); remote calls on game
 * type objects are caught in onProcessEvent. Both append to mLines, so that list keeps their order
 * relative to each other, while mGameTypeEvents holds the game type lines alone. The packet and
 * connect request overrides wrap the base class's work to count traffic and to rewrite one field.
 */
#include "TestClientConnection.h"

#include "tnl/tnlBitStream.h"

#include <string>
#include <string_view>

namespace Vyn
{

namespace
{

// The network library's text of each argument; a point as (x,y).
std::string describe(const Point &value)
{
    // std::to_string prints six decimals for a float, so the point 1.5, 2 becomes
    // "(1.500000,2.000000)". Overload resolution prefers this function to the template below for a
    // Point.
    return "(" + std::to_string(value.x) + "," + std::to_string(value.y) + ")";
}
template <class T> std::string describe(const T &value)
{
    return TNL::describeRpcArg(value);
}

} // namespace

// Both lists are kept as bare pointers and dereferenced when a line is recorded, so neither may be
// null and both must outlive the connection.
TestClientConnection::TestClientConnection(ClientConnectionOwner *clientGame, std::vector<std::string> *lines,
                                           std::vector<std::string> *gameTypeEvents)
    : GameConnection(clientGame), mLines(lines), mGameTypeEvents(gameTypeEvents)
{
}

void TestClientConnection::writeConnectRequest(TNL::BitStream *stream)
{
    // The stream may already hold data, so the field's offset counts from here and not from bit 0.
    const U32 start = stream->getBitPosition();
    GameConnection::writeConnectRequest(stream);
    if (declaredEventClassCount == 0) return;
    // The event class count follows the class group and its check value,
    // each a 32-bit word.
    constexpr U32 WordBits = 32;
    const U32 end = stream->getBitPosition();
    // With start at bit 96, the count occupies bits 160 to 191.
    stream->setBitPosition(start + 2 * WordBits);
    stream->writeInt(declaredEventClassCount, WordBits);
    // Without this, whatever is written next would land right after the count and overwrite the
    // rest of the request.
    stream->setBitPosition(end);
}

void TestClientConnection::onProcessEvent(TNL::NetEvent *event)
{
    // The events of the game type and of its subclasses ("RPCEV_NexusGameType_...").
    static constexpr std::string_view Prefix = "RPCEV_";
    static constexpr std::string_view ClassSuffix = "GameType_";
    auto *call = dynamic_cast<TNL::NetObjectRPCEvent *>(event);
    const std::string_view name = event->getDebugName();
    if (!call || !call->getTarget() || name.substr(0, Prefix.size()) != Prefix) return;
    // The class name ends at the first underscore after the prefix, index 19 in
    // "RPCEV_NexusGameType_s2cAddTeam"; the method name follows it.
    const size_t classEnd = name.find('_', Prefix.size());
    // The length test must come before the subtraction, which is unsigned and would wrap for a
    // short class name. With classEnd 19 the suffix is compared at indexes 11 to 19.
    if (classEnd == std::string_view::npos || classEnd + 1 < ClassSuffix.size() ||
        name.substr(classEnd + 1 - ClassSuffix.size(), ClassSuffix.size()) != ClassSuffix)
        return;
    const std::string line = std::string(name.substr(classEnd + 1)) + call->describeArguments();
    mLines->push_back(line);
    mGameTypeEvents->push_back(line);
}

template <class... Args> void TestClientConnection::record(const char *call, const Args &...args)
{
    // The fold below runs left to right, so arguments appear in call order, each after one space;
    // a call without arguments gives its bare name.
    std::string line = call;
    ((line += " " + describe(args)), ...);
    mLines->push_back(line);
}

void TestClientConnection::readPacket(TNL::BitStream *stream)
{
    mBytesReceived += stream->getBufferSize();
    mPacketsReceived++;
    GameConnection::readPacket(stream);
}

void TestClientConnection::writePacket(TNL::BitStream *stream, TNL::PacketNotify *notify)
{
    GameConnection::writePacket(stream, notify);
    // The position gives the packet's size only once the base class has written it, so this has to
    // follow the call.
    mBytesSent += stream->getBytePosition();
}

// Each override writes its line, then the connection's own handler runs.
#define RECORDED_HANDLER(name, params, ...)                                                                  \
    void TestClientConnection::name##_handler params                                                         \
    {                                                                                                        \
        record(#name __VA_OPT__(, ) __VA_ARGS__);                                                            \
        GameConnection::name##_handler(__VA_ARGS__);                                                         \
    }

// The parentheses keep commas in the parameter list, such as the one in RangedU32<0, 4>, from
// splitting the macro's arguments. The names after it must repeat the parameters in order, as they
// go both to record() and to the base handler. A handler added here needs its declaration in the
// class too.
RECORDED_HANDLER(s2rSetSuspendGame, (bool suspend), suspend)
RECORDED_HANDLER(s2cPlayerSpawnDelayed, (TNL::U8 waitSteps), waitSteps)
RECORDED_HANDLER(s2cPlayerSpawnUndelayed, ())
RECORDED_HANDLER(s2cEngineerResponseEvent, (TNL::RangedU32<0, 4> type), type)
RECORDED_HANDLER(s2cDisableWeaponsAndModules, (bool disabled), disabled)
RECORDED_HANDLER(s2cSetAuthenticated,
                 (StringTableEntry name, bool verified, TNL::Int<32> badges, U16 gamesPlayed), name, verified,
                 badges, gamesPlayed)
RECORDED_HANDLER(s2cSetRole, (TNL::RangedU32<0, 4> role, bool notify), role, notify)
RECORDED_HANDLER(s2cWrongPassword, ())
RECORDED_HANDLER(s2cSetServerName, (StringTableEntry name), name)
RECORDED_HANDLER(s2cCreditEnergy, (TNL::SignedInt<18> amount), amount)
RECORDED_HANDLER(s2cSetFastRechargeTime, (U32 ms), ms)
RECORDED_HANDLER(s2cDisplayMessageESI,
                 (TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound, StringTableEntry formatString,
                  TNL::Vector<StringTableEntry> e, TNL::Vector<TNL::StringPtr> s, TNL::Vector<S32> i),
                 color, sound, formatString, e, s, i)
RECORDED_HANDLER(s2cDisplayMessageE,
                 (TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound, StringTableEntry formatString,
                  TNL::Vector<StringTableEntry> e),
                 color, sound, formatString, e)
RECORDED_HANDLER(s2cTouchdownScored,
                 (TNL::RangedU32<0, 52> sound, S32 team, StringTableEntry formatString,
                  TNL::Vector<StringTableEntry> e, Point scorePos),
                 sound, team, formatString, e, scorePos)
RECORDED_HANDLER(s2cDisplayMessage,
                 (TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound, StringTableEntry formatString),
                 color, sound, formatString)
RECORDED_HANDLER(s2cDisplaySuccessMessage, (StringTableEntry formatString), formatString)
RECORDED_HANDLER(s2cDisplayErrorMessage, (StringTableEntry formatString), formatString)
RECORDED_HANDLER(s2cDisplayMessageBox,
                 (StringTableEntry title, StringTableEntry instruction, TNL::Vector<StringTableEntry> lines),
                 title, instruction, lines)
RECORDED_HANDLER(s2cAddLevel, (StringTableEntry name, TNL::RangedU32<0, 10> type), name, type)
RECORDED_HANDLER(s2cRemoveLevel, (S32 index), index)
RECORDED_HANDLER(s2cInitiateShutdown,
                 (U16 seconds, StringTableEntry name, TNL::StringPtr reason, bool originator), seconds, name,
                 reason, originator)
RECORDED_HANDLER(s2cCancelShutdown, ())
RECORDED_HANDLER(s2cSetIsBusy, (StringTableEntry name, bool busy), name, busy)
RECORDED_HANDLER(s2rSendableFlags, (TNL::U8 flags), flags)
RECORDED_HANDLER(s2rSendDataParts, (TNL::U8 partKind, RefPtr<TNL::ByteBuffer> data), partKind, data)
RECORDED_HANDLER(s2rTransferFileSize, (U32 size), size)
RECORDED_HANDLER(s2rVoiceChatEnable, (bool enabled), enabled)

#undef RECORDED_HANDLER

} // namespace Vyn
