// The core game: each team defends its cores, and a team's score is the
// number of its cores still standing. Destroying a core costs its team a
// point; the game ends when at most one team keeps cores (or by the clock).
// There is no winning score, and the winning-score and score-reset
// requests do not apply.
//
// Level line: "CoreGameType [minutes]". Main thread only.
#pragma once

#include "game/gametypes/GameType.h"

namespace Vyn
{

class CoreItem;

class CoreGameType : public GameType
{
    TNL_DECLARE_CLASS(CoreGameType);

  public:
    static constexpr S32 GameTypeId = 4;
    static constexpr U32 GameStartHelpItem = 43;
    static constexpr U32 SoundCoreDestroyed = 32;
    static constexpr S32 PointsPerCore = 5;
    // The score marker's core and the blink of its alert ring.
    static constexpr F32 MarkerCoreDrop = 16;
    static constexpr F32 MarkerCoreSize = 20;
    static constexpr F32 MarkerAlertRadius = 15;
    static constexpr U32 MarkerAlertBlinkMs = 300;

    CoreGameType() : GameType(0) {}

    S32 getGameTypeId() const override { return GameTypeId; }
    const char *getShortName() const override { return "Core"; }
    TNL::Vector<std::string> getInstructionLines() const override;
    U32 getGameStartHelpItem() const override { return GameStartHelpItem; }
    bool canBeTeamGame() const override { return true; }
    bool canBeIndividualGame() const override { return false; }
    S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const override;
    // [minutes]; always accepted.
    bool processArguments(S32 argc, const char **argv, Game *game) override;
    std::string toLevelCode() const override;
    // The editor's level parameters: the base keys without "Win Score": cores decide the game.
    TNL::Vector<std::string> getParameterMenuKeys() const override;
    // Points to the player; a destroyed core costs its team one point, and
    // the game ends when at most one team keeps a score.
    void scoreEvent(ClientInfo *player, S32 team, ScoringEvent event, S32 data) override;
    // The base overlay; then an arrow to every core of another team than
    // the local ship's.
    void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight) override;
    // The team's core, ringed in a blink while one of its cores is attacked.
    void renderTeamScoreMarker(S32 team, F32 x, F32 y) const override;

    // Both sides keep the list; on the server a valid team gains a point.
    void addCore(CoreItem *core, S32 team);
    void removeCore(CoreItem *core);
    // Server: a core changed team; its point of score follows it.
    void moveCoreScore(S32 oldTeam, S32 newTeam);
    const TNL::Vector<TNL::SafePtr<CoreItem>> &getCores() const { return mCores; }
    bool isTeamCoreUnderAttack(S32 team) const;
    // Server: announces who destroyed the core and scores it.
    void coreDestroyed(ClientInfo *destroyer, S32 coreTeam, S32 count);

  private:
    void setTeamScore(S32 team, S32 score);

    TNL::Vector<TNL::SafePtr<CoreItem>> mCores;
};

} // namespace Vyn
