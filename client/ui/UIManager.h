// The screens of one client game: each screen class has one screen, made on
// first request and kept until the manager is destroyed. The manager knows
// the current screen and a stack of previous ones; screens switch by
// activation (the old screen hears onDeactivate, the new one onActivate,
// the old one is pushed unless told not to) or by a return (the screen
// returned to hears onReactivate, the one left nothing). Each frame it
// renders the current screen and idles it, and the play screen under a menu
// too; it chooses where the music plays and forwards sounds.
//
// Screens of the layers above (the play screen, the editor, the lobby chat)
// are known here by their class alone: the manager asks for them by key, and
// the layer that defines a class it must make (the main menu for a return
// with an empty stack, the diagnostics and lobby chat screens, the splash)
// gives it a factory. The client game owns the manager. Main thread only.
#pragma once

#include "client/ui/ScreenKey.h"
#include "core/Point.h"
#include "media/ScreenShooter.h"
#include "media/sound/SoundSystem.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vyn
{

using namespace TNL;

class ErrorMessageUserInterface;
class GameSettings;
class UIClientGame;
class UserInterface;

// Screens this layer refers to by class; they are defined with the menus,
// the play screen, the editor and the other screens.
class ChatUserInterface;
class CreditsUserInterface;
class DiagnosticUserInterface;
class EditorUserInterface;
class GameParamUserInterface;
class GameUserInterface;
class MainMenuUserInterface;
class NameEntryUserInterface;
class SplashUserInterface;
class GameMenuUserInterface;
class ServerPasswordEntryUserInterface;
class QueryServersUserInterface;

// The message shown when a connection to a game server ends with the code,
// or none (the player left; the server asks for a password).
std::optional<std::string> getServerConnectionEndedText(U32 reason, const std::string &reasonText);
// The same for the master server, apart from code 0, shown once until the
// master answers (getMasterTimeoutText).
std::optional<std::string> getMasterConnectionEndedText(U32 reason, const std::string &reasonText);
const char *getMasterTimeoutText();
std::string getPunchThroughFailedText(const std::string &reasonText);
// Codes after which the name-entry screen comes up beneath the message.
bool opensNameEntryForServerCode(U32 reason);
bool opensNameEntryForMasterCode(U32 reason);

inline constexpr const char *ConnectionTerminatedTitle = "Connection Terminated";

constexpr F32 GameScreenDimAlpha = 0.75f; // over the play screen beneath a menu

// A screen brought up after a refused name or password takes the reason
// code first (the name-entry screen shows why).
class ReactivationReasonScreen
{
  public:
    virtual ~ReactivationReasonScreen() = default;
    virtual void setReactivationReason(S32 reason) = 0;
};

// Makes the screen of one class for a client game.
using ScreenFactory = std::function<UserInterface *(UIClientGame *game)>;

class UIManager : public ScreenshotScreens
{
  public:
    UIManager();
    ~UIManager() override; // deletes every screen
    UIManager(const UIManager &) = delete;
    UIManager &operator=(const UIManager &) = delete;

    // Once, by the client game's constructor.
    void setClientGame(UIClientGame *game);
    UIClientGame *getClientGame() const { return mClientGame; }
    GameSettings *getSettings() const { return mSettings; }
    // The master connection succeeded: its failure may be told again.
    void onConnectedToMaster();
    bool isMasterFailureShown() const { return mMasterFailureShown; }
    void setMasterFailureShown(bool shown) { mMasterFailureShown = shown; }
    // A level line of a robot, read while the editor loads a level: the
    // editor keeps these for writing the level back. The editor sets the
    // receiver while it exists; without one the line is dropped.
    void addRobotLine(const std::string &line);
    void setRobotLineReceiver(std::function<void(const std::string &)> receiver)
    {
        mRobotLineReceiver = std::move(receiver);
    }

    // ---- The screens ----

    // The screen of the class, made on first request (by its factory when
    // one was given, which must then make a ScreenClass).
    template <class ScreenClass> ScreenClass *getScreen()
    {
        return static_cast<ScreenClass *>(getScreen(screenKeyOf<ScreenClass>(), [](UIClientGame *game) -> UserInterface * {
            return new ScreenClass(game);
        }));
    }
    // The screen of the key, made by its factory on first request; null
    // when it has not been made and there is no factory.
    UserInterface *getScreen(const ScreenKey &key);
    // The screen of the key when it has been made, else null.
    UserInterface *findScreen(const ScreenKey &key) const;
    void setScreenFactory(const ScreenKey &key, ScreenFactory factory);

    ErrorMessageUserInterface *getErrorMessageUserInterface();
    void activateErrorMessageScreen(bool rememberCurrent = true);

    // ---- Switching ----

    template <class ScreenClass> void activate(bool rememberCurrent = true)
    {
        activateScreen(getScreen<ScreenClass>(), rememberCurrent);
    }
    // Pushes the current screen (when remembering), makes screen current and
    // tells the old one and the new one. Activating the current screen with
    // remembering pushes it on its own stack.
    void activateScreen(UserInterface *screen, bool rememberCurrent = true);
    // The top of the stack becomes current again; with an empty stack only
    // the main menu (made when needed) hears onReactivate and nothing changes.
    void returnToPreviousScreen();
    // Pops until target is on top, then returns to it; a target not on the
    // stack empties it.
    void returnToScreen(UserInterface *target);

    // Back to the play screen, leaving the menus over it.
    void reactivateGameUserInterface();

    UserInterface *getCurrentScreen() const { return mCurrentScreen; }
    UserInterface *getLastScreen() const { return mLastScreen; }
    UserInterface *getPrevScreen() const; // the top of the stack, or null
    bool hasPrevScreen() const { return !mPrevScreens.empty(); }
    S32 getPrevScreenCount() const { return S32(mPrevScreens.size()); }
    template <class ScreenClass> bool isScreenInStack() const { return isScreenInStack(screenKeyOf<ScreenClass>()); }
    bool isScreenInStack(const ScreenKey &key) const;
    // The screen of the key exists and is current.
    bool isCurrentScreen(const ScreenKey &key) const;
    // Current, or somewhere on the stack.
    bool isScreenActive(const ScreenKey &key) const;

    // ---- Each frame ----

    // The current screen, the key dump and the master status.
    void renderCurrentScreen() override;
    // The last frame drew this same still screen with the same master
    // status, no key dump, and no window event came since.
    bool isFrameUnchanged() const;
    // A window event or a new display mode: the next frame is drawn.
    void redrawNextFrame() { mDrawn.still = false; }
    bool isLevelEditorCurrent() const override;
    // The screen beneath screen: the top of the stack when screen is
    // current, else the element below screen on the stack; nothing when
    // there is none.
    void renderPrevScreen(UserInterface *screen);
    // The play screen, when it exists, darkened.
    void renderGameScreenDimmed();
    // Sound, the current screen, and the play screen when it is on the stack.
    void idle(U32 timeDelta);

    // ---- Connection messages ----

    // Resets the error-message screen, fills it and makes it current,
    // remembering the screen before it.
    void showErrorMessageScreen(const std::string &title, const std::string &instructions,
                                const std::string &message);
    // A server's message box: every line followed by a line break.
    void displayMessageBox(const std::string &title, const std::string &instructions,
                           const std::vector<std::string> &lines);
    // Unwinds to the editor or the main menu, then shows why the connection
    // to the game server ended; code 15 brings up the server-password
    // screen instead, after forgetting the password saved for that server.
    void onConnectionTerminated(const TNL::Address &address, U32 reason, const std::string &reasonText);
    void onConnectionToMasterTerminated(U32 reason, const std::string &reasonText, bool established);
    // The master could not arrange a connection: the main menu and the text.
    void onConnectionToServerRejected(const std::string &reasonText);

    // ---- Sound ----

    MusicLocation getMusicLocation() const;
    void updateSound(U32 timeDelta);
    RefPtr<SoundEffect> playSoundEffect(U32 profile, F32 gain);
    RefPtr<SoundEffect> playSoundEffect(U32 profile, const Point &position);
    RefPtr<SoundEffect> playSoundEffect(U32 profile, const Point &position, const Point &velocity, F32 gain);
    void setMovementParams(SoundEffect *effect, const Point &position, const Point &velocity);
    void stopSoundEffect(SoundEffect *effect);
    void setListenerParams(const Point &position, const Point &velocity);

  private:
    bool isStillNow() const;
    UserInterface *getScreen(const ScreenKey &key, const ScreenFactory &fallback);
    UserInterface *makeScreen(const ScreenKey &key, const ScreenFactory &factory);

    std::map<const ScreenKey *, std::unique_ptr<UserInterface>> mScreens;
    std::map<const ScreenKey *, ScreenFactory> mFactories;
    UIClientGame *mClientGame = nullptr;
    std::vector<UserInterface *> mPrevScreens;
    UserInterface *mCurrentScreen = nullptr;
    GameSettings *mSettings = nullptr;
    bool mMasterFailureShown = false;
    std::function<void(const std::string &)> mRobotLineReceiver;
    UserInterface *mLastScreen = nullptr;
    // What the last drawn frame showed, as far as a still screen goes.
    struct DrawnFrame
    {
        const UserInterface *screen = nullptr;
        std::string masterStatus;
        bool still = false;
    } mDrawn;
};

} // namespace Vyn
