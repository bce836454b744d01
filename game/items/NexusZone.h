// The Nexus: a zone where ships hand in their flags while it is open. It
// registers with the Nexus game type on both sides, is seen by every
// client wherever it is, and glows on the clients after a delivery. In a
// game of another type it is an inert polygon.
//
// Level line: "NexusZone x1 y1 x2 y2 x3 y3 ..." (words skipped as for a
// Zone), or the old rectangle "NexusZone cx cy [half-width half-height]"
// with 2 to 4 numbers; only the polygon is written back. Main thread only.
#pragma once

#include "game/items/Zone.h"
#include "tnl/tnlRPC.h"

namespace Vyn
{

class NexusZone : public GameZone
{
    TNL_DECLARE_CLASS(NexusZone);
    VYN_LUA_DECLARE_CLASS(NexusZone);

  public:
    static constexpr S32 MinLevelWords = 2;
    static constexpr S32 MaxRectangleWords = 4;
    static constexpr F32 DefaultHalfSize = 50;

    // Neutral, ghostable, type Nexus.
    NexusZone();
    // Lua: () or a polygon.
    explicit NexusZone(lua_State *L);
    NexusZone *clone() const override { return new NexusZone(*this); }

    // Always in scope on the server; joins the Nexus game type's list.
    void onAddedToGame(ObjectHost *game) override;
    // Server: a living ship touching the open Nexus hands in its flags;
    // never blocks.
    bool collide(VtObject *other) override;
    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }
    bool hasTeam() const override { return false; }

    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    // Client: every Nexus glows (the game type's touchdown glow).
    TNL_DECLARE_RPC(s2cFlagsReturned, ());

    using GameZone::render;
    void render() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    const char *getOnScreenName() const override { return "Nexus"; }
    const char *getPrettyNamePlural() const override { return "Nexii"; }
    const char *getOnDockName() const override { return "Nexus"; }
    const char *getEditorHelpString() const override
    {
        return "Area to bring flags in Hunter game.  Cannot be used in other games.";
    }

    // Lua: "setOpen", "isOpen", "setOpenTime", "setClosedTime" (ms); they
    // reach the Nexus only in a Nexus game, elsewhere they do nothing and
    // "isOpen" is false.
    void push(lua_State *L) override;
    S32 lua_setOpen(lua_State *L);
    S32 lua_isOpen(lua_State *L);
    S32 lua_setOpenTime(lua_State *L);
    S32 lua_setClosedTime(lua_State *L);

  protected:
    NexusZone(const NexusZone &other) = default;
};

} // namespace Vyn
