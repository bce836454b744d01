// Soccer: ships push and shoot the ball into the other teams' goal zones.
// A goal scores for the ball's last toucher; the toucher's own goal is an
// own goal (a point to every other team), a hostile goal costs points.
// Every client is told of each goal and shows its line and a text at the
// ball. Three goals in a row by one player decide the hat-trick badge.
//
// Level line: "SoccerGameType minutes winning-score" (the base line).
// Main thread only.
#pragma once

#include "game/gametypes/GameType.h"

namespace Vyn
{

class ClientInfo;
class Ship;
class SoccerBallItem;

class SoccerGameType : public GameType
{
    TNL_DECLARE_CLASS(SoccerGameType);

  public:
    static constexpr S32 GameTypeId = 7;
    static constexpr U32 GameStartHelpItem = 50;
    static constexpr S32 DefaultWinningScore = 8;
    static constexpr U32 HatTrickBadge = 10;
    static constexpr S32 HatTrickGoals = 3;
    // The badge needs at least these many players and authenticated ones.
    static constexpr S32 BadgeMinPlayers = 4;
    static constexpr S32 BadgeMinAuthenticated = 2;
    static constexpr U32 GoalMessage = 0;
    static constexpr U32 OwnGoalMessage = 1;
    // The goal team travels as team + 2 (hostile 0, neutral 1).
    static constexpr U32 SentTeamOffset = 2;
    static constexpr U32 MaxSentGoalTeam = 11;

    SoccerGameType() : GameType(DefaultWinningScore) {}

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "S"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override { return GameStartHelpItem; }
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;

    // The base overlay; then arrows to the goal zones of other teams than
    // the local ship's, and to the ball.
    void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight) override;

    void setBall(SoccerBallItem *ball);
    SoccerBallItem *getBall() const;

    // Server: the goal of the last toucher (team NoTeamIndex: nobody, only
    // announced) into the zone of goalTeam worth score.
    void scoreGoal(Ship *ship, const StringTableEntry &name, S32 scorerTeam, const Point &pos, S32 goalTeam,
                   S32 score);

    S32 getGoalStreak() const { return mGoalStreak; }
    // The player of the current streak, while in the game.
    ClientInfo *getGoalStreakScorer() const;
    // Whether a third goal in a row earns the player the hat-trick badge
    // (awardBadge): authenticated, enough (authenticated) players, and not
    // earned before.
    bool earnsHatTrickBadge(const ClientInfo *player) const;

    // Client: the goal's line, sound and text effect at the ball.
    TNL_DECLARE_RPC(s2cSoccerScoreMessage,
                    (U32 msgIndex, StringTableEntry scorerName, RangedU32<0, MaxSentGoalTeam> teamIndexPlusTwo,
                     Point scorePos));

    // The line a client shows and the text at the ball.
    struct GoalText
    {
        std::string message;
        std::string effect;
    };
    GoalText getGoalText(U32 kind, const StringTableEntry &name, S32 goalTeam) const;

  private:
    void updateGoalStreak(ClientInfo *player, bool ownGoal);

    TNL::SafePtr<TNL::Object> mBall;
    S32 mGoalStreak = 0;
    // Weak: a player who left is never read.
    TNL::SafePtr<ClientInfo> mGoalStreakScorer;
};

} // namespace Vyn
