/*
 * Scrolls blocks of text up the screen and leaves when the music or a delay has run out. The
 * scroller cuts the list of lines into blocks once, idle moves them, and render draws them. At the
 * end endCredits merely sets the quit flag; the screen acts on it in its next render or when it is
 * reactivated. The music flag and the delay belong to the file, not to a scroller, so they outlast
 * a single showing.
 */
#include "client/ui/CreditsUserInterface.h"

#include "client/ui/SplashUserInterface.h"
#include "client/ui/UIManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/Logo.h"
#include "media/sound/SoundSystem.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{
constexpr F32 ScrollStopLine = 150; // a block's last line stops rising here
inline constexpr const char *BlockEnd = "-";

// endCredits puts both back to these starting values, so the next run that follows a completed one
// waits in full again.
bool gCreditsMusicStarted = false;
S32 gCreditsEndDelay = CreditsEndDelayMs;

const std::vector<std::string> CreditLines = {
    "Vantrel",
    "A two-dimensional multiplayer team space shooter",
    BlockEnd,
    "Developed by:",
    "The Vantrel development team",
    "Everyone who sent in code and patches",
    "Its reviewers and maintainers",
    BlockEnd,
    "Mac support:",
    "The Vantrel porting team",
    "Its testers on every Mac",
    BlockEnd,
    "Linux support:",
    "The Vantrel porting team",
    "The packagers of our libraries",
    "Its testers on every distribution",
    BlockEnd,
    "Level contributions:",
    "The Vantrel level designers",
    "Every player who shared a level",
    "The curators of the level database",
    BlockEnd,
    "Bot development:",
    "The Vantrel robot scripters",
    "The authors of the robot helpers",
    "The builders of the navigation zones",
    BlockEnd,
    "Web development:",
    "The Vantrel web team",
    "The keepers of the master server",
    "The keepers of the forums",
    BlockEnd,
    "Testing and ideas:",
    "Everyone on the test servers",
    "Every player who filed a report",
    "Every player who suggested a feature",
    BlockEnd,
    "Music:",
    "Tracks synthesised from tones and noise",
    "by the Vantrel build",
    BlockEnd,
    "SDL2, OpenGL and OpenAL Soft",
    "Lua, SQLite and Speex",
    "libpng, Boost and LibTomCrypt",
    "Clipper, poly2tri and stb_truetype",
    "Fonts from the Debian font packages",
    BlockEnd,
    "Thank you for playing!",
    "See you in space",
    "Now go and capture a flag",
    BlockEnd,
};

bool isMusicHeard()
{
    // Any state other than fading in or playing counts as not heard, so the credits can end as
    // soon as the music leaves these two.
    const S32 state = SoundSystem::getMusicState();
    return state == MusicFadingIn || state == MusicPlaying;
}

void endCredits()
{
    gCreditsMusicStarted = false;
    gCreditsEndDelay = CreditsEndDelayMs;
    setQuitCredits(true);
}
} // namespace

const std::vector<std::string> &getCreditLines()
{
    return CreditLines;
}

bool isCreditsMusicStarted()
{
    return gCreditsMusicStarted;
}

S32 getCreditsEndDelay()
{
    return gCreditsEndDelay;
}

// ---- CreditsScroller ----

CreditsScroller::CreditsScroller()
{
    restoreDefaultLineWidth();
    Block block;
    for (const std::string &line : CreditLines)
    {
        if (line != BlockEnd)
        {
            block.lines.push_back(line);
            continue;
        }
        // A block is stored when its end marker is met, so lines after the last marker would never
        // be shown; the list has to finish with one.
        mBlocks.push_back(block);
        block = Block();
    }
    resetPosition();
}

CreditsScroller::~CreditsScroller() = default;

void CreditsScroller::resetPosition()
{
    // Starts at the canvas's lower edge, so the first block begins just out of view and the others
    // are stacked below it.
    F32 y = F32(VideoSystem::getScreenInfo().getGameCanvasHeight());
    for (Block &block : mBlocks)
    {
        block.y = y;
        y += F32(CreditsLineHeight * S32(block.lines.size()) + CreditsBlockGap);
    }
}

void CreditsScroller::updatePosition(U32 timeDelta)
{
    // With fewer than two blocks the unsigned size() - 2 below would wrap round to a huge index.
    if (!mActive || mBlocks.size() < 2) return;
    const Block &lastButOne = mBlocks[mBlocks.size() - 2];
    // The last block but one decides for all: once its lower edge, y plus its line heights, has
    // risen to 150, nothing moves any more and the closing block stays where it is.
    if (lastButOne.y > ScrollStopLine - F32(CreditsLineHeight * S32(lastButOne.lines.size())))
    {
        const F32 rise = F32(timeDelta) / F32(CreditsScrollMsPerPixel);
        for (Block &block : mBlocks)
            block.y -= rise;
        const F32 canvasHeight = F32(VideoSystem::getScreenInfo().getGameCanvasHeight());
        // Tested on each scrolling step, as the music may become audible late. It counts only
        // while the last block but one is still below the canvas; music first heard after that
        // leaves the ending to the delay.
        if (!gCreditsMusicStarted && lastButOne.y > canvasHeight && isMusicHeard()) gCreditsMusicStarted = true;
        return;
    }
    gCreditsEndDelay -= S32(timeDelta);
    // If music was noted, the credits wait for it to stop, however long ago the delay ran out;
    // otherwise they end when the delay falls below 0.
    if (gCreditsMusicStarted ? !isMusicHeard() : gCreditsEndDelay < 0) endCredits();
}

void CreditsScroller::render()
{
    if (!mActive) return;
    glColor(Colors::white);
    for (const Block &block : mBlocks)
        for (size_t j = 0; j < block.lines.size(); j++)
            drawCenteredString(S32(block.y) + CreditsLineHeight * S32(j), CreditsTextSize, block.lines[j].c_str());

    // The black band must follow the text, so rising lines vanish behind it, and precede the logo,
    // which it would otherwise cover.
    glColor(Color(0.0f));
    drawFilledRect(0, 0, S32(VideoSystem::getScreenInfo().getGameCanvasWidth()), CreditsBandHeight);
    renderMenuLogo();
}

// ---- CreditsUserInterface ----

CreditsUserInterface::CreditsUserInterface(UIClientGame *game) : UserInterface(game) {}

CreditsUserInterface::~CreditsUserInterface() = default;

void CreditsUserInterface::onActivate()
{
    // A flag still set from before would make onReactivate or the next render quit at once.
    setQuitCredits(false);
    getUIManager()->activate<SplashUserInterface>();
    mScroller.setActive(true);
}

void CreditsUserInterface::onReactivate()
{
    if (isQuitCreditsSet()) quit();
}

void CreditsUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    if (mScroller.isActive()) mScroller.updatePosition(timeDelta);
}

void CreditsUserInterface::render()
{
    if (mScroller.isActive()) mScroller.render();
    if (!isQuitCreditsSet()) return;
    // Cleared before leaving, so one ending causes one return to the previous screen.
    setQuitCredits(false);
    quit();
}

bool CreditsUserInterface::onKeyDown(InputCode code)
{
    // The base class sees the key first; a key it does not take ends the credits, yet is still
    // reported as not handled.
    if (UserInterface::onKeyDown(code)) return true;
    quit();
    return false;
}

void CreditsUserInterface::quit()
{
    // The scroller lives as long as this screen, so its blocks go back to the bottom for the next
    // showing.
    mScroller.resetPosition();
    getUIManager()->returnToPreviousScreen();
}

} // namespace Vyn
