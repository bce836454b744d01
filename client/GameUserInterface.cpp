/*
 * Runs the play screen: it turns keys, mouse and sticks into a ship's Move, follows the ship with
 * a camera, and draws the level with the HUD above it. Key presses pass through the spawn wait,
 * console and helpers before reaching play commands, which set held flags that getCurrentMove
 * reads later. idle advances timers and displays, and render then picks the normal or the
 * commander view; both share the camera position, the zoom timer and the draw lists.
 * onLevelStarting hides the world until onSyncMessagesComplete shows it again. A shutdown notice
 * takes Escape before the game menu can.
 */
#include "client/GameUserInterface.h"
#include "client/InstructionsUserInterface.h"

#include "client/ChatHelper.h"
#include "client/ClientGame.h"
#include "client/GameMenuUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/gametypes/GameType.h"
#include "game/objects/Barrier.h"
#include "game/objects/ObjType.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "media/Cursor.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/FxTrail.h"
#include "media/render/HudRenderers.h"
#include "media/sound/SFXProfile.h"
#include "scripting/Console.h"
#include "scripting/EventManager.h"
#include "tnl/tnlRandom.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
const Color ErrorLineColor(1, 0, 0);
const Color SuccessLineColor(0.6f, 1, 0.8f);
// The overlay boxes' text, whatever was drawn before them.
const Color BoxTextColor(1.0f, 1.0f, 1.0f);

// Capacity, expiring, top-down, wrap width, text size and line gap of each list.
ChatMessageDisplayer makeMessageArea(GameSettings *settings)
{
    return ChatMessageDisplayer(settings, 6, true, true, 750, 14, 4);
}

ChatMessageDisplayer makeChatArea(GameSettings *settings, S32 capacity, bool expire)
{
    return ChatMessageDisplayer(settings, capacity, expire, false, 700, 12, 3);
}

// The length counts bytes. Text of exactly that length comes back whole.
std::string limited(const std::string &text, size_t length)
{
    return text.size() > length ? text.substr(0, length) : text;
}

F32 clampUnit(F32 value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

// 1 while the binding's key is down.
F32 held(GameSettings *settings, S32 binding)
{
    return InputCodeManager::getState(UserInterface::getInputCode(settings, binding)) ? 1.0f : 0.0f;
}

// The bands are cumulative, so the tests must stay in rising order: a roll of 5 gives the pink, 8
// to 10 the yellow, and anything above 10 the pale blue. On the constructor's roll of 0 to 100 the
// tinted stars are therefore rare.
Color starColor(S32 roll)
{
    if (roll <= 1) return Color(0.7f, 1, 0.7f);
    if (roll <= 3) return Color(0.7f, 0.7f, 1);
    if (roll <= 5) return Color(1, 0.7f, 0.7f);
    if (roll <= 7) return Color(1, 0.7f, 0.4f);
    if (roll <= 10) return Color(1, 1, 0.7f);
    return Color(0.8f, 0.8f, 1);
}

// The tutorial after the welcome and the movement item, in the order it is shown.
constexpr U32 StartingHelpItems[] = {3, 4, 6, 5, 7, 8, 9, 10, 14, 13, 15, 16};
// Moving teaches one half of the movement item, firing the rest.
constexpr U8 MovedCondition = 1;
// 254 is the byte with every bit but the lowest set, so it shares no bit with MovedCondition and
// the two together make 255.
constexpr U8 FiredConditions = 254;
// Where the help items start, below the canvas middle.
constexpr S32 HelpItemsBelowMiddle = 40;
constexpr F32 HelpItemMinAlpha = 0.2f;

// The draw list and the navigation zones shown, reused every frame.
Vector<DatabaseObject *> &drawList()
{
    // Both views use this one list, so each clears it before filling. Its raw pointers are meant
    // for the current frame's drawing and should not be read in a later one.
    static Vector<DatabaseObject *> list;
    return list;
}

Vector<DatabaseObject *> &navZoneList()
{
    static Vector<DatabaseObject *> list;
    return list;
}

void sortByRenderOrder(Vector<DatabaseObject *> &list)
{
    // The sort is stable: objects with equal sort values keep the order in which the database
    // returned them, instead of trading places by chance.
    std::stable_sort(list.begin(), list.end(), [](DatabaseObject *a, DatabaseObject *b) {
        // The unchecked casts need every entry to be a VtObject, so pass lists taken from the game
        // object database.
        return static_cast<VtObject *>(a)->getRenderSortValue() < static_cast<VtObject *>(b)->getRenderSortValue();
    });
}

// The level seen around centre, halfSize each way, fills the canvas.
void pushWorldView(const Point &halfSize, const Point &centre)
{
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const F32 width = F32(screen.getGameCanvasWidth()), height = F32(screen.getGameCanvasHeight());
    // The matrix stays pushed on return, and each caller must end with glPopMatrix. OpenGL applies
    // the last call to a vertex first: centre moves to the origin, the scale stretches halfSize to
    // half the canvas, and the result shifts to the canvas middle. With an 800-wide canvas and a
    // halfSize.x of 200, one level unit covers 2 canvas units.
    glPushMatrix();
    glTranslatef(width / 2, height / 2, 0);
    glScalef(width / 2 / halfSize.x, height / 2 / halfSize.y, 1);
    glTranslatef(-centre.x, -centre.y, 0);
}
} // namespace

// Turns the move by the aim angle, so that up means forward. At angle 0, facing right, up (x 0, y
// -1) becomes x 1, y 0, and right (x 1, y 0) becomes x 0, y 1, which is the ship's right-hand
// side. Diagonals can exceed the range: x 1, y -1 at 45 degrees gives y 1.41, which is clamped to
// 1.
Move relativeMove(const Move &move)
{
    Move result = move;
    const F32 c = std::cos(move.angle), s = std::sin(move.angle);
    result.x = clampUnit(-move.y * c - move.x * s);
    result.y = clampUnit(-move.y * s + move.x * c);
    return result;
}

namespace
{
// Which side is the lower one: the moving-outward direction differs.
void approachSide(F32 &side, F32 target, bool outwardIsDown, bool &grew, bool delayRunning, U32 timeDelta,
                  bool levelLoading)
{
    const F32 diff = target - side;
    // The last tenth of a unit is closed in one go, so the side lands exactly on its target.
    // During level loading the side jumps there from any distance.
    if (std::fabs(diff) < 0.1f || levelLoading)
    {
        side = target;
        return;
    }
    // For a min side outward means a smaller value: going from 0 to -50 gives a diff of -50, which
    // is growth. For a max side the same diff is shrinking.
    const bool outward = outwardIsDown ? diff < 0 : diff > 0;
    if (outward)
    {
        // Growth is not animated, since a gradual change would leave part of the level outside the
        // map for a while.
        side = target;
        grew = true;
        return;
    }
    // Only inward movement waits for the delay; growth has already returned above.
    if (delayRunning) return;
    const F32 step = ViewShrinkUnitsPerMs * F32(timeDelta);
    // min and max stop the step at the target, so a long frame cannot carry the side past it and
    // start a swing back and forth.
    side = diff > 0 ? std::min(target, side + step) : std::max(target, side - step);
}
} // namespace

// Moves the commander map's bounds towards the level's: outward at once, inward after a pause and
// at a steady speed. The four sides are judged separately, so one may grow while another waits to
// shrink.
void approachViewExtents(Rect &view, const Rect &target, Timer &shrinkDelay, U32 timeDelta, bool levelLoading)
{
    // Read once before the sides move, so that all four follow the same answer within a frame.
    const bool delayRunning = shrinkDelay.getCurrent() > 0;
    bool grew = false;
    approachSide(view.min.x, target.min.x, true, grew, delayRunning, timeDelta, levelLoading);
    approachSide(view.min.y, target.min.y, true, grew, delayRunning, timeDelta, levelLoading);
    approachSide(view.max.x, target.max.x, false, grew, delayRunning, timeDelta, levelLoading);
    approachSide(view.max.y, target.max.y, false, grew, delayRunning, timeDelta, levelLoading);
    // Any growth starts the pause again, so a level that keeps growing on one side holds back
    // shrinking on the others.
    if (grew)
        shrinkDelay.reset();
    else
        shrinkDelay.update(timeDelta);
}

// Gives the text for the respawn box, where a wait of 0 means that a key press brings the ship
// back. Seconds are rounded up: 1 ms and 1000 ms both read as 1, 1001 ms as 2, so a running wait
// does not show 0. Both cases fill five entries, which keeps the box the same size.
std::array<std::string, 5> respawnLines(U32 waitLeftMs)
{
    if (waitLeftMs == 0) return {"", "PRESS ANY", "KEY TO", "RESPAWN", ""};
    const U32 seconds = (waitLeftMs + 999) / 1000;
    return {"", "WILL RESPAWN", "IN " + std::to_string(seconds) + " SECONDS", "", ""};
}

// Overwrites the movement and fire already in the move, even when the sticks are centred, so key
// input in those fields does not survive this call.
void applyStickValues(Move &move, const StickValues &sticks)
{
    move.x = clampUnit(sticks[Stick1Right] - sticks[Stick1Left]);
    move.y = clampUnit(sticks[Stick1Down] - sticks[Stick1Up]);
    const F32 dx = sticks[Stick2Right] - sticks[Stick2Left];
    const F32 dy = sticks[Stick2Down] - sticks[Stick2Up];
    const F32 r = std::sqrt(dx * dx + dy * dy);
    // Inside the aim threshold the old angle stays, so letting go of the stick keeps the ship
    // facing where it last aimed. Near the centre the direction would also be mostly noise.
    if (r > StickAimThreshold) move.angle = std::atan2(dy, dx);
    move.fire = r > StickFireThreshold;
}

// The three chat areas are fed the same lines and differ in how they keep them: five that expire,
// five that stay, and twenty-four that stay. mChatMode later picks which one is drawn.
GameUserInterface::GameUserInterface(UIClientGame *game)
    : UserInterface(game), mMessages(makeMessageArea(game->getSettings())),
      mChats{makeChatArea(game->getSettings(), 5, true), makeChatArea(game->getSettings(), 5, false),
             makeChatArea(game->getSettings(), 24, false)},
      mVoiceRecorder(dynamic_cast<ClientGame *>(game)), mFpsRenderer(dynamic_cast<ClientGame *>(game)),
      mHelpItemManager(game->getSettings())
{
    // These timers have to start at rest. A running commander timer would count as a zoom in
    // progress, and a running announcement timer would draw an announcement with no text.
    mAnnouncementTimer.clear();
    mLevelLoadTimer.clear();
    mCommanderMapTimer.clear();
    for (size_t i = 0; i < StarCount; i++)
    {
        // The arrays are flat, as renderStarField takes them: two floats for each star's position
        // and three for its colour. Positions are fractions from 0 to 1, not level coordinates.
        mStars[i * 2] = TNL::Random::readF();
        mStars[i * 2 + 1] = TNL::Random::readF();
        const Color color = starColor(S32(TNL::Random::readI(0, 100)));
        mStarColors[i * 3] = color.r;
        mStarColors[i * 3 + 1] = color.g;
        mStarColors[i * 3 + 2] = color.b;
    }
    mHelperManager.initialize(dynamic_cast<ClientGame *>(game));
}

// Starts play afresh, dropping messages, chat lines, help items and any shutdown notice left from
// before. Coming back from a menu goes through onReactivate instead, which keeps them.
void GameUserInterface::onActivate()
{
    UserInterface::onActivate();
    setDisableShipKeyboardInput(false);
    mLevelInfoShownByKey = false;
    Cursor::hideCursor();
    // Works out the aim from where the pointer is now; otherwise the ship would keep an old angle
    // until the mouse moved.
    onMouseMoved();
    mMessages.clear();
    for (ChatMessageDisplayer &chat : mChats)
        chat.clear();
    // The new level's walls bring their own edges once they have arrived.
    Barrier::clearRenderItems();
    mLevelInfo.clearTimer();
    queueStartingHelpItems();
    mHelperManager.reset();
    clearModuleFlags();
    mShutdownState = ShutdownNone;
    if (auto *clientGame = dynamic_cast<ClientGame *>(getGame())) clientGame->onGameScreenActivated();
}

// Queues the tutorial in display order, after a reset so that a second visit starts over. The
// input mode is read here once, so changing it later does not swap the movement item already
// queued.
void GameUserInterface::queueStartingHelpItems()
{
    mHelpItemManager.reset();
    mHelpItemManager.addInlineHelpItem(UI::WelcomeHelpItem);
    mHelpItemManager.addInlineHelpItem(getSettings()->getInputMode() == INPUT_MODE_JOYSTICK
                                           ? UI::JoystickMoveHelpItem
                                           : UI::KeyboardMoveHelpItem);
    for (U32 item : StartingHelpItems)
        mHelpItemManager.addInlineHelpItem(item);
    const Game *game = dynamic_cast<ClientGame *>(getGame());
    // The tip about adding bots is pointless when some are already playing, so it is queued last
    // and only when no bot is counted or no game is at hand.
    if (!game || game->getBotCount() == 0) mHelpItemManager.addInlineHelpItem(UI::AddBotsHelpItem);
}

// True when nothing covers the help items and the player is in play. idle dereferences its
// ClientGame pointer on the strength of this answer, so the null check has to remain part of it.
bool GameUserInterface::mayShowHelpItems() const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    return clientGame && !clientGame->getLocalClientInfo()->isSpawnDelayed() &&
           getUIManager()->isCurrentScreen(screenKeyOf<GameUserInterface>()) && !mLevelInfo.isActive() &&
           !mScoreboardKeyHeld && !mHelperManager.isHelperActive();
}

F32 GameUserInterface::getHelpItemAlpha() const
{
    if (mScoreboardKeyHeld) return 0;
    // The helper's fraction can lower the items to 0.2 but no further, while the level panel can
    // hide them completely. A helper fraction of 0 with a panel fraction of 1 gives 0.2; a panel
    // fraction of 0 gives 0.
    return std::min(std::max(mHelperManager.getFraction(), HelpItemMinAlpha), mLevelInfo.getFraction());
}

void GameUserInterface::onReactivate()
{
    UserInterface::onReactivate();
    setDisableShipKeyboardInput(false);
    Cursor::hideCursor(); // a menu may have shown it
    // Opening help or the game menu marked the player busy, and this is where that ends. An open
    // chat entry leaves the mark alone, as the player is still typing.
    if (auto *clientGame = dynamic_cast<ClientGame *>(getGame()); clientGame && !mHelperManager.isHelperActive(ChatHelperType))
        clientGame->setBusy(false);
    // A key let go while another screen had the input did not reach onKeyUp here, so without this
    // the ship could go on firing or using a module by itself.
    clearModuleFlags();
    onMouseMoved();
}

void GameUserInterface::clearModuleFlags()
{
    mFireHeld = false;
    for (S32 i = 0; i < ModuleSlotCount; i++)
        mModulePrimary[i] = mModuleSecondary[i] = false;
}

void GameUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    mShutdownTimer.update(timeDelta);
    mInputModeAlertTimer.update(timeDelta);
    mJoystickNoticeTimer.update(timeDelta);
    mLevelLoadTimer.update(timeDelta);
    // The frame that ends the zoom still aims from where it ends.
    const bool zooming = mCommanderMapTimer.getCurrent() > 0;
    mCommanderMapTimer.update(timeDelta);
    mLevelInfo.idle(timeDelta);
    // update returns true on the tick that runs the timer out, so the text is cleared once at the
    // end.
    if (mAnnouncementTimer.update(timeDelta)) mAnnouncement.clear();
    for (Timer &timer : mDoubleTapTimers)
        timer.update(timeDelta);
    mMessages.idle(timeDelta);
    for (ChatMessageDisplayer &chat : mChats)
        chat.idle(timeDelta);
    mFpsRenderer.idle(timeDelta);
    mHelperManager.idle(timeDelta);
    mVoiceRecorder.idle(timeDelta);
    mLoadedLevels.idle(timeDelta);
    mLoadoutIndicator.idle(timeDelta);
    mFx.idle(timeDelta);
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    // Help items age only while they may be seen, so time spent in a menu or helper does not use
    // up their display.
    if (mayShowHelpItems()) mHelpItemManager.idle(timeDelta, *clientGame);
    // With no ship the last position stays, and the view rests where the ship was.
    if (Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr) mCameraPos = ship->getRenderPos();
    // During the zoom the ship's place on the canvas shifts under a pointer that may be still, so
    // the aim must be worked out again. This follows the camera update because the map aim depends
    // on mCameraPos.
    if (zooming) onMouseMoved();
    if (isShowingCommanderMap() && clientGame)
        approachViewExtents(mViewExtents, clientGame->getWorldExtents(), mViewExtentsTimer, timeDelta, mLevelLoading);
}

// Draws from back to front: the world, the HUD, the helper, the game type's overlay, then notices
// and the console. What comes later covers what came before, so moving a call changes what hides
// what.
void GameUserInterface::render()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame || !clientGame->isConnectedToServer())
    {
        renderConnecting();
        return;
    }
    // While a level loads the world is left out, but the HUD below is still drawn, including the
    // load progress.
    if (!mLevelLoading)
    {
        if (isShowingCommanderMap())
            renderCommander();
        else
            renderNormal();
    }
    Ship *ship = clientGame->getLocalPlayerShip();
    if (!mLevelLoading && ship) renderEnergyGauge(ship->getEnergy());
    if (clientGame->getLocalClientInfo()->isSpawnDelayed()) renderRespawnOverlay();
    mHelpItemManager.render(*clientGame, VideoSystem::getScreenInfo().getGameCanvasHeight() / 2 + HelpItemsBelowMiddle,
                            getHelpItemAlpha());
    renderReticle();
    renderJoystickModeNotice();

    // The level panel is for the player at play: under a menu it would lie
    // beneath the menu's title, and the messages go below it while it is out.
    const bool levelInfoShown = getUIManager()->isCurrentScreen(screenKeyOf<GameUserInterface>());
    const S32 levelInfoBottom = levelInfoShown ? mLevelInfo.getBottom(*clientGame) : 0;
    const bool announcing = mAnnouncementTimer.getCurrent() > 0;
    mChats[mChatMode].render(ChatAreaAnchorY, announcing, 1);
    // y grows downwards, so the larger value is the lower position: the list sits at its anchor
    // until the level panel reaches far enough down to push it.
    mMessages.render(std::max(MessageAreaAnchorY, levelInfoBottom + MessagesBelowLevelInfo), false, 1);
    if (announcing)
    {
        glColor(ErrorLineColor);
        // Line width is OpenGL state that outlasts this block, so it is put back after the text;
        // otherwise later lines would come out in the announcement's width.
        glLineWidth(AnnouncementLineWidth);
        drawString(ChatLineX, ChatAreaAnchorY, AnnouncementTextSize, ("*** " + mAnnouncement + " ***").c_str());
        glLineWidth(DefaultLineWidth);
    }
    mLoadoutIndicator.render(clientGame);
    mLoadedLevels.render();
    renderLevelLoadProgress();
    mVoiceRecorder.render();
    mFpsRenderer.render(VideoSystem::getScreenInfo().getGameCanvasWidth());
    // An open helper darkens what lies behind it.
    if (const F32 dim = mHelperManager.getDimFactor(); dim < 1) dimScreen(1 - dim);
    // Drawn after the dimming, so the helper itself keeps its full brightness.
    mHelperManager.render();
    // The game type's overlay draws the basic overlay first, then its arrows.
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    if (auto *gameType = clientGame->getGameType<GameType>())
        gameType->renderInterfaceOverlay(screen.getGameCanvasWidth(), screen.getGameCanvasHeight());
    else
        renderBasicInterfaceOverlay();
    // The panel covers the place of the input-mode alert.
    if (levelInfoShown && mLevelInfo.render(*clientGame)) mInputModeAlertTimer.clear();
    // These come last so that no HUD element covers them.
    renderLostConnectionMessage();
    renderShutdownMessage();
    renderConsole();
}

// Uses the client game without a null check: render calls this after finding a connected
// ClientGame whose spawn is delayed.
void GameUserInterface::renderRespawnOverlay() const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    const std::array<std::string, 5> lines = respawnLines(clientGame->getLocalClientInfo()->getReturnToGameTime());
    glColor(BoxTextColor);
    renderMessageBox("", "", lines.data(), S32(lines.size()), -30, 2);
}

void GameUserInterface::renderLostConnectionMessage() const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    GameConnection *connection = clientGame ? clientGame->getConnectionToServerGame() : nullptr;
    // No connection at all draws nothing here; the box is for a connection that still exists but
    // has gone quiet.
    if (!connection || !connection->lostContact()) return;
    static const std::string lines[] = {"",
                                        "We may have lost contact with the server...",
                                        "",
                                        " You can't play until the connection has been re-established ",
                                        "",
                                        "Trying to reconnect now..."};
    glColor(BoxTextColor);
    renderMessageBox("SERVER CONNECTION PROBLEMS", "", lines, S32(std::size(lines)), -30, 1);
}

// Draws one of two boxes by state, and the initiated one is worded differently for the player who
// started the shutdown. The countdown drops fractions, so 4500 ms left reads as 4 seconds, and it
// is composed anew on each draw to follow the timer.
void GameUserInterface::renderShutdownMessage() const
{
    if (mShutdownState == ShutdownNone) return;
    glColor(BoxTextColor);
    if (mShutdownState == ShutdownCanceled)
    {
        static const std::string lines[] = {"", "", "Server shutdown sequence canceled.", "", "Play on!", "", ""};
        renderMessageBox("SHUTDOWN CANCELED", "Press [ESC] to dismiss", lines, S32(std::size(lines)), 0, 1);
        return;
    }
    // The reason and the name are the server's text: shown, never formatted.
    const std::string countdown =
        "Server is shutting down in " + std::to_string(mShutdownTimer.getCurrent() / 1000) + " seconds.";
    // The stored name is used only when someone else began the shutdown.
    const std::string who = mShutdownOriginator ? "Shutdown sequence intitated by you."
                                                : "Shutdown sequence initiated by " + mShutdownName + ".";
    const std::string lines[] = {"", countdown, "", who, "", mShutdownReason, ""};
    renderMessageBox(mShutdownOriginator ? "SERVER SHUTDOWN INITIATED" : "SHUTDOWN INITIATED",
                     mShutdownOriginator ? "Press [ESC] to cancel shutdown" : "Press [ESC] to dismiss", lines,
                     S32(std::size(lines)), 0, 1);
}

// ---- input ----

Move GameUserInterface::getCurrentMove()
{
    // mCurrentMove lasts between calls. Its angle is written by onMouseMoved, so this method fills
    // in the other fields and leaves the aim alone.
    GameSettings *settings = getSettings();
    mCurrentMove.fire = mFireHeld;
    if (isShipKeyboardInputDisabled() || gConsole.isVisible())
    {
        // The held module flags themselves are not cleared, so a module key that is still down
        // takes effect again once keyboard input returns.
        mCurrentMove.x = mCurrentMove.y = 0;
        for (S32 i = 0; i < ModuleSlotCount; i++)
            mCurrentMove.modulePrimary[i] = mCurrentMove.moduleSecondary[i] = false;
    }
    else
    {
        const bool still = mHelperManager.isMovementDisabled();
        // Each key counts as 1 or 0, so opposite keys cancel: right and left together give 1 - 1 =
        // 0.
        mCurrentMove.x = still ? 0 : held(settings, BINDING_SHIPRIGHT) - held(settings, BINDING_SHIPLEFT);
        mCurrentMove.y = still ? 0 : held(settings, BINDING_SHIPDOWN) - held(settings, BINDING_SHIPUP);
        if (mCurrentMove.x > 0 || mCurrentMove.y > 0)
            mHelpItemManager.removeInlineHelpItem(UI::KeyboardMoveHelpItem, true, MovedCondition);
        for (S32 i = 0; i < ModuleSlotCount; i++)
        {
            mCurrentMove.modulePrimary[i] = mModulePrimary[i];
            mCurrentMove.moduleSecondary[i] = mModuleSecondary[i];
        }
    }

    // The relative turn and the sticks change this copy. Written into mCurrentMove, a stick's
    // angle would replace the mouse aim kept there.
    Move result = mCurrentMove;
    if (settings->getIniSettings().settings.getVal<RelAbs>("ControlMode") == RelAbs::Relative)
    {
        // This comes before the sticks are applied. They replace x and y outright, so stick
        // movement follows screen directions in either control mode.
        mTransformedMove = relativeMove(mCurrentMove);
        result = mTransformedMove;
    }

    // The options menu shows the stick live even in keyboard mode.
    const bool joystickMode = settings->getInputMode() == INPUT_MODE_JOYSTICK;
    if (joystickMode || getUIManager()->isCurrentScreen(screenKeyOf<OptionsMenuUserInterface>()))
        if (auto *input = dynamic_cast<InputClientGame *>(getGame())) applyStickValues(result, input->getStickValues());
    return result;
}

// Turns the pointer's position into the ship's aim angle. idle and the activation methods also
// call it when the mouse has not moved but the view may have.
void GameUserInterface::onMouseMoved()
{
    UserInterface::onMouseMoved();
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const Point centre(screen.getGameCanvasWidth() / 2.0f, screen.getGameCanvasHeight() / 2.0f);
    mMousePoint = Point(screen.getMousePos().x - centre.x, screen.getMousePos().y - centre.y);
    if (!isShowingCommanderMap())
    {
        // In the normal view the ship sits at the canvas middle, so the pointer's offset from
        // there is already the aim direction.
        mCurrentMove.angle = std::atan2(mMousePoint.y, mMousePoint.x);
        return;
    }
    // On the map the aim points from the ship's place on the canvas.
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr;
    // With no ship there is nothing to aim from, and the previous angle stays.
    if (!ship) return;
    const S32 width = screen.getGameCanvasWidth(), height = screen.getGameCanvasHeight();
    const Point shipPos = worldToCanvas(ship->getRenderPos(), width, height);
    // Adding half the canvas turns the centred offset back into a canvas position. On an 800 by
    // 600 canvas, with the pointer at (700, 300) and the ship at (500, 100), this is atan2(200,
    // 200), or 45 degrees down and to the right.
    mCurrentMove.angle = std::atan2(height / 2.0f + mMousePoint.y - shipPos.y, width / 2.0f + mMousePoint.x - shipPos.x);
}

// Offers the key to one taker after another and stops at the first that wants it, so the order of
// the blocks decides who wins a shared key. True means the key was taken; false leaves it to
// arrive as typed text.
bool GameUserInterface::onKeyDown(InputCode code)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (clientGame && !mHelperManager.isHelperActive() && clientGame->getLocalClientInfo()->isSpawnDelayed() &&
        !checkInputCode(BINDING_OUTOFGAMECHAT, code) && !checkInputCode(BINDING_GLOBALCHAT, code) &&
        !checkInputCode(BINDING_TEAMCHAT, code) && !checkInputCode(BINDING_COMMAND, code) &&
        !checkInputCode(BINDING_SHOWSCOREBOARD, code))
    {
        // The key that ends the wait is used up, so it does not also fire or start a module.
        // Escape goes on and can still open the game menu; chat and scoreboard keys do not end the
        // wait.
        clientGame->undelaySpawn();
        if (code != KEY_ESCAPE) return true;
    }
    // Must happen before the call below, since a true answer from the base class ends the method.
    if (clientGame && checkInputCode(BINDING_OUTOFGAMECHAT, code)) clientGame->setBusy(true);
    if (UserInterface::onKeyDown(code) || gConsole.onKeyDown(code)) return true;
    if (checkInputCode(BINDING_HELP, code))
    {
        playBoop();
        if (clientGame) clientGame->setBusy(true);
        // With a helper open the key leads to that helper's help, otherwise to the first
        // instructions page.
        if (mHelperManager.isHelperActive())
            mHelperManager.activateHelp(getUIManager());
        else
            activateInstructionsPage(getUIManager(), 0);
        if (clientGame) clientGame->removeInlineHelpItem(UI::HelpKeyHelpItem, true);
        return true;
    }
    if (code == KEY_SLASH && InputCodeManager::checkModifier(KEY_CTRL) && !mHelperManager.isHelperActive())
    {
        if (gConsole.isReady()) gConsole.toggleVisibility();
        return true;
    }
    if (checkInputCode(BINDING_MISSION, code))
    {
        showLevelInfo();
        return true;
    }
    if (code == KEY_M && InputCodeManager::checkModifier(KEY_CTRL))
    {
        cycleChatDisplayMode();
        return true;
    }
    if (mHelperManager.isHelperActive() && mHelperManager.processInputCode(code))
    {
        // Taken by the helper: it must not also act as held.
        InputCodeManager::setState(code, false);
        return true;
    }
    // A blank typed into the open console must not open the engineer menu.
    if (!mHelperManager.isHelperActive() && !gConsole.isVisible() &&
        (checkInputCode(BINDING_ACTIVATEMODULE1, code) || checkInputCode(BINDING_ACTIVATEMODULE2, code)))
        if (checkEngineerKey(checkInputCode(BINDING_ACTIVATEMODULE1, code) ? 0 : 1)) return true;
    // What the console or the chat entry does not take arrives as typed text.
    if (gConsole.isVisible() || mHelperManager.isHelperActive(ChatHelperType)) return false;
    // HUD keys are tried first, so a key they take does not reach the play commands.
    if (processHudKeyDown(code)) return true;
    return processPlayModeKey(code);
}

// An active helper receives the character even if the console is open; the console gets what is
// left.
void GameUserInterface::onTextInput(char ch)
{
    UserInterface::onTextInput(ch);
    if (mHelperManager.isHelperActive())
        mHelperManager.onTextInput(ch);
    else
        gConsole.onChar(ch);
}

// Opens the engineer menu when the given slot holds that module. It returns true even when
// resources are lacking, so the key does not go on to activateModule; false means another module
// or no ship, and the key continues on its way.
bool GameUserInterface::checkEngineerKey(S32 slot)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr;
    if (!ship || ship->getLoadout().getModule(slot) != ModuleEngineer) return false;
    const std::string problem = checkEngineerResources(ship);
    // An empty answer means that nothing stands in the way of building.
    if (!problem.empty())
        displayErrorMessage(problem);
    else
    {
        playBoop();
        mHelperManager.activateHelper(EngineerHelperType);
    }
    return true;
}

// The bracket counts only with Alt or Ctrl, and Alt wins if both are down. A plain bracket is
// passed on to other bindings.
bool GameUserInterface::processRobotSteppingKey(InputCode code)
{
    if (code != KEY_CLOSEBRACKET) return false;
    if (InputCodeManager::checkModifier(KEY_ALT))
        EventManager::get()->setStepCount(RobotSingleSteps);
    else if (InputCodeManager::checkModifier(KEY_CTRL))
        EventManager::get()->setStepCount(RobotManySteps);
    else
        return false;
    return true;
}

bool GameUserInterface::processLoadoutPresetKey(InputCode code)
{
    // The two tables run in step: entry i in each belongs to preset i, which the player sees as i
    // + 1.
    static constexpr S32 LoadKeys[LoadoutPresetCount] = {BINDING_LOAD_PRESET_1, BINDING_LOAD_PRESET_2,
                                                         BINDING_LOAD_PRESET_3};
    static constexpr S32 SaveKeys[LoadoutPresetCount] = {BINDING_SAVE_PRESET_1, BINDING_SAVE_PRESET_2,
                                                         BINDING_SAVE_PRESET_3};
    for (S32 i = 0; i < LoadoutPresetCount; i++)
    {
        if (checkInputCode(LoadKeys[i], code))
        {
            loadLoadoutPreset(i);
            return true;
        }
        if (checkInputCode(SaveKeys[i], code))
        {
            // The indicator keeps the last loadout shown while no ship flies.
            saveLoadoutPreset(i, mLoadoutIndicator.getLoadout());
            return true;
        }
    }
    return false;
}

// Runs at most one command for a key, the first match in the chain, so a key bound twice does the
// earlier thing. What matches nothing here goes to processOtherPlayKey, whose answer is returned.
bool GameUserInterface::processPlayModeKey(InputCode code)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    GameTypeFace *gameType = clientGame ? clientGame->getGameType() : nullptr;
    if (processRobotSteppingKey(code) || processLoadoutPresetKey(code)) return true;
    if (checkInputCode(BINDING_ACTIVATEMODULE1, code))
        activateModule(0);
    else if (checkInputCode(BINDING_ACTIVATEMODULE2, code))
        activateModule(1);
    else if (checkInputCode(BINDING_FIRE, code))
    {
        mFireHeld = true;
        mHelpItemManager.removeInlineHelpItem(UI::KeyboardMoveHelpItem, false, FiredConditions);
    }
    else if (checkInputCode(BINDING_SELWEAPON1, code))
        selectWeapon(0);
    else if (checkInputCode(BINDING_SELWEAPON2, code))
        selectWeapon(1);
    else if (checkInputCode(BINDING_SELWEAPON3, code))
        selectWeapon(2);
    else if (checkInputCode(BINDING_SELNEXTWEAPON, code) || checkInputCode(BINDING_SELNEXTWEAPON2, code))
    {
        // getGameType returns the narrower GameTypeFace, so the weapon requests need the cast, and
        // a failed cast sends nothing while the key still counts as taken.
        if (auto *type = dynamic_cast<GameType *>(gameType)) type->c2sChooseNextWeapon();
    }
    else if (checkInputCode(BINDING_SELPREVWEAPON, code))
    {
        if (auto *type = dynamic_cast<GameType *>(gameType)) type->c2sChoosePrevWeapon();
    }
    else if (checkInputCode(BINDING_TOGGLERATING, code))
        toggleLevelRating();
    else if (code == KEY_ESCAPE || code == BUTTON_BACK)
        onEscape();
    else if (checkInputCode(BINDING_SHOWCMDRMAP, code))
    {
        toggleCommanderMap();
        if (clientGame) clientGame->removeInlineHelpItem(CommanderMapHelpItem, true);
    }
    else
        return processOtherPlayKey(code);
    return true;
}

bool GameUserInterface::processChatKey(InputCode code)
{
    if (!mHelperManager.isChatAllowed()) return false;
    if (checkInputCode(BINDING_TEAMCHAT, code))
        mHelperManager.activateChatHelper(TeamChatMode);
    else if (checkInputCode(BINDING_GLOBALCHAT, code))
        mHelperManager.activateChatHelper(GlobalChatMode);
    else if (checkInputCode(BINDING_COMMAND, code))
        mHelperManager.activateChatHelper(CommandChatMode);
    else
        return false;
    return true;
}

bool GameUserInterface::processOtherPlayKey(InputCode code)
{
    // This test covers the rest of the method, dropping an item and the joystick notice included,
    // and not just the chat keys.
    if (!mHelperManager.isChatAllowed()) return false;
    if (processChatKey(code)) return true;
    // Chat may open over another helper as long as the manager allows chat; the actions below need
    // no helper to be active.
    const bool free = !mHelperManager.isHelperActive();
    // Kinds of helper this build lacks open nothing.
    if (free && checkInputCode(BINDING_QUICKCHAT, code))
        mHelperManager.activateHelper(QuickChatHelperType);
    else if (free && checkInputCode(BINDING_SHOWLOADOUTMENU, code))
        mHelperManager.activateHelper(LoadoutHelperType);
    else if (free && checkInputCode(BINDING_DROPITEM, code))
        dropItem();
    else
    {
        // Reached when nothing took the key. The false answer lets it carry on as text.
        noteJoystickModeKey(code);
        return false;
    }
    return true;
}

void GameUserInterface::noteJoystickModeKey(InputCode code)
{
    // A stick player pressing movement keys is told how to fly with keys.
    if (getSettings()->getInputMode() == INPUT_MODE_JOYSTICK &&
        (checkInputCode(BINDING_SHIPUP, code) || checkInputCode(BINDING_SHIPDOWN, code) ||
         checkInputCode(BINDING_SHIPLEFT, code) || checkInputCode(BINDING_SHIPRIGHT, code)))
        mJoystickNoticeTimer.reset(JoystickNoticeMs);
}

// A shutdown notice uses up Escape before anything else. For its originator the first press sends
// the cancel request and shows the cancelled box, and the second dismisses it; for others one
// press removes the notice. With no notice left, Escape opens the game menu, or the main menu when
// not connected.
void GameUserInterface::onEscape()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (mShutdownState == ShutdownInitiated)
    {
        if (mShutdownOriginator && clientGame && clientGame->getConnectionToServerGame())
        {
            clientGame->getConnectionToServerGame()->c2sRequestCancelShutdown();
            // The box changes at once, without waiting for the server to answer.
            mShutdownState = ShutdownCanceled;
        }
        else
            mShutdownState = ShutdownNone;
        return;
    }
    if (mShutdownState == ShutdownCanceled)
    {
        mShutdownState = ShutdownNone;
        return;
    }
    playBoop();
    if (clientGame && clientGame->isConnectedToServer())
    {
        // onReactivate takes the mark off when the player returns.
        clientGame->setBusy(true);
        getUIManager()->activate<GameMenuUserInterface>();
    }
    else
    {
        // A connection attempt still under way is ended here, so it cannot complete behind the
        // main menu.
        if (clientGame) clientGame->closeConnectionToGameServer();
        getUIManager()->activate<MainMenuUserInterface>();
    }
}

// Has none of the console and helper checks of onKeyDown, so a key pressed in play and let go
// while a helper is open still releases its module or the trigger.
void GameUserInterface::onKeyUp(InputCode code)
{
    UserInterface::onKeyUp(code);
    processHudKeyUp(code);
    if (checkInputCode(BINDING_MISSION, code))
        hideLevelInfo();
    else if (checkInputCode(BINDING_ACTIVATEMODULE1, code))
        releaseModule(0);
    else if (checkInputCode(BINDING_ACTIVATEMODULE2, code))
        releaseModule(1);
    else if (checkInputCode(BINDING_FIRE, code))
        mFireHeld = false;
}

void GameUserInterface::activateModule(S32 slot)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr;
    // Keyboard repeat sends more presses while the key is down. Without the flag test, a repeat
    // within the double-tap time would pass for a second tap.
    if (!ship || mModulePrimary[slot]) return;
    mModulePrimary[slot] = true;
    // A second press within the double-tap time starts the module's other use.
    if (mDoubleTapTimers[slot].getCurrent() > 0) mModuleSecondary[slot] = true;
    // Each accepted press opens the window again, so a third quick tap counts as a double tap as
    // well.
    mDoubleTapTimers[slot].reset();
    clientGame->removeInlineHelpItem(ModuleHelpItem, true);
    const S32 module = ship->getLoadout().getModule(slot);
    showModuleInUse(module, true, mModuleSecondary[slot]);
    if (module == ModuleCloak) clientGame->removeInlineHelpItem(CloakHelpItem, true);
    if (module == ModuleTurbo) clientGame->removeInlineHelpItem(TurboHelpItem, true);
}

// The flags go down before the ship is looked up, so a release counts even after the ship is gone.
// The double-tap timer keeps running, which is what lets the next press find it.
void GameUserInterface::releaseModule(S32 slot)
{
    mModulePrimary[slot] = mModuleSecondary[slot] = false;
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr)
        showModuleInUse(ship->getLoadout().getModule(slot), false, false);
}

void GameUserInterface::showModuleInUse(S32 module, bool primary, bool secondary)
{
    // The setters are reached only with a valid module number, whatever the slot contains.
    if (!isValidModuleType(module)) return;
    mLoadoutIndicator.setModulePrimary(module, primary);
    mLoadoutIndicator.setModuleSecondary(module, secondary);
}

// The choice goes out as a request, and nothing here marks the weapon as selected. The index
// counts from 0, so the first weapon key sends 0.
void GameUserInterface::selectWeapon(U32 index)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame) return;
    if (auto *type = dynamic_cast<GameType *>(clientGame->getGameType())) type->c2sSelectWeapon(index);
    clientGame->removeInlineHelpItem(WeaponHelpItem, true);
}

void GameUserInterface::dropItem()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr;
    auto *type = clientGame ? dynamic_cast<GameType *>(clientGame->getGameType()) : nullptr;
    if (!ship || !type || !clientGame->getConnectionToServerGame()) return;
    // The game type knows what counts: an empty Nexus counter does not.
    if (type->isCarryingItems(ship))
        type->c2sDropItem();
    else
        displayErrorMessage("You don't have any items to drop!");
}

void GameUserInterface::toggleLevelRating()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame || !clientGame->canRateLevel()) return;
    const S32 rating = clientGame->toggleLevelRating();
    // Only the sign is shown: any positive rating reads +1, any negative one -1.
    displaySuccessMessage(std::string("Your rating: ") + (rating > 0 ? "+1" : rating < 0 ? "-1" : "0"));
    clientGame->removeInlineHelpItem(RatingHelpItem, true);
}

// Returns the filter itself, which renderCommander passes to the database search.
GridDatabase::TestFunc commanderMapTypes(bool hasSensor)
{
    return hasSensor ? isTeammateSensorScopeType : isTeammateScopeType;
}

// Indexes count from 0 and the player's numbers from 1, so index 0 gives "Preset 1" and "Ctrl+1".
std::string undefinedPresetMessage(S32 index)
{
    const std::string number = std::to_string(index + 1);
    return "Preset " + number + " is undefined -- to define it, try Ctrl+" + number;
}

void GameUserInterface::loadLoadoutPreset(S32 index)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame) return;
    // The stored text is parsed anew each time, and a preset that gives no valid loadout counts as
    // undefined.
    const LoadoutTracker preset(getSettings()->getLoadoutPreset(index));
    if (!preset.isValid())
    {
        displayErrorMessage(undefinedPresetMessage(index));
        return;
    }
    GameConnection *connection = clientGame->getConnectionToServerGame();
    // Checked before the message, so the player is not told of a design change that cannot be
    // requested.
    if (!clientGame->getGameType() || !connection) return;
    clientGame->displayShipDesignChangedMessage(preset, "Preset same as the current design");
    connection->c2sRequestLoadout(preset.toU8Vector());
}

void GameUserInterface::saveLoadoutPreset(S32 index, const LoadoutTracker &loadout)
{
    // Before any loadout has arrived there is nothing to save, and the
    // player's preset stays.
    if (!loadout.isValid()) return;
    // Stored in the text form that loadLoadoutPreset parses back.
    getSettings()->setLoadoutPreset(loadout.toString(), index);
    displaySuccessMessage("Current loadout saved as preset " + std::to_string(index + 1));
}

void GameUserInterface::showLevelInfo()
{
    // Repeats from a held key end here, so the panel opens once for each press.
    if (mLevelInfoShownByKey) return;
    mLevelInfoShownByKey = true;
    // Out until the key comes up.
    if (!mLevelInfo.isActive()) mLevelInfo.open(0);
    // A panel already out at level start has a time limit. Removing it keeps the panel up until
    // hideLevelInfo runs.
    mLevelInfo.clearTimer();
    if (auto *clientGame = dynamic_cast<ClientGame *>(getGame()))
        clientGame->removeInlineHelpItem(LevelInfoHelpItem, true);
}

void GameUserInterface::hideLevelInfo()
{
    mLevelInfoShownByKey = false;
    mLevelInfo.close();
}

void GameUserInterface::toggleCommanderMap()
{
    mCommanderMap = !mCommanderMap;
    // Inverting swaps the time left with the time passed, so a toggle in mid-zoom turns round from
    // the present view. With 30% left while opening the zoom stands at 1 - 0.3 = 0.7; after the
    // toggle 70% is left, and closing reads that as 0.7 too.
    mCommanderMapTimer.invert();
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame) return;
    clientGame->playSoundEffect(U32(mCommanderMap ? SFXUICommUp : SFXUICommDown), 1.0f);
    clientGame->setCommanderMap(mCommanderMap);
}

// 0 is the ship's view and 1 the whole map. The timer's fraction is the part still to run, so a
// quarter left means 0.75 when opening and 0.25 when closing; at rest it gives 1 for an open map
// and 0 for a closed one.
F32 GameUserInterface::getCommanderZoomFraction() const
{
    const F32 fraction = mCommanderMapTimer.getFraction();
    return mCommanderMap ? 1 - fraction : fraction;
}

// ---- drawing ----

void GameUserInterface::renderNormal()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame) return;
    Ship *ship = clientGame->getLocalPlayerShip();
    const VisArea area = clientGame->computePlayerVisArea(ship);
    // Taken again just before drawing, so the view matches the ship's present position. Without a
    // ship the last one serves.
    if (ship) mCameraPos = ship->getRenderPos();

    pushWorldView(Point(area.halfWidth, area.halfHeight), mCameraPos);

    renderStarField(mStars.data(), mStarColors.data(), S32(StarCount), mCameraPos, area.halfWidth * 2,
                    area.halfHeight * 2);

    Vector<DatabaseObject *> &list = drawList();
    list.clear();
    // Limits the search to what the canvas can show. With half sizes of 400 and 300 and the camera
    // at (1000, 500), it runs from (600, 200) to (1400, 800).
    const Rect visible(mCameraPos.x - area.halfWidth, mCameraPos.y - area.halfHeight, mCameraPos.x + area.halfWidth,
                       mCameraPos.y + area.halfHeight);
    clientGame->getGameObjDatabase()->findObjects([](U8) { return true; }, list, visible);
    sortByRenderOrder(list);
    Vector<DatabaseObject *> &zones = navZoneList();
    findNavZones(zones, &visible);

    const Color &wallOutline = getSettings()->getIniSettings().wallOutlineColor;
    const F32 zoom = getCommanderZoomFraction();
    // Each layer goes through the whole list, and an object decides in render what to draw for
    // that layer. Within a layer, wall edges and zones come first and effects last.
    for (S32 layer = -1; layer <= 1; layer++)
    {
        Barrier::renderEdges(layer, wallOutline);
        renderNavZones(zones, layer);
        for (DatabaseObject *object : list)
            static_cast<VtObject *>(object)->render(layer);
        renderRobotPaths(layer);
        mFx.render(layer, zoom);
        // Engine and smoke trails lie under the ships of the top layer.
        if (layer == 0) FxTrail::renderTrails();
    }
    // Highlights, the placement marker and the ids follow the layers so that no object covers
    // them, but precede the pop because they use level coordinates.
    renderHelpHighlights(list, ship);
    mHelperManager.renderEngineeredItemDeploymentMarker(ship);
    renderWorldIds(list);
    glPopMatrix();
}

// Blends the ship's view with the whole map by the zoom fraction, for size and centre alike.
// renderCommander and worldToCanvas both ask here, which keeps the aim in line with the picture
// during the zoom.
void GameUserInterface::getCommanderView(Point &halfSize, Point &centre) const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const F32 width = F32(screen.getGameCanvasWidth()), height = F32(screen.getGameCanvasHeight());
    // 15-unit margins, then the map takes the canvas's aspect.
    F32 mapW = mViewExtents.getWidth() * width / (width - 30);
    // On an 800 by 600 canvas, extents of 1540 by 855 become 1600 by 900, which leaves 15 canvas
    // units on each side.
    F32 mapH = mViewExtents.getHeight() * height / (height - 30);
    // Widens the smaller direction so that both axes share one scale. 1600 by 900 is wider than
    // 800 by 600, so the height becomes 1200. The small floor avoids dividing by zero when the
    // extents have no height.
    if (mapW / std::max(mapH, 1e-3f) < width / height)
        mapW = mapH * width / height;
    else
        mapH = mapW * height / width;

    Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr;
    // Without a ship the near size equals the map size, so the zoom moves the centre but not the
    // scale.
    Point near(mapW, mapH);
    if (ship && clientGame)
    {
        const VisArea area = clientGame->computePlayerVisArea(ship);
        near = Point(area.halfWidth * 2, area.halfHeight * 2);
    }
    const F32 z = getCommanderZoomFraction();
    const Point viewCentre((mViewExtents.min.x + mViewExtents.max.x) / 2, (mViewExtents.min.y + mViewExtents.max.y) / 2);
    // The blend is of full sizes, hence the halving: 800 near and 1600 for the map at a fraction
    // of 0.5 gives 1200, so a half size of 600.
    halfSize = Point((near.x + (mapW - near.x) * z) / 2, (near.y + (mapH - near.y) * z) / 2);
    centre = Point(mCameraPos.x + (viewCentre.x - mCameraPos.x) * z, mCameraPos.y + (viewCentre.y - mCameraPos.y) * z);
}

// Does in plain arithmetic what pushWorldView sets up for OpenGL, so the two must change together.
// With a width of 800, a halfSize.x of 400 and a centre at 1000, a point at 1100 lands at 500.
Point GameUserInterface::worldToCanvas(const Point &p, S32 width, S32 height) const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    Ship *ship = clientGame ? clientGame->getLocalPlayerShip() : nullptr;
    // This is a placeholder, not a position; onMouseMoved checks for a ship itself before relying
    // on the result.
    if (!ship) return Point(0, 0);
    Point halfSize, centre;
    if (isShowingCommanderMap())
        getCommanderView(halfSize, centre);
    else
    {
        const VisArea area = clientGame->computePlayerVisArea(ship);
        halfSize = Point(area.halfWidth, area.halfHeight);
        centre = ship->getRenderPos();
    }
    return Point((p.x - centre.x) * (width / 2.0f / halfSize.x) + width / 2.0f,
                 (p.y - centre.y) * (height / 2.0f / halfSize.y) + height / 2.0f);
}

void GameUserInterface::renderCommander()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame) return;
    if (Ship *ship = clientGame->getLocalPlayerShip()) mCameraPos = ship->getRenderPos();
    Point halfSize, centre;
    getCommanderView(halfSize, centre);
    // Empty extents can give a zero or non-finite size, which would ruin the scale. The return
    // comes before pushWorldView, so no matrix is left pushed.
    if (halfSize.x <= 0 || halfSize.y <= 0 || !std::isfinite(halfSize.x) || !std::isfinite(halfSize.y)) return;

    pushWorldView(halfSize, centre);

    const F32 z = getCommanderZoomFraction();
    // The stars fade out as the map opens, and past 0.95 they are too faint to be worth drawing.
    if (z < 0.95f)
        renderStarField(mStars.data(), mStarColors.data(), S32(StarCount), centre, halfSize.x * 2, halfSize.y * 2,
                        1 - z);

    // Projectiles show on the map only to a ship with the Sensor module.
    Ship *ship = clientGame->getLocalPlayerShip();
    Vector<DatabaseObject *> &list = drawList();
    list.clear();
    // Searches the whole database with no rectangle, since the map can show the entire level.
    clientGame->getGameObjDatabase()->findObjects(commanderMapTypes(ship && ship->hasModule(ModuleSensor)), list);
    sortByRenderOrder(list);
    Vector<DatabaseObject *> &zones = navZoneList();
    findNavZones(zones, nullptr);
    // Sensor areas are drawn ahead of the layers so that they lie beneath the objects.
    renderScopedAreas(list, ship, z);
    renderSpyBugRanges(ship);
    const Color &wallOutline = getSettings()->getIniSettings().wallOutlineColor;
    // Unlike the normal view, the map leaves out layer -1 and draws wall edges on the top layer
    // alone.
    for (S32 layer = 0; layer <= 1; layer++)
    {
        if (layer == 1) Barrier::renderEdges(layer, wallOutline);
        renderNavZones(zones, layer);
        for (DatabaseObject *object : list)
            static_cast<VtObject *>(object)->render(layer);
        renderRobotPaths(layer);
    }
    mHelperManager.renderEngineeredItemDeploymentMarker(ship);
    glPopMatrix();
}

void GameUserInterface::displayMessage(const Color &color, const std::string &text)
{
    // Empty text is dropped, since it would take up a blank line in the list.
    if (!text.empty()) mMessages.addMessage(color, text);
}

void GameUserInterface::displayErrorMessage(const std::string &text)
{
    displayMessage(ErrorLineColor, limited(text, MaxErrorLineLength));
}

void GameUserInterface::displaySuccessMessage(const std::string &text)
{
    displayMessage(SuccessLineColor, limited(text, MaxErrorLineLength));
}

void GameUserInterface::displayChatMessage(const Color &color, const std::string &text)
{
    if (text.empty()) return;
    // Each area gets the line, whichever is on show, so switching the display mode reveals recent
    // chat.
    for (ChatMessageDisplayer &chat : mChats)
        chat.addMessage(color, text);
}

// A new announcement replaces the one showing and gets the full display time.
void GameUserInterface::setAnnouncement(const std::string &text)
{
    mAnnouncement = text;
    mAnnouncementTimer.reset();
}

// Opens the loading phase, in which render leaves out the world. onSyncMessagesComplete must
// follow, or the level stays hidden.
void GameUserInterface::onLevelStarting(bool engineerEnabled)
{
    mFx.clearSparks();
    mLevelLoading = true;
    mLevelInfo.open(LevelInfoDisplayMs);
    mHelperManager.setEngineerAllowed(engineerEnabled);
}

void GameUserInterface::onSyncMessagesComplete(const Rect &worldExtents)
{
    mLevelLoading = false;
    // The full bar fades out.
    mLevelLoadTimer.reset();
    // Set directly, so the map starts at the new level's size instead of sliding over from the old
    // one.
    mViewExtents = worldExtents;
}

// Stores what renderShutdownMessage shows. A later notice replaces an earlier one, including one
// shown as cancelled.
void GameUserInterface::onShutdownInitiated(TNL::U16 seconds, const std::string &name, const std::string &reason,
                                            bool originator)
{
    mShutdownName = name;
    mShutdownReason = reason;
    mShutdownOriginator = originator;
    mShutdownState = ShutdownInitiated;
    // The timer counts milliseconds. The largest U16 value, 65535 seconds, gives 65,535,000, which
    // fits a U32 easily.
    mShutdownTimer.reset(U32(seconds) * 1000);
}

} // namespace Vyn
