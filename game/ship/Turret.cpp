/*
 * Runs a wall gun from target search to shot, and carries its state through level text, drawing
 * and the network. On each server idle, findTarget asks leadTowards for the lead vector of every
 * candidate and keeps the shortest; aimAndFire turns the gun towards it and calls fire once the
 * gun is aligned and the fire timer has run out. The aim angle is the state these steps share with
 * the clients, sent under AimMask. It starts along the mount normal and returns there whenever the
 * geometry changes.
 */
#include "game/ship/Turret.h"

#include "core/Colors.h"
#include "core/MathUtils.h"
#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "game/ship/Weapons.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(Turret);
VYN_LEVEL_OBJECT_CLASS(Turret);

namespace
{
// The target search's candidates, shared by every turret: a search ends
// before another starts.
Vector<DatabaseObject *> gTurretCandidates;

constexpr const char *WeaponWordPrefix = "W=";
} // namespace

Turret::Turret() : EngineeredItem(NeutralTeamIndex, Point(0, 0), Point(1, 0))
{
    initialize();
}

Turret::Turret(S32 team, const Point &mountPoint, const Point &mountNormal)
    : EngineeredItem(team, mountPoint, mountNormal)
{
    initialize();
}

// Runs inside the constructors, where the closing onGeomChanged call reaches Turret's own version
// and sets the first aim angle from the normal given to the base.
void Turret::initialize()
{
    mFireTimer = Timer(0);
    setObjectTypeNumber(TypeNumber::Turret);
    mWeaponType = WeaponTurret;
    mNetFlags |= Ghostable;
    onGeomChanged();
}

// The normal must have length 1 for the sizes to hold. With m (0, 0) and n (1, 0), q is (0, -1)
// and the corners are (0, -25), (45, -10), (45, 10) and (0, 25).
Vector<Point> Turret::getTurretGeometry(const Point &m, const Point &n)
{
    const Point q(n.y, -n.x);
    Vector<Point> body;
    body.push_back(m + q * BaseHalfWidth);
    body.push_back(m + q * TopHalfWidth + n * Height);
    body.push_back(m - q * TopHalfWidth + n * Height);
    body.push_back(m - q * BaseHalfWidth);
    return body;
}

void Turret::onGeomChanged()
{
    mAimAngle = mMountNormal.angle();
    EngineeredItem::onGeomChanged();
}

void Turret::onAddedToGame(ObjectHost *game)
{
    EngineeredItem::onAddedToGame(game);
    // An angle set before the turret joins the game is overwritten here.
    mAimAngle = mMountNormal.angle();
}

// ---- Aiming and firing ----

bool Turret::leadTowards(VtObject *candidate, const Point &origin, Point &lead)
{
    const U8 type = candidate->getObjectTypeNumber();
    if (isShipType(type))
    {
        Ship *ship = dynamic_cast<Ship *>(candidate);
        if (ship && (!ship->isVisible(false) || ship->hasExploded())) return false;
    }
    // An item that is mounted on something is no target itself; a loose one is.
    if (isMountableType(type))
        if (auto *item = dynamic_cast<MountableItem *>(candidate); item && item->isMounted()) return false;
    if (candidate->getTeam() == getTeam()) return false;

    const WeaponInfo weapon = getWeaponInfo(mWeaponType);
    const F32 s = F32(weapon.projectileVelocity);
    const F32 maxTime = F32(weapon.projectileLifeTime) * 0.001f;
    const Point pos = candidate->getPos();
    const Point d = pos - origin;
    const Point v = candidate->getVel();
    F32 t;
    // Solves |d + v t| = s t for the time t in seconds at which a shot meets the moving target.
    // With d (300, 0), v zero and s 600, this is -360000 t² + 90000 = 0, so t is 0.5. A target
    // that cannot be met within the projectile's lifetime is skipped.
    if (!lowestQuadraticRootInRange(v.dot(v) - s * s, 2 * v.dot(d), d.dot(d), maxTime, t)) return false;

    // Relative to the origin and not normalized, because findTarget compares its length.
    lead = pos + v * t - origin;
    Point direction = lead;
    direction.normalize();
    // With unit vectors, -0.1 lets the gun aim up to about 96 degrees away from the normal.
    if (direction.dot(mMountNormal) <= MinLeadDot) return false;

    F32 time;
    Point normal;
    // The wall test runs to where the target is now, not to the lead point.
    if (findObjectLOS(isWallType, StateActual, origin, pos, time, normal)) return false;

    // Would the shot hit a friend before it gets there?
    const F32 range = s * F32(weapon.projectileLifeTime) / 1000;
    // The trace starts inside the turret's own body, 15 out of 45, so its collision is off
    // meanwhile. It must be on again before any return.
    disableCollision();
    DatabaseObject *first =
        findObjectLOS(isBurstTriggerType, StateActual, origin, origin + direction * range, time, normal);
    enableCollision();
    if (VtObject *hit = static_cast<VtObject *>(first); hit && hit->getTeam() == getTeam())
    {
        const Point toHit = hit->getPos() - origin;
        // A teammate blocks the shot just when its position is nearer than the lead point: at 200
        // against 300 it does, at 400 it does not.
        if (toHit.dot(toHit) < lead.dot(lead)) return false;
    }
    return true;
}

bool Turret::findTarget(Point &leadVector)
{
    GridDatabase *database = getDatabase();
    if (!database) return false;
    const Point n = mMountNormal;
    const Point q(n.y, -n.x);
    const Point origin = getAimOrigin();
    // For a normal of (1, 0) and an origin of (15, 0) the box spans x 15 to 815 and y -800 to 800.
    // A slanted normal makes it reach behind the wall too; the direction test in leadTowards drops
    // what lies there.
    Rect box(origin - q * SearchRange, origin + q * SearchRange);
    box.unionPoint(origin + n * SearchRange);

    // The shared list may still hold another turret's results.
    gTurretCandidates.clear();
    database->findObjects(isTurretTargetType, gTurretCandidates, box);

    F32 best = std::numeric_limits<F32>::max();
    bool found = false;
    for (DatabaseObject *object : gTurretCandidates)
    {
        Point lead;
        if (!leadTowards(static_cast<VtObject *>(object), origin, lead)) continue;
        const F32 distance = lead.len();
        // On equal distances the first one found stays. Without a target leadVector is left
        // untouched.
        if (distance < best)
        {
            best = distance;
            leadVector = lead;
            found = true;
        }
    }
    return found;
}

void Turret::idle(IdlePath path)
{
    if (path != IdlePathServer) return;
    const U32 t = getCurrentMove().time;
    // Comes before the active test so that an inactive turret still heals; its fire timer, updated
    // below, stands still meanwhile.
    healObject(t);
    if (!isActive()) return;
    mFireTimer.update(t);

    Point leadVector;
    if (findTarget(leadVector)) aimAndFire(leadVector, t);
}

void Turret::aimAndFire(const Point &leadVector, U32 timeMs)
{
    const F32 desired = leadVector.angle();
    // Takes the short way round: from -3.0 to 3.0 the difference of 6.0 becomes about -0.28. One
    // correction is enough for two angles between -pi and pi.
    F32 delta = desired - mAimAngle;
    if (delta > F32(M_PI))
        delta -= F32(2 * M_PI);
    else if (delta < -F32(M_PI))
        delta += F32(2 * M_PI);
    // Milliradians turned into radians: 32 ms allow 128, or 0.128 rad.
    const F32 maxTurn = F32(U32(F32(timeMs) * TurnRatePerMs)) * 0.001f;

    // A gun already resting on its target sends no angle.
    if (delta != 0) markDirty(AimMask);
    if (delta > maxTurn)
        mAimAngle += maxTurn;
    else if (delta < -maxTurn)
        mAimAngle -= maxTurn;
    else
    {
        // Reached when the rest of the turn fits into this step, so a shot never leaves while the
        // gun is still swinging.
        mAimAngle = desired;
        if (mFireTimer.getCurrent() == 0) fire(leadVector);
    }
}

void Turret::fire(const Point &leadVector)
{
    Point direction = leadVector;
    direction.normalize();
    Game *game = getGame<Game>();
    const std::string teamName = game ? game->getTeamName(getTeam()).getString() : "";
    setKillString(StringTableEntry(("got blasted by " + teamName + " turret").c_str()));
    const F32 offset = mWeaponType == WeaponBurst ? BurstFireOffset : FireOffset;
    createWeaponProjectiles(mWeaponType, direction, getAimOrigin(), Point(0, 0), 0, offset, this);
    // Starts the full delay anew at each shot, with no carry-over from the time the gun stood
    // ready.
    mFireTimer.reset(getWeaponInfo(mWeaponType).fireDelay);
}

// ---- Level text ----

bool Turret::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    const char *words[MaxLevelWords];
    S32 count = 0;
    for (S32 i = 0; i < argc; i++)
    {
        const char *word = argv[i];
        if (std::isalpha(static_cast<unsigned char>(word[0])))
        {
            // The prefix must match in case, the weapon name need not. An unknown name keeps the
            // present weapon, yet still ends the reading.
            if (std::strncmp(word, WeaponWordPrefix, std::strlen(WeaponWordPrefix)) != 0) continue;
            const char *name = word + std::strlen(WeaponWordPrefix);
            for (S32 w = 0; w < WeaponCount; w++)
                if (strcasecmp(name, getWeaponName(w)) == 0)
                {
                    mWeaponType = w;
                    break;
                }
            break;
        }
        // Further words beyond the array's size are dropped.
        if (count < MaxLevelWords) words[count++] = word;
    }
    const bool ok = readLevelWords(count, words, game);
    // The base reader may have changed the normal, so the aim is taken from it again, even when
    // the line was refused.
    mAimAngle = mMountNormal.angle();
    return ok;
}

std::string Turret::toLevelCode() const
{
    std::string line = engineeredLevelCode();
    if (mWeaponType != WeaponTurret)
        line += ' ' + quoteIfNeeded(std::string(WeaponWordPrefix) + getWeaponName(mWeaponType));
    return line;
}

// ---- Drawing ----

// In play the game gives the colour, as for every object.
void Turret::render()
{
    drawTurret(getColor());
}

void Turret::drawTurret(const Color &color) const
{
    renderTurret(color, getPos(), mMountNormal, isActive(), mHealth, mAimAngle, F32(mHealRate));
}

Color Turret::getTeamColorOrWhite() const
{
    const Game *game = getGame<Game>();
    return game ? game->getTeamColor(getTeam()) : Colors::white;
}

void Turret::renderEditor(F32 scale, bool snappingToWallCorners)
{
    if (mMounted)
        drawTurret(getTeamColorOrWhite());
    else
        renderDock();
}

void Turret::renderDock()
{
    renderSquareIcon(getPos(), getTeamColorOrWhite(), 1, Colors::white, 'T');
}

F32 Turret::getEditorRadius(F32 scale) const
{
    return mMounted ? MountedEditorRadius * scale : Item::getEditorRadius(scale);
}

// ---- Network ----

U32 Turret::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = EngineeredItem::writeUpdate(connection, updateMask, stream);
    // The raw 32 bits of the float keep the exact angle; readUpdate must take the same number,
    // after the base part.
    if (stream->writeFlag(updateMask & AimMask)) stream->writeBits(32, &mAimAngle);
    return pending;
}

void Turret::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    EngineeredItem::readUpdate(connection, stream);
    if (stream->readFlag()) stream->readBits(32, &mAimAngle);
}

} // namespace Vyn
