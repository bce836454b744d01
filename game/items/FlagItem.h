// The flag of every flag game type: a mountable item that lies at home,
// bounces off walls, is taken by a ship, rides along, is dropped and is sent
// home to a flag spawn of its team. It holds no rules: a ship's touch goes
// to the game type (GameType::shipTouchFlag), a drop to itemDropped. It
// keeps the state the game types share: its home, whether it is there, the
// goal zone it sits in, and one timer whose use each game type chooses.
//
// Level line: "FlagItem team x y [spawn time]"; each line also makes a flag
// spawn of the flag's team at its position. The server decides all flag
// state; clients follow its updates. Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/objects/MountableItem.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class GoalZone;

class FlagItem : public MountableItem
{
    TNL_DECLARE_CLASS(FlagItem);
    VYN_LUA_DECLARE_CLASS(FlagItem);

  public:
    static constexpr F32 Radius = 24;
    static constexpr F32 Mass = 1;
    // A released flag (the constructor with a velocity) is heavier.
    static constexpr F32 ReleasedMass = 4;
    // Update bit of the zone link, after MountableItem's.
    static constexpr U32 ZoneMask = TNL::BIT(8); // 0x100
    static constexpr U8 GhostIndexBitCount = 18;
    static constexpr S32 MinLevelWords = 3;
    // A carried flag is drawn this far from its carrier.
    static inline const Point MountedDrawOffset = Point(15, -15);
    static constexpr F32 DockScale = 0.6f;

    // At (0, 0), at home, free.
    FlagItem();
    // Lua: (), (point) or (point, team).
    explicit FlagItem(lua_State *L);
    // A released flag moving at vel; with useDropDelay no ship may take it
    // for the drop delay.
    FlagItem(const Point &pos, const Point &vel, bool useDropDelay);
    // Leaves its zone.
    ~FlagItem() override;
    FlagItem *clone() const override { return new FlagItem(*this); }

    // Tells the game type that a flag joined.
    void onAddedToGame(ObjectHost *game) override;
    // Walls bounce it; on the server a ship's touch goes to the game type.
    bool collide(VtObject *other) override;
    GridDatabase::TestFunc getCollisionFilter() const override;

    // As a mountable item; a mounted flag is no longer at home.
    void mountToShip(MoveObject *ship) override;
    // As a mountable item; the carrier's player counts one flag drop.
    void dismount(DismountReason reason) override;
    // Server: to a flag spawn of its team that no other flag at home holds
    // (its last home when there is none), at rest and at home.
    virtual void sendHome();
    // The Nexus flag stands for a count of flags; a plain flag is one.
    virtual void setFlagCount(S32 count) {}

    // team x y [spawn time]; a flag spawn of the team joins the same game.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // keyword team x y (the spawn time stays with the spawn).
    std::string toLevelCode() const override;

    // MountableItem's form, then the zone link under ZoneMask (sent again
    // until the zone has a ghost there), then the team with the item id.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    void setZone(GoalZone *zone);
    GoalZone *getZone() const;
    bool isInInitLoc() const { return mIsAtHome; }
    const Point &getInitialLocation() const { return mInitialLocation; }
    Timer &getFlagTimer() { return mFlagTimer; }

    void renderItem(const Point &pos) override;
    void renderItemAlpha(const Point &pos, F32 alpha) override { renderItem(pos); }
    void renderDock() override;
    const char *getOnScreenName() const override { return "Flag"; }
    const char *getPrettyNamePlural() const override { return "Flags"; }
    const char *getOnDockName() const override { return "Flag"; }
    const char *getEditorHelpString() const override { return "Flag item, used by a variety of game types."; }
    F32 getEditorRadius(F32 scale) const override { return 18 * scale; }

    // Lua: "isInInitLoc", and the zone it sits in for "isInCaptureZone"
    // and "getCaptureZone".
    void push(lua_State *L) override;
    S32 lua_isInInitLoc(lua_State *L);
    S32 isInCaptureZoneFromLua(lua_State *L) override;
    S32 getCaptureZoneFromLua(lua_State *L) override;

  protected:
    FlagItem(const FlagItem &other);

  private:
    Point mInitialLocation;
    bool mIsAtHome = true;
    TNL::SafePtr<TNL::Object> mZone;
    Timer mFlagTimer;
};

} // namespace Vyn
