/*
 * Owns the screens in a map, builds each from a factory when it is first asked for, and moves
 * between them with a stack. The current, last and stacked screens are plain pointers into that
 * map, valid because a made screen stays there until the destructor. setClientGame has to come
 * before the first screen is made, since factories are handed the stored game. Each frame idle
 * advances sound and screens, and renderCurrentScreen draws and records what it drew, which
 * isFrameUnchanged later compares with the present state.
 */
#include "client/ui/UIManager.h"

#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/SymbolParse.h"
#include "client/ui/UIClientGame.h"
#include "client/ui/UserInterface.h"
#include "config/GameSettings.h"

#include <algorithm>

namespace Vyn
{

UIManager::UIManager()
{
    UI::installKeyCapRenderer();
}

UIManager::~UIManager()
{
    // Cleared before the screens are deleted, so a screen's destructor that asks for the current
    // or last screen gets null and not a deleted one. Deleting the screens here, and not with the
    // members, keeps the factories and the robot line receiver alive meanwhile.
    mCurrentScreen = nullptr;
    mLastScreen = nullptr;
    mScreens.clear();
    mPrevScreens.clear();
}

void UIManager::setClientGame(UIClientGame *game)
{
    mClientGame = game;
    // The settings pointer is fetched once and kept. With a null game it is null too, which turns
    // off the sound update and the key dump.
    mSettings = game ? game->getSettings() : nullptr;
}

void UIManager::addRobotLine(const std::string &line)
{
    if (mRobotLineReceiver) mRobotLineReceiver(line);
}

void UIManager::onConnectedToMaster()
{
    mMasterFailureShown = false;
}

// ---- The screens ----

UserInterface *UIManager::findScreen(const ScreenKey &key) const
{
    // Screens are found by the address of the key, so a lookup must use the same key object that
    // the screen was stored under.
    const auto found = mScreens.find(&key);
    return found == mScreens.end() ? nullptr : found->second.get();
}

void UIManager::setScreenFactory(const ScreenKey &key, ScreenFactory factory)
{
    // Replaces an earlier factory for the key; a screen already made stays as it is.
    mFactories[&key] = std::move(factory);
}

UserInterface *UIManager::makeScreen(const ScreenKey &key, const ScreenFactory &factory)
{
    // The reference stays valid if the factory makes other screens, since inserting into a
    // std::map does not move its elements. While the factory runs the slot is still null, so
    // findScreen reports this screen as not made.
    std::unique_ptr<UserInterface> &slot = mScreens[&key];
    slot.reset(factory(mClientGame));
    return slot.get();
}

UserInterface *UIManager::getScreen(const ScreenKey &key)
{
    if (UserInterface *screen = findScreen(key)) return screen;
    const auto factory = mFactories.find(&key);
    return factory == mFactories.end() ? nullptr : makeScreen(key, factory->second);
}

UserInterface *UIManager::getScreen(const ScreenKey &key, const ScreenFactory &fallback)
{
    // A factory set for the key wins over the fallback, which for the template is a plain new of
    // the class.
    if (UserInterface *screen = getScreen(key)) return screen;
    return makeScreen(key, fallback);
}

ErrorMessageUserInterface *UIManager::getErrorMessageUserInterface()
{
    return getScreen<ErrorMessageUserInterface>();
}

void UIManager::activateErrorMessageScreen(bool rememberCurrent)
{
    activate<ErrorMessageUserInterface>(rememberCurrent);
}

// ---- Switching ----

void UIManager::activateScreen(UserInterface *screen, bool rememberCurrent)
{
    if (!screen) return;
    // With A current, activating B with remembering leaves A on the stack, A as last and B as
    // current. Without it the stack is untouched, so a return from B skips A.
    if (mCurrentScreen && rememberCurrent) mPrevScreens.push_back(mCurrentScreen);
    mLastScreen = mCurrentScreen;
    mCurrentScreen = screen;
    // Both pointers are already switched, so onDeactivate sees the new screen as current. The old
    // screen is told before the new one is activated.
    if (mLastScreen) mLastScreen->onDeactivate(screen->usesEditorScreenMode());
    screen->activate();
}

void UIManager::returnToPreviousScreen()
{
    if (mPrevScreens.empty())
    {
        // Looked up by key alone, so without a factory or a made main menu the call does nothing.
        if (UserInterface *mainMenu = getScreen(screenKeyOf<MainMenuUserInterface>())) mainMenu->reactivate();
        return;
    }
    UserInterface *previous = mPrevScreens.back();
    mPrevScreens.pop_back();
    mLastScreen = mCurrentScreen;
    mCurrentScreen = previous;
    previous->reactivate();
}

void UIManager::returnToScreen(UserInterface *target)
{
    // With main menu, game and options stacked and game as target, options is popped here and the
    // return then pops game and makes it current.
    while (!mPrevScreens.empty() && mPrevScreens.back() != target)
        mPrevScreens.pop_back();
    returnToPreviousScreen();
}

void UIManager::reactivateGameUserInterface()
{
    // Uses findScreen so that no play screen is made just to return to it. The null it may give
    // matches nothing on the stack, which ends at the main menu.
    returnToScreen(findScreen(screenKeyOf<GameUserInterface>()));
}

UserInterface *UIManager::getPrevScreen() const
{
    return mPrevScreens.empty() ? nullptr : mPrevScreens.back();
}

bool UIManager::isScreenInStack(const ScreenKey &key) const
{
    const UserInterface *screen = findScreen(key);
    return screen && std::find(mPrevScreens.begin(), mPrevScreens.end(), screen) != mPrevScreens.end();
}

bool UIManager::isCurrentScreen(const ScreenKey &key) const
{
    const UserInterface *screen = findScreen(key);
    // The null test matters before the first activation, when a screen not yet made would
    // otherwise equal the null current screen.
    return screen && screen == mCurrentScreen;
}

bool UIManager::isScreenActive(const ScreenKey &key) const
{
    return isCurrentScreen(key) || isScreenInStack(key);
}

// ---- Each frame ----

bool UIManager::isStillNow() const
{
    // With the key dump switched on no frame counts as still, so drawing goes on.
    return mCurrentScreen && mCurrentScreen->isStill() &&
           !(mSettings && mSettings->getIniSettings().dumpKeys);
}

bool UIManager::isFrameUnchanged() const
{
    // Stillness is asked again because the screen may have started to move since it was drawn.
    return mDrawn.still && mDrawn.screen == mCurrentScreen && isStillNow() &&
           mDrawn.masterStatus == (mClientGame ? mClientGame->getMasterConnectionStatus() : "");
}

void UIManager::renderCurrentScreen()
{
    if (!mCurrentScreen)
    {
        mDrawn = {};
        return;
    }
    // Recorded before drawing, so a redrawNextFrame called during render is not overwritten. The
    // status is stored just for still frames, as isFrameUnchanged gives up earlier on others.
    mDrawn.screen = mCurrentScreen;
    mDrawn.still = isStillNow();
    if (mDrawn.still) mDrawn.masterStatus = mClientGame ? mClientGame->getMasterConnectionStatus() : "";
    mCurrentScreen->render();
    if (mSettings) renderDumpKeys(mSettings);
    mCurrentScreen->renderMasterStatus();
}

bool UIManager::isLevelEditorCurrent() const
{
    return isCurrentScreen(screenKeyOf<EditorUserInterface>());
}

void UIManager::renderPrevScreen(UserInterface *screen)
{
    if (screen == mCurrentScreen)
    {
        // The current screen is handled apart, as it may have no entry on the stack. With A and B
        // stacked under C, asking for C draws B, asking for B draws A, and asking for A draws
        // nothing.
        if (!mPrevScreens.empty()) mPrevScreens.back()->render();
        return;
    }
    // From the top down to the second element: the one below screen.
    for (size_t i = mPrevScreens.size(); i-- > 1;)
    {
        if (mPrevScreens[i] != screen) continue;
        mPrevScreens[i - 1]->render();
        return;
    }
}

void UIManager::renderGameScreenDimmed()
{
    // Does not make a play screen when there is none; the dimming is drawn either way.
    if (UserInterface *game = findScreen(screenKeyOf<GameUserInterface>())) game->render();
    dimScreen(GameScreenDimAlpha);
}

void UIManager::idle(U32 timeDelta)
{
    updateSound(timeDelta);
    if (mCurrentScreen) mCurrentScreen->idle(timeDelta);
    // A game goes on while a menu or a message covers it.
    if (isScreenInStack(screenKeyOf<GameUserInterface>()))
        findScreen(screenKeyOf<GameUserInterface>())->idle(timeDelta);
}

// ---- Sound ----

MusicLocation UIManager::getMusicLocation() const
{
    // The order decides when several are active: a game played over a stacked editor gets the game
    // music. Stacked screens count, so a menu over the game does not change the music.
    if (isScreenActive(screenKeyOf<GameUserInterface>())) return MusicLocationGame;
    if (isScreenActive(screenKeyOf<EditorUserInterface>())) return MusicLocationEditor;
    if (isScreenActive(screenKeyOf<CreditsUserInterface>())) return MusicLocationCredits;
    return MusicLocationMenus;
}

void UIManager::updateSound(U32 timeDelta)
{
    if (!mSettings) return;
    // Volumes are read on each call, so a changed setting is heard from the next update.
    const IniSettings &ini = mSettings->getIniSettings();
    SoundSystem::processAudio(timeDelta, ini.effectsVolume, ini.getMusicVolume(), ini.voiceChatVolume,
                              getMusicLocation());
}

RefPtr<SoundEffect> UIManager::playSoundEffect(U32 profile, F32 gain)
{
    return SoundSystem::playSoundEffect(profile, gain);
}

RefPtr<SoundEffect> UIManager::playSoundEffect(U32 profile, const Point &position)
{
    return SoundSystem::playSoundEffect(profile, position);
}

RefPtr<SoundEffect> UIManager::playSoundEffect(U32 profile, const Point &position, const Point &velocity, F32 gain)
{
    return SoundSystem::playSoundEffect(profile, position, velocity, gain);
}

void UIManager::setMovementParams(SoundEffect *effect, const Point &position, const Point &velocity)
{
    SoundSystem::setMovementParams(effect, position, velocity);
}

void UIManager::stopSoundEffect(SoundEffect *effect)
{
    SoundSystem::stopSoundEffect(effect);
}

void UIManager::setListenerParams(const Point &position, const Point &velocity)
{
    SoundSystem::setListenerParams(position, velocity);
}

} // namespace Vyn
