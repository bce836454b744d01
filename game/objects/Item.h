// A round thing at a point: the common base of moving objects, ships,
// projectiles, cores, engineered items and pickups. Adds a collision radius
// (separate from the point geometry's own), a small outline for drawing,
// hit tests and selection, and a 16-bit item id that the first network
// update carries. Main thread only: the id counter is process-wide.
#pragma once

#include "game/objects/PointObject.h"

namespace Vyn
{

using TNL::U16;

class Item : public PointObject
{
    VYN_LUA_DECLARE_CLASS(Item);

  public:
    // Update bits: VtObject's two, then the item id (sent with the first
    // update only).
    static constexpr U32 ItemIdMask = VtObject::FirstFreeMask; // 0x4
    static constexpr U32 FirstFreeItemMask = ItemIdMask << 1;
    static constexpr U8 ItemIdBitCount = 16;

    static constexpr S32 SquareOutlinePointCount = 4;
    // The editor's handle reaches this far beyond the radius (at scale 1).
    static constexpr F32 EditorRadiusMargin = 2;

    // At (0, 0) with the next item id (1 for the first item of the process,
    // wrapping after 65535).
    explicit Item(F32 radius);
    // A script's "Item": at (0, 0), radius 1, without an item id of its own.
    explicit Item(lua_State *L);
    // Marks the script proxy dead.
    ~Item() override = default;

    F32 getRadius() const { return mItemRadius; }
    virtual void setRadius(F32 radius) { mItemRadius = radius; }
    U16 getItemId() const { return mItemId; }
    void setItemId(U16 itemId) { mItemId = itemId; }

    // The square of half side radius around the position, corners in the
    // order (-,-), (+,-), (+,+), (-,+). Subclasses draw other shapes.
    virtual void rebuildOutline();
    // Draws the item at the position: a cyan square here; subclasses draw
    // themselves.
    virtual void renderItem(const Point &pos);

    using PointObject::render;
    const Vector<Point> *getOutline() const override { return &mOutline; }
    Rect calcExtents() override;
    // As VtObject, then the outline follows.
    void setPos(const Point &pos) override;
    bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override;
    void render() override { renderItem(getPos()); }
    void renderEditor(F32 scale, bool snappingToWallCorners) override { renderItem(getPos()); }
    F32 getEditorRadius(F32 scale) const override { return (mItemRadius + EditorRadiusMargin) * scale; }

    // x and y (level words, times the level's grid size); false for fewer
    // than two words.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // "Class 12.5 -30", or "Class!7 12.5 -30" with a level id.
    std::string toLevelCode() const override;

    // Item id under ItemIdMask, then the position under GeomMask or ItemIdMask.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: "getRad", "getShip" (nil here), "isInCaptureZone" (false here),
    // "getCaptureZone" (nil here).
    void push(lua_State *L) override;
    virtual S32 getRadiusFromLua(lua_State *L);
    virtual S32 isInCaptureZoneFromLua(lua_State *L);
    virtual S32 getCaptureZoneFromLua(lua_State *L);
    virtual S32 getShipFromLua(lua_State *L);

    // Whether the update being read carried the item id (it is the ghost's
    // first); subclasses read it later in the same update.
    static bool lastUpdateHadItemId() { return sLastUpdateHadItemId; }

  protected:
    Item(const Item &other) = default;

    // Reads the flag and, when set, the id; keeps the flag for subclasses.
    void readItemId(TNL::BitStream *stream);
    static void clearLastUpdateHadItemId() { sLastUpdateHadItemId = false; }

    U16 mItemId = 0;
    F32 mItemRadius;
    Vector<Point> mOutline;

  private:
    static inline bool sLastUpdateHadItemId = false;
};

} // namespace Vyn
