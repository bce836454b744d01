// The credits: after the logo animation, blocks of credit lines rise from
// the bottom of the canvas under a black band that carries the logo, stop
// when the last blocks are in view, and close when the credits music ends
// (when it played while they rose) or after a pause. Any key leaves at
// once. Main thread only.
#pragma once

#include "client/ui/UserInterface.h"

#include <string>
#include <vector>

namespace Vyn
{

constexpr S32 CreditsLineHeight = 45;
constexpr S32 CreditsBlockGap = 100;
constexpr S32 CreditsBandHeight = 150; // the black band over the top
constexpr S32 CreditsTextSize = 25;
constexpr U32 CreditsScrollMsPerPixel = 8; // 125 pixels a second
constexpr S32 CreditsEndDelayMs = 4000;

// The credit lines; a "-" line ends a block.
const std::vector<std::string> &getCreditLines();

// Shared by every visit: the music was heard while the credits rose, and
// the countdown after the scroll stopped.
bool isCreditsMusicStarted();
S32 getCreditsEndDelay();

class CreditsScroller
{
  public:
    struct Block
    {
        std::vector<std::string> lines;
        F32 y = 0;
    };

    CreditsScroller();
    virtual ~CreditsScroller();

    // The first block at the canvas bottom, each next one below it.
    void resetPosition();
    // The rise while active; at the end the credits ask to close.
    void updatePosition(U32 timeDelta);
    void render();
    void setActive(bool active) { mActive = active; }
    bool isActive() const { return mActive; }
    const std::vector<Block> &getBlocks() const { return mBlocks; }

  private:
    std::vector<Block> mBlocks;
    bool mActive = false;
};

class CreditsUserInterface : public UserInterface
{
  public:
    explicit CreditsUserInterface(UIClientGame *game);
    ~CreditsUserInterface() override;

    void render() override;
    void idle(U32 timeDelta) override;
    // The splash first, then the credits rise.
    void onActivate() override;
    // Back from the splash: a key there closes the credits too.
    void onReactivate() override;
    bool onKeyDown(InputCode code) override;

    // Positions reset, back to the screen before.
    void quit();
    CreditsScroller &getScroller() { return mScroller; }

  private:
    CreditsScroller mScroller;
};

} // namespace Vyn
