// The admin's team-shuffle preview: every player of the game (robots too)
// dealt at random over the teams, as evenly as the counts allow, one box
// per team in the middle of the screen. Enter asks the server to move the
// players whose team changes, Space deals again, Esc leaves the teams as
// they are. It does not slide. Main thread only.
#pragma once

#include "client/HelperMenu.h"
#include "game/ClientInfo.h"

#include <vector>

namespace Vyn
{

constexpr S32 ShuffleNameTextSize = 22;
constexpr S32 ShuffleBoxPadding = 28;   // added to the name column for the box width
constexpr S32 ShuffleBoxGap = 10;       // between boxes, both ways
constexpr S32 ShuffleScreenMargin = 100; // canvas width the columns leave free

class TeamShuffleHelper : public HelperMenu
{
  public:
    using Team = std::vector<RefPtr<ClientInfo>>;

    TeamShuffleHelper();
    ~TeamShuffleHelper() override;

    void onActivated() override; // deals a fresh shuffle
    std::string getCancelMessage() const override;
    InputCode getActivationKey() const override { return KEY_NONE; }
    void render() override;
    // Takes every code.
    bool processInputCode(InputCode code) override;
    bool isMovementDisabled() const override { return true; }
    HelperType getType() const override { return TeamShuffleHelperType; }

    // Deals the game's players over its teams again and lays out the boxes.
    void shuffle();

    // The proposal, in team-index order.
    const std::vector<Team> &getTeams() const { return mTeams; }
    S32 getMaxPerTeam() const { return mMaxPerTeam; }
    S32 getColumnCount() const { return mColumns; }
    S32 getRowCount() const { return mRows; }
    S32 getBoxWidth() const { return mBoxWidth; }
    S32 getMaxNameWidth() const { return mMaxNameWidth; }

  private:
    void layOut();
    void acceptShuffle();

    S32 mBoxWidth = 0;
    S32 mMaxNameWidth = 0; // the widest a name may make the boxes
    S32 mRowHeight = 0;
    S32 mRows = 0;
    S32 mColumns = 0;
    S32 mTeamCount = 0;
    S32 mMaxPerTeam = 0;
    S32 mTop = 0;
    S32 mLeft = 0;
    std::vector<Team> mTeams;
};

} // namespace Vyn
