// Rabbit: whoever carries a flag (the carrot) is the rabbit and earns a
// point each point-earn interval he keeps it; killing the rabbit, and
// killing others as the rabbit, score too. A dropped carrot goes home by
// itself after the return time. Mostly played with one team, where only
// the rabbit and his hunters can hurt each other. Grabs, drops and rabbit
// kills reach the clients through s2cRabbitMessage.
//
// Level line: "RabbitGameType minutes winning-score return-seconds
// points-per-minute" (exactly four words). Main thread only.
#pragma once

#include "game/gametypes/GameType.h"
#include "tnl/tnlNetBase.h"

#include <limits>

namespace Vyn
{

class FlagItem;

class RabbitGameType : public GameType
{
    TNL_DECLARE_CLASS(RabbitGameType);

  public:
    static constexpr S32 GameTypeId = 2;
    static constexpr U32 SoloGameStartHelpItem = 47;
    static constexpr U32 TeamGameStartHelpItem = 48;
    static constexpr S32 RabbitWinningScore = 100;
    static constexpr S32 DefaultFlagReturnTimeMs = 30000;
    // The longest return time a level line gives (whole seconds whose
    // milliseconds fit the timer); a longer one is held at it.
    static constexpr S32 MaxFlagReturnTimeSeconds = std::numeric_limits<S32>::max() / 1000;
    static constexpr S32 DefaultPointEarnIntervalMs = 5000; // 12 points per minute
    static constexpr S32 LevelArgCount = 4;
    // The editor's bound on the return time (seconds) and the rate.
    static constexpr S32 MaxEditorParameter = 1000;
    static constexpr S32 RagingRabidRabbitBadge = 9;
    // The badge needs a kill streak, player counts and authenticated
    // player counts above these.
    static constexpr S32 BadgeMinKillStreakExclusive = 6;
    static constexpr S32 BadgeMinPlayersExclusive = 3;
    static constexpr S32 BadgeMinAuthenticatedExclusive = 1;
    // Help items of the local player grabbing / another grabbing.
    static constexpr U32 HelpItemYouAreRabbit = 52;
    static constexpr U32 HelpItemOtherIsRabbit = 53;
    static constexpr U32 SoundFlagReturn = 34;

    // The indexes of s2cRabbitMessage; the server sends the first four.
    enum RabbitMessage : U32
    {
        RabbitMsgGrab = 0,
        RabbitMsgRabid,
        RabbitMsgKilled,
        RabbitMsgDrop,
        RabbitMsgReturn,
        RabbitMsgTop,
        RabbitMsgNoTop,
        RabbitMsgCount
    };

    RabbitGameType();

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "Rab"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override;
    bool canBeTeamGame() const override { return true; }
    bool canBeIndividualGame() const override { return true; }
    bool teamHasFlag(S32 team) const override;
    void onFlagMounted(S32 team) override;
    bool isFlagGame() const override { return true; }
    bool canConfigureShipByRespawning() const override { return true; }
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;

    // Exactly the two base words, the return time in seconds and the rate;
    // a rate below 1 (which has no interval) refuses the line and keeps
    // the rate before.
    bool processArguments(S32 argc, const char **argv, Game *game) override;
    std::string toLevelCode() const override;
    // The editor's level parameters: the base keys with "Flag Return Time" before "Game Time" and "Point Earn Rate" after "Win Score".
    TNL::Vector<std::string> getParameterMenuKeys() const override;
    std::optional<MenuItemDesc> getParameterMenuItem(const std::string &key) const override;
    bool saveParameterMenuItem(const MenuItemValue &item, const std::string &key) override;
    void setPointEarnRate(S32 pointsPerMinute);
    S32 getPointEarnRate() const;
    S32 getPointEarnInterval() const { return mPointEarnInterval; }
    S32 getFlagReturnTime() const { return mFlagReturnTime; }

    // Server: the carriers' point clocks and the loose flags' return clocks.
    void idle(IdlePath path, U32 timeDelta) override;
    // With one team only the rabbit and his hunters hurt each other, and
    // weapons that hurt team mates.
    bool objectCanDamageObject(VtObject *damager, VtObject *victim) const override;
    // The base handling; then rabbit kills and kills of the rabbit score.
    void onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager) override;
    // Neutral flags orange; with one team the rabbit and his enemies red.
    Color getObjectColor(const VtObject *object) const override;
    // Server: every flag is seen everywhere.
    void addFlag(VtObject *flag) override;
    // Server: a drop starts the flag's return clock and the carrot flies on.
    void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) override;
    // Server: a ship without a flag grabs a neutral or own-team flag.
    void shipTouchFlag(Ship *ship, VtObject *flag) override;

    // Whether the rabbit's kill earns him the raging rabid rabbit badge
    // (awardBadge): authenticated, a streak above 6, enough (authenticated)
    // players, and not earned before.
    bool earnsRabidRabbitBadge(const ClientInfo *killer) const;

    // A message's text ("%s" takes the name), or null out of range.
    static const char *getRabbitMessageText(U32 index);

    TNL_DECLARE_RPC(s2cRabbitMessage, (U32 msgIndex, StringTableEntry clientName));

  private:
    // Server: s2cRabbitMessage to every client while the game is on.
    void sendRabbitMessage(RabbitMessage index, const StringTableEntry &name);
    static bool isRabbit(const Ship *ship);

    S32 mFlagReturnTime = DefaultFlagReturnTimeMs;
    S32 mPointEarnInterval = DefaultPointEarnIntervalMs;
};

} // namespace Vyn
