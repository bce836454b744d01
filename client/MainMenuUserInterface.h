// The client's two introduction menus: the main menu, the home screen from
// which every activity starts (it also keeps the master's message of the
// day and shows its outdated-version notice once), and the name entry, the
// login screen shown when no nickname logs in by itself and again after a
// refused name or password. Both quit the program on Esc. Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"
#include "client/ui/UIManager.h"

#include <string>

namespace Vyn
{

class HighScoresUserInterface;
class HostMenuUserInterface;
class InstructionsUserInterface;
class OptionsMenuUserInterface;

constexpr size_t MotdLimit = 255; // characters kept of the message of the day
constexpr S32 NoReactivationReason = 20;
inline constexpr const char *OutdatedVersionTitle = "OUTDATED VERSION";
inline constexpr const char *InvalidNameTitle = "Invalid Name or Password";

class MainMenuUserInterface : public MenuUserInterfaceWithIntroductoryAnimation
{
  public:
    explicit MainMenuUserInterface(UIClientGame *game);

    void renderExtras() override;
    void onEscape() override;
    // Once the fade-in is over, with no notice fading, no scrolling and no
    // game drawn beneath.
    bool isStill() const override;

    void setMOTD(const std::string &text);
    const std::string &getMOTD() const { return mMotd; }
    U32 getMOTDArrivalTime() const { return mMotdArrivalTime; }
    // The notice shows on the first true report only.
    void setNeedToUpgrade(bool needToUpgrade);
    bool getNeedToUpgrade() const { return mNeedToUpgrade; }

  private:
    void showUpgradeAlert();

    std::string mMotd;
    U32 mMotdArrivalTime = 0;
    bool mNeedToUpgrade = false;
    bool mUpgradeAlertShown = false;
};

class NameEntryUserInterface : public MenuUserInterfaceWithIntroductoryAnimation, public ReactivationReasonScreen
{
  public:
    explicit NameEntryUserInterface(UIClientGame *game);

    // The title empties; a bad login or a bad name shows the reason box.
    void setReactivationReason(S32 reason) override;
    S32 getReactivationReason() const { return mReactivationReason; }
    // Items from the settings; no master attempts while the name is typed.
    void onActivate() override;
    void renderExtras() override;
    void onEscape() override;

  private:
    void buildItems();
    S32 mReactivationReason = NoReactivationReason;
};

} // namespace Vyn
