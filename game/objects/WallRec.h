// A wall as the game type keeps it and sends it to clients: the coordinates
// of a wall line's spine or of a polygon wall's outline, the width and
// whether it is solid. Either side turns a record into barriers in a game.
#pragma once

#include "core/Point.h"
#include "game/objects/VtObject.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

class PolyWall;
class WallItem;

// A polygon wall's record carries this width.
constexpr F32 PolyWallRecordWidth = 1.0f;

class WallRec
{
  public:
    WallRec() = default;
    // The spine, the wall's width, not solid.
    explicit WallRec(const WallItem &wall);
    // The outline, width 1, solid.
    explicit WallRec(const PolyWall &wall);

    // Adds the barriers of the record to the game's object database: one
    // polygon barrier when solid, else one segment barrier per spine
    // segment. A record of fewer than 2 distinct points builds nothing;
    // barriers that make no shape are dropped (they log why).
    void constructWalls(ObjectHost *game) const;

    Vector<F32> mVerts; // x0, y0, x1, y1, ...
    F32 mWidth = 0;
    bool mSolid = false;

  private:
    void setVerts(const Vector<Point> &points);
};

// What both wall classes do on joining a game: join as any object does,
// then hand the game the wall's record, from which it builds the barriers.
template <class Wall> void addWallToGame(Wall &wall, ObjectHost *game, GridDatabase *database)
{
    wall.VtObject::addToGame(game, database);
    game->addWall(WallRec(wall));
    // A wall counts twice in the level's object total, the figure clients
    // are told for their loading bar.
    game->incrementObjectsAdded();
}

// Scripts may not change a wall once it is in a game (its barriers are built):
// logs the refusal and throws it as a LuaException. Editor plugins may.
void refuseChangeToAddedWall(lua_State *L, bool alreadyAdded, const char *refusal);

} // namespace Vyn
