#include "game/items/PickupItem.h"

#include "client/media/render/ItemRenderers.h"
#include "client/media/sound/SFXProfile.h"
#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"

#include <algorithm>
#include <limits>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(RepairItem);
VYN_LEVEL_OBJECT_CLASS(RepairItem);
TNL_IMPLEMENT_NETOBJECT(EnergyItem);
VYN_LEVEL_OBJECT_CLASS(EnergyItem);

namespace
{
constexpr S32 RegenWordCount = 3; // x y regen
} // namespace

PickupItem::PickupItem(F32 radius, S32 regenSeconds) : Item(radius), mRepopTimer(0), mRepopDelay(regenSeconds)
{
    show();
    mNetFlags |= Ghostable;
    setRadius(PickupRadius);
}

U32 PickupItem::regenPeriodMs(S32 seconds)
{
    if (seconds <= 0) return 0;
    return U32(std::min<TNL::U64>(TNL::U64(seconds) * MsPerSecond, std::numeric_limits<U32>::max()));
}

void PickupItem::show()
{
    mIsVisible = true;
    markDirty(VisibleMask);
}

void PickupItem::hide()
{
    const U32 period = regenPeriodMs(mRepopDelay);
    mRepopTimer.reset(period, period);
    mIsVisible = false;
    markDirty(VisibleMask);
}

// ---- Touch and reappearance (server) ----

bool PickupItem::collide(VtObject *other)
{
    if (mIsVisible && !isGhost() && isShipType(other->getObjectTypeNumber()))
        if (Ship *ship = dynamic_cast<Ship *>(other)) touchedBy(ship);
    return false;
}

void PickupItem::touchedBy(Ship *ship)
{
    if (!pickup(ship)) return;
    hide();
    markDirty(PickedUpMask);
}

void PickupItem::idle(IdlePath path)
{
    if (mIsVisible || path != IdlePathServer) return;
    // A zero period stays at zero: such an item comes back only when shown.
    if (!mRepopTimer.update(getCurrentMove().time)) return;
    show();

    Game *game = getGame();
    if (!game) return;
    // The list is read again each step: a pickup may change it.
    for (S32 i = 0; i < game->getClientCount() && mIsVisible; i++)
    {
        Ship *ship = game->getClientInfo(i)->getShip<Ship>();
        if (ship && ship->isOnObject(this)) touchedBy(ship);
    }
}

// ---- Level line ----

bool PickupItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < 2 || !Item::processArguments(argc, argv, game)) return false;
    if (argc == RegenWordCount) mRepopDelay = std::max(Vyn::stoi(argv[2]), 0);
    return true;
}

std::string PickupItem::toLevelCode() const
{
    return Item::toLevelCode() + " " + itos(std::max(mRepopDelay, 0));
}

void PickupItem::fillAttributesVectors(TNL::Vector<std::string> &keys, TNL::Vector<std::string> &values) const
{
    keys.push_back("Regen");
    if (mRepopDelay == 0)
        values.push_back("None");
    else
        values.push_back(itos(mRepopDelay) + " sec" + (mRepopDelay == 1 ? "" : "s"));
}

// ---- Network ----

U32 PickupItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = Item::writeUpdate(connection, updateMask, stream);
    stream->writeFlag(mIsVisible);
    stream->writeFlag((updateMask & PickedUpMask) && updateMask != TNL::GhostConnection::AllUpdateBits);
    return pending;
}

void PickupItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    Item::readUpdate(connection, stream);
    mIsVisible = stream->readFlag();
    if (stream->readFlag()) onClientPickup();
}

void PickupItem::playPickupSound()
{
    if (mGame) mGame->playSoundEffect(SFXShipHeal, getPos());
}

// ---- RepairItem ----

RepairItem::RepairItem() : PickupItem(Radius, DefaultRegenSeconds)
{
    setObjectTypeNumber(TypeNumber::RepairItem);
}

bool RepairItem::pickup(Ship *ship)
{
    if (ship->getHealth() >= 1) return false;
    DamageInfo repair;
    repair.damageAmount = -RepairAmount;
    repair.damageType = DamageTypePoint;
    repair.damagingObject = this;
    ship->damageObject(&repair);
    return true;
}

void RepairItem::renderItem(const Point &pos)
{
    if (isVisible()) renderRepairItem(pos);
}

void RepairItem::renderDock()
{
    renderRepairItemShape(getPos(), true, nullptr, 1);
}

// ---- EnergyItem ----

EnergyItem::EnergyItem() : PickupItem(Radius, DefaultRegenSeconds)
{
    setObjectTypeNumber(TypeNumber::EnergyItem);
}

bool EnergyItem::pickup(Ship *ship)
{
    if (ship->getEnergy() >= Ship::EnergyMax) return false;
    ship->creditEnergy(EnergyAmount);
    if (GameConnection *connection = ship->isRobot() ? nullptr : ship->getControllingClient())
        connection->s2cCreditEnergy(EnergyAmount);
    return true;
}

void EnergyItem::renderItem(const Point &pos)
{
    if (isVisible()) renderEnergyItem(pos);
}

} // namespace Vyn
