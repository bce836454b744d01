// Weapon selection and firing. The server and the controlling client both
// spend energy and fire time on each move; only the server makes the shots.
#include "game/ship/Ship.h"

#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/Statistics.h"
#include "game/ship/Weapons.h"

#include <cmath>

namespace Vyn
{

Point Ship::getAim() const
{
    const F32 angle = getActualAngle();
    return Point(std::cos(angle), std::sin(angle));
}

void Ship::setActiveWeaponIndex(S32 index)
{
    mLoadout.setActiveWeaponIndex(index);
    if (isGhost())
        if (ClientGameHooks *client = clientHooks())
            client->showActiveWeapon(mLoadout.getActiveWeaponIndex());
}

void Ship::selectWeapon(S32 index)
{
    const S32 slots = LoadoutTracker::WeaponSlotCount;
    setActiveWeaponIndex(((index % slots) + slots) % slots);
}

void Ship::selectNextWeapon()
{
    setActiveWeaponIndex(mLoadout.getActiveWeaponIndex() + 1);
}

void Ship::selectPrevWeapon()
{
    // From slot 0 this stays at 0 (the unsigned modulo), on both sides.
    setActiveWeaponIndex(mLoadout.getActiveWeaponIndex() - 1);
}

void Ship::fireWeapon()
{
    const S32 dt = S32(mCurrentMove.time);
    if (mFireTimer > 0) mFireTimer -= dt;
    // A negative fire time survives only while the trigger is held.
    if (!mCurrentMove.fire && mFireTimer < 0) mFireTimer = 0;
    mFireDecloakTimer.update(U32(dt));

    const S32 weapon = mLoadout.getActiveWeapon();
    const Game *owner = game();
    const ClientInfo *clientInfo = getClientInfo();
    if (!owner || !owner->getGameType() || !mCurrentMove.fire) return;
    if (clientInfo && clientInfo->isShipSystemsDisabled()) return;
    if (!isValidWeaponType(weapon)) return;

    const WeaponInfo info = getWeaponInfo(weapon);
    Statistics *statistics = getStatistics();
    while (mFireTimer <= 0 && mEnergy >= info.minEnergy)
    {
        mEnergy -= info.energyDrain;
        mFireDecloakTimer.reset(FireDecloakMs, FireDecloakMs);
        if (statistics) statistics->countShot(U32(weapon));
        if (!isGhost())
            createWeaponProjectiles(weapon, getAim(), getActualPos(), getActualVel(), 0, FireOffset, this);
        mFireTimer += S32(info.fireDelay);
        if (mSpawnShieldTimer.getCurrent() > 0)
        {
            // Firing ends spawn protection.
            markDirty(SpawnShieldMask);
            mSpawnShieldTimer.clear();
        }
    }
}

} // namespace Vyn
