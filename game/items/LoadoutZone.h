// Where a ship takes on the loadout its player chose: while a ship of the
// zone's team (any team when the zone is neutral) touches it, the server
// applies the player's on-deck loadout (Game::updateShipLoadout). Every
// client holds every loadout zone for the whole level. Never blocks a ship.
//
// Level line: "LoadoutZone team x1 y1 x2 y2 x3 y3 ...", words skipped as for
// a Zone. Main thread only.
#pragma once

#include "game/items/Zone.h"

namespace Vyn
{

class LoadoutZone : public GameZone
{
    TNL_DECLARE_CLASS(LoadoutZone);
    VYN_LUA_DECLARE_CLASS(LoadoutZone);

  public:
    // Neutral, ghostable, type LoadoutZone.
    LoadoutZone();
    // Lua: () or a polygon and a team; no methods of its own.
    explicit LoadoutZone(lua_State *L);
    void push(lua_State *L) override;
    LoadoutZone *clone() const override { return new LoadoutZone(*this); }

    // Server: ghosted to every client wherever it is.
    void onAddedToGame(ObjectHost *game) override;
    // Server: a ship or robot of the zone's team gets its on-deck loadout.
    bool collide(VtObject *other) override;
    bool canBeHostile() const override { return true; }
    bool canBeNeutral() const override { return true; }
    bool hasTeam() const override { return true; }

    // team and at least six numbers after skipping words.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    using GameZone::render;
    void render() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    const char *getOnScreenName() const override { return "Loadout"; }
    const char *getPrettyNamePlural() const override { return "Loadout Zones"; }
    const char *getOnDockName() const override { return "Loadout"; }
    const char *getEditorHelpString() const override
    {
        return "Area to finalize ship modifications.  Each team should have at least one.";
    }

  protected:
    LoadoutZone(const LoadoutZone &other) = default;
};

} // namespace Vyn
