// A remote monitoring device: dropped by a ship's Sensor or placed by a
// level ("SpyBug team x y"). It lies still, with no fuse and no trigger, and
// explodes like a mine when a projectile touches it or positive damage
// reaches it (its weapon does no damage, so its blast only pushes and sets
// off grenades and seekers). Every client receives every spy bug; the game
// type's scope puts everything around one in scope for the players who may
// use it (isVisibleToPlayer), through the database's list of spy bugs.
// Main thread only.
#pragma once

#include "game/ship/Burst.h"

namespace Vyn
{

class ClientInfo;

class SpyBug : public Burst
{
    TNL_DECLARE_CLASS(SpyBug);
    VYN_LUA_DECLARE_CLASS(SpyBug);

  public:
    static constexpr F32 Radius = 7;
    // Half-size of the square it reveals (units).
    static constexpr F32 RevealHalfSize = 300;
    // Words of a level line after the class word: team, x, y.
    static constexpr S32 LevelWordCount = 3;
    static constexpr U32 SfxDeploy = 16;
    // The grey of the dock icon's letter for a neutral or hostile spy bug.
    static constexpr F32 DockLetterGreyNoTeam = 0.5f;

    // A level's spy bug: at (0, 0), neutral.
    SpyBug();
    // Without a shooter the spy bug is neutral.
    SpyBug(const Point &pos, VtObject *shooter);
    // Lua: () or (point, team); no owner.
    explicit SpyBug(lua_State *L);

    // Server: the player may use it (a neutral one serves all; in a team
    // game its team; otherwise its owner).
    bool isVisibleToPlayer(const ClientInfo *player, bool teamGame) const;
    // Client: the same for the local player's team.
    bool isVisibleToPlayer(S32 team, bool teamGame) const;
    // Client: drawn visible to the local player (else faintly).
    bool isDrawnVisible() const;

    // Client: visible or faint for the local player, until it explodes;
    // the editor shows it visible.
    void renderItem(const Point &pos) override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;

    SpyBug *clone() const override { return new SpyBug(*this); }
    // Server: ghosted to every client wherever it is.
    void onAddedToGame(ObjectHost *game) override;
    // Lies still: no drag and no fuse.
    void idle(IdlePath path) override { MoveItem::idle(path); }
    bool collide(VtObject *other) override;
    void damageObject(DamageInfo *info) override;

    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return true; }
    bool hasTeam() const override { return true; }
    bool canAddToEditor() const override { return true; }
    // The team word, then x and y; false for fewer than three words.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    const char *getOnScreenName() const override { return "Spy Bug"; }
    const char *getPrettyNamePlural() const override { return "Spy Bugs"; }
    const char *getOnDockName() const override { return "Bug"; }
    const char *getEditorHelpString() const override
    {
        return "Remote monitoring device that shows enemy ships on the commander's map. [Ctrl-B]";
    }

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: only the methods of its parents.
    void push(lua_State *L) override;

  protected:
    SpyBug(const SpyBug &other) = default;

  private:
    void initialize(VtObject *shooter);
};

} // namespace Vyn
