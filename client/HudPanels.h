// The play screen's heads-up panels: the energy gauge at the bottom left,
// the frame-rate panel sliding in at the top right, the time-left box at the
// bottom right with the team scores or the leaders of a game without teams,
// and the level-information panel that slides in at each level start.
// Every name and text from the server is drawn as plain text. Main thread
// only, with the window's OpenGL context for drawing.
#pragma once

#include "client/ui/SlideOutWidget.h"
#include "core/Color.h"
#include "core/Timer.h"
#include "tnl/tnlTypes.h"

#include <array>
#include <string>
#include <vector>

namespace Vyn
{

using TNL::F32;
using TNL::S32;
using TNL::U32;

class ClientGame;
class GameType;

constexpr S32 MaxShipEnergy = 100000;
constexpr S32 EnergyGaugeWidth = 200;
constexpr S32 EnergyGaugeLeft = 15;
constexpr S32 EnergyGaugeBottomGap = 35; // top of the gauge above the canvas bottom
constexpr S32 EnergyGaugeHeight = 20;
constexpr S32 EnergyGaugeMarkEnergy = 15000; // where the yellow mark stands

// The gauge for the energy, clamped to 0 .. MaxShipEnergy.
void renderEnergyGauge(S32 energy);

constexpr size_t FpsRingSize = 32;
constexpr U32 FpsRecomputeMs = 750;
constexpr F32 InitialFrameMs = 50;
constexpr F32 InitialPingMs = 100;

class FpsRenderer : public UI::SlideOutWidget
{
  public:
    explicit FpsRenderer(ClientGame *game);

    void idle(U32 timeDelta) override;
    void toggleVisibility();
    // Only while visible or sliding.
    void render(S32 canvasWidth) const;

    bool isVisible() const { return mVisible; }
    F32 getFrameRate() const { return mFps; }
    F32 getAveragePing() const { return mPing; }

  private:
    ClientGame *mGame;
    bool mVisible = false;
    F32 mFps = 0;
    F32 mPing = 0;
    std::array<F32, FpsRingSize> mFrameMs;
    std::array<F32, FpsRingSize> mPingMs;
    U32 mCountdown = 0;
    U32 mIndex = 0;
};

// "Unlim." without a limit, else minutes ":" seconds.
std::string timeLeftText(bool unlimited, U32 remainingMs);
// The width the time takes in the layout (size 28): "Unlim.", or the minutes,
// ":" and the tens of seconds plus one "0" width (two minute digits or more)
// or two (one digit), so that the box keeps its width through the minute.
S32 timeLeftLayoutWidth(bool unlimited, U32 remainingMs);

// One line of the leaders of a game without teams.
struct LeaderLine
{
    std::string name;
    S32 score;
    Color color;
};
inline const Color LeaderColor = Color(1, 0, 0);
inline const Color TrailerColor = Color(0.6f, 0, 0);

// The leader first; a second line for the second-leading player when the
// local player leads (when one exists), else for the local player.
std::vector<LeaderLine> leaderLines(const std::string &leaderName, S32 leaderScore, const std::string *secondName,
                                    S32 secondScore, const std::string &localName, S32 localScore,
                                    bool localLeads);

struct HudSize
{
    S32 width = 0;
    S32 height = 0;
};

class TimeLeftRenderer
{
  public:
    // The box and its score lines; draws only when asked, and returns the
    // size used so that other items can avoid it.
    HudSize render(ClientGame &game, bool scoreboardShowing, bool draw) const;

  private:
    S32 renderTeamScores(ClientGame &game, S32 bottom, bool draw) const;
    S32 renderLeaders(ClientGame &game, S32 bottom, bool draw) const;
};

// The text of a player's or a level's rating: "?" unknown (-32767),
// "Unrated" (-32768), else the number, "+" before positive ones.
std::string levelRatingText(S32 rating);
// The game type's name as the panel shows it ("Team " for a type that can
// also be played without teams, but Soccer, on a level of several teams).
std::string levelInfoGameTypeName(const GameType &gameType, S32 teamCount);

class LevelInfoDisplayer : public UI::SlideOutWidget
{
  public:
    LevelInfoDisplayer();

    // The slide, then the display timer; the panel closes when it fires.
    void idle(U32 timeDelta) override;
    bool isActive() const { return isAnimating() || mDisplayTimer.getCurrent() > 0; }
    // Opens for the time given (0: until closed).
    void open(U32 displayMs);
    void close();
    void clearTimer() { mDisplayTimer.clear(); }
    // False when nothing was drawn (the panel is in, or no game type).
    bool render(ClientGame &game) const;
    // The lowest y of the top part as it is drawn now; 0 while it is in.
    S32 getBottom(ClientGame &game) const;

  private:
    void renderTitle(ClientGame &game, const GameType &gameType) const;
    void renderGameTypePart(ClientGame &game, const GameType &gameType) const;

    Timer mDisplayTimer;
};

} // namespace Vyn
