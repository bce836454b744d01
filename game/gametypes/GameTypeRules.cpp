// The rules summary of the -rules option, and the game types' display names.
#include "game/gametypes/GameType.h"

#include "game/objects/WeaponInfo.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Vyn
{

namespace
{
// Prints the rules summary to standard output and lists the game types' display names. printRules
// writes the weapon table, then makes a temporary object of each game type it can create by class
// name and hands it to printGameType. The score table is read from that object's own
// getEventPoints, so it shows the values the scoring code works with. The helpers here turn
// capability flags and points into text; the case where both kinds of game are possible is tested
// first, since either single test would also match it.
const char *gameKindText(const GameType &gameType)
{
    if (gameType.canBeIndividualGame() && gameType.canBeTeamGame()) return "Individual or Teams";
    if (gameType.canBeIndividualGame()) return "Individual only";
    if (gameType.canBeTeamGame()) return "Team only";
    return "Configuration Error!";
}

// NotApplicablePoints is a marker and not an amount, so it becomes "N/A", while a real zero prints
// as "0".
std::string pointsText(S32 points)
{
    return points == NotApplicablePoints ? "N/A" : std::to_string(points);
}

void printWeapons()
{
    std::printf("Projectiles:\n\n");
    for (S32 weapon = 0; weapon < WeaponCount; weapon++)
    {
        const WeaponInfo info = getWeaponInfo(weapon);
        std::printf("Name: %s \n", info.name.getString());
        std::printf("\tEnergy Drain: %d\n", info.energyDrain);
        std::printf("\tVelocity: %d\n", S32(info.projectileVelocity));
        std::printf("\tLifespan (ms): %d\n", info.projectileLifeTime);
        std::printf("\tDamage: %2.2f\n", F64(info.damage));
        std::printf("\tDamage To Self Multiplier: %2.2f\n", F64(info.damageSelf));
        std::printf("\tCan Damage Teammate: %s\n", info.canDamageTeammate ? "Yes" : "No");
    }
}

void printGameType(const GameType &gameType)
{
    std::printf("Game type: %s [%s]\n", gameType.getGameTypeName().c_str(), gameKindText(gameType));
    // The line break for both answers comes with the next heading, which starts with one.
    std::printf("Configure ship: %s", gameType.canConfigureShipByRespawning()
                                          ? "By respawning (no need for loadout zones)"
                                          : "By entering loadout zone");
    std::printf("\nEvent: Individual Score / Team Score\n");
    std::printf("====================================\n");
    for (S32 event = 0; event < ScoringEventCount; event++)
    {
        const S32 individual = gameType.getEventPoints(IndividualScore, ScoringEvent(event), 0);
        const S32 team = gameType.getEventPoints(TeamScore, ScoringEvent(event), 0);
        // An event is left out only when neither column applies; with one applicable side the row
        // stays and the other side reads "N/A".
        if (individual == NotApplicablePoints && team == NotApplicablePoints) continue;
        std::printf("%s: %s / %s\n", getScoringEventName(event), pointsText(individual).c_str(),
                    pointsText(team).c_str());
    }
    std::printf("\n\n");
}
} // namespace

// The position in the list equals the game type id, so no id may be skipped here, unlike in
// printRules.
TNL::Vector<std::string> GameType::getDisplayNameList()
{
    TNL::Vector<std::string> names;
    for (S32 id = 0; id < GameTypeCount; id++)
        names.push_back(getGameTypeNameFromId(id));
    return names;
}

void printRules()
{
    std::printf("\n\n");
    std::printf("Vantrel rules\n");
    std::printf("================\n\n");
    printWeapons();
    std::printf("\n\n");
    std::printf("Game Types:\n\n");
    // Every game-type class of the registry that this program holds, in
    // registry order. The run-and-exit command comes before the network
    // classes are set up.
    if (!TNL::NetClassRep::isInitialized()) TNL::NetClassRep::initialize();
    for (S32 id = 0; id < GameTypeCount; id++)
    {
        TNL::Object *object = TNL::NetClassRep::createByName(getGameTypeClassName(id));
        // A successful cast passes ownership to the unique_ptr, which frees the object at the end
        // of each round.
        std::unique_ptr<GameType> gameType(dynamic_cast<GameType *>(object));
        if (!gameType)
        {
            // The cast failed, so nothing owns the object yet; when createByName gave null, this
            // delete does nothing.
            delete object;
            continue;
        }
        printGameType(*gameType);
    }
    std::fflush(stdout);
}

} // namespace Vyn
