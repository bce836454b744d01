// A decorative polyline drawn in its team's colour. A team line is seen only
// by its team's players; a neutral or global one by everybody. It takes no
// part in collisions. Its points do not travel in its updates (which carry
// only the team and the global flag) but in its own event s2cSetGeom, sent
// in parts, so a line may hold more points than an update carries: once a
// client holds the ghost, and again after every change a script makes.
//
// Level line: "LineItem team width [Global] x1 y1 x2 y2 ...". Main thread
// only.
#pragma once

#include "game/objects/CentroidObject.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlRPC.h"

namespace Vyn
{

class LineItem : public CentroidObject
{
    TNL_DECLARE_CLASS(LineItem);
    VYN_LUA_DECLARE_CLASS(LineItem);

  public:
    static constexpr S32 MinWidth = 1;
    static constexpr S32 MaxWidth = 255;
    static constexpr S32 DefaultWidth = 2;
    static constexpr S32 MinArgCount = 6;
    static constexpr U32 GlobalMask = VtObject::FirstFreeMask; // 0x4

    // A polyline with no points, ghostable, type Line, width 2, global.
    LineItem();
    // Lua: (), two or more points, or the points and a team.
    explicit LineItem(lua_State *L);
    LineItem *clone() const override { return new LineItem(*this); }

    const Vector<Point> *getCollisionPoly() const override { return nullptr; }
    // Server: ghosted to every client.
    void onAddedToGame(ObjectHost *game) override;
    S32 getRenderSortValue() const override { return 1; }
    bool collide(VtObject *other) override { return false; }
    bool canBeHostile() const override { return true; }
    bool canBeNeutral() const override { return true; }
    bool hasTeam() const override { return true; }

    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    // width below min gives min, else at most max.
    void setWidth(S32 width, S32 min, S32 max) { mWidth = width < min ? min : std::min(width, max); }
    void setWidth(S32 width) { setWidth(width, MinWidth, MaxWidth); }
    S32 getWidth() const { return mWidth; }
    bool isGlobal() const { return mGlobal; }
    // Marks GlobalMask, so clients never draw with a stale flag.
    void setGlobal(bool global);

    // The editor's menu: "Global:" yes or no.
    const std::vector<MenuItemDesc> *getAttributeMenu() const override;
    void startEditingAttrs(AttributeValues &values) const override;
    void doneEditingAttrs(const AttributeValues &values) override;

    // A script's new points; the server sends them to every client that
    // holds the line.
    void setGeomFromLua(lua_State *L, S32 index) override;
    // The same from code: replace the points, then as above.
    void setPoints(const Vector<Point> &points);
    // Whether the local player may see the line (no ship sees every line).
    bool isVisibleTo(const VtObject *localShip) const;

    // Lua: "setGlobal", "getGlobal".
    void push(lua_State *L) override;
    S32 lua_setGlobal(lua_State *L);
    S32 lua_getGlobal(lua_State *L);

    // ---- Network ----
    void onGhostAddedBeforeUpdate(TNL::GhostConnection *connection) override;
    // Server: the client now holds the ghost, so it can take the points.
    void onGhostDelivered(TNL::GhostConnection *connection) override;
    // The team and the global flag, whatever the mask.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;
    TNL_DECLARE_RPC(s2cSetGeom, (TNL::Vector<Point> points));

    using CentroidObject::render;
    void render() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    const char *getOnScreenName() const override { return "Line"; }
    const char *getPrettyNamePlural() const override { return "LineItems"; }
    const char *getOnDockName() const override { return "LineItem"; }
    const char *getEditorHelpString() const override
    {
        return "Draws a line on the map.  Visible only to team, or to all if neutral.";
    }
    // "Global": "Yes" or "No".
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;

  protected:
    LineItem(const LineItem &other) = default;

  private:
    void sendPoints();

    S32 mWidth = DefaultWidth;
    bool mGlobal = true;
};

} // namespace Vyn
