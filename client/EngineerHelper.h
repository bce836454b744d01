// The engineer's build menu: the player picks a turret, a force field or a
// teleporter, then aims and presses the Engineer module's key again to ask
// the server to build it there. While an item is being placed the menu
// gives way to a short instruction, and the play screen draws a marker at
// the spot, green where building is allowed and red where not. The game
// selects the teleporter's exit itself when the server has built the
// entrance. Main thread only; drawing needs the video system's context.
#pragma once

#include "client/HelperMenu.h"

#include <array>

namespace Vyn
{

class Ship;

constexpr S32 EngineerRowCount = 4;
constexpr S32 EngineerMarkerHalfSize = 5;
constexpr F32 EngineerMarkerRingRadius = 75;

class EngineerHelper : public HelperMenu
{
  public:
    EngineerHelper();
    ~EngineerHelper() override;

    void onActivated() override; // back at the menu of choices
    // 0 while placing: a helper closed then vanishes at once.
    U32 getAnimationTime() const override;
    std::string getCancelMessage() const override;
    // Closing while placing a teleporter's exit, or while the server has yet
    // to answer a request for its entrance, tells the server the exit will
    // not come.
    void exitHelper() override;
    void render() override;
    bool processInputCode(InputCode code) override;
    bool isChatDisabled() const override { return isMenuBeingDisplayed(); }
    HelperType getType() const override { return EngineerHelperType; }

    // Places the item of that kind; a kind without a row changes nothing.
    void setSelectedEngineeredObject(S32 itemValue);
    bool isMenuBeingDisplayed() const { return mSelectedItem < 0; }
    // The kind being placed; -1 at the menu.
    S32 getSelectedObject() const;
    // The marker at the spot the ship aims at; nothing at the menu or where
    // the item has no spot.
    void renderDeploymentMarker(Ship *ship) const;

  private:
    // The ship's Engineer module key in the current mode, or none.
    bool isEngineerModuleKey(Ship *ship, InputCode code) const;
    void deploy(Ship *ship);

    std::array<OverlayMenuItem, EngineerRowCount> mRows;
    S32 mSelectedItem = -1; // row index
    bool mEntranceRequested = false; // asked for, not yet answered
};

} // namespace Vyn
