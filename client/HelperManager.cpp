/*
 * Tracks which helpers are open and passes time, drawing and input on to them. A helper enters
 * mStack through activateHelper and leaves through removeHelper, which may park it in
 * mClosingHelper so that it is still updated and drawn while it slides out. When that slide ends,
 * the helper's onWidgetClosed calls doneClosingHelper and the slot is cleared. Typed characters,
 * key codes and help requests go to the back of mStack alone, while idle and render reach the
 * whole stack. initialize has to run before helpers are used, since it gives them the game and
 * this manager.
 */
#include "client/HelperManager.h"

#include "client/ChatHelper.h"
#include "client/ClientGame.h"
#include "client/EngineerHelper.h"
#include "client/LoadoutHelper.h"
#include "client/QuickChatHelper.h"
#include "client/TeamShuffleHelper.h"

#include <algorithm>

namespace Vyn
{

// The unique_ptr members own the built helpers, while mHelpers holds plain pointers to them for
// lookup by type number.
HelperManager::HelperManager()
    : mChatHelper(std::make_unique<ChatHelper>()), mLoadoutHelper(std::make_unique<LoadoutHelper>()),
      mQuickChatHelper(std::make_unique<QuickChatHelper>()), mTeamShuffleHelper(std::make_unique<TeamShuffleHelper>()),
      mEngineerHelper(std::make_unique<EngineerHelper>())
{
    // Slots are indexed by HelperType, whose order differs from that of the members: quick chat is
    // 1 and loadout is 2.
    mHelpers[ChatHelperType] = mChatHelper.get();
    mHelpers[LoadoutHelperType] = mLoadoutHelper.get();
    mHelpers[QuickChatHelperType] = mQuickChatHelper.get();
    mHelpers[TeamShuffleHelperType] = mTeamShuffleHelper.get();
    mHelpers[EngineerHelperType] = mEngineerHelper.get();
}

// Defaulted here and not in the header, because the header only forward-declares the helper
// classes and unique_ptr needs the complete types to delete them.
HelperManager::~HelperManager() = default;

void HelperManager::initialize(ClientGame *game)
{
    // Kept as well as passed on, because installHelper hands it to helpers that arrive later and
    // removeHelper uses it to release a delayed spawn.
    mGame = game;
    for (HelperMenu *helper : mHelpers)
        if (helper) helper->initialize(game, this);
}

HelperMenu *HelperManager::getHelper(S32 type) const
{
    // The range is checked before the cast, since a negative type such as -1 would turn into a
    // huge index. HelperTypeCount itself, 5, is already out of range and gives null.
    return type >= 0 && type < HelperTypeCount ? mHelpers[size_t(type)] : nullptr;
}

void HelperManager::setEngineerAllowed(bool allowed)
{
    mLoadoutHelper->setEngineerAllowed(allowed);
}

void HelperManager::installHelper(HelperMenu *helper)
{
    const S32 type = helper->getType();
    // The chat slot can't be replaced: activateChatHelper opens whatever is in the slot but then
    // sets the mode on mChatHelper, so the two must be the same object.
    if (type < 0 || type >= HelperTypeCount || type == ChatHelperType) return;
    // A built helper that is replaced stays alive in its unique_ptr; it just can't be found
    // through the slot any more.
    mHelpers[size_t(type)] = helper;
    helper->initialize(mGame, this);
}

void HelperManager::idle(U32 timeDelta)
{
    // A helper's idle may end its slide and so change the stack: walk a copy.
    const std::vector<HelperMenu *> stack = mStack;
    for (HelperMenu *helper : stack)
        helper->idle(timeDelta);
    // The closing helper has left mStack, so it needs its own call here to get through its slide.
    // That call may clear mClosingHelper, which is why the pointer isn't used afterwards.
    if (mClosingHelper) mClosingHelper->idle(timeDelta);
}

void HelperManager::render()
{
    // Drawn from bottom to top, so the helper that takes input is painted over the others on the
    // stack.
    for (HelperMenu *helper : mStack)
        helper->render();
    if (mClosingHelper) mClosingHelper->render();
}

void HelperManager::activateHelper(S32 type, bool beneathTop)
{
    HelperMenu *helper = getHelper(type);
    // A helper already open is left where it is. This keeps mStack free of duplicates, so removing
    // one entry removes the helper completely.
    if (!helper || isOnStack(helper)) return;
    // A helper reopened while still sliding out must give up the closing slot, or idle and render
    // would handle it twice, once from the stack and once from the slot.
    if (mClosingHelper == helper) mClosingHelper = nullptr;
    // With loadout below chat, opening the engineer beneath the top gives loadout, engineer, chat,
    // so chat keeps the input. The empty test matters because there is no end() - 1 to insert
    // before in an empty vector.
    if (beneathTop && !mStack.empty())
        mStack.insert(mStack.end() - 1, helper);
    else
        mStack.push_back(helper);
    helper->onActivated();
}

void HelperManager::activateChatHelper(S32 mode)
{
    // This does nothing if chat is already open, but the mode below is still passed on, so an open
    // chat line can be switched to another mode.
    activateHelper(ChatHelperType, false);
    mChatHelper->activate(mode);
}

void HelperManager::exitHelper()
{
    // On an empty stack size() - 1 would wrap round to a huge position.
    if (!mStack.empty()) removeHelper(mStack.size() - 1);
}

void HelperManager::exitHelper(HelperMenu *helper)
{
    // A helper that is not on the stack is ignored, so closing one twice does no harm to the
    // others.
    const auto found = std::find(mStack.begin(), mStack.end(), helper);
    if (found != mStack.end()) removeHelper(size_t(found - mStack.begin()));
}

// The position must be a valid index into mStack; both exitHelper overloads make sure of that
// before they call.
void HelperManager::removeHelper(size_t position)
{
    HelperMenu *removed = mStack[position];
    mStack.erase(mStack.begin() + std::ptrdiff_t(position));
    // Removed without its own exit (quitting the engineer helper): it slides out all the same.
    if (removed->isActivated()) removed->onDeactivated();
    // One that never came out (closed before its first step) has nothing left to show.
    mClosingHelper = removed->getAnimationTime() == 0 || !removed->isAnimating() ? nullptr : removed;
    // The delayed spawn is released when the last open helper goes, unless that one is the chat
    // line. While another helper remains on the stack nothing is released.
    if (mStack.empty() && removed->getType() != ChatHelperType && mGame) mGame->undelaySpawn();
}

void HelperManager::quitEngineerHelper()
{
    // Takes effect only when the engineer helper is on top, which is why the plain exitHelper
    // removes the right one. With chat above it, nothing closes; closeEngineerHelper covers that
    // case.
    if (isHelperActive(EngineerHelperType)) exitHelper();
}

void HelperManager::closeEngineerHelper()
{
    exitHelper(mEngineerHelper.get());
}

bool HelperManager::isOnStack(const HelperMenu *helper) const
{
    return std::find(mStack.begin(), mStack.end(), helper) != mStack.end();
}

void HelperManager::setSelectedEngineeredObject(S32 itemValue)
{
    if (isOnStack(mEngineerHelper.get())) mEngineerHelper->setSelectedEngineeredObject(itemValue);
}

void HelperManager::renderEngineeredItemDeploymentMarker(Ship *ship)
{
    if (isOnStack(mEngineerHelper.get())) mEngineerHelper->renderDeploymentMarker(ship);
}

void HelperManager::quitTeamShuffleHelper()
{
    // Takes the helper off the stack without going through its own virtual exitHelper, so it is
    // removeHelper that starts the slide.
    if (HelperMenu *helper = getHelper(TeamShuffleHelperType)) exitHelper(helper);
}

void HelperManager::onPlayerJoined()
{
    reshuffleIfOpen();
}

void HelperManager::onPlayerQuit()
{
    reshuffleIfOpen();
}

void HelperManager::reshuffleIfOpen()
{
    // The preview need not be on top: one lying under the chat line is dealt again too.
    if (isOnStack(mTeamShuffleHelper.get()))
        mTeamShuffleHelper->shuffle();
}

void HelperManager::reset()
{
    // Bypasses removeHelper, so nothing slides out, onDeactivated isn't called and undelaySpawn
    // isn't triggered.
    mStack.clear();
    mClosingHelper = nullptr;
}

bool HelperManager::isHelperActive(S32 type) const
{
    // Looks at the top alone; a helper further down counts as inactive here. Use isOnStack to find
    // it at any depth.
    return !mStack.empty() && mStack.back()->getType() == type;
}

F32 HelperManager::getFraction() const
{
    return mStack.empty() ? 1.0f : mStack.back()->getFraction();
}

bool HelperManager::isChatAllowed() const
{
    return mStack.empty() || !mStack.back()->isChatDisabled();
}

bool HelperManager::isMovementDisabled() const
{
    return !mStack.empty() && mStack.back()->isMovementDisabled();
}

F32 HelperManager::getDimFactor() const
{
    HelperMenu *top = getCurrentHelper();
    // The closing helper counts as well as the top one, so the brightness changes gradually when a
    // helper leaves and not in one jump.
    const bool closingDims = mClosingHelper && mClosingHelper->isChatDisabled();
    const bool topDims = top && top->isChatDisabled();
    // If both forbid chat, one is replacing the other and the game stays at 0.2 throughout,
    // without a flicker. If neither does, it stays at full brightness.
    if (closingDims == topDims) return closingDims ? HelperDimmedBrightness : 1.0f;
    // Exactly one of the two dims at this point, so the chosen pointer can't be null. Hidden
    // fraction 1 gives brightness 1, 0 gives 0.2, and halfway gives 0.2 + 0.5 * 0.8 = 0.6.
    const F32 hidden = (topDims ? top : mClosingHelper)->getFraction();
    return HelperDimmedBrightness + hidden * (1 - HelperDimmedBrightness);
}

void HelperManager::onTextInput(char ch)
{
    if (HelperMenu *top = getCurrentHelper()) top->onTextInput(ch);
}

bool HelperManager::processInputCode(InputCode code)
{
    HelperMenu *top = getCurrentHelper();
    // With no helper open the result is false, which tells the caller that the code was not used.
    return top && top->processInputCode(code);
}

void HelperManager::activateHelp(UIManager *uiManager)
{
    if (HelperMenu *top = getCurrentHelper()) top->activateHelp(uiManager);
}

} // namespace Vyn
