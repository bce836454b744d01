// A team's target area: flags are carried or placed into it, zones are
// captured, balls are scored in it. It reports the ships that touch it to
// the game (Game::shipTouchZone) and never blocks anything. Every client
// holds every goal zone for the whole level. A client flashes a zone whose
// team changes after its first update, and glows it while the game type's
// touchdown timer runs.
//
// Level line: "GoalZone team x1 y1 x2 y2 x3 y3 ...", words skipped as for a
// Zone. Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/items/Zone.h"

namespace Vyn
{

class ClientInfo;

class GoalZone : public GameZone
{
    TNL_DECLARE_CLASS(GoalZone);
    VYN_LUA_DECLARE_CLASS(GoalZone);

  public:
    static constexpr U32 ScoreMask = VtObject::FirstFreeMask; // 0x4
    static constexpr U8 ScoreBitCount = 32;
    // A team change shows this many half-periods of this length.
    static constexpr S32 FlashHalfPeriods = 5;
    static constexpr U32 FlashHalfPeriodMs = 500;
    static constexpr S32 DefaultScore = 1;

    // Neutral, ghostable, type GoalZone, worth one point.
    GoalZone();
    // Lua: () or a polygon and a team.
    explicit GoalZone(lua_State *L);
    GoalZone *clone() const override { return new GoalZone(*this); }

    // Server: ghosted to every client wherever it is.
    void onAddedToGame(ObjectHost *game) override;
    // Client: the flash counts down on a ghost.
    void idle(IdlePath path) override;
    // Server: a ship's touch goes to the game; never blocks.
    bool collide(VtObject *other) override;
    bool canBeHostile() const override { return true; }
    bool canBeNeutral() const override { return true; }
    bool hasTeam() const override { return true; }

    // team and at least six numbers after skipping words.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    // The zone's own bits after GameZone's: the score under ScoreMask.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    // A team change of a later update to a team (not neutral) flashes.
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    using GameZone::render;
    void render() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    const char *getOnScreenName() const override { return "Goal"; }
    const char *getPrettyNamePlural() const override { return "Goal Zones"; }
    const char *getOnDockName() const override { return "Goal"; }
    const char *getEditorHelpString() const override { return "Target area used in a variety of games."; }

    bool hasFlag() const { return mHasFlag; }
    void setHasFlag(bool hasFlag) { mHasFlag = hasFlag; }
    S32 getScore() const { return mScore; }
    // The player who captured the zone last, while that player is in the game.
    ClientInfo *getCapturer() const;
    void setCapturer(ClientInfo *capturer);
    void setFlashCount(S32 count) { mFlashCount = count; }
    S32 getFlashCount() const { return mFlashCount; }
    bool isFlashing() const { return mFlashCount != 0; }
    bool getFlashPhase() const { return (mFlashCount & 1) != 0; }
    const Timer &getFlashTimer() const { return mFlashTimer; }

    // Lua: "hasFlag".
    void push(lua_State *L) override;
    S32 lua_hasFlag(lua_State *L);

  protected:
    GoalZone(const GoalZone &other) = default;

  private:
    bool mHasFlag = false;
    S32 mScore = DefaultScore;
    // Weak: a player who left is no capturer.
    TNL::SafePtr<TNL::Object> mCapturer;
    S32 mFlashCount = 0;
    Timer mFlashTimer;
};

} // namespace Vyn
