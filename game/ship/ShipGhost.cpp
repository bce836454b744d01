// The ship's network form: what the server writes for each client that has
// the ship in scope, and what the client's ghost does with it. The
// controlling client predicts its own ship and gets its position, move and
// module flags only in a full update.
#include "game/ship/Ship.h"

#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/ControlObjectConnection.h"
#include "game/Game.h"
#include "game/GameTypeFace.h"
#include "game/objects/KeptCast.h"
#include "game/objects/MountableItem.h"
#include "game/objects/PointCompressor.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"

namespace Vyn
{

namespace
{
// An update with every bit set, against which writeUpdate tells a complete update from a warp
// during play.
constexpr U32 FullMask = 0xFFFFFFFF;
// Shown after a loadout change on a level with a loadout zone.
constexpr U32 LoadoutChangedHelpItem = 37;
constexpr U32 SfxTeleportIn = 36;
constexpr U32 SpawnTeleportEffect = 1;

// The connection's own control object: it predicts this ship itself.
bool isControlledThrough(TNL::GhostConnection *connection, const VtObject *object)
{
    // Asked for every ship a packet writes, on the same connection.
    static KeptCast<const ControlObjectConnection, TNL::GhostConnection> controlOf;
    const ControlObjectConnection *control = controlOf(connection);
    return control && control->getControlObject() == object;
}
} // namespace

// Returns the remaining shield time in whole steps, with 0 meaning no shield. Multiplying before
// dividing keeps the fraction that integer division would otherwise drop.
U32 Ship::spawnShieldToWire(U32 remainingMs)
{
    return ((remainingMs + SpawnShieldRounding) * SpawnShieldSteps) / SpawnShieldMs;
}

// Takes the step count less one, as writeUpdate sends it: 3 steps travel as 2 and come back as 3 *
// SpawnShieldMs / SpawnShieldSteps. The result is a multiple of a step, not the exact time.
U32 Ship::spawnShieldFromWire(U32 value)
{
    return ((value + 1) * SpawnShieldMs) / SpawnShieldSteps;
}

// ---- Writer (server) ----

U32 Ship::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // The sections and flags from here to the end have to stay in the order readUpdate reads them.
    // The stream carries no labels, so one bit too many or too few garbles whatever follows.
    if (isInitialUpdate())
    {
        const ClientInfo *clientInfo = getClientInfo();
        // A ship without a player sends an empty entry, which the reader takes as nobody to look
        // up.
        stream->writeStringTableEntry(clientInfo ? clientInfo->getName() : StringTableEntry());
        for (const TNL::SafePtr<MountableItem> &item : mMountedItems)
        {
            const S32 index = item && connection ? connection->getGhostIndex(item) : -1;
            if (index == -1) continue; // not ghosted there (yet)
            stream->writeFlag(true);
            stream->writeInt(U32(index), GhostIndexBitCount);
        }
        // Ends the list of mounted items: each index is preceded by a true flag, and this false
        // one stops the reader's loop.
        stream->writeFlag(false);
    }

    if (stream->writeFlag(updateMask & ChangeTeamMask)) writeTeam(stream);
    if (stream->writeFlag(updateMask & LoadoutMask))
    {
        for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
            stream->writeInt(U32(mLoadout.getModule(slot)), LoadoutSlotBitCount);
        for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount; slot++)
            stream->writeInt(U32(mLoadout.getWeapon(slot)), LoadoutSlotBitCount);
    }

    // An exploded ship sends neither respawn, shield nor health; the reader sets the health to 0
    // by itself.
    if (!stream->writeFlag(mHasExploded))
    {
        if (stream->writeFlag(updateMask & (RespawnMask | SpawnShieldMask)))
        {
            // The respawn bit alone is not enough. A client that gets the ship in scope after the
            // warp-in has ended sees no arrival effect.
            stream->writeFlag((updateMask & RespawnMask) && mWarpInTimer.getCurrent() > 0);
            const U32 shield = spawnShieldToWire(mSpawnShieldTimer.getCurrent());
            // The flag already says the count is not 0, so sending it less one uses the whole
            // range of the bits.
            if (stream->writeFlag(shield != 0)) stream->writeInt(shield - 1, SpawnShieldBitCount);
        }
        if (stream->writeFlag(updateMask & HealthMask)) stream->writeFloat(mHealth, HealthBitCount);
    }

    // A full mask also contains the warp bit without any warp having happened. The flag can stay
    // false then, since a live ship's respawn section makes the reader snap anyway.
    stream->writeFlag((updateMask & WarpMask) && updateMask != FullMask);
    stream->writeFlag((updateMask & TeleportMask) && !(updateMask & ItemIdMask));

    if (!(updateMask & ItemIdMask) && isControlledThrough(connection, this))
    {
        // Stands for the position, move, primary and secondary flags that the reader still
        // expects. A new section below needs another false flag here.
        for (S32 i = 0; i < 4; i++)
            stream->writeFlag(false);
        return 0;
    }

    // Sends the drawn state, which the server carries forward between the moves of a controlling
    // player.
    if (stream->writeFlag(updateMask & PositionMask))
    {
        writeConnectionPoint(connection, getRenderPos(), stream);
        writeCompressedVelocity(getRenderVel(), MaxCompressedSpeed, stream);
    }
    if (stream->writeFlag(updateMask & MoveMask)) mCurrentMove.pack(stream, nullptr, false);
    // One bit for each module type, not for each slot, so the reader needs no loadout to assign
    // them.
    if (stream->writeFlag(updateMask & ModulePrimaryMask))
        for (S32 t = 0; t < ModuleCount; t++)
            stream->writeFlag(isModulePrimaryActive(t));
    if (stream->writeFlag(updateMask & ModuleSecondaryMask))
        for (S32 t = 0; t < ModuleCount; t++)
            stream->writeFlag(isModuleSecondaryActive(t));
    // Nothing is held back: no mask bits are returned for a later packet.
    return 0;
}

// ---- Reader (client) ----

void Ship::readFirstUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    const StringTableEntry name = stream->readStringTableEntry();
    // The player record and the ship are linked both ways. If the name is empty or unknown here,
    // the ship stays without a player record.
    if (Game *owner = game())
        if (ClientInfo *clientInfo = name.isNull() ? nullptr : owner->findClientInfo(name))
        {
            mClientInfo = clientInfo;
            clientInfo->setShip(this);
        }

    // The validity test ends the loop when the packet has run out, where flags no longer mean
    // anything.
    while (stream->readFlag() && stream->isValid())
    {
        const S32 index = S32(stream->readInt(GhostIndexBitCount));
        // An index of no ghost, or of something that cannot be carried, is skipped.
        if (MountableItem *item =
                connection ? dynamic_cast<MountableItem *>(connection->ghostAt(index)) : nullptr)
            item->mountToShip(this);
    }
}

void Ship::readLoadoutUpdate(TNL::BitStream *stream, bool firstUpdate)
{
    bool hadSensor = false;
    bool hasSensor = false;
    for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
    {
        // The old module is looked at before its slot is overwritten. A Sensor that just moves
        // from slot 0 to slot 1 therefore counts as had and has, and the zoom does not start
        // again.
        if (mLoadout.getModule(slot) == ModuleSensor) hadSensor = true;
        S32 module = S32(stream->readInt(LoadoutSlotBitCount));
        // Three bits can say 7, which is no module.
        if (!isValidModuleType(module)) module = ModuleNone;
        mLoadout.setModule(slot, module);
        if (module == ModuleSensor) hasSensor = true;
    }
    if (hadSensor != hasSensor && !firstUpdate) mSensorZoomTimer.reset();
    // The weapons are read before the return for a missing game, so the stream stands at the next
    // section in either case.
    for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount; slot++)
        mLoadout.setWeapon(slot, S32(stream->readInt(LoadoutSlotBitCount)));

    Game *owner = game();
    if (!owner) return;
    if (isLocalPlayerShip(owner))
    {
        ClientGameHooks *client = owner->getClientHooks();
        if (!mLoadout.hasModule(ModuleEngineer)) client->quitEngineerHelper();
        client->showNewLoadout(mLoadout);
    }
    if (!firstUpdate && owner->getGameType() && owner->levelHasLoadoutZone())
        owner->addInlineHelpItem(LoadoutChangedHelpItem);
}

void Ship::readModuleFlags(TNL::BitStream *stream, bool primary)
{
    for (S32 t = 0; t < ModuleCount; t++)
    {
        const bool active = stream->readFlag();
        if (!primary)
        {
            mLoadout.setModuleSecondaryActive(t, active);
            continue;
        }
        // Compared before the new state is stored, or the change would go unnoticed. The new fade
        // gets the time the old one had already used: a cloak with 0.3 of its fade left has alpha
        // 0.3, and the reversed fade starts at 0.7, which again gives 1 - 0.7 = 0.3.
        if (t == ModuleCloak && active != isModulePrimaryActive(t))
            mCloakFadeTimer.reset(CloakFadeMs - mCloakFadeTimer.getCurrent(), CloakFadeMs);
        mLoadout.setModulePrimaryActive(t, active);
    }
}

void Ship::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    const bool firstUpdate = isInitialUpdate();
    Game *owner = game();
    ClientGameHooks *client = clientHooks();
    bool warp = false;
    bool respawned = false;
    bool positionChanged = false;

    if (firstUpdate) readFirstUpdate(connection, stream);
    if (stream->readFlag()) readTeam(stream);
    if (stream->readFlag()) readLoadoutUpdate(stream, firstUpdate);

    if (stream->readFlag())
    {
        mHealth = 0;
        // The effect and the collision change happen once per death, however often the flag
        // arrives. A ship already dead in its first update shows no explosion.
        if (!mHasExploded)
        {
            mHasExploded = true;
            disableCollision();
            if (!firstUpdate && client) client->emitShipExplosion(getRenderPos());
        }
        if (isLocalPlayerShip(owner)) client->quitEngineerHelper();
    }
    else
    {
        // A ghost can come back to life: the first update without the exploded flag makes it solid
        // again.
        if (mHasExploded)
        {
            enableCollision();
            mHasExploded = false;
        }
        if (stream->readFlag())
        {
            respawned = stream->readFlag();
            // An update of the shield alone also passes here and snaps the drawn ship to its
            // position.
            warp = true;
            const U32 shieldMs =
                stream->readFlag() ? spawnShieldFromWire(stream->readInt(SpawnShieldBitCount)) : 0;
            mSpawnShieldTimer.reset(shieldMs, shieldMs);
        }
        if (stream->readFlag()) mHealth = stream->readFloat(HealthBitCount);
    }

    if (stream->readFlag()) warp = true;
    if (stream->readFlag()) mTeleportEffectTimer.reset(TeleportEffectMs, TeleportEffectMs);

    if (stream->readFlag())
    {
        Point pos, vel;
        readConnectionPoint(connection, pos, stream);
        readCompressedVelocity(vel, MaxCompressedSpeed, stream);
        setActualPos(pos);
        setActualVel(vel);
        positionChanged = true;
    }
    if (stream->readFlag())
    {
        mCurrentMove.clear();
        mCurrentMove.unpack(stream, false);
    }
    if (stream->readFlag()) readModuleFlags(stream, true);
    if (stream->readFlag()) readModuleFlags(stream, false);

    setActualAngle(mCurrentMove.angle);
    // The velocity, move and module flags have to be read by now, because processMove uses all
    // three, Turbo for its speed limit. A round trip of 120 ms moves the ship on by 60 ms.
    if (positionChanged && !mIsRobot && connection)
    {
        // Extrapolated to the present: half a round trip on the last move.
        mCurrentMove.time = U32(connection->getRoundTripTime() / 2);
        processMove(StateActual);
    }

    // Comes after the extrapolation, so the drawn ship jumps to the present position and not to
    // the older one in the packet. Clearing the trails avoids a streak across the gap.
    if (warp)
    {
        mSmoothing = false;
        copyMoveState(StateActual, StateRender);
        clearTrails();
    }
    else
        mSmoothing = true;

    // Restarting this timer makes the ship grow from scale 0 to full size, as the drawing code
    // derives its warp scale from it.
    if (respawned)
    {
        mTeleportEffectTimer.reset(TeleportEffectMs, TeleportEffectMs);
        if (client) client->emitTeleportInEffect(getActualPos(), SpawnTeleportEffect);
        if (owner) owner->playSoundEffect(SfxTeleportIn, getActualPos());
    }
}

} // namespace Vyn
