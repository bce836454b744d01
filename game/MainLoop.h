// The program's one loop and the two ends of its life that the loop can
// reach: the server's shutdown check and the orderly shutdown of the
// process. One thread runs everything in passes: each pass finishes the level
// headers of a freshly started server, gathers time, runs a frame once enough
// time has gathered for the frame rate (else reads the hosting server's
// socket), hands window events to the client games and sleeps: a client
// alone waits for the next frame or the next window event, whichever comes
// first; a process with a server sleeps a little, reading its socket between.
//
// The loop lives below the server and client libraries, so it reaches their
// games through the small interfaces declared here, which those libraries
// implement. Main thread only; the shutdown request is the one thing a
// signal handler may set.
#pragma once

#include "config/IniSettings.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <memory>
#include <string>

namespace Vyn
{
using TNL::S32;
using TNL::U32;

class Game;
class GameNetInterface;
class GameSettings;

// Hosting phases of the server game.
enum HostingPhase : S32
{
    NotHosting = 0,
    LoadingLevels = 1, // one level header is read per pass
    DoneLoadingLevels = 2,
    Hosting = 3,
};

// The process's server game as start-up, the loop and the shutdown path see it.
class HostingGame
{
  public:
    virtual ~HostingGame() = default;
    virtual Game &getGame() = 0;
    virtual S32 getHostingPhase() const = 0;
    virtual void setHostingPhase(S32 phase) = 0;
    // The next level's name, or "" when its header could not be read (the
    // level is dropped); moves to DoneLoadingLevels after the last header.
    virtual std::string loadNextLevelInfo() = 0;
    // Moves to Hosting; false when no level is left.
    virtual bool startHosting() = 0;
    // Reports that nothing can be hosted; ends the process when no client
    // game exists.
    virtual void abortHosting() = 0;
    // A requested shutdown has finished (its timer ran out, or no other human
    // player remains).
    virtual bool isReadyToShutdown(U32 elapsedMs) = 0;
    // The game is deleted once its players are gone: their leaving loads no
    // level (the level file may already be gone, as an editor test's is).
    virtual void beginClosing() {}
};

// A client game as the loop sees it.
class LocalClientGame
{
  public:
    virtual ~LocalClientGame() = default;
    virtual Game &getGame() = 0;
    virtual void enableLevelLoadDisplay() = 0;
    virtual void serverLoadedLevel(const std::string &levelName) = 0;
    virtual void disableLevelLoadDisplay(bool fade) = 0;
    // Resets the error-message screen, fills it and makes it current,
    // remembering the screen before it.
    virtual void showErrorMessage(const std::string &title, const std::string &message) = 0;
    virtual void joinLocalGame(GameNetInterface *serverInterface) = 0;
    virtual void closeConnectionToGameServer() = 0;
    virtual void renderCurrentScreen() = 0;
    // True when drawing the current screen now would give the picture
    // drawn last, so that the frame may be left as it is on the window.
    virtual bool isFrameUnchanged() { return false; }
    // The display mode was applied again: the current screen, when there is
    // one, adapts to the new geometry.
    virtual void onDisplayModeChange() = 0;
};

// The client's window: drawing a frame and its pending events.
class LoopWindow
{
  public:
    virtual ~LoopWindow() = default;
    virtual void beginFrame() = 0; // clears and resets the view
    virtual void endFrame() = 0;   // swaps the buffers
    // Hands every pending event to the client games; false when one of them
    // asked the program to quit.
    virtual bool dispatchEvents() = 0;
    // Returns once an event is pending or ms have passed.
    virtual void waitForEvents(U32 ms) = 0;
};

// Milliseconds and sleeping, replaceable so that tests can drive the loop.
class LoopClock
{
  public:
    virtual ~LoopClock() = default;
    virtual U32 getRealMilliseconds();
    virtual void sleep(U32 ms);
};

// What the shutdown path and start-up need of the subsystems above the game
// core: scripting, sound and the in-game console. Each default does nothing;
// main may install others.
class NeighbourServices
{
  public:
    virtual ~NeighbourServices() = default;
    virtual void setScriptingDir(const std::string &folder) {}
    virtual void startLua() {}
    virtual void deleteEventManager() {}
    virtual void shutdownLua() {}
    // One finished log line for the in-game console.
    virtual void consoleOutput(const char *text) {}
    // The display was rebuilt: the console, when it has a window, rebuilds
    // its font texture and layout.
    virtual void consoleDisplayRecreated() {}
    // The user resized the window: the console re-lays itself out.
    virtual void consoleResized() {}
    virtual void initSound(SfxSet sfxSet, const std::string &sfxDir, const std::string &musicDir,
                           TNL::F32 musicVolume)
    {
    }
    virtual void shutdownSound() {}
    // Joystick, window position, video and fonts of a client.
    virtual void shutdownClientMedia(GameSettings &settings) {}
};

// Not owned; null restores the do-nothing services.
void setNeighbourServices(NeighbourServices *services);
NeighbourServices &getNeighbourServices();

// The process's games: the one server game or null, and every client game.
extern HostingGame *gServerGame;
extern TNL::Vector<LocalClientGame *> gClientGames;

// Time steps outside this range (a stall, or a clock running backwards) are
// replaced by ReplacementTimeStepMs.
constexpr S32 MinTimeStepMs = -500;
constexpr S32 MaxTimeStepMs = 5000;
constexpr S32 ReplacementTimeStepMs = 10;
constexpr U32 MsPerSecond = 1000;
constexpr U32 PassSleepMs = 1;             // after a pass that ran no client frame
constexpr U32 ClientFrameSleepMs = 0;      // after a client frame: keep up with drawing and events
constexpr U32 SuspendedServerSleepMs = 40; // a suspended dedicated server uses almost no processor
constexpr U32 LevelLoadingSleepMs = 0;     // while the server reads level headers
constexpr S32 DefaultFrameRate = 100;

// Time gathered between frames. The first pass, with no previous clock
// value, starts with ReplacementTimeStepMs.
class FramePacer
{
  public:
    // Adds now minus the previous clock value (0 before the first pass).
    void addElapsed(U32 now);
    S32 getAccumulated() const { return mAccumulated; }
    void reset() { mAccumulated = 0; }
    // 1000 / frameRate in unsigned division; a rate below 1 counts as the default.
    static U32 frameThreshold(S32 frameRate);
    bool isFrameDue(U32 threshold) const { return mAccumulated >= S32(threshold); }
    // Until the gathered time, read at now, reaches the threshold; at most
    // the threshold (a clock that stepped back waits one frame, not more).
    U32 msUntilDue(U32 threshold, U32 now) const;

  private:
    U32 mLastTime = 0;
    S32 mAccumulated = 0;
};

class MainLoop
{
  public:
    // window: null on a dedicated server.
    explicit MainLoop(LoopClock &clock, LoopWindow *window = nullptr);

    // Runs passes until the process ends; never returns.
    [[noreturn]] void run();
    // One pass.
    void runFrame();

    const FramePacer &getPacer() const { return mPacer; }

  private:
    void advanceHosting();
    // A hosting server's datagrams, on a pass that runs no frame.
    void readServerSocket();
    bool isDedicatedPass() const;
    S32 getFrameRate(bool dedicated) const;
    U32 getSleepTime(bool frameRan) const;
    // A client alone: nothing to read between frames but window events.
    bool waitsForFrame() const;

    LoopClock &mClock;
    LoopWindow *mWindow;
    FramePacer mPacer;
};

// The step after the last level header: start hosting, or abort it; on
// success every client game joins the local server.
void onLevelsLoaded(HostingGame &serverGame);
// The idle step of every client game, then of the server game; nothing at
// all while the server reads level headers.
void idleGames(U32 timeDelta);
// Draws and swaps, unless every client game's frame is unchanged.
void renderClients(LoopWindow &window);
// Once the server has finished shutting down: clients drop their connection;
// a dedicated server ends the process, a local one is deleted.
void checkServerShutdown(U32 timeDelta);

// Orderly end: deletes the games, stops the neighbour services, saves the
// main INI file, logs "Bye!" and exits with code 0. With no game at all it
// only exits.
[[noreturn]] void shutdownAndExit(HostingGame *serverGame);
void deleteClientGames();

// SIGINT and SIGTERM ask the loop to shut down through shutdownAndExit.
void installShutdownSignalHandlers();
bool isShutdownRequested();
void requestShutdown();

// Ends the process with the code after flushing standard output.
[[noreturn]] void exitProcess(S32 code = 0);

} // namespace Vyn
