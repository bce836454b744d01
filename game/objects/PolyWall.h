// A polygon wall of a level ("PolyWall"): a closed outline, solid inside. In
// a game it becomes a wall record and one polygon barrier; in the editor its
// outline joins the wall segment model of its database. A network class, so
// it can be created by name.
#pragma once

#include "game/objects/PolygonObject.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

// The line: keyword, then at least three points.
constexpr S32 MinPolyWallWords = 7;
constexpr F32 PolyWallEditorRadius = 5;
constexpr S32 PolyWallRenderSortValue = -1;
// The dock icon's fill.
inline constexpr Color PolyWallDockFill(0.5f, 0.5f, 1);

class PolyWall : public PolygonObject
{
    VYN_LUA_DECLARE_CLASS(PolyWall);

  public:
    TNL_DECLARE_CLASS(PolyWall);

    // A script may give the outline: three or more points, singly or in a table.
    explicit PolyWall(lua_State *L = nullptr);
    PolyWall *clone() const override { return new PolyWall(*this); }

    bool isAlreadyAdded() const { return mAlreadyAdded; }

    // The wall segment model of its database, then the geometry and extent.
    void onGeomChanged() override;
    // Joins the game, then hands the game its wall record.
    void addToGame(ObjectHost *game, GridDatabase *database) override;
    void onAddedToGame(ObjectHost *game) override;
    S32 getRenderSortValue() const override { return PolyWallRenderSortValue; }
    // The fill in pale blue under the settings' wall outline colour.
    void renderDock() override;

    // Words: "PolyWall" x y x y x y ..., or the old "BarrierMakerS" width
    // x y ... (the width is ignored); coordinates times the grid size.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    const char *getOnScreenName() const override { return "PolyWall"; }
    const char *getPrettyNamePlural() const override { return "PolyWalls"; }
    const char *getOnDockName() const override { return "PolyWall"; }
    const char *getEditorHelpString() const override
    {
        return "Polygonal wall item lets you be creative with your wall design.";
    }
    F32 getEditorRadius(F32 scale) const override { return PolyWallEditorRadius; }
    void onGeomChangedByEditor() override {}

    // Lua: moving or reshaping the wall is refused once it is in a game.
    void push(lua_State *L) override;
    S32 lua_setPos(lua_State *L) override;
    S32 lua_setGeom(lua_State *L) override;

  private:
    PolyWall(const PolyWall &other) = default;

    bool mAlreadyAdded = false;
};

} // namespace Vyn
