/*
 * Runs asteroids that split in two when hit and explode at the smallest size. The size step is the
 * central state: radius and mass are derived from it, and Lua, level lines, hits and updates all
 * change it and then call applySizeStep. Damage is handled on the server, which marks the size or
 * the explosion for sending. Clients learn of both in readUpdate and play the matching sounds.
 */
#include "game/objects/Asteroid.h"

#include "core/MathUtils.h"
#include "core/StringUtils.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/objects/ShipFace.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(Asteroid);
VYN_LEVEL_OBJECT_CLASS(Asteroid);

namespace
{
constexpr const char *SizeOption = "Size=";
// Must equal the length of SizeOption, as it is both the length compared and the offset of the
// number.
constexpr size_t SizeOptionLength = 5;

bool isOptionWord(const char *word)
{
    // The cast matters because isalpha is undefined for negative char values. An empty word is no
    // option and counts as a position word.
    return std::isalpha(static_cast<unsigned char>(word[0])) != 0;
}

// The step of a level's "Size=" option: a whole number from 0 to
// LargestSizeStep; false for anything else (NaN, fractions, huge or
// negative steps).
bool readLevelSizeStep(const char *text, S32 &step)
{
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    // The range test is written as a negated "inside" so that NaN, which fails every comparison,
    // is refused too. Trailing characters, as in 3x, are refused by the check on end; 2.0 passes
    // as 2.
    if (end == text || *end != '\0' || !(value >= 0 && value <= Asteroid::LargestSizeStep) ||
        value != std::floor(value))
        return false;
    step = S32(value);
    return true;
}
} // namespace

Asteroid::Asteroid(lua_State *L)
    : VelocityItem(Point(0, 0), Speed, getRadiusForSize(InitialSizeStep), getMassForSize(InitialSizeStep))
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::Asteroid);
    mDesign = S32(TNL::Random::readI(0, DesignCount - 1));
    mKillString = StringTableEntry("crashed into an asteroid");
    setPosFromLuaConstructor(L, luaArgs, luaClassName);
}

// ---- Lua face ----

const char *const Asteroid::luaClassName = "Asteroid";
const LuaMethod<Asteroid> Asteroid::luaMethods[] = {
    {"getSizeIndex", &Asteroid::lua_getSizeIndex},
    {"getSizeCount", &Asteroid::lua_getSizeCount},
    {"setSize", &Asteroid::lua_setSize},
    {nullptr, nullptr},
};
const LuaFunctionProfile Asteroid::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}}, 2}},
    {"setSize", {{{Arg::Int, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(Asteroid, MoveObject);

void Asteroid::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Asteroid::lua_getSizeIndex(lua_State *L)
{
    return pushIntResult(L, getSizeIndex());
}

S32 Asteroid::lua_getSizeCount(lua_State *L)
{
    return pushIntResult(L, SizeCount);
}

S32 Asteroid::lua_setSize(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setSize");
    // Steps of 0 or less mean the usual size; NaN and huge steps are errors.
    const double step = checkNumberArgRange(L, 1, "Asteroid:setSize()", -HUGE_VAL, LargestSizeStep);
    // Values from 1 up lose their fraction, so 2.9 gives 2, while 0.5 falls below 1 and gives
    // InitialSizeStep.
    mSizeStep = step >= 1 ? S32(step) : InitialSizeStep;
    applySizeStep();
    return 0;
}

F32 Asteroid::getRadiusForSize(S32 sizeStep)
{
    // BaseRadius times two to the power of the step: step 3 is 8 times the base, and each split
    // halves the radius. The mass follows the same rule.
    return F32(std::ldexp(BaseRadius, sizeStep));
}

F32 Asteroid::getMassForSize(S32 sizeStep)
{
    return std::ldexp(BaseMass, sizeStep);
}

void Asteroid::setSizeStep(S32 sizeStep)
{
    mSizeStep = std::min(sizeStep, MaxSizeStep);
    applySizeStep();
}

// Radius and mass do not follow mSizeStep by themselves, so this has to run after the step is
// written and before the asteroid is used at its new size.
void Asteroid::applySizeStep()
{
    setRadius(getRadiusForSize(mSizeStep));
    setMass(getMassForSize(mSizeStep));
}

GridDatabase::TestFunc Asteroid::getCollisionFilter() const
{
    return isAsteroidCollideType;
}

bool Asteroid::collide(VtObject *other)
{
    if (mExploded) return false;
    // On a client, a ship without an active shield does not collide with the asteroid; on the
    // server it does. Asteroids pass through each other on both.
    if (isGhost() && isShipType(other->getObjectTypeNumber()))
    {
        const ShipFace *face = getShipFace(other);
        if (!face || !face->isShieldActive()) return false;
    }
    return other->getObjectTypeNumber() != TypeNumber::Asteroid;
}

// ---- Splitting ----

void Asteroid::damageObject(DamageInfo *damageInfo)
{
    // An exploded asteroid stays for a while until its delayed deletion, and further hits in that
    // time must not count or split it again.
    if (isGhost() || mExploded) return;

    // Credited for every hit that has an owner behind it, splits included, not just for the final
    // explosion.
    if (damageInfo->damagingObject && mGame)
        if (TNL::Object *owner = damageInfo->damagingObject->getOwner<TNL::Object>())
            mGame->addAsteroidKill(owner);

    // The amount of damage plays no part: each hit takes one step. A step 2 asteroid becomes two
    // of step 1, and each of those explodes at its next hit, so clearing it takes 3 hits.
    mSizeStep--;
    if (mSizeStep <= 0)
    {
        mExploded = true;
        deleteObject(ExplodedDeleteDelayMs);
        // Together with the delayed deletion this lets the exploded flag go out while the object
        // still exists.
        markDirty(ExplodedMask);
        return;
    }

    markDirty(SizeMask);
    applySizeStep();
    const F32 angle = TNL::Random::readF() * FloatTau;
    setPosAng(getActualPos(), angle);
    spawnSplitHalf(angle);
}

void Asteroid::spawnSplitHalf(F32 firstAngle)
{
    Asteroid *half = new Asteroid();
    // The caller has already lowered its own step, so both halves end up the same size.
    half->mSizeStep = mSizeStep;
    half->applySizeStep();

    F32 angle = TNL::Random::readF() * FloatTau;
    // Draws again until the two directions are at least MinSplitAngleGap apart, so that the
    // halves, which start at the same spot, do not leave along nearly the same path.
    while (std::fabs(angle - firstAngle) < MinSplitAngleGap)
        angle = TNL::Random::readF() * FloatTau;
    half->setPosAng(getActualPos(), angle);

    // Without a game nothing would take over the new half, so it is freed here.
    if (mGame)
        half->addToGame(mGame, mGame->getGameObjDatabase());
    else
        delete half;
}

// ---- Level line ----

bool Asteroid::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    const char *positionWords[MaxPositionWords];
    S32 positionCount = 0;
    for (S32 i = 0; i < argc; i++)
    {
        // Options may stand anywhere: Size=2 10 20 and 10 Size=2 20 both pass 10 and 20 to the
        // base class. Unknown options and surplus numbers are ignored; only an unreadable size
        // refuses the line.
        if (!isOptionWord(argv[i]))
        {
            if (positionCount < MaxPositionWords) positionWords[positionCount++] = argv[i];
        }
        else if (strncasecmp(argv[i], SizeOption, SizeOptionLength) == 0 &&
                 !readLevelSizeStep(argv[i] + SizeOptionLength, mSizeStep))
            return false;
    }
    applySizeStep();
    return MoveObject::processArguments(positionCount, positionWords, game);
}

std::string Asteroid::toLevelCode() const
{
    std::string line = MoveObject::toLevelCode();
    if (mSizeStep != InitialSizeStep) line += std::string(" ") + SizeOption + itos(mSizeStep);
    return line;
}

void Asteroid::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    keys.push_back("Size");
    values.push_back(itos(mSizeStep));
}

// ---- Network ----

U32 Asteroid::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = MoveItem::writeUpdate(connection, updateMask, stream);
    // The step and the design travel together. readUpdate must take the same bits in this order,
    // after the base class's part.
    if (stream->writeFlag(updateMask & SizeMask))
    {
        stream->writeInt(U32(mSizeStep), SizeStepBitCount);
        stream->writeInt(U32(mDesign), DesignBitCount);
    }
    // Written in every update, whatever the mask; ExplodedMask only causes an update to be sent.
    stream->writeFlag(mExploded);
    return pending;
}

void Asteroid::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    MoveItem::readUpdate(connection, stream);
    if (stream->readFlag())
    {
        mSizeStep = S32(stream->readInt(SizeStepBitCount));
        applySizeStep();
        mDesign = S32(stream->readInt(DesignBitCount));
        // A size change after the first update is a split.
        if (!lastUpdateHadItemId() && mGame)
        {
            // The sound follows the size after the split: going from 3 to 2 plays the large one,
            // from 2 to 1 the medium one. The final explosion has its own small one in
            // onExplodedOnClient.
            if (mSizeStep == 1)
                mGame->playSoundEffect(SfxExplodeMedium, getRenderPos());
            else if (mSizeStep >= 2)
                mGame->playSoundEffect(SfxExplodeLarge, getRenderPos());
        }
    }
    // The flag is read first so that its bit is consumed even when the asteroid has already
    // exploded here. The second test keeps the sound from playing again with each later update.
    if (stream->readFlag() && !mExploded)
    {
        mExploded = true;
        disableCollision();
        onExplodedOnClient();
    }
}

void Asteroid::onExplodedOnClient()
{
    if (mGame) mGame->playSoundEffect(SfxExplodeSmall, getRenderPos());
}

void Asteroid::setDesign(S32 design)
{
    mDesign = std::clamp(design, 0, DesignCount - 1);
}

void Asteroid::renderItem(const Point &pos)
{
    // The scale is relative to the radius the designs are drawn at, so twice that radius gives a
    // scale of 2. Nothing is drawn between the explosion and the removal.
    if (!mExploded) renderAsteroid(pos, mDesign, mItemRadius / AsteroidDesignRadius);
}

void Asteroid::renderDock()
{
    renderAsteroid(getActualPos(), DockDesign, DockScale);
}

} // namespace Vyn
