// The ordered list of a game's teams and, beside it, whether each team holds
// a flag. Team indexes are positions in the list; an index argument of
// getTeam and of the flag operations must be valid (callers check).
#pragma once

#include "core/SharedConstants.h"
#include "game/Team.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

// Colours of the team numbers that are not teams.
constexpr F32 NeutralTeamGrey = 0.8f;
constexpr F32 HostileTeamGrey = 0.5f;
// Drawn for an index that names no team.
inline constexpr Color UnknownTeamColor = Color(1.0f, 0.0f, 1.0f);

class TeamManager
{
  public:
    TeamManager() = default;
    virtual ~TeamManager() = default;
    TeamManager(const TeamManager &) = delete;
    TeamManager &operator=(const TeamManager &) = delete;

    // Appends; the team's index becomes its position.
    void addTeam(AbstractTeam *team);
    // Inserts at index, shifting later teams up without renumbering them;
    // the new team's index becomes index and its has-flag entry false.
    void addTeam(AbstractTeam *team, S32 index);
    // Releases the team at index and puts this one there; flags unchanged.
    void replaceTeam(AbstractTeam *team, S32 index);
    // Later teams move down a place and take their new indexes.
    void removeTeam(S32 index);
    void removeAllTeams();

    // Cuts or grows the list to count, new places empty (the editor's team
    // configuration); the has-flag list follows.
    void setTeamCount(S32 count);

    S32 getTeamCount() const { return mTeams.size(); }
    AbstractTeam *getTeam(S32 index) const { return mTeams[index]; }

    // -1 neutral grey, -2 hostile grey, an index outside the teams magenta.
    Color getTeamColor(S32 index) const;

    bool getTeamHasFlag(S32 index) const { return mTeamHasFlag[index]; }
    void setTeamHasFlag(S32 index, bool hasFlag) { mTeamHasFlag[index] = hasFlag; }
    void clearTeamHasFlagList();

    // Sum of every team's robot count.
    S32 getBotCount() const;

  private:
    TNL::Vector<TNL::RefPtr<AbstractTeam>> mTeams;
    TNL::Vector<bool> mTeamHasFlag;
};

} // namespace Vyn
