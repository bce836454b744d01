/*
 * Keeps a player's state and, on a server, passes changes on to clients. The base class handles
 * statistics, loadouts and engineering, calling virtual setters that its two subclasses answer
 * differently. FullClientInfo stores a value and then notifies through its connection or the game
 * type, while RemoteClientInfo just stores it and plays voice. A requested loadout waits on deck
 * until updateLoadout hands it to the ship. Connection, game type and ship can each be null and
 * are tested before use.
 */
#include "game/ClientInfo.h"

#include "game/ClientGameHooks.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameTypeFace.h"
#include "game/LuaPlayerInfo.h"
#include "game/objects/ShipFace.h"
#include "media/sound/SFXProfile.h"
#include "media/sound/SpeexVoiceCodec.h"

namespace Vyn
{

namespace
{
// A player's voice plays at full gain; the voice volume applies on top.
constexpr F32 VoiceGain = 1.0f;
} // namespace

ClientInfo::ClientInfo(Game *game) : mGame(game)
{
    // The member starts as Timer(0); this period is what resetReturnToGameTimer reads back and
    // passes on.
    mReturnToGameTimer.setPeriod(ReturnToGamePeriodMs);
}

// Defined here because the unique_ptr must see the complete LuaPlayerInfo to delete it, and the
// header only declares that class.
ClientInfo::~ClientInfo() = default;

LuaPlayerInfo *ClientInfo::getPlayerInfo()
{
    // The external information wins even when the record has made its own, which is kept and
    // returned again once the external pointer is null.
    if (mExternalPlayerInfo) return mExternalPlayerInfo;
    if (!mPlayerInfo) mPlayerInfo = std::make_unique<PlayerInfo>(this);
    return mPlayerInfo.get();
}

void ClientInfo::setAuthenticated(bool authenticated, U32 badges, U16 gamesPlayed)
{
    mIsAuthenticated = authenticated;
    mBadges = badges;
    mGamesPlayed = gamesPlayed;
    mNeedToCheckAuthenticationWithMaster = false;
}

void ClientInfo::addKill()
{
    // Raised first, so the statistics receive the streak with this kill included: 1 for the first
    // kill after a death.
    mKillStreak++;
    mStatistics.addKill(U32(mKillStreak));
}

void ClientInfo::addDeath()
{
    mKillStreak = 0;
    mStatistics.addDeath();
}

void ClientInfo::resetStatistics()
{
    mStatistics.addGamePlayed();
    mStatistics.resetStatistics();
}

F32 ClientInfo::getCalculatedRating() const
{
    // Signed: more deaths than kills gives a negative rating.
    const F32 kills = F32(mStatistics.getTotalKills());
    // Suicides don't count against the player: 6 kills and 5 deaths, 1 of them a suicide, give (6
    // - 4) / (6 + 4) = 0.2.
    const F32 deathsBySomeoneElse = F32(mStatistics.getTotalDeaths()) - F32(mStatistics.getTotalSuicides());
    const F32 denominator = kills + deathsBySomeoneElse;
    if (denominator == 0) return 0;
    return (kills - deathsBySomeoneElse) / denominator;
}

// ---- The ship and its loadouts ----

U32 loadoutStatisticsCode(const LoadoutTracker &loadout)
{
    // Module 2 and weapon 3 give bits 2 and 19. Slot order is lost and a type held twice sets its
    // bit once. Invalid slots are skipped, which also keeps the shifts in range.
    U32 code = 0;
    for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
        if (isValidModuleType(loadout.getModule(slot))) code |= U32(1) << loadout.getModule(slot);
    for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount; slot++)
        if (isValidWeaponType(loadout.getWeapon(slot)))
            code |= U32(1) << (LoadoutCodeWeaponShift + U32(loadout.getWeapon(slot)));
    return code;
}

void ClientInfo::setShipSystemsDisabled(bool disabled)
{
    // Only the server's side tells; a client's record just takes the value.
    GameConnection *connection = getConnection();
    if (!isRobot() && disabled != mShipSystemsDisabled && connection && connection->isConnectionToClient())
        connection->s2cDisableWeaponsAndModules(disabled);
    // Stored last, since the test above needs the old value to see a change.
    mShipSystemsDisabled = disabled;
}

bool ClientInfo::isLoadoutValid(const LoadoutTracker &loadout, bool engineerAllowed)
{
    for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
    {
        const S32 module = loadout.getModule(slot);
        if (!isValidModuleType(module) || (module == ModuleEngineer && !engineerAllowed)) return false;
    }
    for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount; slot++)
    {
        const S32 weapon = loadout.getWeapon(slot);
        if (!isValidWeaponType(weapon) || weapon == WeaponTurret) return false;
    }
    return true;
}

void ClientInfo::requestLoadout(const LoadoutTracker &loadout)
{
    // An invalid loadout leaves the on-deck one as it was, but the game type is still called below
    // and works from that older request.
    if (loadout.isValid()) mOnDeckLoadout = loadout;
    // Every caller alike (the network request, scripts, robots): a ship in
    // a loadout zone that serves it takes the loadout at once.
    if (GameTypeFace *gameType = mGame ? mGame->getGameType() : nullptr) gameType->clientRequestLoadout(this);
}

void ClientInfo::resetLoadout(bool keepRequest)
{
    // Copied before the next line overwrites it. If the old request was not valid, requestLoadout
    // ignores it and the default stays on deck.
    const LoadoutTracker requested = mOnDeckLoadout;
    mOnDeckLoadout = LoadoutTracker(LoadoutTracker::DefaultLoadoutText);
    mPreviousLoadout.resetLoadout();
    if (keepRequest) requestLoadout(requested);
}

void ClientInfo::updateLoadout(bool useOnDeck, bool engineerAllowed, bool silent)
{
    const LoadoutTracker loadout = useOnDeck ? mOnDeckLoadout : mPreviousLoadout;
    ShipFace *ship = getShipFace(mShip);
    if (!ship || !isLoadoutValid(loadout, engineerAllowed)) return;
    // Only a loadout that setLoadout reports as changed is counted, so giving the ship the same
    // one again adds nothing.
    if (ship->setLoadout(loadout, silent)) mStatistics.addLoadout(loadoutStatisticsCode(loadout));
}

void ClientInfo::stopEngineeringTeleporter()
{
    // The ship's pointer goes first because FullClientInfo::isEngineeringTeleporter reads it: when
    // the last call reaches the game type, the record already answers false. Without a ship the
    // other two steps still run.
    if (ShipFace *ship = getShipFace(mShip)) ship->setEngineeringTeleporter(nullptr);
    setShipSystemsDisabled(false);
    setEngineeringTeleporter(false);
}

void ClientInfo::engineerInterrupted(S32 kind)
{
    // Only a teleporter leaves something half built behind.
    if (kind != EngineeredTeleporterExit) return;
    // Must come before the stop, which sets the ship's pointer to the teleporter to null.
    if (ShipFace *ship = getShipFace(mShip)) ship->destroyPartiallyDeployedTeleporter();
    stopEngineeringTeleporter();
}

void ClientInfo::resetReturnToGameTimer(U32 ms)
{
    mReturnToGameTimer.reset(ms, mReturnToGameTimer.getPeriod());
}

bool ClientInfo::updateReturnToGameTimer(U32 elapsedMs)
{
    return mReturnToGameTimer.update(elapsedMs);
}

FullClientInfo::FullClientInfo(Game *game, GameConnection *connection, const StringTableEntry &name,
                               bool isRobot)
    : ClientInfo(game), mConnection(connection)
{
    mName = name;
    mIsRobot = isRobot;
}

FullClientInfo::~FullClientInfo() = default;

bool FullClientInfo::isPlayerInactive() const
{
    // Robots and records without a connection are never inactive. An idle time of exactly
    // InactivePlayerMs still counts as active.
    return !isRobot() && mConnection && mConnection->getIdleTime() > InactivePlayerMs;
}

void FullClientInfo::setSpawnDelayed(bool spawnDelayed)
{
    if (mSpawnDelayed == spawnDelayed) return;
    // Stored before anybody is told, so the game type finds the new value when it is handed this
    // record. A robot has no connection, but its change still reaches the game type.
    mSpawnDelayed = spawnDelayed;
    if (!mGame || !mGame->isServer()) return;
    if (mConnection)
    {
        if (spawnDelayed)
            mConnection->s2cPlayerSpawnDelayed(0);
        else
            mConnection->s2cPlayerSpawnUndelayed();
    }
    if (GameTypeFace *gameType = mGame->getGameType()) gameType->onSpawnDelayChanged(this);
}

void FullClientInfo::setEngineeringTeleporter(bool engineering)
{
    // Compares with what was last relayed, not with the ship, whose state the caller changes
    // separately. Repeated calls with one value therefore send nothing.
    if (mEngineeringRelayed == engineering) return;
    mEngineeringRelayed = engineering;
    if (!mGame || !mGame->isServer()) return;
    if (GameTypeFace *gameType = mGame->getGameType()) gameType->onEngineeringTeleporterChanged(this);
}

void FullClientInfo::setAuthenticated(bool authenticated, U32 badges, U16 gamesPlayed)
{
    ClientInfo::setAuthenticated(authenticated, badges, gamesPlayed);
    // A client's record of its own player stops here, having stored the values. Past this point
    // the server tells every other connected player; robots have no connection and are passed
    // over.
    if (!mConnection || !mConnection->isConnectionToClient()) return;
    for (const RefPtr<ClientInfo> &other : mGame->getClientInfos())
        if (GameConnection *connection = other->getConnection(); connection && other->getName() != mName)
            connection->s2cSetAuthenticated(mName, authenticated, badges, gamesPlayed);
}

bool FullClientInfo::isEngineeringTeleporter() const
{
    // Read from the ship on each call, so losing the ship makes this false even while
    // mEngineeringRelayed is still true.
    const ShipFace *ship = getShipFace(getShip<VtObject>());
    return ship && ship->getEngineeringTeleporter();
}

F32 FullClientInfo::getRating() const
{
    if (getScoreTotal() == 0) return UnratedPlayerRating;
    // Converted before dividing, as whole numbers would drop the fraction: a score of 5 out of 20
    // gives 0.25.
    return F32(getScore()) / F32(getScoreTotal());
}

// Builds the voice effect and decoder once, to serve the player for the life of the record. The
// rating is not among the arguments and stays 0 until setRating is called.
RemoteClientInfo::RemoteClientInfo(Game *game, const StringTableEntry &name, bool isAuthenticated, U32 badges,
                                   U16 gamesPlayed, S32 killStreak, bool isRobot, S32 role,
                                   bool isSpawnDelayed, bool isBusy)
    : ClientInfo(game),
      // Both sound sets share the voice row.
      mVoiceSFX(new SoundEffect(SFXVoice, findSFXProfile(getSFXProfiles(true), SFXVoice), VoiceGain, Point(),
                                Point())),
      mVoiceDecoder(new SpeexVoiceDecoder)
{
    mName = name;
    mIsAuthenticated = isAuthenticated;
    mBadges = badges;
    mGamesPlayed = gamesPlayed;
    mKillStreak = killStreak;
    mIsRobot = isRobot;
    mRole = role;
    mSpawnDelayed = isSpawnDelayed;
    mIsBusy = isBusy;
}

RemoteClientInfo::~RemoteClientInfo() = default;

void RemoteClientInfo::playVoiceChat(const RefPtr<TNL::ByteBuffer> &voice)
{
    ClientGameHooks *client = mGame ? mGame->getClientHooks() : nullptr;
    if (!client || voice.isNull() || voice->getBufferSize() == 0) return;
    // The same decoder takes all of this player's frames, because Speex carries state from one
    // frame to the next. Empty input is turned away above, and an empty result is not queued.
    const RefPtr<TNL::ByteBuffer> samples = mVoiceDecoder->decompressBuffer(voice);
    if (!samples.isNull() && samples->getBufferSize() > 0) client->queueVoiceBuffer(mVoiceSFX, samples);
}

} // namespace Vyn
