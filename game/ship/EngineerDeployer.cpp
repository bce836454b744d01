/*
 * Turns an engineer's request into a turret, a force field projector or a teleporter. canDeploy
 * finds the site and keeps its point and normal in the deployer; deployEngineeredItem then builds
 * exactly there, so it must follow a successful canDeploy on the same deployer.
 * engineerDeployObject runs both, reports a refusal to the player, and after a success does the
 * statistics, the announcement and the charge. A teleporter takes two requests: the entrance costs
 * the resource and the energy, the exit only adds the destination.
 */
#include "game/ship/EngineerDeployer.h"

#include "core/GeomUtils.h"
#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameTypeFace.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/ForceFieldProjector.h"
#include "game/ship/Ship.h"
#include "game/ship/TeleporterFace.h"
#include "game/ship/Turret.h"

#include <cmath>
#include <iterator>

namespace Vyn
{

namespace
{
// The query results of one check, shared: checks never nest.
Vector<DatabaseObject *> gDeployCandidates;

const Vector<Point> *collisionPolyOf(DatabaseObject *object)
{
    return object->getCollisionPoly();
}

// The first candidate of the type test within the box whose collision
// polygon meets the polygon, except the one given.
DatabaseObject *firstIntersecting(GridDatabase *database, GridDatabase::TestFunc test,
                                  const Vector<Point> &polygon, const DatabaseObject *except = nullptr)
{
    gDeployCandidates.clear();
    // The bounding box only narrows the search; the polygon test decides, since a slanted polygon
    // fills just part of its box.
    database->findObjects(test, gDeployCandidates, Rect(polygon));
    for (DatabaseObject *object : gDeployCandidates)
        if (const Vector<Point> *poly = collisionPolyOf(object);
            object != except && poly && polygonsIntersect(*poly, polygon))
            return object;
    return nullptr;
}

bool isProjectorType(U8 typeNumber)
{
    return typeNumber == TypeNumber::ForceFieldProjector;
}

bool isTurretType(U8 typeNumber)
{
    return typeNumber == TypeNumber::Turret;
}

// Turrets that came with the level: engineers cannot build over them.
DatabaseObject *firstLevelTurretIn(GridDatabase *database, const Vector<Point> &band)
{
    gDeployCandidates.clear();
    database->findObjects(isTurretType, gDeployCandidates, Rect(band));
    for (DatabaseObject *object : gDeployCandidates)
    {
        auto *turret = dynamic_cast<Turret *>(object);
        // deployEngineeredItem marks what it builds as engineered, so turrets built by players do
        // not count here.
        if (turret && !turret->isEngineered() && polygonsIntersect(turret->getCollisionPolygon(), band))
            return object;
    }
    return nullptr;
}

// Indexed by the engineer kind, so the order must follow the kind numbers. canDeploy refuses kinds
// below 0 or above EngineerTeleporterExit, which keeps the index in range.
constexpr const char *EngineeredThingWords[] = {"turret", "force field", "teleport entrance",
                                                "teleport exit"};
constexpr const char *EngineeredMessage = "%e0 has engineered a %e1.";
constexpr U32 EngineeredMessageColor = 6; // pale green
constexpr U32 EngineeredMessageSound = 1; // none

S32 engineerUseCost()
{
    return getModuleInfo(ModuleEngineer).getUseCost();
}

// Sends nothing to robots, to players without a connection, or for an empty message, which
// canDeploy leaves when the kind is out of range.
void sendErrorLine(ClientInfo *player, const std::string &message)
{
    GameConnection *connection = player->getConnection();
    if (!player->isRobot() && connection && !message.empty())
        connection->s2cDisplayErrorMessage(StringTableEntry(message.c_str()));
}
} // namespace

// ---- The checks ----

std::string checkEngineerResources(const Ship *ship)
{
    if (!ship->isCarryingItem(TypeNumber::ResourceItem)) return NeedResourceMessage;
    if (ship->getEnergy() < engineerUseCost()) return NeedEnergyMessage;
    return std::string();
}

// Teleporters go a fixed distance ahead of the ship and leave normal untouched; turrets and
// projectors go where a ray along the aim meets a wall. False means that no wall was hit. Unknown
// kinds return true with position unset, and canDeploy refuses them right afterwards.
bool findDeployPoint(const Ship *ship, S32 kind, Point &position, Point &normal)
{
    const Point p = ship->getActualPos();
    const F32 angle = ship->getActualAngle();
    const Point aim(std::cos(angle), std::sin(angle));
    if (kind == EngineerTeleporterEntrance || kind == EngineerTeleporterExit)
    {
        position = p + aim * EngineerTeleporterDistance;
        return true;
    }
    if (kind != EngineerTurret && kind != EngineerForceField) return true;

    const Point end = p + aim * EngineerWallRayLength;
    F32 t;
    Point hitNormal;
    if (!ship->findObjectLOS(isWallType, StateActual, p, end, t, hitNormal)) return false;
    // Makes the normal face the ship: with aim (1, 0) and normal (1, 0) the dot product is 1, so
    // the normal becomes (-1, 0).
    if (hitNormal.dot(aim) > 0) hitNormal = hitNormal * -1;
    // t is the hit's share of the ray. If the ray ran from (0, 0) to (100, 0) with t 0.5 and
    // normal (-1, 0), the position would be (49, 0), just in front of the wall instead of on it.
    position = p + (end - p) * t + hitNormal;
    normal = hitNormal;
    return true;
}

bool deployAreaIsClear(const Vector<Point> &body, GridDatabase *database)
{
    return !firstIntersecting(database, isDeployObstacleType, body);
}

// Tests only the field's edges 0-1 and 2-3, not the two that join them. The field needs four
// points, and the two arguments cannot be swapped.
bool fieldEdgesCross(const Vector<Point> &field, const Vector<Point> &polygon)
{
    return polygonIntersectsSegment(polygon, field[0], field[1]) ||
           polygonIntersectsSegment(polygon, field[2], field[3]);
}

bool EngineerDeployer::canDeploy(GridDatabase *database, Ship *ship, S32 kind)
{
    mErrorMessage.clear();
    // The exit skips this check because the entrance already took the resource and the energy.
    if (kind != EngineerTeleporterExit)
    {
        mErrorMessage = checkEngineerResources(ship);
        if (!mErrorMessage.empty()) return false;
    }
    if (!findDeployPoint(ship, kind, mDeployPosition, mDeployNormal))
    {
        mErrorMessage = NoWallMessage;
        return false;
    }
    if (kind > EngineerTeleporterExit || kind < 0) return false;

    // Without a TeleporterBuilder no teleporter site counts as clear, so both teleporter kinds are
    // refused as blocked.
    bool clear;
    if (kind == EngineerTurret)
        clear = deployAreaIsClear(Turret::getTurretGeometry(mDeployPosition, mDeployNormal), database);
    else if (kind == EngineerForceField)
        clear = deployAreaIsClear(ForceFieldProjector::getProjectorGeometry(mDeployPosition, mDeployNormal),
                                  database);
    else
        clear = mTeleporters && mTeleporters->teleporterPlacementIsClear(mDeployPosition, database, ship);
    if (!clear)
    {
        mErrorMessage = BlockedSiteMessage;
        return false;
    }
    return kind != EngineerForceField || fieldCanDeploy(database, ship);
}

// Traces the field the projector would have, then refuses it for a projector body in its way, for
// another projector's field across it and, unless the game type lifts the limit, for a wall or a
// level turret close beside it. The first obstacle found sets the message.
bool EngineerDeployer::fieldCanDeploy(GridDatabase *database, Ship *ship)
{
    const Point start = getForceFieldStartPoint(mDeployPosition, mDeployNormal, 0);
    Point end;
    DatabaseObject *endObject;
    findForceFieldEnd(database, start, mDeployNormal, end, endObject);
    const Vector<Point> field = getForceFieldGeometry(start, end, 1);
    // A field along an axis gives a box without width or height; the margin also brings in
    // projectors standing beside the line.
    Rect near(start, end);
    near.expand(Point(ProjectorCrossingMargin, ProjectorCrossingMargin));

    gDeployCandidates.clear();
    database->findObjects(isProjectorType, gDeployCandidates, near);
    for (DatabaseObject *object : gDeployCandidates)
        if (const Vector<Point> *poly = collisionPolyOf(object); poly && fieldEdgesCross(field, *poly))
        {
            mErrorMessage = CrossingFieldMessage;
            return false;
        }

    // Every projector's field counts here, active or not.
    near.expand(Point(ForceFieldMaxLength, ForceFieldMaxLength));
    // The box has grown by ForceFieldMaxLength because a projector standing well away can still
    // send its field across this one.
    gDeployCandidates.clear();
    database->findObjects(isProjectorType, gDeployCandidates, near);
    for (DatabaseObject *object : gDeployCandidates)
    {
        auto *projector = dynamic_cast<ForceFieldProjector *>(object);
        if (!projector) continue;
        // The other field is worked out afresh from its projector's position and normal, so no
        // existing field object is needed.
        const Point otherStart = getForceFieldStartPoint(projector->getPos(), projector->getMountNormal(), 1);
        Point otherEnd;
        DatabaseObject *otherEndObject;
        findForceFieldEnd(projector->getDatabase(), otherStart, projector->getMountNormal(), otherEnd,
                          otherEndObject);
        if (fieldEdgesCross(getForceFieldGeometry(otherStart, otherEnd, 1), field))
        {
            mErrorMessage = CrossingFieldMessage;
            return false;
        }
    }

    Game *game = ship->getGame<Game>();
    GameTypeFace *gameType = game ? game->getGameType() : nullptr;
    // Lifts only the wall and turret limits below; crossing another field or projector is refused
    // in these games too.
    if (gameType && gameType->isEngineerUnrestricted()) return true;

    // The field's direction turned by a right angle and cut to the half width W: from (0, 0) to
    // (100, 0) it is (0, -W). The corners are then (0, -W), (100, -W), (100, W) and (0, W), in
    // order round the band.
    Point across(end.y - start.y, -(end.x - start.x));
    across.normalize(WallClearanceHalfWidth);
    Vector<Point> band;
    band.push_back(start + across);
    band.push_back(end + across);
    band.push_back(end - across);
    band.push_back(start - across);
    // The object the field ends on is left out, since it would meet the band and block fields that
    // reach a wall.
    if (firstIntersecting(database, isWallType, band, endObject))
    {
        mErrorMessage = NearWallMessage;
        return false;
    }
    if (firstLevelTurretIn(database, band))
    {
        mErrorMessage = OverTurretMessage;
        return false;
    }
    return true;
}

// ---- The build ----

bool EngineerDeployer::deployEngineeredItem(ClientInfo *player, S32 kind)
{
    Ship *ship = player ? player->getShip<Ship>() : nullptr;
    if (!ship) return false;

    VtObject *object = nullptr;
    switch (kind)
    {
    case EngineerTurret:
        object = new Turret(ship->getTeam(), mDeployPosition, mDeployNormal);
        break;
    case EngineerForceField:
        object = new ForceFieldProjector(ship->getTeam(), mDeployPosition, mDeployNormal);
        break;
    case EngineerTeleporterEntrance:
        object = mTeleporters ? mTeleporters->makeTeleporter(mDeployPosition, ship) : nullptr;
        if (object)
        {
            // The later exit request fetches the unfinished teleporter from the ship.
            ship->setEngineeringTeleporter(object);
            player->setShipSystemsDisabled(true);
            player->setEngineeringTeleporter(true);
        }
        break;
    case EngineerTeleporterExit:
        return deployTeleporterExit(ship, player);
    default:
        return false;
    }

    // The cast of a null object gives null, so this also covers a builder that made nothing;
    // deleting null does nothing.
    Engineerable *built = dynamic_cast<Engineerable *>(object);
    if (!built)
    {
        delete object;
        sendErrorLine(player, DeployFailedMessage);
        return false;
    }

    // Extent and owner are set before the object enters the game and its database.
    built->refreshExtent();
    object->setOwner(player);
    Game *game = ship->getGame<Game>();
    object->addToGame(game, game->getGameObjDatabase());

    // The resource leaves the ship only once the object stands, so a failed build does not cost
    // it. The built object receives it before onEngineerBuilt runs.
    MountableItem *resource = ship->unmountItem(TypeNumber::ResourceItem);
    ship->resetFastRecharge();
    built->setResource(resource);
    built->onEngineerBuilt();
    built->setEngineered(true);
    return true;
}

bool EngineerDeployer::deployTeleporterExit(Ship *ship, ClientInfo *player)
{
    auto *teleporter = dynamic_cast<TeleporterFace *>(ship->getEngineeringTeleporter());
    // Refuses an exit when the ship has no teleporter under construction, or when that one already
    // has a destination.
    if (!teleporter || teleporter->hasAnyDestination()) return false;
    teleporter->addDest(mDeployPosition);
    player->stopEngineeringTeleporter();
    return true;
}

// Returns true only when something was built or a teleporter was completed. The player must not be
// null. A missing ship or a game type without engineering is refused without a message.
bool engineerDeployObject(ClientInfo *player, S32 kind, TeleporterBuilder *teleporters)
{
    Ship *ship = player->getShip<Ship>();
    Game *game = player->getGame();
    GameTypeFace *gameType = game ? game->getGameType() : nullptr;
    if (!ship || !gameType || !gameType->isEngineerEnabled()) return false;

    EngineerDeployer deployer(teleporters);
    if (!deployer.canDeploy(game->getGameObjDatabase(), ship, kind))
    {
        sendErrorLine(player, deployer.getErrorMessage());
        return false;
    }

    // Stays null for robots, which therefore get none of the client messages below.
    GameConnection *connection = player->isRobot() ? nullptr : player->getConnection();
    if (!deployer.deployEngineeredItem(player, kind))
    {
        // The client spent the energy in its prediction.
        if (connection)
        {
            connection->s2cCreditEnergy(engineerUseCost());
            connection->s2cSetFastRechargeTime(ship->getFastRechargeTimer().getCurrent());
        }
        return false;
    }

    Statistics &statistics = player->getStatistics();
    // A teleporter counts once, at its exit; the entrance adds nothing.
    if (kind == EngineerTurret)
        statistics.addTurretEngineered();
    else if (kind == EngineerForceField)
        statistics.addForceFieldEngineered();
    else if (kind == EngineerTeleporterExit)
        statistics.addTeleporterEngineered();

    if (connection) connection->s2cEngineerResponseEvent(U32(kind));
    Vector<StringTableEntry> words;
    words.push_back(player->getName());
    words.push_back(StringTableEntry(EngineeredThingWords[kind]));
    gameType->broadcastMessage(EngineeredMessageColor, EngineeredMessageSound,
                               StringTableEntry(EngineeredMessage), words);
    // The energy is taken only after a success: a turret costs the 75000 of the Engineer row,
    // while the exit is free because the entrance paid.
    if (kind != EngineerTeleporterExit) ship->creditEnergy(-engineerUseCost());
    return true;
}

} // namespace Vyn
