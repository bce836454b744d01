/*
 * Plays a logo animation in three timed phases, zoom, hold and rise, then returns to the previous
 * screen. onActivate starts the first phase, idle moves on when the timer runs out, and render
 * derives size, place and colour from the timer's fraction, which falls from 1 to 0. A key the
 * base class does not take ends the animation early and may be passed to the screen that follows.
 */
#include "client/ui/SplashUserInterface.h"

#include "client/ui/MenuUserInterface.h"
#include "client/ui/UIManager.h"
#include "core/ScreenInfo.h"
#include "media/RenderUtils.h"
#include "media/VideoSystem.h"
#include "media/render/Logo.h"

#include <cmath>

namespace Vyn
{

namespace
{
constexpr F32 LogoRestY = 73; // where the menus draw it
constexpr S32 PartCount = 10;
// Each part's zoom factor at the start, in mask order.
constexpr F32 PartZoom[PartCount] = {20, 50, 10, 2, 14, 6, 33, 9, 30, 15};

bool gQuitCredits = false;

bool passesKeyOn(InputCode code)
{
    return code != KEY_ENTER && code != KEY_ESCAPE && code != MOUSE_LEFT && code != MOUSE_MIDDLE &&
           code != MOUSE_RIGHT;
}
} // namespace

bool isQuitCreditsSet()
{
    return gQuitCredits;
}

void setQuitCredits(bool quit)
{
    gQuitCredits = quit;
}

SplashUserInterface::SplashUserInterface(UIClientGame *game) : UserInterface(game) {}

SplashUserInterface::~SplashUserInterface() = default;

void SplashUserInterface::onActivate()
{
    mTimer.reset(SplashZoomMs);
    mPhase = SplashZoom;
}

void SplashUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    if (mPhase >= SplashDone)
    {
        getUIManager()->returnToPreviousScreen();
        return;
    }
    if (!mTimer.update(timeDelta)) return;
    mPhase++;
    if (mPhase == SplashHold)
        mTimer.reset(SplashHoldMs);
    else if (mPhase == SplashRise)
        mTimer.reset(SplashRiseMs);
    else
        getUIManager()->returnToPreviousScreen();
}

void SplashUserInterface::render()
{
    const F32 f = mTimer.getFraction();
    const F32 middle = F32(VideoSystem::getScreenInfo().getGameCanvasHeight()) / 2;
    if (mPhase == SplashZoom)
    {
        glColor(Color(0, f, 1));
        // Each part shrinks to size 1 at its own rate: the first starts at 1 + 20 = 21, is at 1 +
        // 20 * 0.25 = 6 half-way and ends at 1, so the hold phase follows without a jump.
        for (S32 part = 0; part < PartCount; part++)
            renderLogo(middle, 1 + PartZoom[part] * f * f, 1u << part);
    }
    else if (mPhase == SplashHold)
    {
        glColor(Color(0, 0, 1));
        renderLogo(middle, 1, LogoAllParts);
    }
    else if (mPhase == SplashRise)
    {
        // The colour runs from the hold phase's blue to green while the logo moves from the middle
        // to LogoRestY.
        const F32 risen = 1 - f;
        glColor(Color(0, std::sqrt(risen), 1 - risen * risen));
        renderLogo((middle - LogoRestY) * f + LogoRestY, 1, LogoAllParts);
    }
}

bool SplashUserInterface::onKeyDown(InputCode code)
{
    if (UserInterface::onKeyDown(code)) return true;
    gQuitCredits = true;
    UIManager *manager = getUIManager();
    manager->returnToPreviousScreen();
    UserInterface *next = manager->getCurrentScreen();
    // The current screen is read after the return, so the key goes to the one now shown. The
    // comparison with this keeps the call from coming back here without end.
    if (!passesKeyOn(code) || !next || next == this) return true;
    if (auto *intro = dynamic_cast<MenuUserInterfaceWithIntroductoryAnimation *>(next))
        intro->onKeyHandedOn(code);
    else
        next->onKeyDown(code);
    return true;
}

} // namespace Vyn
