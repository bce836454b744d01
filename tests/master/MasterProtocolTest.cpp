/*
 * Pins down the numbers that the master protocol's calls have on the wire, and the byte form of a
 * nonce. A call declared here with a higher version joins the real ones, and the tests compare the
 * resulting ids with a fixed table of names and the class counts with the version borders.
 * NetClassRep::initialize() has to run before any id or count is asked for, because it sorts the
 * registered classes and numbers them.
 */
#include "master/MasterServerInterface.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlNonce.h"

#include <gtest/gtest.h>

#include <string>

using namespace TNL;

// A call a later master would know: its higher version must append, even
// though its name sorts before every existing call.
class LaterMasterInterface : public Master::MasterServerInterface
{
  public:
    TNL_DECLARE_RPC(aaaLaterCall, (U32 value));
};

// One above LevelRatingCalls, so that the version and not the name decides where the call is
// placed.
constexpr S32 LaterCallVersion = Master::LevelRatingCalls + 1;

// The body is empty because registering the call is all the tests need.
TNL_IMPLEMENT_RPC(LaterMasterInterface, aaaLaterCall, (U32 value), (value), NetClassGroupMasterMask,
                  OrderedGuaranteed, DirClientToServer, LaterCallVersion)
{
}

namespace
{

// The index of a name is its wire id. Names are sorted within a version, and the sorting starts
// over at ids 25, 29, 30 and 36. A call slipped into an earlier block would shift the ids behind
// it and break peers that use the old numbers.
const char *const MasterIds[] = {
    "RPC_EventConnection_s2rTNLSendDataParts",
    "RPC_MasterServerInterface_c2mJoinGlobalChat",
    "RPC_MasterServerInterface_c2mLeaveGlobalChat",
    "RPC_MasterServerInterface_c2mQueryServers",
    "RPC_MasterServerInterface_c2mRequestArrangedConnection",
    "RPC_MasterServerInterface_c2mSendChat",
    "RPC_MasterServerInterface_m2cArrangedConnectionAccepted",
    "RPC_MasterServerInterface_m2cArrangedConnectionRejected",
    "RPC_MasterServerInterface_m2cPlayerJoinedGlobalChat",
    "RPC_MasterServerInterface_m2cPlayerLeftGlobalChat",
    "RPC_MasterServerInterface_m2cPlayersInGlobalChat",
    "RPC_MasterServerInterface_m2cQueryServersResponse",
    "RPC_MasterServerInterface_m2cSendChat",
    "RPC_MasterServerInterface_m2cSendUpdgradeStatus",
    "RPC_MasterServerInterface_m2cSetAuthenticated",
    "RPC_MasterServerInterface_m2cSetMOTD",
    "RPC_MasterServerInterface_m2sClientRequestedArrangedConnection",
    "RPC_MasterServerInterface_m2sSetAuthenticated",
    "RPC_MasterServerInterface_s2mAcceptArrangedConnection",
    "RPC_MasterServerInterface_s2mChangeName",
    "RPC_MasterServerInterface_s2mRejectArrangedConnection",
    "RPC_MasterServerInterface_s2mRequestAuthentication",
    "RPC_MasterServerInterface_s2mSendStatistics",
    "RPC_MasterServerInterface_s2mServerDescription",
    "RPC_MasterServerInterface_s2mUpdateServerStatus",
    "RPC_MasterServerInterface_c2mRequestHighScores",
    "RPC_MasterServerInterface_m2cSendHighScores",
    "RPC_MasterServerInterface_s2mAcheivementAchieved",
    "RPC_MasterServerInterface_s2mSendLevelInfo",
    "RPC_MasterServerInterface_c2mRequestMOTD",
    "RPC_MasterServerInterface_c2mRequestLevelRating",
    "RPC_MasterServerInterface_c2mSetLevelRating",
    "RPC_MasterServerInterface_m2cSendPlayerLevelRating",
    "RPC_MasterServerInterface_m2cSendTotalLevelRating",
    "RPC_MasterServerInterface_m2cSetAuthenticated_019",
    "RPC_MasterServerInterface_m2sSetAuthenticated_019",
    "RPC_LaterMasterInterface_aaaLaterCall",
};

std::string classNameOfId(U32 id)
{
    // An instance is made just to ask for its class name, and the RefPtr frees it on return. An id
    // without a class gives an empty name, which fails the comparison readably.
    RefPtr<Object> object = NetClassRep::createById(NetClassGroupMaster, NetClassTypeEvent, id);
    return object ? object->getNetClassRep()->getClassName() : "";
}

} // namespace

TEST(MasterProtocol, EveryCallHasItsWireIdAndALaterVersionAppends)
{
    NetClassRep::initialize();
    const U32 count = U32(std::size(MasterIds));
    // An assert, so that a wrong count stops the test before the loop asks for ids that may not
    // exist.
    ASSERT_EQ(NetClassRep::getNetClassCount(NetClassGroupMaster, NetClassTypeEvent), count);
    // The table has 37 names including the test's own call, so the program's constant must be 36.
    EXPECT_EQ(count - 1, Master::MasterEventClassCount);
    for (U32 id = 0; id < count; id++)
        EXPECT_EQ(classNameOfId(id), MasterIds[id]) << "id " << id;
}

TEST(MasterProtocol, VersionBordersAreTheCountsAnOlderMasterMayAgree)
{
    NetClassRep::initialize();
    for (U32 count = 1; count <= Master::MasterEventClassCount; count++)
    {
        // A border is a count that ends a whole version: 25 covers ids 0 to 24, 29 adds four
        // calls, 30 one and 36 six. A count such as 27 would cut a version in half.
        const bool border = count == 25 || count == 29 || count == 30 || count == 36;
        EXPECT_EQ(NetClassRep::isVersionBorderCount(NetClassGroupMaster, NetClassTypeEvent, count), border)
            << "count " << count;
    }
}

TEST(MasterProtocol, NonceBytesRoundTripOnlyAtEightBytes)
{
    // Eight different values, so that swapped or repeated bytes would show.
    const U8 data[Nonce::NonceSize] = {1, 2, 3, 4, 5, 6, 7, 8};
    const Nonce nonce(data);
    const Vector<U8> bytes = nonce.toBytes();
    ASSERT_EQ(bytes.size(), S32(Nonce::NonceSize));
    EXPECT_TRUE(Nonce::fromBytes(bytes) == nonce);
    // A nonce that was not set turns into no bytes at all, not into eight zeros.
    EXPECT_TRUE(Nonce().toBytes().empty());

    // Nothing, one byte too few and one too many: each must give an invalid nonce, not a padded or
    // cut one.
    for (U32 size : {0u, 7u, 9u})
    {
        Vector<U8> other;
        for (U32 i = 0; i < size; i++)
            other.push_back(U8(i + 1));
        EXPECT_FALSE(Nonce::fromBytes(other).isValid()) << size << " bytes";
    }
}
