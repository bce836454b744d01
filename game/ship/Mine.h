// A grenade that lies still: laid by the Mine weapon or placed by a level
// ("Mine x y"). It arms on the first server step with nothing that could set
// it off near, and once armed explodes when the edge of a ship, robot,
// asteroid or other trigger object comes within TriggerRange of its centre,
// whatever its team, its owner included. Projectiles that touch it and
// damage set it off armed or not (a grenade's blast only from close by); a
// mine caught by another mine's blast follows after its fuse.
//
// Clients draw enemy mines hidden unless near a ship with the Sensor module.
// Main thread only: the trigger scan shares one process-wide result list.
#pragma once

#include "core/Timer.h"
#include "game/ship/Burst.h"

namespace Vyn
{

class Mine : public Burst
{
    TNL_DECLARE_CLASS(Mine);
    VYN_LUA_DECLARE_CLASS(Mine);

  public:
    // Update bit after Burst's: armed.
    static constexpr U32 ArmedMask = MoveItem::SecondClassMask; // 0x80

    static constexpr F32 Radius = 7;
    static constexpr F32 TriggerRange = 50;
    // A grenade's blast sets a mine off only from within TriggerRange.
    static constexpr F32 GrenadeBlastRangeSquared = TriggerRange * TriggerRange;
    // The delay after another mine's blast (ms).
    static constexpr U32 FuseMs = 100;

    static constexpr U32 SfxDeploy = 13;
    static constexpr U32 SfxArm = 14;

    // A level's mine: at (0, 0), no owner, hostile.
    Mine();
    Mine(const Point &pos, VtObject *shooter);
    // Lua: () or (point); no owner, hostile.
    explicit Mine(lua_State *L);

    bool isArmed() const { return mArmed; }
    const Timer &getFuseTimer() const { return mFuseTimer; }

    // How a client draws the mine for its local player.
    struct Look
    {
        bool armed;
        bool visible;
    };
    Look getLook() const;

    // Client: the mine as the local player sees it, until it explodes; the
    // editor shows it armed and visible.
    void renderItem(const Point &pos) override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;

    Mine *clone() const override { return new Mine(*this); }
    void idle(IdlePath path) override;
    // Server: a projectile sets it off; nothing is ever blocked by a mine.
    bool collide(VtObject *other) override;
    void damageObject(DamageInfo *info) override;

    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }
    bool hasTeam() const override { return false; }
    bool canAddToEditor() const override { return true; }
    // "Mine x y", with "!" and the level id when it has one.
    std::string toLevelCode() const override { return Item::toLevelCode(); }

    const char *getOnScreenName() const override { return "Mine"; }
    const char *getPrettyNamePlural() const override { return "Mines"; }
    const char *getOnDockName() const override { return "Mine"; }
    const char *getEditorHelpString() const override
    {
        return "Mines can be prepositioned, and are are \"hostile to all\". [M]";
    }

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: only the methods of its parents.
    void push(lua_State *L) override;

  protected:
    Mine(const Mine &other) = default;

  private:
    void initialize();
    // The first trigger object in range; null when nothing is.
    VtObject *findTrigger() const;

    bool mArmed = false;
    Timer mFuseTimer;
};

} // namespace Vyn
