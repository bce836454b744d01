// The master protocol: the remote procedure calls between a game (client or
// server) and the master server, as one event connection class. This program
// is always the initiating end: c2m and s2m calls travel to the master, m2c
// and m2s calls come from it.
//
// Every call is an event class of the master class group only, named
// RPC_MasterServerInterface_<call>. The class registry numbers the group's
// event classes by class version, then by class name byte by byte, so the
// names (misspellings included) and versions below are the wire contract: a
// new call must take a higher class version than every call an older master
// knows. The handshake agrees on how many classes both ends know; calls
// beyond that count are dropped when posted.
//
// Each call has a sender (the call's name), a builder that makes the event
// without posting it (<call>_newEvent) and a handler run on the receiving
// side (<call>_handler). The default handlers do nothing; a connection class
// overrides those it receives. Main thread only.
#pragma once

#include "stats/GameStatsStream.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlEventConnection.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlRPC.h"
#include "tnl/tnlStringPtr.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Master
{
using TNL::ByteBuffer;
using TNL::Int;
using TNL::IPAddress;
using TNL::RangedU32;
using TNL::RefPtr;
using TNL::S16;
using TNL::S32;
using TNL::StringPtr;
using TNL::StringTableEntry;
using TNL::U16;
using TNL::U32;
using TNL::U8;
using TNL::Vector;

// Numbers a connect request to the master carries; the diagnostics screen
// shows them too.
constexpr U32 MasterProtocolVersion = 7;
constexpr U32 MasterGameProtocolVersion = 37;
constexpr U32 BuildVersion = 6819;

// Class versions of the calls: each later master knows one more group.
enum MasterCallVersion : S32
{
    FirstMasterCalls = 0,
    HighScoreCalls = 1,
    MotdRequestCall = 2,
    LevelRatingCalls = 3,
};

// Event classes of the master group with every call known: the library's
// data-parts call and the 35 below.
constexpr U32 MasterEventClassCount = 36;

// The verification answers this program acts on (the status of the
// SetAuthenticated calls); the master may send others.
enum AuthenticationStatus : U32
{
    AuthenticationSucceeded = 0,
    AuthenticationUnknown = 1, // not known yet: ask again, a limited number of times
    AuthenticationTryAgain = 2,
};

// A level rating travels as the rating plus one (0 dislike, 1 none, 2 like).
constexpr U32 RatingWireMax = 2;
using RatingWire = RangedU32<0, RatingWireMax>;
using AuthStatusWire = RangedU32<0, 4>;
constexpr S32 RatingWireOffset = 1;

class MasterServerInterface : public TNL::EventConnection
{
  public:
    U32 getNetClassGroup() const override { return TNL::NetClassGroupMaster; }

    // In declaration order; the table of ids lives with the definitions.
    TNL_DECLARE_RPC(c2mQueryServers, (U32 queryId));
    TNL_DECLARE_RPC(m2cQueryServersResponse, (U32 queryId, Vector<IPAddress> addresses));
    TNL_DECLARE_RPC(c2mRequestArrangedConnection,
                    (U32 requestId, IPAddress remoteAddress, IPAddress internalAddress,
                     RefPtr<ByteBuffer> connectionParameters));
    TNL_DECLARE_RPC(m2sClientRequestedArrangedConnection, (U32 requestId, Vector<IPAddress> possibleAddresses,
                                                           RefPtr<ByteBuffer> connectionParameters));
    TNL_DECLARE_RPC(s2mAcceptArrangedConnection,
                    (U32 requestId, IPAddress internalAddress, RefPtr<ByteBuffer> connectionData));
    TNL_DECLARE_RPC(s2mRejectArrangedConnection, (U32 requestId, RefPtr<ByteBuffer> rejectData));
    TNL_DECLARE_RPC(m2cArrangedConnectionAccepted,
                    (U32 requestId, Vector<IPAddress> possibleAddresses, RefPtr<ByteBuffer> connectionData));
    TNL_DECLARE_RPC(m2cArrangedConnectionRejected, (U32 requestId, RefPtr<ByteBuffer> rejectData));
    TNL_DECLARE_RPC(s2mUpdateServerStatus, (StringTableEntry levelName, StringTableEntry levelType,
                                            U32 botCount, U32 playerCount, U32 maxPlayers, U32 infoFlags));
    TNL_DECLARE_RPC(c2mRequestMOTD, ());
    TNL_DECLARE_RPC(m2cSetMOTD, (StringPtr masterName, StringPtr motdString));
    TNL_DECLARE_RPC(m2cSetAuthenticated,
                    (AuthStatusWire authStatus, Int<32> badges, StringPtr correctedName));
    TNL_DECLARE_RPC(m2cSetAuthenticated_019,
                    (AuthStatusWire authStatus, Int<32> badges, U16 gamesPlayed, StringPtr correctedName));
    TNL_DECLARE_RPC(c2mSendChat, (StringPtr message));
    TNL_DECLARE_RPC(m2cSendChat, (StringTableEntry clientName, bool isPrivate, StringPtr message));
    TNL_DECLARE_RPC(m2cSendUpdgradeStatus, (bool needToUpgrade));
    TNL_DECLARE_RPC(c2mJoinGlobalChat, ());
    TNL_DECLARE_RPC(c2mLeaveGlobalChat, ());
    TNL_DECLARE_RPC(m2cPlayerJoinedGlobalChat, (StringTableEntry playerNick));
    TNL_DECLARE_RPC(m2cPlayerLeftGlobalChat, (StringTableEntry playerNick));
    TNL_DECLARE_RPC(m2cPlayersInGlobalChat, (Vector<StringTableEntry> playerNicks));
    TNL_DECLARE_RPC(s2mRequestAuthentication, (Vector<U8> id, StringTableEntry name));
    TNL_DECLARE_RPC(m2sSetAuthenticated,
                    (Vector<U8> id, StringTableEntry name, AuthStatusWire status, Int<32> badges));
    TNL_DECLARE_RPC(m2sSetAuthenticated_019, (Vector<U8> id, StringTableEntry name, AuthStatusWire status,
                                              Int<32> badges, U16 gamesPlayed));
    TNL_DECLARE_RPC(s2mSendStatistics, (Vyn::VersionedGameStats stats));
    TNL_DECLARE_RPC(s2mAcheivementAchieved, (U8 badgeId, StringTableEntry playerNick));
    TNL_DECLARE_RPC(s2mSendLevelInfo,
                    (std::string hash, std::string levelName, std::string creator, StringTableEntry gameType,
                     bool hasLevelGen, U8 teamCount, S32 winningScore, S32 gameDurationInSeconds));
    TNL_DECLARE_RPC(c2mRequestHighScores, ());
    TNL_DECLARE_RPC(m2cSendHighScores, (Vector<StringTableEntry> groupNames, Vector<std::string> names,
                                        Vector<std::string> scores));
    TNL_DECLARE_RPC(c2mSetLevelRating, (U32 databaseId, RatingWire rating));
    TNL_DECLARE_RPC(c2mRequestLevelRating, (U32 databaseId));
    TNL_DECLARE_RPC(m2cSendPlayerLevelRating, (U32 databaseId, RatingWire rating));
    TNL_DECLARE_RPC(m2cSendTotalLevelRating, (U32 databaseId, S16 rating));
    TNL_DECLARE_RPC(s2mChangeName, (StringTableEntry newName));
    TNL_DECLARE_RPC(s2mServerDescription, (StringTableEntry newDescription));
};

} // namespace Master
