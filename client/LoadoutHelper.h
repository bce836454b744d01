// The play screen's ship designer: the player picks two modules, then three
// weapons, and the finished design goes to the server as a loadout
// request. A row picked in the current stage stays picked; picking it again
// changes nothing. Main thread only.
#pragma once

#include "client/HelperMenu.h"

#include <array>

namespace Vyn
{

constexpr S32 LoadoutModuleRowCount = 7;
constexpr S32 LoadoutWeaponRowCount = 6;
constexpr U32 LoadoutMenuFoundHelpItem = 7;
constexpr U32 LoadoutChangedZoneHelpItem = 35;
constexpr U32 LoadoutChangedRespawnHelpItem = 36;

class LoadoutHelper : public HelperMenu
{
  public:
    LoadoutHelper();
    ~LoadoutHelper() override;

    void onActivated() override;
    void onWidgetClosed() override;
    std::string getCancelMessage() const override;
    InputCode getActivationKey() const override;
    void render() override;
    bool processInputCode(InputCode code) override;
    void activateHelp(UIManager *uiManager) override;
    HelperType getType() const override { return LoadoutHelperType; }

    void setEngineerAllowed(bool allowed) { mEngineerAllowed = allowed; }
    S32 getSelectionCount() const { return mSelectionCount; }
    bool isLoadoutChanged() const { return mLoadoutChanged; }

  private:
    bool isPicked(S32 row) const;

    std::array<S32, 5> mSelections{};
    S32 mSelectionCount = 0;
    std::array<OverlayMenuItem, LoadoutModuleRowCount> mModules{};
    std::array<OverlayMenuItem, LoadoutWeaponRowCount> mWeapons{};
    bool mEngineerAllowed = false;
    bool mLoadoutChanged = false;
};

} // namespace Vyn
