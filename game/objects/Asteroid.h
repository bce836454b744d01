// A shootable rock: drifts at a constant speed, bounces off walls, ships and
// some items, passes through other asteroids, damages ships it touches and
// splits in two when hit until its smallest pieces are destroyed. Levels
// place it by name ("Asteroid x y [Size=n]"), scripts and asteroid spawns
// create it. Main thread only.
#pragma once

#include "game/objects/MoveItem.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class Asteroid : public VelocityItem
{
    TNL_DECLARE_CLASS(Asteroid);
    VYN_LUA_DECLARE_CLASS(Asteroid);

  public:
    // Update bits: destroyed, and a new size (with the design).
    static constexpr U32 ExplodedMask = MoveItem::FirstClassMask; // 0x10
    static constexpr U32 SizeMask = MoveItem::SecondClassMask;    // 0x80
    static constexpr U8 SizeStepBitCount = 3;
    static constexpr U8 DesignBitCount = 2;

    // A new asteroid has size step 3; each hit takes one step off, and a hit
    // at step 1 (or below) destroys it. Levels may give steps 0 to
    // LargestSizeStep and scripts 1 to LargestSizeStep; anything else is a
    // level or script error, since one asteroid splits into up to
    // 2^(step - 1) pieces and a larger one would flood the game with them.
    // The editor offers MinSizeStep..MaxSizeStep.
    static constexpr S32 InitialSizeStep = 3;
    static constexpr S32 MinSizeStep = 1;
    static constexpr S32 MaxSizeStep = 5;
    static constexpr S32 LargestSizeStep = 10;
    static constexpr S32 SizeCount = 4; // what scripts are told
    static constexpr S32 DesignCount = 4;
    // The dock shows this design at this scale.
    static constexpr S32 DockDesign = 2;
    static constexpr F32 DockScale = 0.1f;
    // Radius and mass of step 0; each step doubles both.
    static constexpr F64 BaseRadius = 8.90000057220459;
    static constexpr F32 BaseMass = 0.5f;
    static constexpr F32 Speed = 250; // units/s

    // Destroyed asteroids stay this long (invisible, without collisions) so
    // the clients learn of it (ms).
    static constexpr U32 ExplodedDeleteDelayMs = 500;
    // The two halves of a split fly apart at least this far (radians).
    static constexpr F32 MinSplitAngleGap = 0.0436f;
    // Position words a level line may give after its options.
    static constexpr S32 MaxPositionWords = 8;

    // Sounds on a client: a split into pieces of step 1 or of a larger step,
    // and the destruction.
    static constexpr U32 SfxExplodeMedium = 19;
    static constexpr U32 SfxExplodeLarge = 20;
    static constexpr U32 SfxExplodeSmall = 18;

    // At (0, 0), step 3, in a random direction with a random design. Built by
    // a script, it may be given its position (one point).
    explicit Asteroid(lua_State *L = nullptr);

    static F32 getRadiusForSize(S32 sizeStep);
    static F32 getMassForSize(S32 sizeStep);
    // At most MaxSizeStep (the editor's largest); radius and mass follow.
    void setSizeStep(S32 sizeStep);
    S32 getSizeStep() const { return mSizeStep; }
    static S32 getSizeCount() { return SizeCount; }
    // What scripts read: 4 - step (1 for a new asteroid).
    S32 getSizeIndex() const { return SizeCount - mSizeStep; }
    S32 getDesign() const { return mDesign; }
    // Kept within 0 .. DesignCount - 1.
    void setDesign(S32 design);
    bool isExploded() const { return mExploded; }

    Asteroid *clone() const override { return new Asteroid(*this); }
    GridDatabase::TestFunc getCollisionFilter() const override;
    // The design at scale radius / 89, until destroyed.
    void renderItem(const Point &pos) override;
    // Design 2 at scale 0.1.
    void renderDock() override;
    // Not once destroyed; never with another asteroid; on a client not with
    // an unshielded ship (the server decides those contacts).
    bool collide(VtObject *other) override;
    // Server: splits, or destroys the smallest.
    void damageObject(DamageInfo *damageInfo) override;

    // Words starting with a letter are options ("Size=n", any case); up to
    // MaxPositionWords of the others are the position.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // The position, then " Size=n" unless the step is the initial one.
    std::string toLevelCode() const override;

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    const char *getOnScreenName() const override { return "Asteroid"; }
    const char *getPrettyNamePlural() const override { return "Asteroids"; }
    const char *getOnDockName() const override { return "Ast."; }
    const char *getEditorHelpString() const override
    {
        return "Shootable asteroid object.  Just like the arcade game.";
    }
    F32 getEditorRadius(F32 scale) const override { return mItemRadius * scale; }
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;

    // Lua: "getSizeIndex", "getSizeCount" and "setSize" (a step; 0 and below
    // mean the initial step, the rest is kept within the step range).
    void push(lua_State *L) override;
    S32 lua_getSizeIndex(lua_State *L);
    S32 lua_getSizeCount(lua_State *L);
    S32 lua_setSize(lua_State *L);

  protected:
    Asteroid(const Asteroid &other) = default;

    // The sound of a destruction that the server reported.
    virtual void onExplodedOnClient();

  private:
    // Radius and mass of the current step.
    void applySizeStep();
    // The other half of a split, flying off at an angle apart from firstAngle.
    void spawnSplitHalf(F32 firstAngle);

    S32 mSizeStep = InitialSizeStep;
    bool mExploded = false;
    S32 mDesign = 0;
};

} // namespace Vyn
