// What a client shows of a ship: its transparency under the cloak as the
// local player sees it, the Sensor's warning, thrust sparks and module
// sounds. Drawing itself is the renderer's.
#include "game/ship/Ship.h"

#include "core/Colors.h"
#include "game/ClientGameHooks.h"
#include "game/Game.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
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

F32 Ship::getRenderAlpha(const Ship *viewer) const
{
    const F32 fade = mCloakFadeTimer.getFraction();
    const F32 alpha = isModulePrimaryActive(ModuleCloak) ? fade : 1 - fade;

    if (viewer == this || (viewer && viewer->getTeam() == getTeam() && inTeamGame()))
        return std::max(alpha, TeammateMinAlpha);
    if (!viewer || !viewer->isModulePrimaryActive(ModuleSensor) || alpha >= SensorAlpha) return alpha;

    const F32 distanceSquared = viewer->getActualPos().distSquared(getActualPos());
    if (distanceSquared >= SensorRangeSquared) return alpha;
    if (distanceSquared < SensorFullRangeSquared) return SensorAlpha;
    const F32 falloff =
        (SensorRangeSquared - distanceSquared) / (SensorRangeSquared - SensorFullRangeSquared);
    return SensorAlpha * falloff * falloff;
}

bool Ship::canSeeCloakedShip(const Ship *viewer) const
{
    return viewer && viewer->isModulePrimaryActive(ModuleCloak) && hasModule(ModuleSensor) &&
           viewer->getActualPos().distSquared(getActualPos()) < SensorRangeSquared;
}

void Ship::emitThrustEffects()
{
    Game *owner = game();
    if (!owner || mHasExploded || getActualVel().lenSquared() < MinThrustEffectSpeedSquared) return;
    if (isModulePrimaryActive(ModuleCloak)) return;

    Point thrust(mCurrentMove.x, mCurrentMove.y);
    if (thrust.len() > 1) thrust.normalize();
    const F32 thrustLength = thrust.len();
    const F32 angle = getRenderAngle();
    const Point ahead(std::cos(angle), std::sin(angle));
    const Point directions[] = {ahead, -ahead, Point(ahead.y, -ahead.x), Point(-ahead.y, ahead.x)};
    const bool turbo = isModulePrimaryActive(ModuleTurbo);

    for (const Point &direction : directions)
    {
        const F32 share = direction.dot(thrust);
        if (share <= MinSideThrust || share < MinSideThrustShare * thrustLength) continue;
        const Point pos = getRenderPos() - direction * SparkBackOffset;
        const Point spread(TNL::Random::readF() * SparkSpread, TNL::Random::readF() * SparkSpread);
        const Color color = turbo ? Colors::white : Color(1, TNL::Random::readF(), 0);
        owner->emitSpark(pos, -direction * SparkSpeed + spread, color,
                         U32(TNL::Random::readF() * SparkLifeMs), SparkKind);
    }
}

void Ship::updateModuleSounds()
{
    if (ClientGameHooks *client = clientHooks())
        client->updateModuleSounds(this, getRenderPos(), getRenderVel(), mLoadout);
}

} // namespace Vyn
