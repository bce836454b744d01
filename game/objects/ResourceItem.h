// A small bouncy star that a ship with the Engineer module picks up on
// contact and carries; engineered items are built from it. Thrown ahead of
// the ship when dropped. Main thread only.
#pragma once

#include "game/objects/MountableItem.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class ResourceItem : public MountableItem
{
    TNL_DECLARE_CLASS(ResourceItem);
    VYN_LUA_DECLARE_CLASS(ResourceItem);

  public:
    static constexpr F32 Radius = 20;
    static constexpr F32 Mass = 1;
    // A dropped item flies on at this multiple of the carrier's velocity.
    static constexpr F32 DropSpeedFactor = 1.5f;
    static constexpr S32 OutlinePointCount = 8;
    static constexpr F32 DockScale = 0.4f;

    // At (0, 0), at rest, free. Built by a script, it may be given its
    // position (one point).
    explicit ResourceItem(lua_State *L = nullptr);
    void push(lua_State *L) override;

    // The eight-pointed star around centre, at the scale.
    static void buildOutline(const Point &centre, F32 scale, Vector<Point> &outline);

    ResourceItem *clone() const override { return new ResourceItem(*this); }
    // Knock-back only.
    void damageObject(DamageInfo *damageInfo) override { applyImpulse(damageInfo); }
    void rebuildOutline() override { buildOutline(getRenderPos(), 1, mOutline); }
    // The outline (which follows the carrier while carried); pos is not needed.
    void renderItem(const Point &pos) override;
    void renderItemAlpha(const Point &pos, F32 alpha) override;
    // The star at scale 0.4 around the position.
    void renderDock() override;
    bool makesCarrierVisible() const override { return false; }
    // Also the pickup test: a ship with the Engineer module that carries no
    // resource item takes it (on the server) instead of bouncing, unless a
    // drop is too recent or the ship has exploded.
    bool collide(VtObject *other) override;
    // As a mountable item, then (server) thrown ahead of the carrier.
    void dismount(DismountReason reason) override;

    const char *getOnScreenName() const override { return "ResourceItem"; }
    const char *getPrettyNamePlural() const override { return "Resource Items"; }
    const char *getOnDockName() const override { return "Res."; }
    const char *getEditorHelpString() const override
    {
        return "Small bouncy object; capture one to activate Engineer module";
    }

  protected:
    ResourceItem(const ResourceItem &other) = default;
};

} // namespace Vyn
