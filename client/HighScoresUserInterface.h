// The weekly high-score tables the master keeps: named groups of player
// names with their scores, shown two groups to a row. Activation asks the
// master again; until the reply comes the screen shows a spinner, or, with
// no master connection, why there is nothing. Any key leaves. Main thread
// only.
#pragma once

#include "client/ui/UserInterface.h"
#include "tnl/tnlStringTable.h"

#include <string>
#include <vector>

namespace Vyn
{

inline constexpr const char *HighScoresNoMasterTitle = "NO CONNECTION TO MASTER";

struct ScoreGroup
{
    std::string groupName;
    std::vector<std::string> names;
    std::vector<std::string> scores; // scores[k] goes with names[k]; may be shorter
};

// The groups of a reply: each group takes the same number of names, the
// names left over after the last full group are dropped, and a group's
// scores are the same slice of scores as far as it reaches.
std::vector<ScoreGroup> makeScoreGroups(const std::vector<std::string> &groupNames,
                                        const std::vector<std::string> &names, const std::vector<std::string> &scores);

class HighScoresUserInterface : public UserInterface
{
  public:
    explicit HighScoresUserInterface(UIClientGame *game);

    void render() override;
    // Asks the master, when connected, for fresh tables.
    void onActivate() override;
    // Coming back from another screen leaves this one at once.
    void onReactivate() override;
    bool onKeyDown(InputCode code) override;

    void setHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                       const std::vector<std::string> &scores);
    bool hasScores() const { return mHaveScores; }
    const std::vector<ScoreGroup> &getScoreGroups() const { return mScoreGroups; }

  private:
    bool isMasterConnected() const;
    void renderScores() const;
    // The group's rows; the y below its last row.
    S32 renderGroup(const ScoreGroup &group, S32 x, S32 y) const;
    void renderWaiting() const;

    bool mHaveScores = false;
    std::vector<ScoreGroup> mScoreGroups;
};

} // namespace Vyn
