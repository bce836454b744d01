// A wall line of a level ("BarrierMaker"): a polyline spine with a width.
// In a game it becomes a wall record and segment barriers; in the editor its
// outline joins the wall segment model of its database.
#pragma once

#include "game/objects/CentroidObject.h"

namespace Vyn
{

constexpr S32 DefaultWallWidth = 50;
constexpr S32 MinWallWidth = 1;
constexpr S32 MaxWallWidth = 2500;
// Wall vertex handles keep this size at every zoom.
constexpr F32 WallEditorRadius = 5;
// The editor draws an unselected wall's spine in this grey.
constexpr F32 WallSpineGrey = 0.5f;
// The line: keyword, width, then at least two points.
constexpr S32 MinWallItemWords = 6;

class WallItem : public CentroidObject
{
    VYN_LUA_DECLARE_CLASS(WallItem);

  public:
    using VtObject::render;

    // Width DefaultWallWidth, an empty spine. A script may give the spine
    // (two or more points, singly or in a table) followed by the width.
    explicit WallItem(lua_State *L = nullptr);
    WallItem *clone() const override { return new WallItem(*this); }

    S32 getWidth() const { return mWidth; }
    // Clamped to MinWallWidth .. MaxWallWidth.
    void setWidth(S32 width);
    // The editor's width keys: up to the next multiple of a positive step,
    // down to the previous multiple of a negative one; then clamped and the
    // wall's geometry updated.
    void changeWidth(S32 step);
    // Recomputes the segment end points from the spine and the width.
    void updateCollisionOutline();
    // Two points per segment, lengthened at joints.
    const Vector<Point> &getSegmentEndPoints() const { return mSegmentEndPoints; }
    bool isAlreadyAdded() const { return mAlreadyAdded; }

    // The box of the segment rectangles; the stored extent when the spine
    // has no segment.
    Rect calcExtents() override;
    // New end points, the wall segment model of its database, the extent.
    void onGeomChanged() override;
    // Joins the game, then hands the game its wall record.
    void addToGame(ObjectHost *game, GridDatabase *database) override;
    void onAddedToGame(ObjectHost *game) override;
    void render() override {}
    // The spine in grey (in the colour the editor set while the wall is
    // selected or lit), then its vertex markers.
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }
    bool hasTeam() const override { return false; }

    // Words: keyword, width, x y x y ... (times the game's grid size).
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    const char *getOnScreenName() const override { return "Wall"; }
    const char *getPrettyNamePlural() const override { return "Walls"; }
    const char *getOnDockName() const override { return "Wall"; }
    const char *getEditorHelpString() const override
    {
        return "Walls define the general form of your level.";
    }
    std::string getInstructionMsg(S32 attributeCount) const override { return "[+] and [-] to change width"; }
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;
    F32 getEditorRadius(F32 scale) const override { return WallEditorRadius; }
    void onGeomChangedByEditor() override {}

    // Lua: "getWidth" and "setWidth"; moving or reshaping the wall, and its
    // width, are refused once it is in a game.
    void push(lua_State *L) override;
    S32 lua_getWidth(lua_State *L);
    S32 lua_setWidth(lua_State *L);
    S32 lua_setPos(lua_State *L) override;
    S32 lua_setGeom(lua_State *L) override;

  private:
    WallItem(const WallItem &other) = default;

    S32 mWidth = DefaultWallWidth;
    bool mAlreadyAdded = false;
    Vector<Point> mSegmentEndPoints;
};

} // namespace Vyn
