// The start-up animation of the logo: its ten parts zoom in, the logo
// holds, then it rises to where the menus draw it and turns from blue to
// green. The introduction menus show it the first time they open and the
// credits show it before they scroll; any key skips it. Main thread only.
#pragma once

#include "client/ui/UserInterface.h"
#include "core/Timer.h"

namespace Vyn
{

constexpr U32 SplashZoomMs = 1500;
constexpr U32 SplashHoldMs = 150;
constexpr U32 SplashRiseMs = 800;

enum SplashPhase : S32
{
    SplashNone = 0, // before the first activation
    SplashZoom = 1,
    SplashHold = 2,
    SplashRise = 3,
    SplashDone = 4,
};

// Shared with the credits: a key on the splash, or the end of the credits,
// asks the credits screen to close.
bool isQuitCreditsSet();
void setQuitCredits(bool quit);

class SplashUserInterface : public UserInterface
{
  public:
    explicit SplashUserInterface(UIClientGame *game);
    ~SplashUserInterface() override;

    void render() override;
    void idle(U32 timeDelta) override;
    void onActivate() override;
    // Any key ends the animation; one that is not Enter, Esc or a mouse
    // button also goes on to the screen shown after it.
    bool onKeyDown(InputCode code) override;

    S32 getPhase() const { return mPhase; }

  private:
    Timer mTimer;
    S32 mPhase = SplashNone;
};

} // namespace Vyn
