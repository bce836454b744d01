// Items a ship collects by flying over them: a RepairItem heals half of a
// full ship's health, an EnergyItem adds half of its maximum energy. A taken
// item hides and comes back after its regeneration time (20 s unless the
// level says otherwise; 0: never by itself). Only the server decides
// pickups; a client learns visibility from updates and plays the pickup
// sound when an update reports one.
//
// Level lines: "RepairItem x y [regen]", "EnergyItem x y [regen]" (regen in
// whole seconds, read only as the third word). Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/objects/Item.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class Ship;

class PickupItem : public Item
{
    VYN_LUA_DECLARE_CLASS(PickupItem);

  public:
    // Update bits after Item's.
    static constexpr U32 VisibleMask = TNL::BIT(5);  // 0x20: shown or hidden
    static constexpr U32 PickedUpMask = TNL::BIT(6); // 0x40: a ship took it
    static constexpr S32 DefaultRegenSeconds = 20;
    static constexpr F32 PickupRadius = 18;
    static constexpr S32 MsPerSecond = 1000;

    // Shown, ghostable, collision radius PickupRadius.
    PickupItem(F32 radius, S32 regenSeconds);
    // Lua's bare pickup: reads no arguments.
    explicit PickupItem(lua_State *L);

    // Whether the ship takes the item; applies the effect when it does.
    virtual bool pickup(Ship *ship) { return false; }
    // Client: the effect of a pickup another update reported.
    virtual void onClientPickup() {}

    void show();
    // Hidden, with the countdown restarted at the regeneration time.
    void hide();
    bool isVisible() const { return mIsVisible; }
    S32 getRegenTime() const { return mRepopDelay; }
    void setRegenTime(S32 seconds) { mRepopDelay = seconds; }
    const Timer &getRegenTimer() const { return mRepopTimer; }
    // The countdown of a regeneration time: 0 for none (or a negative one),
    // saturating instead of wrapping for a long one.
    static U32 regenPeriodMs(S32 seconds);

    S32 getRenderSortValue() const override { return 1; }
    // Server main loop: a hidden item counts down; when it shows again the
    // ships waiting on it are offered it, in client-list order.
    void idle(IdlePath path) override;
    // Server: a ship that qualifies takes it. Ships always fly through.
    bool collide(VtObject *other) override;

    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // The Item line and the regeneration time ("0" for none).
    std::string toLevelCode() const override;

    // Item's part, the visible flag, then the picked-up flag (never in the
    // first update of a ghost).
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    using Item::render;
    void render() override { renderItem(getPos()); }
    // "Regen": "None", "1 sec" or "N secs".
    void fillAttributesVectors(TNL::Vector<std::string> &keys, TNL::Vector<std::string> &values) const override;

    // Lua: "isVis", "setVis" (false hides and starts the countdown),
    // "getRegenTime" and "setRegenTime" (whole seconds, from the next hide).
    void push(lua_State *L) override;
    S32 lua_isVis(lua_State *L);
    S32 lua_setVis(lua_State *L);
    S32 lua_getRegenTime(lua_State *L);
    S32 lua_setRegenTime(lua_State *L);

  protected:
    PickupItem(const PickupItem &other) = default;
    // The Lua constructors of the subclasses: (), (point) or (point, regen).
    void readLuaConstructorArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className);

    // The pickup sound at the item.
    void playPickupSound();

  private:
    // Offers the item to a ship on it; hides it when the ship takes it.
    void touchedBy(Ship *ship);

    bool mIsVisible = true;
    Timer mRepopTimer;
    S32 mRepopDelay;
};

class RepairItem : public PickupItem
{
    TNL_DECLARE_CLASS(RepairItem);
    VYN_LUA_DECLARE_CLASS(RepairItem);

  public:
    static constexpr F32 Radius = 20;
    static constexpr F32 RepairAmount = 0.5f;

    explicit RepairItem(lua_State *L = nullptr);
    RepairItem *clone() const override { return new RepairItem(*this); }
    void push(lua_State *L) override;

    // A ship below full health gains RepairAmount (capped at full).
    bool pickup(Ship *ship) override;
    void onClientPickup() override { playPickupSound(); }
    void renderItem(const Point &pos) override;
    void renderDock() override;

    const char *getOnScreenName() const override { return "Repair"; }
    const char *getPrettyNamePlural() const override { return "Repair Items"; }
    const char *getOnDockName() const override { return "Repair"; }
    const char *getEditorHelpString() const override { return "Repairs damage to ships. [B]"; }
    S32 getDockRadius() const override { return 11; }
    F32 getEditorRadius(F32 scale) const override { return PickupRadius * scale + 5; }

  protected:
    RepairItem(const RepairItem &other) = default;
};

class EnergyItem : public PickupItem
{
    TNL_DECLARE_CLASS(EnergyItem);
    VYN_LUA_DECLARE_CLASS(EnergyItem);

  public:
    static constexpr F32 Radius = 20;
    static constexpr S32 EnergyAmount = 50000;

    explicit EnergyItem(lua_State *L = nullptr);
    EnergyItem *clone() const override { return new EnergyItem(*this); }
    void push(lua_State *L) override;

    // A ship below full energy gains EnergyAmount (capped); a player's
    // client is credited the same.
    bool pickup(Ship *ship) override;
    void onClientPickup() override { playPickupSound(); }
    void renderItem(const Point &pos) override;

    const char *getOnScreenName() const override { return "Energy"; }
    const char *getPrettyNamePlural() const override { return "Energy Items"; }
    const char *getOnDockName() const override { return "Energy"; }
    const char *getEditorHelpString() const override { return "Restores energy to ships"; }
    S32 getDockRadius() const override { return 10; }
    F32 getEditorRadius(F32 scale) const override { return (PickupRadius + 2) * scale; }

  protected:
    EnergyItem(const EnergyItem &other) = default;
};

} // namespace Vyn
