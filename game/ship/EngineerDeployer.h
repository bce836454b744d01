// An engineer's build: the placement check that the client runs for its
// preview and the server runs on a request, and the build itself. A ship
// with the Engineer module that carries a resource item builds a turret
// (kind 0) or a force-field projector (kind 1) on the wall it aims at, or a
// teleporter in two steps (kinds 2 and 3, through the level items'
// TeleporterBuilder). A deployer is made fresh for each attempt.
//
// Messages are the system's own texts; a failed check leaves the game as it
// was. Main thread only.
#pragma once

#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::Vector;

class ClientInfo;
class GridDatabase;
class Ship;
class TeleporterBuilder;

enum EngineerKind : S32
{
    EngineerTurret = 0,
    EngineerForceField = 1,
    EngineerTeleporterEntrance = 2,
    EngineerTeleporterExit = 3,
};

inline constexpr const char *NeedResourceMessage = "!!! Need resource item to use Engineer module";
inline constexpr const char *NeedEnergyMessage = "!!! Not enough energy to engineer an object";
inline constexpr const char *NoWallMessage = "!!! Could not find a suitable wall for mounting the item";
inline constexpr const char *BlockedSiteMessage = "!!! Cannot deploy item at this location";
inline constexpr const char *CrossingFieldMessage =
    "!!! Cannot deploy forcefield where it could cross another.";
inline constexpr const char *NearWallMessage =
    "!!! Cannot deploy forcefield where it will pass too close to a wall";
inline constexpr const char *OverTurretMessage =
    "!!! Cannot deploy forcefield over a non-destructible turret";
inline constexpr const char *DeployFailedMessage = "Error deploying object.";

// The wall must lie this near ahead; teleporters go this far ahead.
constexpr F32 EngineerWallRayLength = 100;
constexpr F32 EngineerTeleporterDistance = 99;
// A new field keeps this clear of other projectors, and this clear of walls
// on each side of its centre line.
constexpr F32 ProjectorCrossingMargin = 5;
constexpr F32 WallClearanceHalfWidth = 50.5f;

// Empty when the ship carries a resource item and has the Engineer
// module's use cost in energy; else the message saying which is missing.
std::string checkEngineerResources(const Ship *ship);

// Where the object of the kind would go: kinds 0 and 1 one unit in front of
// the wall hit within EngineerWallRayLength (false when none), with the
// wall's normal turned towards the ship; kinds 2 and 3 ahead of the ship.
bool findDeployPoint(const Ship *ship, S32 kind, Point &position, Point &normal);

// No deploy obstacle's collision polygon meets the body.
bool deployAreaIsClear(const Vector<Point> &body, GridDatabase *database);
// The long sides (corners 0-1, 2-3) of a field rectangle meet the polygon.
bool fieldEdgesCross(const Vector<Point> &field, const Vector<Point> &polygon);

class EngineerDeployer
{
  public:
    // teleporters: what kinds 2 and 3 need; without it they fail.
    explicit EngineerDeployer(TeleporterBuilder *teleporters = nullptr) : mTeleporters(teleporters) {}

    // The checks in order; on false getErrorMessage says why (empty for a
    // kind above 3).
    bool canDeploy(GridDatabase *database, Ship *ship, S32 kind);
    const std::string &getErrorMessage() const { return mErrorMessage; }
    const Point &getDeployPosition() const { return mDeployPosition; }
    const Point &getDeployNormal() const { return mDeployNormal; }

    // Server, after canDeploy passed on this deployer: builds the object
    // for the player's ship, spends its resource item and marks it built.
    bool deployEngineeredItem(ClientInfo *player, S32 kind);

  private:
    bool fieldCanDeploy(GridDatabase *database, Ship *ship);
    bool deployTeleporterExit(Ship *ship, ClientInfo *player);

    Point mDeployPosition;
    Point mDeployNormal;
    std::string mErrorMessage;
    TeleporterBuilder *mTeleporters; // not owned
};

// Server: the player's build request. Checks, builds, counts, answers the
// player and charges the Engineer module's energy; a refusal goes to the
// player as an error line, and a build that fails gives the energy back.
bool engineerDeployObject(ClientInfo *player, S32 kind, TeleporterBuilder *teleporters = nullptr);

} // namespace Vyn
