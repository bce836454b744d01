// Capture the flag: each team has a flag at home. A player takes an enemy
// flag by touching it, carries it, and scores by touching it to his own
// team's flag while that one is at home; touching his own flag away from
// home returns it. The rules run on the server; clients follow which
// teams hold flags.
//
// Level line: "CTFGameType [minutes [winning score]]". Main thread only.
#pragma once

#include "game/items/FlagGameType.h"

namespace Vyn
{

class FlagItem;

class CTFGameType : public FlagGameType
{
    TNL_DECLARE_CLASS(CTFGameType);

  public:
    static constexpr S32 GameTypeId = 3;
    static constexpr U32 GameStartHelpItem = 44;
    // A capture with less than this left on the clock (or with no limit)
    // counts for the last-second badge.
    static constexpr U32 FinalSecondMs = 1100;
    static constexpr U32 LastSecondWinBadge = 11;
    // The badge needs this many players, and this many of them authenticated.
    static constexpr S32 LastSecondMinPlayers = 4;
    static constexpr S32 LastSecondMinAuthenticated = 2;
    static constexpr U32 SoundFlagReturn = 34;
    static constexpr U32 SoundFlagSnatch = 35;

    CTFGameType() = default;

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "CTF"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override { return GameStartHelpItem; }
    bool teamHasFlag(S32 team) const override;
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;

    // Server: the team now holds a flag; the clients learn it.
    void onFlagMounted(S32 team) override;
    // Take, return or capture (server).
    void shipTouchFlag(Ship *ship, VtObject *flag) override;
    // Possession is recounted; a drop that is not silent is announced.
    void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) override;
    // The base announcement; then the last-second badge's decision.
    void announceWinner() override;
    // The base overlay; then an arrow to every flag, or to its carrier, in
    // the flag's colour.
    void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight) override;

    // The player who earns the last-second badge at this game over, or null:
    // a one-point win of his team made by his capture in the final second,
    // with enough (authenticated) players, and not earned before. The game
    // over awards it (awardBadge).
    ClientInfo *getLastSecondWinner() const;
    bool wasCapturedInFinalSecond() const { return mCapturedInFinalSecond; }
    ClientInfo *getFinalSecondCapturer() const;

  private:
    void captureFlags(Ship *ship, ClientInfo *player);
    void returnFlag(FlagItem *flag, Ship *ship, ClientInfo *player);
    void takeFlag(FlagItem *flag, Ship *ship, ClientInfo *player);
    // colour 6 with the sound: the player's name and a team's name.
    void announceFlagEvent(const StringTableEntry &format, U32 sound, const ClientInfo *player, S32 flagTeam);

    bool mCapturedInFinalSecond = false;
    // Weak: a capturer who left is no candidate.
    TNL::SafePtr<ClientInfo> mFinalSecondCapturer;
};

} // namespace Vyn
