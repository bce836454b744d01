// Nexus: every ship carries a counter of flags (a NexusFlagItem mounted at
// each spawn). A dying ship spills its flags plus one of its own as loose
// flags, which ships collect by touching them. The Nexus opens and closes
// on a fixed cycle (closed for the closed time, open for the open time);
// a ship in a Nexus zone while it is open hands in all its flags at once
// for 5 x n x (n + 1) points, so big deliveries pay best. A death with 8 or
// more flags is a yard sale that every client is told of.
//
// The server decides scoring and the open state that scripts see; every
// client runs the same cycle itself from the schedule it was given and the
// game clock, so regular changes send nothing. The schedule goes to a
// client when it joins and to everybody when a script changes it.
//
// Level line: "NexusGameType minutes open-after-minutes open-seconds
// winning-score", each optional from the end. Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/gametypes/GameType.h"

namespace Vyn
{

class ClientInfo;
class FlagItem;
class NexusZone;

class NexusGameType : public GameType
{
    TNL_DECLARE_CLASS(NexusGameType);

  public:
    static constexpr S32 GameTypeId = 1;
    static constexpr U32 GameStartHelpItem = 46;
    static constexpr S32 DefaultWinningScore = 100;
    static constexpr S32 DefaultClosedTimeMs = 60000;
    static constexpr S32 DefaultOpenTimeMs = 15000;
    // The editor's bounds on the two times and the score.
    static constexpr S32 MaxEditorNexusSeconds = 60000;
    static constexpr S32 MaxEditorNexusScore = 20000;
    // The longest time a level may give (ms); more, like fewer than 0 or
    // not a number, is clamped.
    static constexpr S32 MaxNexusTimeMs = 0x7FFFFFFF;
    // A death with this many flags is a yard sale.
    static constexpr S32 YardSaleFlagCount = 8;
    static constexpr U32 YardSaleWaypointMs = 5000;
    // Extra speed of a released flag, up to this in any direction.
    static constexpr F32 ReleaseSpeed = 100;
    // The twenty-five-flags badge: a delivery of this many, with at least
    // these many players and authenticated ones.
    static constexpr U32 TwentyFiveFlagsBadge = 2;
    static constexpr S32 BadgeFlagCount = 25;
    static constexpr S32 BadgeMinPlayers = 4;
    static constexpr S32 BadgeMinAuthenticated = 2;
    // A text effect at the ship from this many points.
    static constexpr U32 PointsEffectMinScore = 100;
    static constexpr U32 SoundFlagSnatch = 35;
    static constexpr S32 TimerLineHeight = 24;
    static constexpr S32 TimerLineSize = 20;

    enum NexusMessage : U32
    {
        FlagsReturnedMessage = 0,
        YardSaleMessage = 1,
    };

    struct YardSaleWaypoint
    {
        Timer timer;
        Point pos;
    };

    NexusGameType() : GameType(DefaultWinningScore) {}

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "Nex"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override { return GameStartHelpItem; }
    bool isFlagGame() const override { return true; }
    // A mounted item other than a flag, or a flag holding flags; the empty
    // counter does not count.
    bool isCarryingItems(Ship *ship) const override;
    bool canConfigureShipByRespawning() const override { return true; }
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;

    // [minutes [open-after-minutes [open-seconds [winning score]]]]; never
    // refused. The Nexus starts closed and first opens after the closed time.
    bool processArguments(S32 argc, const char **argv, Game *game) override;
    std::string toLevelCode() const override;
    // The editor's level parameters: the base keys with "Win Score" replaced by the Nexus's two times and its score.
    TNL::Vector<std::string> getParameterMenuKeys() const override;
    std::optional<MenuItemDesc> getParameterMenuItem(const std::string &key) const override;
    bool saveParameterMenuItem(const MenuItemValue &item, const std::string &key) override;

    // The base step; then the due open or close change: on the server with
    // its deliveries and script events, on a client with its line and sound.
    void idle(IdlePath path, U32 timeDelta) override;
    // The base initial sync, then the schedule to that client alone.
    void onGhostDelivered(TNL::GhostConnection *connection) override;
    // The base spawn; the new ship gets an empty flag counter.
    bool spawnShipForClient(ClientInfo *client) override;
    // The base handling; a ship with YardSaleFlagCount flags or more holds
    // a yard sale. Nothing once the game is over.
    void onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager) override;
    // The drop message of a flag item that held flags.
    void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) override;
    // Server: the ship's counter takes the touched flag's count; in an open
    // Nexus it is handed in at once.
    void shipTouchFlag(Ship *ship, VtObject *flag) override;
    // Server: one loose flag of count flags, flying off at a random angle.
    void releaseFlags(const Point &pos, const Point &vel, S32 count) override;

    // ---- Client ----
    // The base overlay; then arrows to the yard sales and to every Nexus
    // zone in the colour of the Nexus's state.
    void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight) override;
    // The timer line (getTimerLine) above the time box, in the colour of
    // the Nexus's state; TimerLineHeight whether drawn or not.
    S32 renderTimeLeftSpecial(S32 x, S32 y, bool draw) const override;
    // When the Nexus changes next, or that it never does; empty once the
    // game is over with a change still to come, and on a client until the
    // server's schedule has arrived (a new level's game type starts without
    // one).
    std::string getTimerLine() const;

    // ---- The schedule (ms on the game clock) ----
    bool isNexusOpen() const { return mNexusIsOpen; }
    // 0 without a change scheduled; negative until the next tick acts.
    S32 getNexusTimeLeft() const;
    bool isNexusChangeDue() const;
    S32 getNexusClosedTime() const { return mNexusClosedTime; }
    S32 getNexusOpenTime() const { return mNexusOpenTime; }
    S32 getNexusChangeTime() const { return mNexusChangeTime; }
    // period from from, or 0 (no change) for a period of 0; never past
    // MaxNexusTimeMs.
    static S32 scheduleNexusChange(S32 period, S32 from);
    // Level and script times as milliseconds, clamped to 0 .. MaxNexusTimeMs.
    static S32 toNexusTimeMs(F64 ms);

    // Server, for scripts: a change now (then every client learns the new
    // schedule); new periods, which restart the current state from now.
    void setNexusState(bool open);
    void setNexusOpenTime(S32 ms);
    void setNexusClosedTime(S32 ms);

    // Both sides keep every Nexus zone of the game.
    void addNexusZone(NexusZone *zone);
    const TNL::Vector<TNL::SafePtr<NexusZone>> &getNexusZones() const { return mNexusZones; }
    // Server: hands in the ship's flags at the zone.
    void returnFlagsToNexus(Ship *ship, NexusZone *zone);
    // The Nexus zone the ship lies in, or null.
    static NexusZone *nexusZoneOf(const Ship *ship);

    // Whether returning the flags at once earns the player the twenty-five-
    // flags badge (awardBadge): 25 or more, authenticated, enough
    // (authenticated) players, a level that started without flags and flag
    // spawns, and not earned before.
    bool earnsTwentyFiveFlagsBadge(const ClientInfo *player, S32 flags) const;
    // Client: the yard-sale spots arrows point to.
    const TNL::Vector<YardSaleWaypoint> &getYardSaleWaypoints() const { return mYardSaleWaypoints; }

    TNL_DECLARE_RPC(s2cAddYardSaleWaypoint, (F32 x, F32 y));
    TNL_DECLARE_RPC(s2cSetNexusTimer, (S32 nextChangeTime, bool isOpen));
    TNL_DECLARE_RPC(s2cSendNexusTimes, (S32 nexusClosedTime, S32 nexusOpenTime));
    TNL_DECLARE_RPC(s2cNexusMessage, (U32 msgIndex, StringTableEntry clientName, U32 flagCount, U32 score));

  private:
    void openNexus(S32 time);
    void closeNexus(S32 time);
    void idleClient(U32 timeDelta);
    void showNexusMessage(U32 kind, const StringTableEntry &name, U32 flags, U32 score);

    S32 mNexusClosedTime = DefaultClosedTimeMs;
    S32 mNexusOpenTime = DefaultOpenTimeMs;
    S32 mNexusChangeTime = 0;
    bool mNexusIsOpen = false;
    // The schedule came from the level line (server) or s2cSetNexusTimer.
    bool mScheduleKnown = false;
    TNL::Vector<YardSaleWaypoint> mYardSaleWaypoints;
    TNL::Vector<TNL::SafePtr<NexusZone>> mNexusZones;
};

// The game's Nexus game type, or null in a game of another type.
NexusGameType *nexusGameTypeOf(const Game *game);

} // namespace Vyn
