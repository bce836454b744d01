/*
 * Builds a one-page menu from the level's current game type, lets the user swap that type, and
 * copies the entries back on exit. onActivate drops the cached items of the current type's
 * parameters, rebuilds the menu and then takes a text snapshot of the level header. changeGameType
 * replaces the game type object in the game and rebuilds through the same buildMenu, which reuses
 * items cached under their parameter key. onEscape writes values back and compares the header with
 * the snapshot, so onActivate has to run before it.
 */
#include "editor/GameParamUserInterface.h"

#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/ToggleMenuItem.h"
#include "client/ui/UIManager.h"
#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "editor/EditorMenuItems.h"
#include "editor/EditorUserInterface.h"
#include "game/gametypes/GameType.h"
#include "media/Cursor.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace Vyn
{

namespace
{
inline constexpr const char *GameParamTitle = "Game Parameters Menu";
inline constexpr const char *FileNameHelp = "File where this level is stored";

// The first instruction line, and the second after a space when there is one.
std::string toggleHelp(const GameType &gameType)
{
    const TNL::Vector<std::string> lines = gameType.getInstructionLines();
    if (lines.size() == 0) return std::string();
    return lines.size() > 1 ? lines[0] + " " + lines[1] : lines[0];
}
} // namespace

GameParamUserInterface::GameParamUserInterface(UIClientGame *game) : MenuUserInterface(game, GameParamTitle)
{
    mMaxMenuItemsShown = std::numeric_limits<S32>::max(); // one page
}

GameParamUserInterface::~GameParamUserInterface() = default;

const std::vector<std::string> &GameParamUserInterface::getGameTypeNames()
{
    // The lambda runs once, on the first call. The toggle reports an index into this list, so
    // buildMenu and changeGameType must both use it for an index to mean the same type.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> sorted;
        for (const std::string &name : GameType::getDisplayNameList())
            sorted.push_back(name);
        std::sort(sorted.begin(), sorted.end(),
                  [](const std::string &a, const std::string &b) { return lcase(a) < lcase(b); });
        return sorted;
    }();
    return names;
}

EditorUserInterface &GameParamUserInterface::editor() const
{
    return *getUIManager()->getScreen<EditorUserInterface>();
}

GameType *GameParamUserInterface::gameType() const
{
    // Null when the game has no game type or it is not a GameType; callers test for that before
    // use.
    return dynamic_cast<GameType *>(toClientGame(getGame())->getGameType<GameTypeFace>());
}

void GameParamUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    // Cached items under these keys may hold values from an earlier visit, so they go before
    // buildMenu and are made again from the game type. Items under keys that only other types use
    // stay cached.
    if (GameType *current = gameType())
        for (const std::string &key : current->getParameterMenuKeys())
            itemsByKey.erase(key);
    buildMenu();
    headerAtActivation = toClientGame(getGame())->toLevelCode();
    Cursor::hideCursor();
}

void GameParamUserInterface::buildMenu()
{
    clearMenuItems();
    GameType *current = gameType();
    if (!current) return;

    const std::vector<std::string> &names = getGameTypeNames();
    // A type name that is not in the list shows the first option instead of an index past the end.
    const auto chosen = std::find(names.begin(), names.end(), current->getGameTypeName());
    addMenuItem(std::make_shared<ToggleMenuItem>(
        "Game Type:", names, S32(chosen == names.end() ? 0 : chosen - names.begin()), true,
        [this](UIClientGame *, S32 index) { changeGameType(index); }, toggleHelp(*current)));

    const std::string fileName = stripExtension(editor().getLevelFileName());
    addMenuItem(std::make_shared<TextEntryMenuItem>("Filename:", fileName == EditorModel::UnnamedFile ? "" : fileName,
                                                    EditorModel::UnnamedFile, FileNameHelp, FileNameMaxLength));

    for (const std::string &key : current->getParameterMenuKeys())
    {
        // The lookup inserts an empty pointer for a new key. If the game type gives no
        // description, that entry is erased again, so onEscape never finds a null item; the
        // reference is dead after the erase.
        MenuItemPtr &item = itemsByKey[key];
        if (!item)
        {
            const std::optional<MenuItemDesc> desc = current->getParameterMenuItem(key);
            if (!desc)
            {
                itemsByKey.erase(key);
                continue;
            }
            item = makeMenuItem(*desc);
        }
        addMenuItem(item);
    }
}

void GameParamUserInterface::changeGameType(S32 index)
{
    const std::vector<std::string> &names = getGameTypeNames();
    if (index < 0 || index >= S32(names.size())) return;
    const char *className = getGameTypeClassNameFromDisplayName(names[size_t(index)].c_str());
    TNL::Object *object = className ? TNL::NetClassRep::createByName(className) : nullptr;
    auto *replacement = dynamic_cast<GameType *>(object);
    if (!replacement)
    {
        // The class was created but is not a GameType, so it is freed here; deleting null does
        // nothing. The level keeps its present game type.
        delete object;
        return;
    }

    ClientGame *game = toClientGame(getGame());
    // The game lets go of the old type before it is deleted, so it holds no pointer to freed
    // memory while the replacement is being added.
    GameTypeFace *old = game->getGameType<GameTypeFace>();
    game->setGameType(nullptr);
    delete old;
    replacement->addToGame(game, editor().getModel().getLevelDatabase());
    buildMenu();
}

void GameParamUserInterface::onEscape()
{
    EditorUserInterface &levelEditor = editor();
    // The second item is the file name; an empty menu has no game type.
    if (getMenuItemCount() > 1) levelEditor.setLevelFileName(getMenuItem(1)->getValue());
    if (GameType *current = gameType())
        for (const std::string &key : current->getParameterMenuKeys())
        {
            // A parameter without a cached item is skipped and keeps its value in the game type.
            const auto found = itemsByKey.find(key);
            if (found != itemsByKey.end()) current->saveParameterMenuItem(readMenuItemValue(*found->second), key);
        }

    if (gameType() && toClientGame(getGame())->toLevelCode() != headerAtActivation)
    {
        EditorModel &model = levelEditor.getModel();
        model.setNeedsSave(true);
        model.forgetSavedState();
        model.validateLevel();
    }
    getUIManager()->returnToPreviousScreen();
}

} // namespace Vyn
