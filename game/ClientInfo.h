// The record of one player in a game: a human on a server, a robot, or on a
// client the mirror of a player the server announced. FullClientInfo is the
// server's record (and the client's record of its own player): it knows the
// player's connection. RemoteClientInfo is a client's copy of another player.
// Records are reference counted and held by the game's client list; ships and
// connections refer to them through safe pointers. A client's copy plays its
// player's voice. Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/Statistics.h"
#include "game/TeamManager.h"
#include "game/objects/LoadoutTracker.h"
#include "game/objects/VtObject.h"
#include "media/sound/SoundEffect.h"
#include "media/sound/VoiceCodec.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"

#include <memory>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::StringTableEntry;
using TNL::U16;
using TNL::U32;

class Game;
class GameConnection;
class LuaPlayerInfo;
class Ship;

// Roles, each with the rights of the ones below it.
enum ClientRole : S32
{
    RoleNone = 0,
    RoleLevelChanger = 1,
    RoleAdmin = 2,
    RoleOwner = 3,
};

constexpr U32 ReturnToGamePeriodMs = 5000;
constexpr U32 InactivePlayerMs = 20000;
// A server record's rating before the player has scored anything.
constexpr F32 UnratedPlayerRating = 0.5f;
constexpr S32 NoSpawnDelayValue = -1;
// The kind of c2sEngineerDeployObject that places a teleporter's exit.
constexpr S32 EngineeredTeleporterExit = 3;

// The 32-bit loadout code of the statistics: bit m for each module type m,
// bit 16 + w for each weapon type w.
constexpr U32 LoadoutCodeWeaponShift = 16;
U32 loadoutStatisticsCode(const LoadoutTracker &loadout);

class ClientInfo : public TNL::Object
{
  public:
    explicit ClientInfo(Game *game);
    ~ClientInfo() override;

    virtual GameConnection *getConnection() const = 0;
    virtual void setConnection(GameConnection *connection) = 0;
    virtual void setSpawnDelayed(bool spawnDelayed) = 0;
    virtual bool isPlayerInactive() const { return false; }
    // The spawn waits: the player has been inactive (a human without input
    // for more than InactivePlayerMs).
    bool shouldDelaySpawn() const { return isPlayerInactive(); }
    virtual void setSpawnDelayValue(S32 value) {}
    virtual S32 getSpawnDelayValue() const { return NoSpawnDelayValue; }
    virtual void setRating(F32 rating) = 0;
    // How scripts see this player; made on first request and owned here,
    // unless a robot handed in its own.
    virtual LuaPlayerInfo *getPlayerInfo();
    // A robot's record reports the robot's own information (not owned;
    // null goes back to the record's own).
    void setExternalPlayerInfo(LuaPlayerInfo *playerInfo) { mExternalPlayerInfo = playerInfo; }
    virtual F32 getRating() const = 0;
    // Stores the three and clears the master-check request.
    virtual void setAuthenticated(bool authenticated, U32 badges, U16 gamesPlayed);
    virtual bool isEngineeringTeleporter() const = 0;
    virtual void setEngineeringTeleporter(bool engineering) = 0;
    // The effect that plays the player's voice and the decoder of its
    // frames; null for a record that plays no voice.
    virtual SoundEffect *getVoiceSFX() const = 0;
    virtual VoiceDecoder *getVoiceDecoder() const = 0;
    // Decodes the player's voice frames and queues the samples on the voice
    // effect, through the client game.
    virtual void playVoiceChat(const RefPtr<TNL::ByteBuffer> &voice) = 0;

    Game *getGame() const { return mGame; }

    const StringTableEntry &getName() const { return mName; }
    void setName(const StringTableEntry &name) { mName = name; }

    S32 getScore() const { return mScore; }
    void setScore(S32 score) { mScore = score; }
    void addScore(S32 delta) { mScore += delta; }
    S32 getScoreTotal() const { return mScoreTotal; }
    void setScoreTotal(S32 total) { mScoreTotal = total; }

    S32 getTeamIndex() const { return mTeamIndex; }
    void setTeamIndex(S32 index) { mTeamIndex = index; }

    S32 getPing() const { return mPing; } // ms
    void setPing(S32 ping) { mPing = ping; }

    S32 getRole() const { return mRole; }
    void setRole(S32 role) { mRole = role; }
    bool isLevelChanger() const { return mRole > RoleNone; }
    bool isAdmin() const { return mRole > RoleLevelChanger; }
    bool isOwner() const { return mRole > RoleAdmin; }

    bool isRobot() const { return mIsRobot; }
    bool isAuthenticated() const { return mIsAuthenticated; }
    U32 getBadges() const { return mBadges; }
    bool hasBadge(S32 badge) const { return (mBadges & (U32(1) << badge)) != 0; }
    U16 getGamesPlayed() const { return mGamesPlayed; }

    bool isSpawnDelayed() const { return mSpawnDelayed; }
    bool isBusy() const { return mIsBusy; }
    void setIsBusy(bool busy) { mIsBusy = busy; }
    bool isShipSystemsDisabled() const { return mShipSystemsDisabled; }
    // A player's record tells its client when the value changes; then stores it.
    void setShipSystemsDisabled(bool disabled);

    // ---- The ship and its loadouts ----

    // The player's current ship, held weakly; null when the player has none.
    // Read as the ship class by the layers that define it.
    template <class ShipClass = Ship> ShipClass *getShip() const
    {
        return static_cast<ShipClass *>(mShip.getPointer());
    }
    void setShip(VtObject *ship) { mShip = ship; }

    // The loadout the player asked for, applied at the next spawn (or in a
    // loadout zone); the loadout the last ship had when it was destroyed.
    const LoadoutTracker &getOnDeckLoadout() const { return mOnDeckLoadout; }
    const LoadoutTracker &getPreviousLoadout() const { return mPreviousLoadout; }
    void setPreviousLoadout(const LoadoutTracker &loadout) { mPreviousLoadout = loadout; }

    // Every slot holds a module (0 .. 6) or a weapon (0 .. 7), never the
    // Turret weapon, and the Engineer module only where engineering is
    // allowed. Checks the numbers before reading any table with them.
    static bool isLoadoutValid(const LoadoutTracker &loadout, bool engineerAllowed);
    // A valid loadout (module slot 0 set) goes on deck; then the game type
    // applies the on-deck loadout at once when the ship stands in a loadout
    // zone of its own team or a neutral one.
    void requestLoadout(const LoadoutTracker &loadout);
    // The on-deck loadout becomes the default one and the previous one is
    // forgotten; with keepRequest the old on-deck loadout is asked for again.
    void resetLoadout(bool keepRequest);
    // Gives the ship the on-deck (or the previous) loadout when it is valid;
    // a change is counted in the statistics' loadout list.
    void updateLoadout(bool useOnDeck, bool engineerAllowed, bool silent);
    // The ship forgets its pending teleporter and its systems work again.
    void stopEngineeringTeleporter();
    // Engineering of the kind was interrupted: a teleporter whose exit was
    // pending goes.
    void engineerInterrupted(S32 kind);

    S32 getKillStreak() const { return mKillStreak; }
    void incrementKillStreak() { mKillStreak++; }
    void clearKillStreak() { mKillStreak = 0; }

    // The streak grows by one and the kill counters of the game and the
    // lifetime by one; the longest streak follows.
    void addKill();
    // The streak ends; the death counters grow by one.
    void addDeath();
    // One more game played; the per-game counters are cleared.
    void resetStatistics();
    Statistics &getStatistics() { return mStatistics; }
    const Statistics &getStatistics() const { return mStatistics; }

    // From the lifetime counters: with k kills, d deaths and s suicides,
    // (k - (d - s)) / (k + (d - s)); 0 when the denominator is 0.
    F32 getCalculatedRating() const;

    TNL::Nonce *getId() { return &mId; }

    bool getNeedToCheckAuthenticationWithMaster() const { return mNeedToCheckAuthenticationWithMaster; }
    void setNeedToCheckAuthenticationWithMaster(bool need) { mNeedToCheckAuthenticationWithMaster = need; }

    bool getSpawnDelayPenalty() const { return mSpawnDelayPenalty; }
    void setSpawnDelayPenalty(bool penalty) { mSpawnDelayPenalty = penalty; }

    U32 getReturnToGameTime() const { return mReturnToGameTimer.getCurrent(); } // remaining ms
    void resetReturnToGameTimer(U32 ms);                                        // keeps the period
    bool updateReturnToGameTimer(U32 elapsedMs);                                // true on expiry
    Timer &getRespawnTimer() { return mRespawnTimer; }

  protected:
    std::unique_ptr<LuaPlayerInfo> mPlayerInfo;
    LuaPlayerInfo *mExternalPlayerInfo = nullptr;
    Game *mGame;
    StringTableEntry mName;
    bool mIsRobot = false;
    bool mIsAuthenticated = false;
    U32 mBadges = 0;
    U16 mGamesPlayed = 0;
    S32 mKillStreak = 0;
    S32 mRole = RoleNone;
    bool mSpawnDelayed = false;
    bool mIsBusy = false;

  private:
    Statistics mStatistics;
    bool mNeedToCheckAuthenticationWithMaster = false;
    S32 mScore = 0;
    S32 mScoreTotal = 0;
    TNL::Nonce mId; // invalid until set
    S32 mTeamIndex = NoTeamIndex;
    S32 mPing = 0;
    bool mShipSystemsDisabled = false;
    bool mSpawnDelayPenalty = false;
    Timer mReturnToGameTimer = Timer(0);
    Timer mRespawnTimer;
    TNL::SafePtr<VtObject> mShip;
    LoadoutTracker mOnDeckLoadout;
    LoadoutTracker mPreviousLoadout;
};

// The server's record of a player (and a client's record of its own player).
class FullClientInfo : public ClientInfo
{
  public:
    // connection: null for robots.
    FullClientInfo(Game *game, GameConnection *connection, const StringTableEntry &name, bool isRobot);
    ~FullClientInfo() override;

    GameConnection *getConnection() const override { return mConnection; }
    void setConnection(GameConnection *connection) override { mConnection = connection; }
    // A human whose connection saw no significant move for InactivePlayerMs.
    bool isPlayerInactive() const override;
    // Nothing when the flag already has the value; on a server the player
    // hears of it, then every client through the game type.
    void setSpawnDelayed(bool spawnDelayed) override;
    void setSpawnDelayValue(S32 value) override { mSpawnDelayValue = value; }
    S32 getSpawnDelayValue() const override { return mSpawnDelayValue; }
    void setRating(F32 rating) override {}
    // On a server the other players are told as well.
    void setAuthenticated(bool authenticated, U32 badges, U16 gamesPlayed) override;
    // score / score total; UnratedPlayerRating while the total is 0.
    F32 getRating() const override;
    // The player's ship waits to place a teleporter exit.
    bool isEngineeringTeleporter() const override;
    // On a change every client is told through the game type.
    void setEngineeringTeleporter(bool engineering) override;
    // The server plays no voice: the frames are relayed.
    SoundEffect *getVoiceSFX() const override { return nullptr; }
    VoiceDecoder *getVoiceDecoder() const override { return nullptr; }
    void playVoiceChat(const RefPtr<TNL::ByteBuffer> &voice) override {}

  private:
    GameConnection *mConnection;
    bool mEngineeringRelayed = false; // what the clients were last told
    S32 mSpawnDelayValue = NoSpawnDelayValue;
};

// A client's copy of another player, filled from the server's announcement.
class RemoteClientInfo : public ClientInfo
{
  public:
    RemoteClientInfo(Game *game, const StringTableEntry &name, bool isAuthenticated, U32 badges,
                     U16 gamesPlayed, S32 killStreak, bool isRobot, S32 role, bool isSpawnDelayed,
                     bool isBusy);
    ~RemoteClientInfo() override;

    GameConnection *getConnection() const override { return nullptr; }
    void setConnection(GameConnection *connection) override {}
    void setSpawnDelayed(bool spawnDelayed) override { mSpawnDelayed = spawnDelayed; }
    void setRating(F32 rating) override { mRating = rating; }
    F32 getRating() const override { return mRating; } // as the server sent it
    bool isEngineeringTeleporter() const override { return mIsEngineeringTeleporter; }
    void setEngineeringTeleporter(bool engineering) override { mIsEngineeringTeleporter = engineering; }
    SoundEffect *getVoiceSFX() const override { return mVoiceSFX; }
    VoiceDecoder *getVoiceDecoder() const override { return mVoiceDecoder; }
    // The frames play back to back on the one voice effect of the player.
    void playVoiceChat(const RefPtr<TNL::ByteBuffer> &voice) override;

  private:
    F32 mRating = 0;
    bool mIsEngineeringTeleporter = false;
    RefPtr<SoundEffect> mVoiceSFX;      // non-positional, gain 1
    RefPtr<VoiceDecoder> mVoiceDecoder; // Speex
};

} // namespace Vyn
