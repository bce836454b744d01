// A large bouncy ball that does nothing but get in the way: it rolls when
// pushed, knocked or bounced and never slows by itself. Main thread only.
#pragma once

#include "game/objects/MoveItem.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class TestItem : public MoveItem
{
    TNL_DECLARE_CLASS(TestItem);
    VYN_LUA_DECLARE_CLASS(TestItem);

  public:
    static constexpr F32 Radius = 60;
    static constexpr F32 Mass = 4;
    // The outline is a heptagon on the radius, its first corner at angle 0.
    static constexpr S32 OutlinePointCount = 7;

    // At (0, 0), at rest. Built by a script, it may be given its position
    // (one point).
    explicit TestItem(lua_State *L = nullptr);
    void push(lua_State *L) override;

    TestItem *clone() const override { return new TestItem(*this); }
    // Knock-back only.
    void damageObject(DamageInfo *damageInfo) override { applyImpulse(damageInfo); }
    // Around the drawn position.
    void rebuildOutline() override;
    void renderItem(const Point &pos) override;

    const char *getOnScreenName() const override { return "TestItem"; }
    const char *getPrettyNamePlural() const override { return "TestItems"; }
    const char *getOnDockName() const override { return "Test"; }
    const char *getEditorHelpString() const override
    {
        return "Bouncy object that floats around and gets in the way.";
    }
    F32 getEditorRadius(F32 scale) const override { return mItemRadius * scale; }

  protected:
    TestItem(const TestItem &other) = default;
};

} // namespace Vyn
