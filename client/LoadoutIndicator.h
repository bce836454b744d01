// The strip in the upper left of the play screen that shows the ship's
// three weapons and two modules as boxed labels, the active weapon and the
// modules in use in their own colours; on a change it scrolls from the old
// loadout to the new one. Main thread only; drawing needs the video
// system's context.
#pragma once

#include "client/ui/AToBScroller.h"
#include "game/objects/LoadoutTracker.h"

#include <string>
#include <vector>

namespace Vyn
{

class ClientGame;

constexpr U32 LoadoutIndicatorTransitionMs = 200;

// The labels in drawing order: the weapons by slot, then the modules, in
// lower case; none for an invalid loadout.
std::vector<std::string> loadoutIndicatorLabels(const LoadoutTracker &loadout);

class LoadoutIndicator : public UI::AToBScroller
{
  public:
    LoadoutIndicator();

    // A loadout that differs from the current one becomes current, scrolling in.
    void newLoadoutHasArrived(const LoadoutTracker &loadout);
    void setActiveWeapon(S32 index) { mCurrentLoadout.setActiveWeaponIndex(index); }
    void setModulePrimary(S32 module, bool on) { mCurrentLoadout.setModulePrimaryActive(module, on); }
    void setModuleSecondary(S32 module, bool on) { mCurrentLoadout.setModuleSecondaryActive(module, on); }
    const LoadoutTracker &getLoadout() const { return mCurrentLoadout; }

    // The whole strip of the current loadout.
    S32 getWidth() const;
    // The x just past the strip.
    S32 render(ClientGame *game);

  private:
    LoadoutTracker mCurrentLoadout;
    LoadoutTracker mPrevLoadout;
};

} // namespace Vyn
