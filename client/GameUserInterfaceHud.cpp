// The play screen's heads-up display: its keys (scoreboard, frame-rate
// panel, voice recording) and the overlay of scoreboard and time-left box.
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "config/BindingSet.h"
#include "game/gametypes/GameType.h"

namespace Vyn
{

// Holding the scoreboard key sets a flag that lasts from key-down to key-up, and each change is
// passed to the game type as a request to start or stop score updates. Drawing and the size query
// both read that flag together with the game-over state, so the time-left box is told whether the
// scoreboard is up.
bool GameUserInterface::processHudKeyDown(InputCode code)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (checkInputCode(BINDING_FPS, code))
        mFpsRenderer.toggleVisibility();
    else if (checkInputCode(BINDING_SHOWSCOREBOARD, code))
    {
        // A repeated key-down while the key is held is consumed here, so one press sends one
        // request.
        if (mScoreboardKeyHeld) return true;
        mScoreboardKeyHeld = true;
        if (auto *gameType = clientGame ? clientGame->getGameType<GameType>() : nullptr)
            gameType->c2sRequestScoreboardUpdates(true);
        if (clientGame) clientGame->removeInlineHelpItem(UI::ScoreboardHelpItem, true);
    }
    else if (checkInputCode(BINDING_VOICECHAT, code))
    {
        // A repeat during a recording is still consumed but does not start it again.
        if (!mVoiceRecorder.isRecording()) mVoiceRecorder.start();
    }
    else
        return false;
    return true;
}

void GameUserInterface::processHudKeyUp(InputCode code)
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    // Without the held flag a release sends nothing, so a stop request follows a press taken
    // above.
    if (checkInputCode(BINDING_SHOWSCOREBOARD, code) && mScoreboardKeyHeld)
    {
        mScoreboardKeyHeld = false;
        if (auto *gameType = clientGame ? clientGame->getGameType<GameType>() : nullptr)
            gameType->c2sRequestScoreboardUpdates(false);
    }
    else if (checkInputCode(BINDING_VOICECHAT, code) && mVoiceRecorder.isRecording())
        mVoiceRecorder.requestStop();
}

void GameUserInterface::renderHudOverlay()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    auto *gameType = clientGame ? clientGame->getGameType<GameType>() : nullptr;
    // A game type is found only through a client game, so this one test also covers the
    // dereferences of clientGame below.
    if (!gameType) return;
    // Game over shows the scoreboard without the key; with 0 teams it stays hidden even then.
    const bool scoreboard = (mScoreboardKeyHeld || gameType->isGameOver()) && clientGame->getTeamCount() > 0;
    if (scoreboard) mScoreboard.render(*clientGame);
    mTimeLeft.render(*clientGame, scoreboard, true);
}

HudSize GameUserInterface::getTimeLeftSize() const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame) return {};
    const bool scoreboard = mScoreboardKeyHeld || (clientGame->getGameType<GameType>() &&
                                                   clientGame->getGameType<GameType>()->isGameOver());
    return mTimeLeft.render(*clientGame, scoreboard, false);
}

} // namespace Vyn
