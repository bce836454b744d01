// The object each kind of shot makes. No projectile class is linked into
// this build, so every shot makes none.
#include "game/ship/Weapons.h"

namespace Vyn
{

VtObject *newShotObject(const WeaponShot &shot, VtObject *shooter)
{
    return nullptr;
}

} // namespace Vyn
