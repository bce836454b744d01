// Where and when ships spawn, what a ship's death does to the game, and the
// base rule of who may damage whom.
#include "game/gametypes/GameType.h"

#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/objects/ObjType.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/Ship.h"
#include "game/ship/Weapons.h"
#include "tnl/tnlRandom.h"

namespace Vyn
{

namespace
{
// Gives null for a missing object and also for an owner that is not a player record, so callers
// need a single null test.
ClientInfo *ownerRecordOf(const VtObject *object)
{
    return object ? dynamic_cast<ClientInfo *>(object->getOwner<TNL::Object>()) : nullptr;
}
} // namespace

// ---- Damage ----

bool GameType::objectCanDamageObject(VtObject *damager, VtObject *target) const
{
    TNL::Object *targetOwner = target->getOwner<TNL::Object>();
    // The null test on the damager has to come first, because the rest of the condition and the
    // code below dereference it. A target without an owner can be damaged by anything.
    if (!damager || !targetOwner || damager->getObjectTypeNumber() == TypeNumber::Asteroid) return true;

    // Objects that are no shot (a weapon number past the table) hurt their
    // own and, in a team game, not their team mates.
    const S32 weapon = getWeaponOfProjectile(damager);
    // Both table lookups below stand behind this flag, so a weapon number outside the table never
    // reaches getWeaponInfo.
    const bool isShot = isValidWeaponType(weapon);
    // Ownership is settled before teams, since a player is also on his own team. A shot whose
    // damageSelf is 0 spares its owner, while an owned object that is no shot hurts him.
    if (damager->getOwner<TNL::Object>() == targetOwner)
        return !isShot || getWeaponInfo(weapon).damageSelf != 0;
    // A spy bug can be destroyed by a team mate whatever the weapon's canDamageTeammate says.
    // One's own spy bug was already decided by the ownership test above.
    if (damager->getTeam() != target->getTeam() || target->getObjectTypeNumber() == TypeNumber::SpyBug)
        return true;
    // Without teams, equal team numbers do not make two players allies.
    if (!isTeamGame()) return true;
    return isShot && getWeaponInfo(weapon).canDamageTeammate;
}

// ---- Spawn points ----

TNL::Vector<VtObject *> GameType::getSpawnPoints(U8 objectType, S32 team) const
{
    TNL::Vector<VtObject *> spawns;
    const bool teamGame = isTeamGame();
    for (DatabaseObject *object : *mGame->getGameObjDatabase()->getObjectList())
    {
        if (object->getObjectTypeNumber() != objectType) continue;
        VtObject *spawn = static_cast<VtObject *>(object); // the game holds only game objects
        // Neutral spawns serve every team. For team 1 in a team game, spawns of team 1 and neutral
        // ones pass and those of team 0 do not; NoTeamIndex asks for them all.
        if (!teamGame || team == NoTeamIndex || spawn->getTeam() == team || spawn->getTeam() == NeutralTeamIndex)
            spawns.push_back(spawn);
    }
    return spawns;
}

// Picks at random among the usable ship spawns and falls back to the origin when the team index is
// out of range or nothing matches, so the caller gets a position in every case.
Point GameType::pickSpawnPoint(S32 team) const
{
    if (team < 0 || team >= mGame->getTeamCount()) return Point(0, 0);
    const TNL::Vector<VtObject *> spawns = getSpawnPoints(TypeNumber::ShipSpawn, team);
    if (spawns.empty()) return Point(0, 0);
    // The remainder is taken unsigned so that the index cannot turn negative, and the empty test
    // above prevents a division by zero. With 3 spawns, a random value of 7 gives index 1.
    return spawns[S32(TNL::Random::readU32() % U32(spawns.size()))]->getPos();
}

// ---- Spawning ----

bool GameType::spawnShipForClient(ClientInfo *client)
{
    // A false result means that the client was held back or that a robot has no ship. Neither
    // delay exit touches the respawn timer.
    if (client->isSpawnDelayed()) return false;
    if (client->shouldDelaySpawn())
    {
        client->setSpawnDelayed(true);
        return false;
    }

    const Point pos = pickSpawnPoint(client->getTeamIndex());
    // This spawn takes the place of a pending respawn, so the countdown is dropped.
    client->getRespawnTimer().clear();

    if (client->isRobot())
    {
        // A robot keeps its ship object from one life to the next, so the ship is reused here
        // instead of being created.
        Ship *ship = client->getShip<Ship>();
        if (!ship) return false;
        // The record's team may have changed since the last life, as moveClientToTeam sets it just
        // before calling here, so the ship is brought into line first.
        ship->setTeam(client->getTeamIndex());
        spawnRobotShip(ship);
        return true;
    }

    Ship *ship = new Ship(client, client->getTeamIndex(), pos, false);
    if (GameConnection *connection = client->getConnection()) connection->setControlObject(ship);
    ship->setOwner(client);
    ship->addToGame(mGame, mGame->getGameObjDatabase());

    // With loadout zones in the level, a ship that appears on top of one is made to collide with
    // it here, so the zone acts at once rather than waiting for the ship to touch it.
    if (levelHasLoadoutZone())
    {
        client->updateLoadout(false, mEngineerEnabled, true);
        TNL::Vector<DatabaseObject *> zones;
        mGame->getGameObjDatabase()->findObjects(TypeNumber::LoadoutZone, zones);
        for (DatabaseObject *zone : zones)
            if (ship->isOnObject(static_cast<VtObject *>(zone))) static_cast<VtObject *>(zone)->collide(ship);
    }
    else
        client->updateLoadout(true, mEngineerEnabled, false);
    return true;
}


// ---- Deaths ----

void GameType::onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager)
{
    if (mGameOver || !victim) return;
    // A winning kill ends the game, which may drop the victim as idle.
    RefPtr<ClientInfo> held = victim;
    // Null both for a death without a damager and for a damager that no player owns;
    // onKilledWithoutKiller then tells those cases apart.
    ClientInfo *killer = ownerRecordOf(damager);
    victim->addDeath();
    const StringTableEntry killString = damager ? damager->getKillString() : StringTableEntry();

    if (killer)
    {
        // The suicide test must precede the team test, because a player always shares his own team
        // and would otherwise be booked for a team kill. In a game without teams, two players with
        // the same team index still count as enemies.
        if (killer == victim)
        {
            killer->getStatistics().addSuicide();
            scorePlayerEvent(killer, KillSelf, 0);
        }
        else if (isTeamGame() && killer->getTeamIndex() == victim->getTeamIndex())
        {
            killer->getStatistics().addTeamKill();
            scorePlayerEvent(killer, KillTeammate, 0);
        }
        else
        {
            killer->addKill();
            scorePlayerEvent(killer, KillEnemy, 0);
        }
        s2cKillMessage(victim->getName(), killer->getName(), killString);
    }
    else
    {
        onKilledWithoutKiller(victim, ship, damager);
        s2cKillMessage(victim->getName(), StringTableEntry(), killString);
    }
    // The wait starts at the death, whichever branch scored it.
    victim->getRespawnTimer().reset(RespawnDelayMs, RespawnDelayMs);
}

// The order of the tests decides who bears the event: the victim for no damager or an asteroid,
// then the damager's team, and last the victim again for a turret's shot.
void GameType::onKilledWithoutKiller(ClientInfo *victim, Ship *ship, VtObject *damager)
{
    if (!damager)
    {
        scorePlayerEvent(victim, KillSelf, 0);
        return;
    }
    if (damager->getObjectTypeNumber() == TypeNumber::Asteroid)
    {
        scorePlayerEvent(victim, KilledByAsteroid, 0);
        return;
    }
    const S32 team = damager->getTeam();
    if (team >= 0 && team < mGame->getTeamCount() && isTeamGame())
    {
        // The event goes to the team that owns the damager. If team 1's object kills a ship of
        // team 1, team 1 gets KillTeammate; if it kills a ship of team 0, team 1 gets KillEnemy.
        scoreTeamEvent(team, team == ship->getTeam() ? KillTeammate : KillEnemy, 0);
        return;
    }
    // Reached when the damager has no valid team or the game has no teams. Unless the shot came
    // from a turret, nothing is scored.
    VtObject *shooter = getShooterOfFiredShot(damager);
    if (shooter && shooter->getObjectTypeNumber() == TypeNumber::Turret)
        scorePlayerEvent(victim, KilledByTurret, 0);
}

// ---- Player flags told to every client ----

void GameType::onSpawnDelayChanged(ClientInfo *client)
{
    s2cSetIsSpawnDelayed(client->getName(), client->isSpawnDelayed());
}

void GameType::onEngineeringTeleporterChanged(ClientInfo *client)
{
    s2cSetPlayerEngineeringTeleporter(client->getName(), client->isEngineeringTeleporter());
}

void GameType::setRemoteSpawnDelayed(const StringTableEntry &name, bool delayed)
{
    // Records are matched by name, and a name without a record is ignored.
    if (ClientInfo *record = mGame->findClientInfo(name)) record->setSpawnDelayed(delayed);
}

void GameType::setRemoteEngineering(const StringTableEntry &name, bool engineering)
{
    if (ClientInfo *record = mGame->findClientInfo(name)) record->setEngineeringTeleporter(engineering);
}

} // namespace Vyn
