// The calls of the master protocol. Ids in the master group, from the
// registry's order (version, then class name), with the library's
// s2rTNLSendDataParts at 0:
//   version 0:  1 c2mJoinGlobalChat, 2 c2mLeaveGlobalChat, 3 c2mQueryServers,
//               4 c2mRequestArrangedConnection, 5 c2mSendChat,
//               6 m2cArrangedConnectionAccepted, 7 m2cArrangedConnectionRejected,
//               8 m2cPlayerJoinedGlobalChat, 9 m2cPlayerLeftGlobalChat,
//               10 m2cPlayersInGlobalChat, 11 m2cQueryServersResponse,
//               12 m2cSendChat, 13 m2cSendUpdgradeStatus, 14 m2cSetAuthenticated,
//               15 m2cSetMOTD, 16 m2sClientRequestedArrangedConnection,
//               17 m2sSetAuthenticated, 18 s2mAcceptArrangedConnection,
//               19 s2mChangeName, 20 s2mRejectArrangedConnection,
//               21 s2mRequestAuthentication, 22 s2mSendStatistics,
//               23 s2mServerDescription, 24 s2mUpdateServerStatus
//   version 1:  25 c2mRequestHighScores, 26 m2cSendHighScores,
//               27 s2mAcheivementAchieved, 28 s2mSendLevelInfo
//   version 2:  29 c2mRequestMOTD
//   version 3:  30 c2mRequestLevelRating, 31 c2mSetLevelRating,
//               32 m2cSendPlayerLevelRating, 33 m2cSendTotalLevelRating,
//               34 m2cSetAuthenticated_019, 35 m2sSetAuthenticated_019
// Every default handler does nothing: the arguments are released when the
// event goes.
#include "master/MasterServerInterface.h"

namespace Master
{

// The macro defines the sending method, which posts an event, and the braces are the body run on
// the receiving end. The second parenthesis must name the same arguments in the same order as the
// first. Where a definition stands in the file has no effect on its id, but its version and name
// do: a new version 0 call named c2mPing would sort before this one and take id 3, moving this to
// 4 and every later call up by one. A call added in a higher version than all others goes at the
// end and moves nothing.
TNL_IMPLEMENT_RPC(MasterServerInterface, c2mQueryServers, (U32 queryId), (queryId),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

// The queryId argument ties the addresses to a c2mQueryServers call, so a client with several
// queries under way can tell their answers apart.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cQueryServersResponse, (U32 queryId, Vector<IPAddress> addresses),
                  (queryId, addresses), TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirServerToClient,
                  FirstMasterCalls)
{
}

// The parameters travel as an opaque byte buffer. RefPtr counts references, so the buffer stays
// alive while the event holds it, even after the caller has dropped its own reference.
TNL_IMPLEMENT_RPC(MasterServerInterface, c2mRequestArrangedConnection,
                  (U32 requestId, IPAddress remoteAddress, IPAddress internalAddress,
                   RefPtr<ByteBuffer> connectionParameters),
                  (requestId, remoteAddress, internalAddress, connectionParameters),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

// A game server is also at the client end of its connection to the master. That is why m2s calls
// have DirServerToClient, as m2c calls do, and s2m calls have DirClientToServer. The direction
// follows the connection, not the role in the name's prefix.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2sClientRequestedArrangedConnection,
                  (U32 requestId, Vector<IPAddress> possibleAddresses,
                   RefPtr<ByteBuffer> connectionParameters),
                  (requestId, possibleAddresses, connectionParameters), TNL::NetClassGroupMasterMask,
                  OrderedGuaranteed, DirServerToClient, FirstMasterCalls)
{
}

// The game server's positive answer to m2sClientRequestedArrangedConnection, matched by requestId.
// It gives one internal address, while the call that tells the client,
// m2cArrangedConnectionAccepted, takes a list of possible ones.
TNL_IMPLEMENT_RPC(MasterServerInterface, s2mAcceptArrangedConnection,
                  (U32 requestId, IPAddress internalAddress, RefPtr<ByteBuffer> connectionData),
                  (requestId, internalAddress, connectionData), TNL::NetClassGroupMasterMask,
                  OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

// A refusal needs no address: the requestId says which request is meant and the buffer carries the
// details.
TNL_IMPLEMENT_RPC(MasterServerInterface, s2mRejectArrangedConnection,
                  (U32 requestId, RefPtr<ByteBuffer> rejectData), (requestId, rejectData),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

// Has the same argument types as m2sClientRequestedArrangedConnection, so each side of an arranged
// connection gets a list of addresses for the other and a buffer.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cArrangedConnectionAccepted,
                  (U32 requestId, Vector<IPAddress> possibleAddresses, RefPtr<ByteBuffer> connectionData),
                  (requestId, possibleAddresses, connectionData), TNL::NetClassGroupMasterMask,
                  OrderedGuaranteed, DirServerToClient, FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, m2cArrangedConnectionRejected,
                  (U32 requestId, RefPtr<ByteBuffer> rejectData), (requestId, rejectData),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirServerToClient, FirstMasterCalls)
{
}

// The last four arguments are all U32, so the compiler accepts them in any order; a caller that
// swaps botCount and playerCount gets no error. The two StringTableEntry arguments suit text that
// repeats, since the library can send a known entry as a short id.
TNL_IMPLEMENT_RPC(MasterServerInterface, s2mUpdateServerStatus,
                  (StringTableEntry levelName, StringTableEntry levelType, U32 botCount, U32 playerCount,
                   U32 maxPlayers, U32 infoFlags),
                  (levelName, levelType, botCount, playerCount, maxPlayers, infoFlags),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

// The single call of version 2, hence id 29 after the 28 of versions 0 and 1. Its answer,
// m2cSetMOTD, is a version 0 call, so the message itself does not depend on version 2.
TNL_IMPLEMENT_RPC(MasterServerInterface, c2mRequestMOTD, (), (), TNL::NetClassGroupMasterMask,
                  OrderedGuaranteed, DirClientToServer, MotdRequestCall)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSetMOTD, (StringPtr masterName, StringPtr motdString),
                  (masterName, motdString), TNL::NetClassGroupMasterMask, OrderedGuaranteed,
                  DirServerToClient, FirstMasterCalls)
{
}

// UnorderedGuaranteed means that the call arrives, but perhaps before or after ordered calls
// posted around it. The receiver must not count on its place among them.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSetAuthenticated,
                  (AuthStatusWire authStatus, Int<32> badges, StringPtr correctedName),
                  (authStatus, badges, correctedName), TNL::NetClassGroupMasterMask, UnorderedGuaranteed,
                  DirServerToClient, FirstMasterCalls)
{
}

// Adds gamesPlayed between badges and correctedName. Arguments are read back in the order they
// were written, so putting the field into m2cSetAuthenticated would make a peer with the old list
// misread the rest. As a version 3 call it has its own id, 34, and id 14 keeps its three
// arguments.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSetAuthenticated_019,
                  (AuthStatusWire authStatus, Int<32> badges, U16 gamesPlayed, StringPtr correctedName),
                  (authStatus, badges, gamesPlayed, correctedName), TNL::NetClassGroupMasterMask,
                  UnorderedGuaranteed, DirServerToClient, LevelRatingCalls)
{
}

// Carries the text alone. The speaker's name and the private flag appear in m2cSendChat, on the
// way out from the master.
TNL_IMPLEMENT_RPC(MasterServerInterface, c2mSendChat, (StringPtr message), (message),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSendChat,
                  (StringTableEntry clientName, bool isPrivate, StringPtr message),
                  (clientName, isPrivate, message), TNL::NetClassGroupMasterMask, OrderedGuaranteed,
                  DirServerToClient, FirstMasterCalls)
{
}

// The answer may be false as well, so receiving the call does not by itself mean that an upgrade
// is needed.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSendUpdgradeStatus, (bool needToUpgrade), (needToUpgrade),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirServerToClient, FirstMasterCalls)
{
}

// Joining and leaving are both ordered: a join followed at once by a leave is handled in that
// order. Unordered, the leave could be handled first and the client would end up joined.
TNL_IMPLEMENT_RPC(MasterServerInterface, c2mJoinGlobalChat, (), (), TNL::NetClassGroupMasterMask,
                  OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, c2mLeaveGlobalChat, (), (), TNL::NetClassGroupMasterMask,
                  OrderedGuaranteed, DirClientToServer, FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, m2cPlayerJoinedGlobalChat, (StringTableEntry playerNick),
                  (playerNick), TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirServerToClient,
                  FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, m2cPlayerLeftGlobalChat, (StringTableEntry playerNick), (playerNick),
                  TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirServerToClient, FirstMasterCalls)
{
}

// Ordered like the joined and left calls, so the full list and the single changes are applied in
// the order the master sent them.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cPlayersInGlobalChat, (Vector<StringTableEntry> playerNicks),
                  (playerNicks), TNL::NetClassGroupMasterMask, OrderedGuaranteed, DirServerToClient,
                  FirstMasterCalls)
{
}

// The id is a byte vector, which carries its own length. The answer repeats both id and name,
// because answers are unordered and a server may have several players waiting for one.
TNL_IMPLEMENT_RPC(MasterServerInterface, s2mRequestAuthentication, (Vector<U8> id, StringTableEntry name),
                  (id, name), TNL::NetClassGroupMasterMask, UnorderedGuaranteed, DirClientToServer,
                  FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, m2sSetAuthenticated,
                  (Vector<U8> id, StringTableEntry name, AuthStatusWire status, Int<32> badges),
                  (id, name, status, badges), TNL::NetClassGroupMasterMask, UnorderedGuaranteed,
                  DirServerToClient, FirstMasterCalls)
{
}

// The game server's counterpart of m2cSetAuthenticated_019: gamesPlayed comes last here, and
// m2sSetAuthenticated keeps its four arguments at id 17.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2sSetAuthenticated_019,
                  (Vector<U8> id, StringTableEntry name, AuthStatusWire status, Int<32> badges,
                   U16 gamesPlayed),
                  (id, name, status, badges, gamesPlayed), TNL::NetClassGroupMasterMask, UnorderedGuaranteed,
                  DirServerToClient, LevelRatingCalls)
{
}

// The statistics of a game go as one argument, whose type must supply its own reading and writing.
// SentInParts is used here, in s2mChangeName and in s2mServerDescription.
TNL_IMPLEMENT_RPC(MasterServerInterface, s2mSendStatistics, (Vyn::VersionedGameStats stats), (stats),
                  TNL::NetClassGroupMasterMask, SentInParts, DirClientToServer, FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, s2mAcheivementAchieved, (U8 badgeId, StringTableEntry playerNick),
                  (badgeId, playerNick), TNL::NetClassGroupMasterMask, UnorderedGuaranteed, DirClientToServer,
                  HighScoreCalls)
{
}

// The U8 teamCount holds 0 to 255, and a larger count wraps on conversion: 256 would arrive as 0.
// Score and duration are signed 32-bit values.
TNL_IMPLEMENT_RPC(MasterServerInterface, s2mSendLevelInfo,
                  (std::string hash, std::string levelName, std::string creator, StringTableEntry gameType,
                   bool hasLevelGen, U8 teamCount, S32 winningScore, S32 gameDurationInSeconds),
                  (hash, levelName, creator, gameType, hasLevelGen, teamCount, winningScore,
                   gameDurationInSeconds),
                  TNL::NetClassGroupMasterMask, UnorderedGuaranteed, DirClientToServer, HighScoreCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, c2mRequestHighScores, (), (), TNL::NetClassGroupMasterMask,
                  UnorderedGuaranteed, DirClientToServer, HighScoreCalls)
{
}

// Three flat lists with no count of entries per group, so sender and receiver must agree on how
// names and scores are divided among the groups. Scores are text, ready to show but not to
// calculate with.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSendHighScores,
                  (Vector<StringTableEntry> groupNames, Vector<std::string> names,
                   Vector<std::string> scores),
                  (groupNames, names, scores), TNL::NetClassGroupMasterMask, UnorderedGuaranteed,
                  DirServerToClient, HighScoreCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, c2mSetLevelRating, (U32 databaseId, RatingWire rating),
                  (databaseId, rating), TNL::NetClassGroupMasterMask, UnorderedGuaranteed, DirClientToServer,
                  LevelRatingCalls)
{
}

// The two rating calls to the client both carry databaseId. They are unordered, so either can come
// first, and the id shows which level each belongs to.
TNL_IMPLEMENT_RPC(MasterServerInterface, c2mRequestLevelRating, (U32 databaseId), (databaseId),
                  TNL::NetClassGroupMasterMask, UnorderedGuaranteed, DirClientToServer, LevelRatingCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSendPlayerLevelRating, (U32 databaseId, RatingWire rating),
                  (databaseId, rating), TNL::NetClassGroupMasterMask, UnorderedGuaranteed, DirServerToClient,
                  LevelRatingCalls)
{
}

// A total is a signed 16-bit number, -32768 to 32767, so it can be negative. It is not a
// RatingWire, the type used for one player's rating in both directions.
TNL_IMPLEMENT_RPC(MasterServerInterface, m2cSendTotalLevelRating, (U32 databaseId, S16 rating),
                  (databaseId, rating), TNL::NetClassGroupMasterMask, UnorderedGuaranteed, DirServerToClient,
                  LevelRatingCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, s2mChangeName, (StringTableEntry newName), (newName),
                  TNL::NetClassGroupMasterMask, SentInParts, DirClientToServer, FirstMasterCalls)
{
}

TNL_IMPLEMENT_RPC(MasterServerInterface, s2mServerDescription, (StringTableEntry newDescription),
                  (newDescription), TNL::NetClassGroupMasterMask, SentInParts, DirClientToServer,
                  FirstMasterCalls)
{
}

} // namespace Master
