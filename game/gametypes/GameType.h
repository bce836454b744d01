// The rules object of a level: created by class name from the level's
// game-type line on the server and ghosted to every client. This is the base
// game type (type id 0, "Vanmatch"), itself playable; the other game types
// derive from it. It holds the level's parameters (name, description,
// credits, script, recommended player counts, specials) and the game clock.
// Main thread only.
#pragma once

#include "game/GameTypeFace.h"
#include "game/objects/WallRec.h"
#include "tnl/tnlNetBase.h"

#include <string>

namespace Vyn
{

constexpr U32 DefaultGameTimeMs = 10 * 60 * 1000;
constexpr U32 MsPerMinute = 60 * 1000;

class GameType : public GameTypeFace
{
    TNL_DECLARE_CLASS(GameType);

    explicit GameType(S32 winningScore = DefaultWinningScore);
    ~GameType() override;

    virtual S32 getGameTypeId() const { return 0; }
    virtual const char *getShortName() const { return "VM"; }
    // The game has more than one team.
    bool isTeamGame() const override;

    // Remembers the game and becomes its game type; the database is unused.
    void addToGame(Game *game, GridDatabase *database) override;

    // Arguments of the game-type line: [minutes [winning score]]. Never
    // refuses; further words are ignored.
    bool processArguments(S32 argc, const char **argv, Game *game) override;
    // The game-type line: class name, remaining minutes, winning score.
    std::string toLevelCode() const override;
    // One word of the Specials line, compared ignoring case; false for a
    // word that is no special.
    bool processSpecialsWord(const char *word) override;
    std::string toSpecialsLine() const override;

    // Keeps the wall record (clients get the list) and builds its barriers
    // in the game.
    void addWall(const WallRec &wallRec, Game *game) override;
    const TNL::Vector<WallRec> &getWallRecords() const { return mWalls; }
    // Whether the damaging object may hurt the target; the base game type
    // lets everything hurt everything.
    bool objectCanDamageObject(VtObject *damager, VtObject *target) const override { return true; }
    // Server: a ship was killed (its player's record or null, the damaging
    // object or null); the scoring and messages of the kill. Nothing here.
    void onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager) override {}

    // Server, after a level loads: a level without teams gets one named
    // "Missing Team", blue. True when it was added.
    bool addDefaultTeamIfNone();

    Game *getGame() const { return mGame; }

    // The game clock: elapsed ms of this level and the clock value at which
    // the game ends (0: no limit).
    void setTimeRemaining(U32 timeLeftMs, bool isUnlimited);
    void setEndTime(U32 endTimeMs) { mEndTime = endTimeMs; }
    void setGameTime(F32 seconds) override;
    U32 getElapsedGameTimeInMs() const { return mElapsedGameTime; }
    void advanceGameClock(U32 elapsedMs) { mElapsedGameTime += elapsedMs; }
    U32 getRemainingGameTimeInMs() const; // never below 0
    S32 getRemainingGameTime() const override; // whole seconds
    std::string getRemainingGameTimeInMinutesString() const;
    U32 getEndTime() const { return mEndTime; }
    S32 getTotalGameTime() const { return S32(mEndTime / 1000); } // seconds
    bool isTimeUnlimited() const { return mEndTime == 0; }

    S32 getWinningScore() const { return mWinningScore; }
    void setWinningScore(S32 score) { mWinningScore = score; }
    bool isGameOver() const { return mGameOver; }
    bool levelHasLoadoutZone() const override { return mLevelHasLoadoutZone; }

    const StringTableEntry &getLevelName() const override { return mLevelName; }
    const StringTableEntry &getLevelDescription() const override { return mLevelDescription; }
    const StringTableEntry &getLevelCredits() const override { return mLevelCredits; }
    void setLevelName(const StringTableEntry &name) override { mLevelName = name; }
    void setLevelDescription(const StringTableEntry &description) override { mLevelDescription = description; }
    void setLevelCredits(const StringTableEntry &credits) override { mLevelCredits = credits; }

    // First word the script name, the rest its arguments; the old arguments go.
    void setScript(const TNL::Vector<std::string> &words) override;
    const std::string &getScriptName() const override { return mScriptName; }
    const TNL::Vector<std::string> &getScriptArgs() const override { return mScriptArgs; }
    // Script name and arguments, each argument after one space; empty
    // without a script.
    std::string getScriptLine() const override;

    S32 getMinRecPlayers() const override { return mMinRecPlayers; }
    void setMinRecPlayers(S32 count) override { mMinRecPlayers = count; }
    S32 getMaxRecPlayers() const override { return mMaxRecPlayers; }
    void setMaxRecPlayers(S32 count) override { mMaxRecPlayers = count; }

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

} // namespace Vyn
