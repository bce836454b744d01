/*
 * Builds the two level menus from the connected server's level list and turns a choice into a
 * request to the server. Choosing a type stores its name as the category of the second screen and
 * activates that screen, which lists the matching levels. Item indices carry the link back to the
 * data: a position in the server's list, or a position in the local file list marked by the top
 * bit. They stay valid through sorting because they travel with the item, not with its row. Typed
 * characters gather in a search text that moves the selection and the mouse pointer together.
 */
#include "client/LevelMenuUserInterface.h"

#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "client/ui/UIManager.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "core/StringUtils.h"
#include "game/GameConnection.h"
#include "media/Cursor.h"
#include "media/VideoSystem.h"

#include <SDL.h>

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr InputCode LastCharacterKey = InputCode(47); // digits, letters and punctuation end here

// Gives null both without a connection and for an empty list, so callers need one test. The
// pointer is fetched anew for each use, not stored, since the list belongs to the connection.
const TNL::Vector<ServerLevelEntry> *serverLevels(UIClientGame *game)
{
    ClientGame *client = toClientGame(game);
    if (!client->isConnectedToServer()) return nullptr;
    const TNL::Vector<ServerLevelEntry> &levels = client->getConnectionToServerGame()->getLevelList();
    return levels.size() == 0 ? nullptr : &levels;
}

// Indices with the top bit set turn negative in the cast to S32; the callbacks cast back to U32,
// which restores the same bits.
MenuItem *levelItem(U32 index, const std::string &label, MenuItemCallback callback)
{
    return new MenuItem(S32(index), label, std::move(callback), "", firstKeyOf(label));
}

void levelTypeChosen(UIClientGame *game, S32 itemIndex)
{
    const U32 index = U32(itemIndex);
    std::string category;
    if (index == AllLevelsIndex)
        category = AllLevelsCategory;
    else if (index == UploadLevelsIndex)
        category = UploadLevelsCategory;
    else
    {
        const TNL::Vector<ServerLevelEntry> *levels = serverLevels(game);
        // Type items hold list position plus one, so index 5 looks up position 4. Zero is refused
        // before the subtraction could wrap, and an index past the end is ignored, as the list may
        // have changed since the menu was built.
        if (!levels || index == 0 || index - 1 >= U32(levels->size())) return;
        category = getLevelTypeName((*levels)[S32(index - 1)]);
    }
    UIManager *manager = game->getUIManager();
    // The category must be set before the screen is activated, because onActivate fills the menu
    // from it.
    manager->getScreen<LevelMenuSelectUserInterface>()->setCategory(category);
    manager->activate<LevelMenuSelectUserInterface>();
}

// The one character a key types, for the search; "" for any other key.
std::string searchCharacterOf(InputCode code)
{
    if (code == KEY_SPACE) return " ";
    // Relies on the key codes of typing characters lying in one unbroken range from KEY_0; Space
    // is handled apart from it.
    if (code < KEY_0 || code > LastCharacterKey) return "";
    return InputCodeManager::inputCodeToString(code);
}
} // namespace

std::string getLevelTypeName(const ServerLevelEntry &level)
{
    return getGameTypeNameOrEmpty(level.gameType);
}

// ---- LevelMenuUserInterface ----

LevelMenuUserInterface::LevelMenuUserInterface(UIClientGame *game) : MenuUserInterface(game) {}

void LevelMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    mMenuTitle = "CHOOSE LEVEL TYPE:";
    const TNL::Vector<ServerLevelEntry> *levels = serverLevels(getGame());
    // Leaves before clearing, so without a list the items of an earlier visit remain.
    if (!levels) return;

    clearMenuItems();
    addMenuItem(levelItem(AllLevelsIndex, AllLevelsCategory, levelTypeChosen));
    std::vector<std::string> listed;
    for (S32 n = 0; n < levels->size(); n++)
    {
        const std::string type = getLevelTypeName((*levels)[n]);
        // Each type is listed once, through the first level that has it. Levels of an unknown type
        // get no entry of their own but can still be reached under all levels.
        if (type.empty() || std::find(listed.begin(), listed.end(), type) != listed.end()) continue;
        listed.push_back(type);
        // With types A, A, B at positions 0 to 2 the items get the indices 1 and 3.
        addMenuItem(levelItem(U32(n) + 1, type, levelTypeChosen));
    }
    // Sorted before the upload item is added, so that item stays at the end.
    sortMenuItems();

    // Not null here, since serverLevels returns a list only while connected.
    GameConnection *connection = toClientGame(getGame())->getConnectionToServerGame();
    if ((connection->getPeerSendableFlags() & GameConnection::SendableLevelUploads) && !connection->isLocal())
        addMenuItem(levelItem(UploadLevelsIndex, UploadLevelsCategory, levelTypeChosen));
}

void LevelMenuUserInterface::onEscape()
{
    getUIManager()->returnToPreviousScreen();
}

// ---- LevelMenuSelectUserInterface ----

LevelMenuSelectUserInterface::LevelMenuSelectUserInterface(UIClientGame *game)
    : MenuUserInterface(game), mSearchTimer(LevelSearchMs)
{
}

void LevelMenuSelectUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    mMenuTitle = "CHOOSE LEVEL: [" + mCategory + "]";
    mSearchText.clear();
    mSearchTimer.clear();

    const TNL::Vector<ServerLevelEntry> *levels = serverLevels(getGame());
    if (!levels) return;
    clearMenuItems();
    // Emptied for every category, so local indices from an earlier visit find no file.
    mLocalLevels.clear();

    const auto chosen = [](UIClientGame *game, S32 index) {
        game->getUIManager()->getScreen<LevelMenuSelectUserInterface>()->chooseLevel(U32(index));
    };
    if (mCategory == UploadLevelsCategory)
    {
        mLocalLevels = getSettings()->getLevelList(GameSettings::getFolderManager()->getLevelDir());
        // The first file gets 0x80000000, the second 0x80000001. The latter equals AllLevelsIndex,
        // but the two menus use different callbacks, so the values are never confused.
        for (size_t n = 0; n < mLocalLevels.size(); n++)
            addMenuItem(levelItem(LocalLevelBit + U32(n), mLocalLevels[n], chosen));
    }
    for (S32 n = 0; n < levels->size(); n++)
    {
        const ServerLevelEntry &level = (*levels)[n];
        const std::string name = level.name.getString();
        // The upload category is compared like a type name, which keeps server levels out of that
        // list unless a type bears that very name.
        if (name.empty() || (mCategory != AllLevelsCategory && getLevelTypeName(level) != mCategory)) continue;
        // Holds the plain position, without the plus one of the type menu, since it is sent to the
        // server as it is.
        addMenuItem(levelItem(U32(n), name, chosen));
    }
    sortMenuItems();

    mFirstVisibleItem = 0;
    // With the mouse in use the item is chosen by the pointer's place, otherwise the menu starts
    // at the top.
    if (mItemSelectedWithMouse)
        onMouseMoved();
    else
        mSelectedIndex = 0;
}

void LevelMenuSelectUserInterface::chooseLevel(U32 index)
{
    // Calls the base class on purpose: this class's own onActivate would rebuild mLocalLevels
    // before the index is looked up in it.
    MenuUserInterface::onActivate();
    ClientGame *game = toClientGame(getGame());
    GameConnection *connection = game->isConnectedToServer() ? game->getConnectionToServerGame() : nullptr;
    if (index & LocalLevelBit)
    {
        // Only a file of the list: any other index with the top bit set is
        // never a level the server could be asked for.
        const U32 local = index & ~LocalLevelBit;
        // Index 0x80000002 becomes 2, the third file.
        if (connection && local < mLocalLevels.size())
        {
            const std::string path =
                joinPathWithSlash(GameSettings::getFolderManager()->getLevelDir(), mLocalLevels[local]);
            if (!connection->transferLevelFile(path)) game->showErrorLine(UploadFailedText);
        }
    }
    else if (connection)
        connection->c2sRequestLevelChange(S32(index), false);
    // Reached in every case, so a lost connection or a refused index also closes the menu without
    // a request.
    getUIManager()->reactivateGameUserInterface();
}

void LevelMenuSelectUserInterface::idle(U32 timeDelta)
{
    MenuUserInterface::idle(timeDelta);
    // Each typed character resets the timer, so the time runs from the last key and not from the
    // first.
    if (mSearchTimer.update(timeDelta)) mSearchText.clear();
}

bool LevelMenuSelectUserInterface::processMenuSpecificKeys(InputCode code)
{
    const std::string ch = searchCharacterOf(code);
    // False leaves keys that type nothing, such as the arrows, to the caller.
    if (ch.empty()) return false;

    mSearchText += ch;
    const std::string search = lcase(mSearchText);
    // With no items there is nothing to select or point at, but the key still counts as handled
    // and its text is kept.
    if (getMenuItemCount() == 0)
    {
        mSearchTimer.reset(LevelSearchMs);
        return true;
    }

    // Also true for the first character typed, as a single letter equals itself.
    if (std::all_of(search.begin(), search.end(), [&search](char c) { return c == search[0]; }))
    {
        // One letter again and again steps through the items it begins.
        mSelectedIndex = selectFirstItemStartingWith(search.substr(0, 1));
        const MenuItemPtr selected = getSelectedItem();
        // Typing "a" twice and landing on "Atlas" compares "at" with "aa" and drops the second
        // letter. The text is "a" again, so a following "t" searches for "at". On a name that does
        // begin with "aa" both letters stay.
        if (mSearchText.size() >= 2 && selected &&
            lcase(selected->getValue()).substr(0, mSearchText.size()) != search)
            mSearchText.pop_back();
    }
    else
        mSelectedIndex = selectFirstItemStartingWith(search);

    mSearchTimer.reset(LevelSearchMs);
    // The keyboard made this choice, so the next activation must not go by the pointer.
    mItemSelectedWithMouse = false;
    warpPointerToSelection();
    playBoop();
    return true;
}

void LevelMenuSelectUserInterface::warpPointerToSelection()
{
    // Scrolling is settled first, because the rows are measured from the first visible item.
    const S32 first = updateFirstVisibleItem();
    S32 y = getYStart();
    // With row 3 first, row 5 selected and rows 30 high, this adds 60 and the half row below adds
    // 15, putting the pointer 75 under the start.
    for (S32 i = first; i < mSelectedIndex && i < getMenuItemCount(); i++)
        y += getTextSize(getMenuItem(i)->getSize()) + getGap(getMenuItem(i)->getSize());
    // Half a row below the selected row's top.
    if (hasSelection())
        y += (getTextSize(getMenuItem(mSelectedIndex)->getSize()) + getGap(getMenuItem(mSelectedIndex)->getSize())) / 2;

    ScreenInfo &screen = VideoSystem::getScreenInfo();
    const DisplayMode mode = getSettings()->getIniSettings().settings.getVal<DisplayMode>("WindowMode");
    // Only y changes. The canvas position has to be set before getWindowMousePos is read, as that
    // supplies the matching window coordinates for the warp.
    screen.setCanvasMousePos(S32(screen.getMousePos().x), y, mode);
    if (SDL_Window *window = VideoSystem::getWindow())
    {
        const Point windowPos = screen.getWindowMousePos();
        SDL_WarpMouseInWindow(window, S32(windowPos.x), S32(windowPos.y));
    }
    Cursor::hideCursor();
    // SDL reports the warp as a mouse motion of its own; taken for a real one, it would hand the
    // selection back to the mouse.
    mIgnoreNextMouseEvent = true;
}

void LevelMenuSelectUserInterface::onEscape()
{
    getUIManager()->returnToPreviousScreen();
}

} // namespace Vyn
