/*
 * Keeps two lists in step, the teams and a has-flag mark beside them, so that one index serves
 * both. Whatever adds, removes or resizes teams here does the same to the marks, and replacing a
 * team leaves its mark alone.
 */
#include "game/TeamManager.h"

namespace Vyn
{

void TeamManager::addTeam(AbstractTeam *team)
{
    // Read before the push, while the size is still the new team's position: with two teams held,
    // the third gets 2.
    team->setTeamIndex(mTeams.size());
    mTeams.push_back(team);
    mTeamHasFlag.resize(mTeams.size());
    mTeamHasFlag.last() = false;
}

void TeamManager::addTeam(AbstractTeam *team, S32 index)
{
    mTeams.insert(index, team);
    mTeamHasFlag.resize(mTeams.size());
    mTeamHasFlag[index] = false;
    team->setTeamIndex(index);
}

void TeamManager::replaceTeam(AbstractTeam *team, S32 index)
{
    mTeams[index] = team;
    team->setTeamIndex(index);
}

void TeamManager::removeTeam(S32 index)
{
    mTeams.erase(index);
    mTeamHasFlag.erase(index);
    for (S32 i = index; i < mTeams.size(); i++)
        mTeams[i]->setTeamIndex(i);
}

void TeamManager::removeAllTeams()
{
    mTeams.clear();
    mTeamHasFlag.clear();
}

void TeamManager::setTeamCount(S32 count)
{
    mTeams.resize(count);
    mTeamHasFlag.resize(count);
}

Color TeamManager::getTeamColor(S32 index) const
{
    // The two special numbers are negative, so they must be picked out before the range test,
    // which would answer magenta for them.
    if (index == NeutralTeamIndex) return Color(NeutralTeamGrey);
    if (index == HostileTeamIndex) return Color(HostileTeamGrey);
    if (index < 0 || index >= mTeams.size() || mTeams[index].isNull()) return UnknownTeamColor;
    return mTeams[index]->getColor();
}

void TeamManager::clearTeamHasFlagList()
{
    for (S32 i = 0; i < mTeamHasFlag.size(); i++)
        mTeamHasFlag[i] = false;
}

S32 TeamManager::getBotCount() const
{
    S32 count = 0;
    for (const auto &team : mTeams)
        if (!team.isNull()) count += team->getBotCount();
    return count;
}

} // namespace Vyn
