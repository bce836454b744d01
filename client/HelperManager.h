// The play screen's helpers: one of each kind, the stack of active ones
// (the last is the top, which alone takes input; all are drawn) and the
// one closing helper that is still drawn while it slides out. Helper kinds
// that this build does not have leave their slot empty, and activating
// them does nothing. Owned by the play screen for its whole life; main
// thread only.
#pragma once

#include "client/HelperMenu.h"

#include <array>
#include <memory>
#include <vector>

namespace Vyn
{

class ChatHelper;
class EngineerHelper;
class LoadoutHelper;
class QuickChatHelper;
class TeamShuffleHelper;
class Ship;
class UIManager;

// Behind two helpers that forbid chat the game is drawn at this brightness.
constexpr F32 HelperDimmedBrightness = 0.2f;

class HelperManager
{
  public:
    HelperManager();
    virtual ~HelperManager();
    HelperManager(const HelperManager &) = delete;
    HelperManager &operator=(const HelperManager &) = delete;

    // The game screen calls it once, when it is built.
    void initialize(ClientGame *game);

    void idle(U32 timeDelta);
    void render();

    // On top, or just below the top when beneathTop (a helper a closing chat
    // line opens); on an empty stack it goes on top. Unknown kinds: nothing.
    void activateHelper(S32 type, bool beneathTop = false);
    void activateChatHelper(S32 mode);
    void exitHelper();
    void exitHelper(HelperMenu *helper);
    void doneClosingHelper() { mClosingHelper = nullptr; }
    void quitEngineerHelper();
    // An engineer's build answered: the engineer helper closes wherever it
    // is on the stack (an answer that comes after it closed changes nothing).
    void closeEngineerHelper();
    void quitTeamShuffleHelper();
    // A player joined or left: an open shuffle preview deals again.
    void onPlayerJoined();
    void onPlayerQuit();
    void reset();

    bool isHelperActive() const { return !mStack.empty(); }
    bool isHelperActive(S32 type) const;
    HelperMenu *getCurrentHelper() const { return mStack.empty() ? nullptr : mStack.back(); }
    HelperMenu *getClosingHelper() const { return mClosingHelper; }
    const std::vector<HelperMenu *> &getStack() const { return mStack; }
    // The top helper's hidden fraction; 1 with none.
    F32 getFraction() const;
    bool isChatAllowed() const;
    bool isMovementDisabled() const;
    // How bright the game behind the helpers is drawn, 0.2 to 1.
    F32 getDimFactor() const;

    // To the top helper; the caller checks that there is one.
    void onTextInput(char ch);
    bool processInputCode(InputCode code);
    void activateHelp(UIManager *uiManager);

    ChatHelper &getChatHelper() { return *mChatHelper; }
    // Whether the loadout helper offers the Engineer; the game screen sets it from the level.
    void setEngineerAllowed(bool allowed);
    HelperMenu *getHelper(S32 type) const;

    // The engineer helper places the item of that kind; dropped when it is not on the stack.
    void setSelectedEngineeredObject(S32 itemValue);
    // The placement marker, while the engineer helper is on the stack.
    void renderEngineeredItemDeploymentMarker(Ship *ship);
    // Fills the slot of the helper's kind with it (not owned; it must
    // outlive its use here) and initializes it.
    void installHelper(HelperMenu *helper);

  private:
    void removeHelper(size_t position);
    void reshuffleIfOpen();
    bool isOnStack(const HelperMenu *helper) const;

    std::vector<HelperMenu *> mStack;
    HelperMenu *mClosingHelper = nullptr;
    ClientGame *mGame = nullptr;
    std::unique_ptr<ChatHelper> mChatHelper;
    std::unique_ptr<LoadoutHelper> mLoadoutHelper;
    std::unique_ptr<QuickChatHelper> mQuickChatHelper;
    std::unique_ptr<TeamShuffleHelper> mTeamShuffleHelper;
    std::unique_ptr<EngineerHelper> mEngineerHelper;
    // Every kind by type number; null for the kinds not built here.
    std::array<HelperMenu *, HelperTypeCount> mHelpers{};
};

} // namespace Vyn
