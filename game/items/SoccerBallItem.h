// The soccer ball: a heavy round item that ships push by flying into it and
// knock about by shooting it. It remembers who touched it last; on entering
// a goal zone the server scores that toucher's goal. For GoalDelayMs after a
// goal the ball scores nothing, slows sharply, then the server sends it home
// to a flag spawn with no last toucher.
//
// Level line: "SoccerBallItem x y"; a flag spawn at that position (which
// never releases flags) becomes its start. Main thread only.
#pragma once

#include "core/SharedConstants.h"
#include "core/Timer.h"
#include "game/objects/MoveItem.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class Ship;

class SoccerBallItem : public MoveItem
{
    TNL_DECLARE_CLASS(SoccerBallItem);
    VYN_LUA_DECLARE_CLASS(SoccerBallItem);

  public:
    static constexpr F32 Radius = 30;
    static constexpr F32 Mass = 4;
    static constexpr F32 DockRadius = 7;
    static constexpr U32 GoalDelayMs = 1500;
    // Share of the speed lost per second while the goal delay runs.
    static constexpr F32 GoalDelayDragPerSecond = 0.95f;
    // At most this many numeric words of the level line are read.
    static constexpr S32 MaxLevelWords = 16;

    SoccerBallItem();
    // Lua: () or (point); its start spawn joins the game with the ball.
    explicit SoccerBallItem(lua_State *L);
    SoccerBallItem *clone() const override { return new SoccerBallItem(*this); }

    // Always in scope (server); the soccer game learns of its ball.
    void onAddedToGame(ObjectHost *game) override;
    // Goal delay, its drag and the return home, then the move step.
    void idle(IdlePath path) override;
    // Ship contacts set the last touch (server); goal zones score (server)
    // and are passed through.
    bool collide(VtObject *other) override;
    // The knock-back, then the last touch of the damager or its shooter.
    void damageObject(DamageInfo *damageInfo) override;
    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }
    bool hasTeam() const override { return false; }

    // x y, words skipped; a flag spawn joins the game at the ball.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;

    // Server: to a random flag spawn of any team, at rest, untouched.
    void sendHome();
    void resetLastTouch();

    const Point &getInitialPos() const { return mInitialPos; }
    S32 getLastTouchTeam() const { return mLastTouchTeam; }
    const StringTableEntry &getLastTouchName() const { return mLastTouchName; }
    Ship *getLastTouchShip() const;
    bool isGoalDelayRunning() const { return mGoalDelayTimer.getCurrent() > 0; }

    // Lua: only the methods of its parents.
    void push(lua_State *L) override;

    void renderItem(const Point &pos) override;
    void renderDock() override;
    const char *getOnScreenName() const override { return "Soccer Ball"; }
    const char *getPrettyNamePlural() const override { return "Soccer Balls"; }
    const char *getOnDockName() const override { return "Ball"; }
    const char *getEditorHelpString() const override { return "Soccer ball, can only be used in Soccer games."; }

  protected:
    SoccerBallItem(const SoccerBallItem &other) = default;

  private:
    void setLastTouch(Ship *ship, S32 team);
    // A flag spawn at the start position, which never releases a flag.
    void addStartSpawn(ObjectHost *host) const;

    Point mInitialPos;
    Timer mGoalDelayTimer{GoalDelayMs};
    S32 mLastTouchTeam = NoTeamIndex; // nobody
    StringTableEntry mLastTouchName;
    TNL::SafePtr<TNL::Object> mLastTouchShip;
    bool mCreatedByScript = false; // its start spawn is made when it joins a game
};

} // namespace Vyn
