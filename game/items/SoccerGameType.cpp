/*
 * Scores the goals that the ball reports and shows them on the clients. On the server scoreGoal()
 * classifies a goal, credits the ship or just its team, announces it and then updates the streak.
 * The announcement is an RPC whose body runs on the clients, where getGoalText() picks the words
 * from the message kind, the scorer's name and the zone's team. The ball and the streak's player
 * are held by weak pointers, so both may read as null.
 */
#include "game/items/SoccerGameType.h"

#include "core/SharedConstants.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/items/FlagRules.h"
#include "game/items/GoalZone.h"
#include "game/items/SoccerBallItem.h"
#include "game/ship/Ship.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(SoccerGameType);

TNL::Vector<std::string> SoccerGameType::getInstructionLines() const
{
    return instructionLines("Push the ball into the", "opposing team's goal!");
}

// For a zone worth 2, a goal against an enemy gives the player 10 and the team 2; an own goal or a
// hostile one gives -10 and -2.
S32 SoccerGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    const bool individual = group == IndividualScore;
    switch (event)
    {
    case ScoreGoalEnemyTeam:
        return individual ? 5 * data : data;
    case ScoreGoalHostileTeam:
    case ScoreGoalOwnTeam:
        return individual ? -5 * data : -data;
    default:
        // The kill table of the flag games is the same.
        return flagGameKillPoints(group, event);
    }
}

void SoccerGameType::setBall(SoccerBallItem *ball)
{
    // With several balls in a level, the one added last is the one the overlay points to.
    mBall = ball;
}

SoccerBallItem *SoccerGameType::getBall() const
{
    return static_cast<SoccerBallItem *>(mBall.getPointer()); // only balls are set
}

void SoccerGameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    GameType::renderInterfaceOverlay(canvasWidth, canvasHeight);
    const Ship *ship = mGame ? mGame->getLocalPlayerShip() : nullptr;
    // Without a local ship there is no team to compare the zones with, so just the base overlay is
    // drawn.
    if (!ship) return;
    for (const GoalZone *zone : goalZonesOf(mGame))
        if (zone->getTeam() != ship->getTeam()) renderObjectiveArrow(zone, canvasWidth, canvasHeight);
    if (const SoccerBallItem *ball = getBall()) renderObjectiveArrow(ball, canvasWidth, canvasHeight);
}

ClientInfo *SoccerGameType::getGoalStreakScorer() const
{
    return mGoalStreakScorer.getPointer();
}

bool SoccerGameType::earnsHatTrickBadge(const ClientInfo *player) const
{
    // Both the player and mGame must be set here; neither is checked.
    return player->isAuthenticated() && mGame->getPlayerCount() >= BadgeMinPlayers &&
           mGame->getAuthenticatedPlayerCount() >= BadgeMinAuthenticated &&
           !player->hasBadge(S32(HatTrickBadge));
}

// ---- Goals (server) ----

void SoccerGameType::scoreGoal(Ship *ship, const StringTableEntry &name, S32 scorerTeam, const Point &pos,
                               S32 goalTeam, S32 score)
{
    // The offset makes the value unsigned for the wire: -2 travels as 0, team 0 as 2, and the
    // limit of 11 leaves room for team 9.
    const RangedU32<0, MaxSentGoalTeam> sentTeam(U32(goalTeam + S32(SentTeamOffset)));
    // Nobody touched the ball, so there is no score, and the current streak is left as it is.
    if (scorerTeam == NoTeamIndex)
    {
        s2cSoccerScoreMessage(GoalMessage, name, sentTeam, pos);
        return;
    }

    // A neutral scorer has no zone to attack, so its goals count as own goals in a team game
    // whatever zone they hit.
    const bool ownGoal = scorerTeam == NeutralTeamIndex || scorerTeam == goalTeam;
    ScoringEvent event = ScoreGoalEnemyTeam;
    U32 kind = GoalMessage;
    // Tested before the hostile zone, so an own goal keeps its event and message even there. In a
    // game without teams this branch is skipped.
    if (isTeamGame() && ownGoal)
    {
        event = ScoreGoalOwnTeam;
        kind = OwnGoalMessage;
    }
    else if (goalTeam == HostileTeamIndex)
        event = ScoreGoalHostileTeam;

    // The ship may be gone by the time its ball goes in; then the points go to the team alone.
    if (ship)
        updateScore(ship, event, score);
    else
        scoreEvent(nullptr, scorerTeam, event, score);

    s2cSoccerScoreMessage(kind, name, sentTeam, pos);

    // A goal without a ship or player neither extends nor breaks the streak.
    if (ClientInfo *player = ship ? ship->getClientInfo() : nullptr) updateGoalStreak(player, ownGoal);
}

void SoccerGameType::updateGoalStreak(ClientInfo *player, bool ownGoal)
{
    // Another scorer starts at 1, and an own goal sets the count to 0 with its scorer as the
    // streak's player. Goals by A, A, B, A thus count 1, 2, 1, 1.
    if (player != mGoalStreakScorer.getPointer() || ownGoal)
    {
        mGoalStreakScorer = player;
        mGoalStreak = ownGoal ? 0 : 1;
        return;
    }
    // The test is for equality, so a fourth goal in the same streak does not ask for the badge
    // again.
    if (++mGoalStreak == HatTrickGoals && earnsHatTrickBadge(player))
        awardBadge(HatTrickBadge, player->getName());
}

// ---- Goals (client) ----

SoccerGameType::GoalText SoccerGameType::getGoalText(U32 kind, const StringTableEntry &name, S32 goalTeam) const
{
    // Neutral and hostile have negative indices and no name to look up.
    const std::string teamName = goalTeam >= 0 ? mGame->getTeamName(goalTeam).getString() : "";
    const std::string scorer = name.getString();
    // An empty name means that no scorer is known, which leaves just the zone to describe.
    if (scorer.empty())
    {
        if (goalTeam >= 0) return {"A goal was scored on team " + teamName, "Goal!"};
        if (goalTeam == NeutralTeamIndex) return {"A goal was scored on a neutral goal!", "Goal!"};
        return {"A goal was scored on a hostile goal!", "Goal!"};
    }
    if (kind == OwnGoalMessage)
    {
        const char *plural = mGame->getTeamCount() == 2 ? "" : "s";
        return {scorer + " scored an own-goal, giving the other team" + plural + " a point!", "Own Goal!"};
    }
    // Comes before the test for a team game, because a hostile goal costs points in both kinds of
    // game.
    if (goalTeam == HostileTeamIndex)
        return {scorer + " scored a goal on a hostile goal (for negative points!)", "Negative Points!"};
    if (!isTeamGame()) return {scorer + " scored a goal!", "Goal!"};
    if (goalTeam == NeutralTeamIndex) return {scorer + " scored a goal on a neutral goal!", "Goal!"};
    return {scorer + " scored a goal on team " + teamName, "Goal!"};
}

TNL_IMPLEMENT_NETOBJECT_RPC(SoccerGameType, s2cSoccerScoreMessage,
                            (U32 msgIndex, StringTableEntry scorerName,
                             RangedU32<0, MaxSentGoalTeam> teamIndexPlusTwo, Point scorePos),
                            (msgIndex, scorerName, teamIndexPlusTwo, scorePos), TNL::NetClassGroupGameMask,
                            OrderedGuaranteed, ObjectCallToGhosts, 0)
{
    // Played before the hooks are looked up, so the sound does not depend on them.
    playClientSound(SoundFlagCapture);
    ClientGameHooks *hooks = clientHooks();
    if (!hooks) return;
    // Both sides are made signed before the subtraction; in unsigned arithmetic a sent 0 would
    // wrap instead of giving -2.
    const GoalText text = getGoalText(msgIndex, scorerName, S32(U32(teamIndexPlusTwo)) - S32(SentTeamOffset));
    hooks->displayMessage(ScoreMessageColor, "%s", text.message.c_str());
    // The player may have left before the message arrives; the effect then takes the neutral
    // colour.
    const ClientInfo *scorer = mGame->findClientInfo(scorerName);
    hooks->emitTextEffect(text.effect, getTeamColor(scorer ? scorer->getTeamIndex() : NeutralTeamIndex), scorePos);
}

} // namespace Vyn
