// The rules object of a level: created by class name from the level's
// game-type line on the server and ghosted to every client. This is the base
// game type (type id 0, "Vanmatch"), itself playable; the other game types
// derive from it. It holds the level's parameters (name, description,
// credits, script, recommended player counts, specials) and the game clock.
// Main thread only.
#pragma once

#include "game/objects/WallRec.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlNetObject.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::StringTableEntry;
using TNL::U32;

class ClientInfo;
class Game;
class GridDatabase;
class Ship;
class VtObject;

constexpr S32 DefaultWinningScore = 8;
constexpr U32 DefaultGameTimeMs = 10 * 60 * 1000;
constexpr U32 MsPerMinute = 60 * 1000;
constexpr S32 GameTypeCount = 9;

// Level-text limits applied when a level is read.
constexpr size_t MaxLevelNameLength = 32;
constexpr size_t MaxLevelDescriptionLength = 60;
constexpr size_t MaxLevelCreditsLength = 60;

class GameType : public TNL::NetObject
{
    TNL_DECLARE_CLASS(GameType);

    explicit GameType(S32 winningScore = DefaultWinningScore);
    ~GameType() override;

    virtual S32 getGameTypeId() const { return 0; }
    virtual const char *getShortName() const { return "VM"; }
    // The game has more than one team.
    virtual bool isTeamGame() const;

    // Remembers the game and becomes its game type; the database is unused.
    virtual void addToGame(Game *game, GridDatabase *database);

    // Arguments of the game-type line: [minutes [winning score]]. Never
    // refuses; further words are ignored.
    virtual bool processArguments(S32 argc, const char **argv, Game *game);
    // The game-type line: class name, remaining minutes, winning score.
    virtual std::string toLevelCode() const;
    // One word of the Specials line, compared ignoring case; false for a
    // word that is no special.
    virtual bool processSpecialsWord(const char *word);
    virtual std::string toSpecialsLine() const;

    // Keeps the wall record (clients get the list) and builds its barriers
    // in the game.
    virtual void addWall(const WallRec &wallRec, Game *game);
    const TNL::Vector<WallRec> &getWallRecords() const { return mWalls; }
    // Whether the damaging object may hurt the target; the base game type
    // lets everything hurt everything.
    virtual bool objectCanDamageObject(VtObject *damager, VtObject *target) const { return true; }
    // Server: a ship was killed (its player's record or null, the damaging
    // object or null); the scoring and messages of the kill. Nothing here.
    virtual void onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager) {}

    // Server, after a level loads: a level without teams gets one named
    // "Missing Team", blue. True when it was added.
    bool addDefaultTeamIfNone();

    Game *getGame() const { return mGame; }

    // The game clock: elapsed ms of this level and the clock value at which
    // the game ends (0: no limit).
    void setTimeRemaining(U32 timeLeftMs, bool isUnlimited);
    void setEndTime(U32 endTimeMs) { mEndTime = endTimeMs; }
    void setGameTime(F32 seconds);
    U32 getElapsedGameTimeInMs() const { return mElapsedGameTime; }
    void advanceGameClock(U32 elapsedMs) { mElapsedGameTime += elapsedMs; }
    U32 getRemainingGameTimeInMs() const; // never below 0
    S32 getRemainingGameTime() const;     // whole seconds
    std::string getRemainingGameTimeInMinutesString() const;
    U32 getEndTime() const { return mEndTime; }
    S32 getTotalGameTime() const { return S32(mEndTime / 1000); } // seconds
    bool isTimeUnlimited() const { return mEndTime == 0; }

    S32 getWinningScore() const { return mWinningScore; }
    void setWinningScore(S32 score) { mWinningScore = score; }
    bool isGameOver() const { return mGameOver; }
    bool levelHasLoadoutZone() const { return mLevelHasLoadoutZone; }

    const StringTableEntry &getLevelName() const { return mLevelName; }
    const StringTableEntry &getLevelDescription() const { return mLevelDescription; }
    const StringTableEntry &getLevelCredits() const { return mLevelCredits; }
    void setLevelName(const StringTableEntry &name) { mLevelName = name; }
    void setLevelDescription(const StringTableEntry &description) { mLevelDescription = description; }
    void setLevelCredits(const StringTableEntry &credits) { mLevelCredits = credits; }

    // First word the script name, the rest its arguments; the old arguments go.
    void setScript(const TNL::Vector<std::string> &words);
    const std::string &getScriptName() const { return mScriptName; }
    const TNL::Vector<std::string> &getScriptArgs() const { return mScriptArgs; }
    // Script name and arguments, each argument after one space; empty
    // without a script.
    std::string getScriptLine() const;

    S32 getMinRecPlayers() const { return mMinRecPlayers; }
    void setMinRecPlayers(S32 count) { mMinRecPlayers = count; }
    S32 getMaxRecPlayers() const { return mMaxRecPlayers; }
    void setMaxRecPlayers(S32 count) { mMaxRecPlayers = count; }

    bool isEngineerEnabled() const { return mEngineerEnabled; }
    void setEngineerEnabled(bool enabled) { mEngineerEnabled = enabled; }
    bool isEngineerUnrestricted() const { return mEngineerUnrestricted; }
    void setEngineerUnrestricted(bool unrestricted) { mEngineerUnrestricted = unrestricted; }
    bool areBotsAllowed() const { return mBotsAllowed; }
    void setBotsAllowed(bool allowed) { mBotsAllowed = allowed; }

    std::string getGameTypeName() const;

  protected:
    Game *mGame = nullptr;

  private:
    bool mLevelHasLoadoutZone = false;
    S32 mWinningScore;
    bool mGameOver = false;
    bool mEngineerEnabled = false;
    bool mEngineerUnrestricted = false;
    bool mBotsAllowed = true;
    StringTableEntry mLevelName;
    StringTableEntry mLevelDescription;
    StringTableEntry mLevelCredits;
    std::string mScriptName;
    TNL::Vector<std::string> mScriptArgs;
    S32 mMinRecPlayers = 0;
    S32 mMaxRecPlayers = 0;
    U32 mElapsedGameTime = 0;
    U32 mEndTime = DefaultGameTimeMs;
    TNL::Vector<WallRec> mWalls;
};

// The game-type class name for a level's game-type word: "HuntersGameType"
// (any case) gives "NexusGameType"; a class name of the registry, matched
// ignoring case, gives the name as registered; anything else "GameType".
const char *canonicalGameTypeName(const char *name);

// Display name of a type id 0 to GameTypeCount - 1 ("Vanmatch" for 0).
const char *getGameTypeNameFromId(S32 id);

} // namespace Vyn
