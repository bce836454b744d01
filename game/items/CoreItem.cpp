/*
 * Keeps a core's health as ten separate panel values, while the place of each panel follows from
 * the game clock alone. On the server, damage and repair both enter through damageObject, which
 * marks the changed panels for the next update and calls destroy once their sum is 0. writeUpdate
 * and readUpdate carry coarse panel values with the destroyed and attacked flags. On the client a
 * panel that drops to 0 throws debris as it is read, and idleClient runs the heartbeat, the sparks
 * and the later explosions. In a core game the object joins the game type's list when added and
 * leaves it in its destructor.
 */
#include "game/items/CoreItem.h"

#include "core/Colors.h"
#include "core/StringUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/items/CoreGameType.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"

#include <cmath>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(CoreItem);
VYN_LEVEL_OBJECT_CLASS(CoreItem);

namespace
{
constexpr F32 TwoPi = 6.28318531f;
// 36 degrees. Panel i covers the arc from i to i + 1 of these, counted from the core's current
// angle.
constexpr F32 PanelArc = TwoPi / CoreItem::PanelCount;
// Later explosions land up to this far from the centre on each axis.
constexpr F32 ExplosionScatter = 70.7f;
// With n explosions already shown, gain, blast and size each drop by n steps: gains 1, 0.75, 0.5,
// blasts 600, 500, 400 and sizes 4, 3, 2. A fifth explosion would have gain 0 and size 0, so the
// steps limit how far ExplosionCount can grow.
constexpr F32 ExplosionGainStep = 0.25f;
constexpr F32 BlastSize = 600;
constexpr F32 BlastSizeStep = 100;
constexpr F32 ExplosionSize = 4;
// Sparks of dead panels fly in this share of each 100 ms of real time.
constexpr U32 SparkPeriodMs = 100;
constexpr U32 SparkWindowMs = 20;
constexpr F32 SparkSpeed = 100;
constexpr F32 SparkGrey = 0.2f;
constexpr U32 SparkMinLifeMs = 500;
constexpr U32 SparkLifeRangeMs = 1000;
constexpr U32 DebrisMinChunks = 5;
constexpr U32 DebrisMaxChunks = 15;
constexpr U32 DebrisMinLifeMs = 2500;
constexpr U32 DebrisMaxLifeMs = 3000;
constexpr F32 DebrisSpeed = 150;
constexpr F32 DebrisChunkSize = 6;

F32 randomIn(F32 low, F32 high)
{
    return low + TNL::Random::readF() * (high - low);
}

// Panel 0 is 0x20 and panel 9 is 0x4000, above the attacked and destroyed bits. The panel must be
// 0 to PanelCount - 1.
U32 panelMask(S32 panel)
{
    return CoreItem::FirstPanelMask << panel;
}
} // namespace

// Item gets the large Radius of 200; what ships and shots strike is the smaller circle of
// getCollisionCircle.
CoreItem::CoreItem() : Item(Radius)
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::Core);
    setStartingHealth(DefaultHealth);
}

CoreItem::CoreItem(lua_State *L) : CoreItem()
{
    // The profile is the row of luaArgs that matched: 0 for no arguments, 1 for point and team, 2
    // with a health as well. The delegated constructor has already set the default health, which
    // rows 0 and 1 keep.
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    if (profile >= 1)
    {
        setPosFromLua(L, 1);
        setTeamFromLua(L, 2);
    }
    if (profile == 2) setFullHealthFromLua(L, 3);
}

// ---- Lua face ----

const char *const CoreItem::luaClassName = "CoreItem";
const LuaMethod<CoreItem> CoreItem::luaMethods[] = {
    {"getCurrentHealth", &CoreItem::lua_getCurrentHealth},
    {"getFullHealth", &CoreItem::lua_getFullHealth},
    {"setFullHealth", &CoreItem::lua_setFullHealth},
    {nullptr, nullptr},
};
// The order of the constructor rows matters, as the constructor tests the row number.
const LuaFunctionProfile CoreItem::luaArgs[] = {
    {"constructor",
     {{{Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::Num, Arg::End}}, 3}},
    {"setFullHealth", {{{Arg::Num, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(CoreItem, Item);

void CoreItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void CoreItem::setFullHealthFromLua(lua_State *L, S32 index)
{
    // Every panel update divides by it.
    const F32 health = argToFloat(L, index);
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(health > 0)) throw LuaException(NonPositiveHealthMessage);
    setStartingHealth(health);
}

S32 CoreItem::lua_getCurrentHealth(lua_State *L)
{
    F32 sum = 0;
    for (S32 i = 0; i < PanelCount; i++)
        sum += mPanelHealth[i];
    return pushFloatResult(L, sum * HealthScale);
}

S32 CoreItem::lua_getFullHealth(lua_State *L)
{
    return pushFloatResult(L, mStartingHealth * HealthScale);
}

// Refills the panels as well, dead ones included, because setStartingHealth does.
S32 CoreItem::lua_setFullHealth(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setFullHealth");
    setFullHealthFromLua(L, 1);
    return 0;
}

S32 CoreItem::lua_setTeam(lua_State *L)
{
    // Read before the base call changes it; moveCoreScore needs both teams to take the point from
    // one and give it to the other.
    const S32 oldTeam = getTeam();
    VtObject::lua_setTeam(L);
    Game *game = getGame();
    if (CoreGameType *core = game ? dynamic_cast<CoreGameType *>(game->getGameType<GameType>()) : nullptr)
        core->moveCoreScore(oldTeam, getTeam());
    return 0;
}

// A core that was never added has no game, and other game types fail the cast; neither has a list
// to leave.
CoreItem::~CoreItem()
{
    Game *game = getGame();
    if (CoreGameType *core = game ? dynamic_cast<CoreGameType *>(game->getGameType<GameType>()) : nullptr)
        core->removeCore(this);
}

// The default of 40 is stored as 0.04 and gives each panel 0.004, so a weapon damage of 4 uses up
// one panel.
void CoreItem::setStartingHealth(F32 health)
{
    mStartingHealth = health / HealthScale;
    mPanelFullHealth = mStartingHealth / PanelCount;
    for (F32 &panel : mPanelHealth)
        panel = mPanelFullHealth;
}

F32 CoreItem::getHealth() const
{
    F32 sum = 0;
    for (F32 panel : mPanelHealth)
        sum += panel;
    // The check avoids dividing by 0 when the stored full health is 0.
    return mStartingHealth > 0 ? sum / mStartingHealth : 0;
}

// ---- Geometry ----

U32 CoreItem::gameClock() const
{
    Game *game = getGame();
    const GameType *gameType = game ? game->getGameType<GameType>() : nullptr;
    // Without a game or game type the clock stays at 0, so the core is laid out unturned.
    return gameType ? gameType->getElapsedGameTimeInMs() : 0;
}

CoreItem::PanelGeometry CoreItem::getPanelGeometry() const
{
    return getPanelGeometry(gameClock());
}

CoreItem::PanelGeometry CoreItem::getPanelGeometry(U32 gameTimeMs) const
{
    PanelGeometry geometry;
    // The mask works as a remainder only because the turn is a power of two, so PanelTurnMask must
    // stay PanelTurnMs - 1. At 4096 ms the core has made a quarter turn, and at 20480 ms it is
    // back at the same angle.
    geometry.angle = F32(gameTimeMs & PanelTurnMask) / PanelTurnMs * TwoPi;
    const Point centre = getPos();
    for (S32 i = 0; i < PanelCount; i++)
    {
        const F32 a = geometry.angle + F32(i) * PanelArc;
        geometry.corners[i] = centre + Point(std::cos(a), std::sin(a)) * PanelRadius;
    }
    for (S32 i = 0; i < PanelCount; i++)
    {
        // Edge i joins corners i and i + 1; the remainder closes the ring from corner 9 to corner
        // 0.
        const Point &next = geometry.corners[(i + 1) % PanelCount];
        geometry.edgeMidpoints[i] = (geometry.corners[i] + next) * 0.5f;
        geometry.repairPoints[i] = geometry.edgeMidpoints[i] * RepairPointShare + centre * (1 - RepairPointShare);
    }
    return geometry;
}

// Takes the angle from the centre relative to corner 0 and counts whole arcs. With the core turned
// by 50 degrees, a point at 10 degrees gives -40, wrapped to 320; 320 / 36 is 8.9, so panel 8. The
// angle must come from the same moment as the hit.
S32 CoreItem::panelAt(const Point &centre, const Point &point, F32 geometryAngle)
{
    F32 angle = std::atan2(point.y - centre.y, point.x - centre.x) - geometryAngle;
    angle = std::fmod(angle, TwoPi);
    // fmod keeps the sign of its input, so a negative angle has to be lifted into the range before
    // the division.
    if (angle < 0) angle += TwoPi;
    const S32 panel = S32(angle / PanelArc);
    return panel < PanelCount ? panel : PanelCount - 1; // rounding at 2 pi
}

bool CoreItem::isInReach(const PanelGeometry &geometry, S32 panel, const Point &pos) const
{
    const Point &a = geometry.corners[panel];
    const Point &b = geometry.corners[(panel + 1) % PanelCount];
    return pos.distSquared(a) < RepairReachSquared || pos.distSquared(b) < RepairReachSquared;
}

// The circle ignores the turn and the dead panels: a core stays solid all round until it is
// destroyed.
bool CoreItem::getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const
{
    centre = getPos();
    radius = CollisionRadius;
    return true;
}

Vector<Point> CoreItem::getRepairLocations(const Point &repairOrigin)
{
    Vector<Point> locations;
    const PanelGeometry geometry = getPanelGeometry();
    // The same test as in repair, and the two must agree, or a ship would be shown points that it
    // cannot mend.
    for (S32 i = 0; i < PanelCount; i++)
        if (mPanelHealth[i] > 0 && mPanelHealth[i] < mPanelFullHealth && isInReach(geometry, i, repairOrigin))
            locations.push_back(geometry.repairPoints[i]);
    return locations;
}

// ---- Damage (server) ----

void CoreItem::repair(const Point &repairer, F32 amount)
{
    const PanelGeometry geometry = getPanelGeometry();
    for (S32 i = 0; i < PanelCount; i++)
    {
        // A dead panel is skipped for good: repair can top up a living panel but never bring one
        // back.
        if (mPanelHealth[i] <= 0 || mPanelHealth[i] >= mPanelFullHealth) continue;
        if (!isInReach(geometry, i, repairer)) continue;
        // The amount is negative, so subtracting it adds health: -2 raises the panel by 0.002, up
        // to its full value.
        mPanelHealth[i] = std::min(mPanelHealth[i] - amount / HealthScale, mPanelFullHealth);
        markDirty(panelMask(i));
    }
}

void CoreItem::damageObject(DamageInfo *info)
{
    if (mDestroyed || info->damageAmount == 0) return;
    VtObject *source = info->damagingObject;
    if (info->damageAmount < 0)
    {
        // Repair comes before the team test below, so that test does not limit who may mend the
        // core. Without a source there is no position to measure reach from, and nothing happens.
        if (source) repair(source->getPos(), info->damageAmount);
        return;
    }
    if (source && source->getTeam() == getTeam()) return;

    // Point damage is placed where it struck. Other damage with a source counts from the source's
    // position, so it wears down the panel that faces the source.
    const Point hit = source && info->damageType != DamageTypePoint ? source->getPos() : info->collisionPoint;
    const S32 panel = panelAt(getPos(), hit, getPanelGeometry().angle);
    if (mPanelHealth[panel] > 0)
    {
        // Damage beyond what the panel has left is lost, not passed to its neighbours. The clamp
        // to exactly 0 also lets the sum in getHealth reach 0.
        mPanelHealth[panel] = std::max(0.0f, mPanelHealth[panel] - info->damageAmount / HealthScale);
        markDirty(panelMask(panel));
    }
    if (getHealth() <= 0)
    {
        // destroy may lead to this core's deletion, so return without touching a member.
        destroy(source);
        return;
    }
    // A hit on a dead panel also gets here: it takes no health but restarts the 600 ms of being
    // attacked.
    mAttackedTimer.reset(AttackedMs, AttackedMs);
}

void CoreItem::destroy(VtObject *destroyer)
{
    // Set first, so that damageObject ignores hits during the deletion delay and the core is
    // scored once.
    mDestroyed = true;
    deleteObject(DeletionDelayMs);
    markDirty(DestroyedMask);
    disableCollision();
    // Last: the game may end here, and a server left empty by it loads the
    // next level, which deletes this core.
    Game *game = getGame();
    if (CoreGameType *core = game ? dynamic_cast<CoreGameType *>(game->getGameType<GameType>()) : nullptr)
        core->coreDestroyed(destroyer ? destroyer->getOwner<ClientInfo>() : nullptr, getTeam(), 1);
}

// ---- Game ----

void CoreItem::onAddedToGame(ObjectHost *host)
{
    Item::onAddedToGame(host);
    if (!isGhost()) setScopeAlways();
    // The team is read at this moment, so it must be set before the core is added; lua_setTeam
    // moves the point on a later change.
    if (CoreGameType *core = dynamic_cast<CoreGameType *>(getGame()->getGameType<GameType>()))
        core->addCore(this, getTeam());
}

void CoreItem::idle(IdlePath path)
{
    const U32 timeDelta = getCurrentMove().time;
    if (path == IdlePathClientRemote)
    {
        idleClient(timeDelta);
        return;
    }
    // No panel changes when the timer runs out, so the end of the attack needs a mark of its own
    // or clients would not be told. A stopped timer is skipped, which keeps the mark to one per
    // attack.
    if (path == IdlePathServer && mAttackedTimer.getCurrent() != 0 && mAttackedTimer.update(timeDelta))
        markDirty(AttackedMask);
}

void CoreItem::idleClient(U32 timeDelta)
{
    // A destroyed core explodes and, until it is deleted, still beats and
    // sparks from its dead panels.
    if (mDestroyed)
    {
        if (mExplosionTimer.getCurrent() != 0) mExplosionTimer.update(timeDelta);
        // onDestroyedOnClient has shown the first explosion and started the timer, so this adds
        // the second and third, about 600 ms apart and before the core is deleted.
        if (mExplosionTimer.getCurrent() == 0 && mExplosionCount < ExplosionCount)
        {
            emitNextExplosion();
            mExplosionTimer.reset(ExplosionIntervalMs, ExplosionIntervalMs);
        }
    }
    if (mHeartbeatTimer.update(timeDelta))
    {
        if (Game *game = getGame()) game->playSoundEffect(SoundHeartbeat, getPos());
        const F32 f = getHealth();
        // The beat quickens with the square of the lost health: 2000 ms when full, 500 + 1500 *
        // 0.25 = 875 ms at half, 500 ms at none.
        const U32 next = HeartbeatMinMs + U32(F32(HeartbeatRangeMs) * f * f);
        mHeartbeatTimer.reset(next, next);
    }
    // Only frames that fall in the first 20 ms of each 100 throw sparks, which ties their number
    // to the clock and the frame rate.
    if (TNL::getRealMilliseconds() % SparkPeriodMs < SparkWindowMs) emitPanelSparks();
}

void CoreItem::emitPanelSparks()
{
    Game *game = getGame();
    if (!game) return;
    const PanelGeometry geometry = getPanelGeometry();
    const Point centre = getPos();
    for (S32 i = 0; i < PanelCount; i++)
    {
        if (mPanelHealth[i] > 0) continue;
        Point direction = geometry.edgeMidpoints[i] - centre;
        direction.normalize(SparkSpeed);
        // Taken after normalizing, so both vectors have length 100 and the spark leaves at 200 to
        // 500 outward with -20 to 80 sideways.
        const Point side(direction.y, -direction.x);
        const Point vel = direction * randomIn(2, 5) + side * randomIn(-0.2f, 0.8f);
        const U32 life = SparkMinLifeMs + TNL::Random::readI(0, SparkLifeRangeMs);
        game->emitSpark(centre, vel, Color(SparkGrey), life, 0);
    }
}

void CoreItem::emitNextExplosion()
{
    Game *game = getGame();
    ClientGameHooks *hooks = game ? game->getClientHooks() : nullptr;
    const F32 n = F32(mExplosionCount);
    Point pos = getPos();
    // The first explosion sits on the centre. For later ones, 70.7 on both axes is a distance of
    // 100, so they stay within the ring of corners.
    if (mExplosionCount > 0)
        pos += Point(randomIn(-ExplosionScatter, ExplosionScatter), randomIn(-ExplosionScatter, ExplosionScatter));
    if (game) game->playSoundEffect(SoundExplode, pos, Point(0, 0), 1 - n * ExplosionGainStep);
    if (hooks)
    {
        hooks->emitBlast(pos, BlastSize - n * BlastSizeStep);
        const Color team = getColor();
        const Color colors[] = {Colors::red,  team, Colors::white, team, Colors::blue,   team,
                                Colors::white, team, Colors::yellow, team, Colors::white, team};
        hooks->emitExplosion(pos, ExplosionSize - n, colors, sizeof(colors) / sizeof(colors[0]));
    }
    // Counted last, since the position, gain and sizes above all use the number shown before this
    // one.
    mExplosionCount++;
}

void CoreItem::emitPanelDebris(S32 panel)
{
    Game *game = getGame();
    ClientGameHooks *hooks = game ? game->getClientHooks() : nullptr;
    const PanelGeometry geometry = getPanelGeometry();
    const Point &a = geometry.corners[panel];
    const Point &b = geometry.corners[(panel + 1) % PanelCount];
    const Point centre = getPos();
    if (hooks)
    {
        Vector<Point> shape;
        shape.push_back(Point(-DebrisChunkSize, -DebrisChunkSize));
        shape.push_back(Point(DebrisChunkSize, 0));
        shape.push_back(Point(-DebrisChunkSize, DebrisChunkSize));
        Point outward = geometry.edgeMidpoints[panel] - centre;
        outward.normalize(DebrisSpeed);
        // Each chunk flies straight out from the panel at 75 to 225, whichever line it starts on.
        const auto chunk = [&](const Point &pos) {
            const S32 life = S32(TNL::Random::readI(DebrisMinLifeMs, DebrisMaxLifeMs));
            hooks->emitDebrisChunk(shape, getColor(), pos, outward * randomIn(0.5f, 1.5f), life,
                                   randomIn(0, TwoPi), randomIn(-10, 10));
        };
        // One batch starts along the panel's edge, and the second on the line from its midpoint to
        // the centre.
        const U32 alongEdge = TNL::Random::readI(DebrisMinChunks, DebrisMaxChunks);
        for (U32 i = 0; i < alongEdge; i++)
            chunk(a + (b - a) * TNL::Random::readF());
        const U32 inward = TNL::Random::readI(DebrisMinChunks, DebrisMaxChunks);
        for (U32 i = 0; i < inward; i++)
            chunk(geometry.edgeMidpoints[panel] + (centre - geometry.edgeMidpoints[panel]) * TNL::Random::readF());
    }
    if (game) game->playSoundEffect(SoundPanelExplode, geometry.edgeMidpoints[panel]);
}

// Runs once per core, guarded by mDestroyed in readUpdate. Collision is switched off here too, to
// match the server.
void CoreItem::onDestroyedOnClient()
{
    mDestroyed = true;
    disableCollision();
    mExplosionCount = 0;
    emitNextExplosion();
    mExplosionTimer.reset(ExplosionIntervalMs, ExplosionIntervalMs);
}

// ---- Level line ----

bool CoreItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < MinLevelWords) return false;
    // A health that is not above 0 would divide every panel update by 0.
    const F32 health = Vyn::stof(argv[1]);
    // Refused before anything is set, so a bad health leaves team and panels as they were.
    if (!(health > 0)) return false;
    setTeam(Vyn::stoi(argv[0]));
    setStartingHealth(health);
    return Item::processArguments(argc - 2, argv + 2, game);
}

// Health goes back to level units, and the words follow the order in which processArguments reads
// them.
std::string CoreItem::toLevelCode() const
{
    return appendId(getNetClassRep()->getClassName()) + " " + itos(getTeam()) + " " +
           ftos(mStartingHealth * HealthScale) + " " + geomToLevelCode();
}

void CoreItem::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    keys.push_back("Health");
    // Rounded because the scaling can leave a float just under the whole number, which a plain
    // cast would cut to one less.
    values.push_back(itos(S32(std::lround(mStartingHealth * HealthScale))));
}

// ---- Network ----

U32 CoreItem::panelHealthBits(F32 health, F32 fullHealth)
{
    // A full health too small for a float (from a tiny one) leaves no steps.
    const F32 ratio = fullHealth > 0 ? health / fullHealth : 0;
    if (!(ratio > 0)) return 0;
    if (ratio >= 1) return PanelHealthSteps;
    // Rounds down, so 15 means a full panel: half health is 7.5 and goes out as 7.
    U32 bits = U32(ratio * F32(PanelHealthSteps));
    // A living panel must not be sent as 0, which the client takes for dead: a ratio of 0.05 gives
    // 0.75, cut to 0 and raised to 1.
    if (ratio > 0 && bits == 0) bits = 1;
    return std::min(bits, PanelHealthSteps);
}

// Field order and flags must match readUpdate exactly. A destroyed core sends no panel values, and
// the attacked flag goes out with every update.
U32 CoreItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = Item::writeUpdate(connection, updateMask, stream);
    if (stream->writeFlag(updateMask & (TeamMask | ItemIdMask))) writeTeam(stream);
    if (!stream->writeFlag(mDestroyed))
    {
        for (S32 i = 0; i < PanelCount; i++)
            if (stream->writeFlag(updateMask & panelMask(i)))
                stream->writeInt(panelHealthBits(mPanelHealth[i], mPanelFullHealth), PanelHealthBitCount);
    }
    stream->writeFlag(mAttackedTimer.getCurrent() != 0);
    return pending;
}

void CoreItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    Item::readUpdate(connection, stream);
    if (stream->readFlag()) readTeam(stream);
    if (stream->readFlag())
    {
        // With all panels at 0, the whole ring sparks and the heart beats at its fastest until
        // deletion.
        for (F32 &panel : mPanelHealth)
            panel = 0;
        // The flag comes again with any later update, so only the first one starts the explosions.
        if (!mDestroyed) onDestroyedOnClient();
    }
    else
    {
        for (S32 i = 0; i < PanelCount; i++)
        {
            if (!stream->readFlag()) continue;
            const bool wasAlive = mPanelHealth[i] > 0;
            // The value is a share of the client's own full panel health, so it does not need the
            // server's full health: 7 becomes 7/15 of a panel.
            mPanelHealth[i] = F32(stream->readInt(PanelHealthBitCount)) / F32(PanelHealthSteps) * mPanelFullHealth;
            if (wasAlive && mPanelHealth[i] <= 0) emitPanelDebris(i);
        }
    }
    mUnderAttack = stream->readFlag();
}

// ---- Drawing ----

void CoreItem::renderItem(const Point &pos)
{
    if (mDestroyed) return;
    // Built by the same function that damageObject uses to find the struck panel, so the drawn
    // panels and the hit test share one layout.
    const PanelGeometry geometry = getPanelGeometry();
    CorePanelGeometry panels;
    for (S32 i = 0; i < PanelCount; i++)
    {
        panels.corners[i] = geometry.corners[i];
        panels.midpoints[i] = geometry.edgeMidpoints[i];
    }
    renderCore(pos, getColor(), gameClock(), panels, mPanelHealth, mPanelFullHealth);
}

void CoreItem::renderDock()
{
    renderCoreSimple(getPos(), Colors::white, 10);
}

void CoreItem::renderEditor(F32 scale, bool snappingToWallCorners)
{
    renderCoreSimple(getPos(), getColor(), Radius);
}

} // namespace Vyn
