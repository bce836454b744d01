// What a client shows of a ship: its transparency under the cloak as the
// local player sees it, the Sensor's warning, engine trails, thrust sparks,
// module sounds, and what it hands the ship renderer.
#include "game/ship/Ship.h"

#include "core/Colors.h"
#include "core/MathUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/objects/MountableItem.h"
#include "media/render/ShipRenderer.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
// Compared with a squared length, so a ship slower than 0.1 units per second counts as resting and
// leaves neither trail points nor sparks.
constexpr F32 MinThrustEffectSpeedSquared = 0.01f;
// Sparks leave from this far behind each side of the hull, this fast.
constexpr F32 SparkBackOffset = 13;
constexpr F32 SparkSpeed = 100;
constexpr F32 SparkSpread = 5;
constexpr F32 SparkLifeMs = 1500;
// A side emits when its share of the thrust exceeds both of these.
constexpr F32 MinSideThrust = 0.1f;
constexpr F32 MinSideThrustShare = 0.2f;
constexpr S32 SparkKind = 0;

} // namespace

// Takes the opacity of the cloak fade first, then adjusts it for who is looking. Without a viewer
// the plain fade is the answer.
F32 Ship::getRenderAlpha(const Ship *viewer) const
{
    // The timer counts down, so a cloaking ship follows it from 1 to 0 and a decloaking one climbs
    // from 0 to 1. Once it has run out, a cloaked ship has alpha 0 and an uncloaked one alpha 1.
    const F32 fade = mCloakFadeTimer.getFraction();
    const F32 alpha = isModulePrimaryActive(ModuleCloak) ? fade : 1 - fade;

    // The player's own ship, and a teammate's in a team game, stays at least this visible however
    // deep the cloak.
    if (viewer == this || (viewer && viewer->getTeam() == getTeam() && inTeamGame()))
        return std::max(alpha, TeammateMinAlpha);
    // The Sensor matters just for ships already fainter than SensorAlpha, so an uncloaked ship
    // keeps its full opacity.
    if (!viewer || !viewer->isModulePrimaryActive(ModuleSensor) || alpha >= SensorAlpha) return alpha;

    const F32 distanceSquared = viewer->getActualPos().distSquared(getActualPos());
    if (distanceSquared >= SensorRangeSquared) return alpha;
    if (distanceSquared < SensorFullRangeSquared) return SensorAlpha;
    // Falls from 1 at the full range to 0 at the outer range, measured in squared distances.
    // Midway between the two squares it is 0.5, and squaring that leaves a quarter of SensorAlpha.
    const F32 falloff =
        (SensorRangeSquared - distanceSquared) / (SensorRangeSquared - SensorFullRangeSquared);
    return SensorAlpha * falloff * falloff;
}

// The roles are the reverse of getRenderAlpha: here this ship carries the Sensor and the viewer
// wears the cloak. render() turns a true result into a ring around this ship, and a null viewer
// gives false.
bool Ship::canSeeCloakedShip(const Ship *viewer) const
{
    return viewer && viewer->isModulePrimaryActive(ModuleCloak) && hasModule(ModuleSensor) &&
           viewer->getActualPos().distSquared(getActualPos()) < SensorRangeSquared;
}

void Ship::emitThrustEffects()
{
    Game *owner = game();
    if (!owner || mHasExploded || getActualVel().lenSquared() < MinThrustEffectSpeedSquared) return;
    // Laid before the cloak test, so a cloaked ship still leaves a trail, of its own type, but
    // throws no sparks.
    emitTrailPoints();
    if (isModulePrimaryActive(ModuleCloak)) return;

    Point thrust(mCurrentMove.x, mCurrentMove.y);
    // Input such as (1, 1) has length 1.41 and is cut to 1, while a weaker push keeps its length
    // and has to pass the share tests with it.
    if (thrust.len() > 1) thrust.normalize();
    const F32 thrustLength = thrust.len();
    const F32 angle = getRenderAngle();
    const Point ahead(std::cos(angle), std::sin(angle));
    const Point directions[] = {ahead, -ahead, Point(ahead.y, -ahead.x), Point(-ahead.y, ahead.x)};
    const bool turbo = isModulePrimaryActive(ModuleTurbo);

    for (const Point &direction : directions)
    {
        // The dot product tells how far the thrust points this way. With angle 0 and thrust (1, 0)
        // the shares are 1, -1, 0 and 0, so just the forward direction passes and its sparks fly
        // out behind the hull. A thrust at 45 degrees gives 0.71 ahead and 0.71 to one side, so
        // two sides emit.
        const F32 share = direction.dot(thrust);
        if (share <= MinSideThrust || share < MinSideThrustShare * thrustLength) continue;
        const Point pos = getRenderPos() - direction * SparkBackOffset;
        const Point spread(TNL::Random::readF() * SparkSpread, TNL::Random::readF() * SparkSpread);
        const Color color = turbo ? Colors::white : Color(1, TNL::Random::readF(), 0);
        owner->emitSpark(pos, -direction * SparkSpeed + spread, color,
                         U32(TNL::Random::readF() * SparkLifeMs), SparkKind);
    }
}

void Ship::emitTrailPoints()
{
    const ShipShapeInfo *shape = getShipShape(mShapeIndex);
    if (!shape || shape->trailCount <= 0) return;

    // The hull points as drawn: rotated with the ship and scaled while it warps in.
    const F32 angle = getRenderAngle();
    const F32 warpScale = F32(TeleportEffectMs - mTeleportEffectTimer.getCurrent()) / TeleportEffectMs;
    // A shape's trailCount has to fit this capacity, because the loop below fills the array by
    // that count.
    Point points[ShipTrailPointCapacity];
    for (S32 i = 0; i < shape->trailCount; i++)
        points[i] = shape->trailPoints[i].rotate(angle) * warpScale;

    // The caller has already turned away ships that barely move, so there is a direction to
    // normalize.
    Point heading = getActualVel();
    heading.normalize();
    const Point normals[TrailCount] = {Point(heading.y, -heading.x), Point(-heading.y, heading.x)};
    S32 chosen[TrailCount];
    // Finds for each side of the flight path the hull point that sticks out furthest. Heading (1,
    // 0) gives the normals (0, -1) and (0, 1), and on a tie the lower index stays.
    for (S32 t = 0; t < TrailCount; t++)
    {
        chosen[t] = 0;
        for (S32 i = 1; i < shape->trailCount; i++)
            if (points[i].dot(normals[t]) > points[chosen[t]].dot(normals[t])) chosen[t] = i;
    }
    // Each trail stays on the point it followed when the two choices cross.
    if (chosen[0] == mTrailPointIndex[1] || chosen[1] == mTrailPointIndex[0]) std::swap(chosen[0], chosen[1]);

    const S32 type = isModulePrimaryActive(ModuleCloak)   ? TrailCloaked
                     : isModulePrimaryActive(ModuleTurbo) ? TrailTurbo
                                                          : TrailNormal;
    for (S32 t = 0; t < TrailCount; t++)
    {
        // Kept for the next call, which compares its choices with these to notice a crossing. If
        // the trails followed points 2 and 5 and the new choice is 5 and 2, the swap restores 2
        // and 5.
        mTrailPointIndex[t] = chosen[t];
        mTrails[t].update(getRenderPos() + points[chosen[t]], type);
    }
}

void Ship::updateTrails()
{
    for (FxTrail &trail : mTrails)
        trail.tick(mCurrentMove.time);
}

void Ship::clearTrails()
{
    for (FxTrail &trail : mTrails)
        trail.reset();
}

void Ship::render(S32 layerIndex)
{
    if (layerIndex == 0 || mHasExploded) return;
    Game *owner = game();
    const Ship *localShip = owner ? owner->getLocalPlayerShip() : nullptr;
    ClientGameHooks *client = clientHooks();

    ShipRenderInfo info;
    info.renderPos = getRenderPos();
    info.actualPos = getActualPos();
    // This carries the thrust input of the current move, not the speed the ship really has.
    info.velocity = Point(mCurrentMove.x, mCurrentMove.y);
    info.angle = getRenderAngle();
    info.turnAmount = angleDifference(mPrevAngle, info.angle);
    info.shapeIndex = mShapeIndex;
    info.color = getColor();
    info.alpha = getRenderAlpha(localShip);
    info.time = owner ? owner->getCurrentTime() : 0;
    info.warpScale = F32(TeleportEffectMs - mTeleportEffectTimer.getCurrent()) / TeleportEffectMs;
    if (const ClientInfo *player = getClientInfo())
    {
        info.name = player->getName().getString();
        info.underline = player->isAuthenticated();
        info.brackets = player->isBusy();
        info.placementRing = player->isEngineeringTeleporter();
        info.nameColorSelector = player->getKillStreak();
    }
    // The client's own ship: the one its connection controls, or every ship
    // when it has no connection to a server.
    info.hideName = !owner || !owner->getConnectionToServer() || localShip == this;
    info.showCoordinates = client && client->isShowingShipCoordinates();
    info.health = mHealth;
    info.radius = Radius;
    info.boost = isModulePrimaryActive(ModuleTurbo);
    info.rings[0] = isShieldActive();
    info.rings[1] = isModulePrimaryActive(ModuleRepair) && mHealth < 1;
    info.rings[2] = canSeeCloakedShip(localShip);
    info.rings[3] = hasModule(ModuleArmor);
    renderShip(layerIndex, info);
    // The timer ring, repair beams and mounted items belong to layer 1, so they are drawn once per
    // frame and not again on other layers.
    if (layerIndex != 1) return;

    if (mSpawnShieldTimer.getCurrent() > 0)
        renderShipTimerRing(info.renderPos, mSpawnShieldTimer.getCurrent(), info.time);
    if (isModulePrimaryActive(ModuleRepair) && info.alpha != 0)
    {
        Vector<Point> repairPoints;
        // A target may have vanished since it was found, hence the null test. The ship itself can
        // be in the list when it is damaged, but it gets no beam to itself.
        for (const TNL::SafePtr<VtObject> &target : mRepairTargets)
            if (VtObject *object = target.getPointer(); object && object != this)
                for (const Point &point : object->getRepairLocations(info.renderPos))
                    repairPoints.push_back(point);
        renderRepairBeams(info.renderPos, repairPoints, info.alpha);
    }
    for (const TNL::SafePtr<MountableItem> &item : mMountedItems)
        if (MountableItem *mounted = item.getPointer()) mounted->renderItemAlpha(info.renderPos, info.alpha);
}

void Ship::updateModuleSounds()
{
    if (ClientGameHooks *client = clientHooks())
        client->updateModuleSounds(this, getRenderPos(), getRenderVel(), mLoadout);
}

} // namespace Vyn
