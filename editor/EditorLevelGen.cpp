// Running the level's generator script into the editor's own database for
// its output, and moving that output into the level.
#include "editor/EditorModel.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/items/Teleporter.h"
#include "game/objects/ObjType.h"
#include "game/objects/WallItem.h"
#include "scripting/Console.h"
#include "scripting/LuaLevelGenerator.h"

namespace Vyn
{

namespace
{
// Takes a snapshot of the object list, so callers can remove or add objects while they loop
// without disturbing the iteration. The cast relies on the database holding nothing but VtObjects.
std::vector<VtObject *> objectsOf(const GridDatabase &database)
{
    std::vector<VtObject *> objects;
    for (DatabaseObject *object : *database.getObjectList())
        objects.push_back(static_cast<VtObject *>(object));
    return objects;
}

// Puts the separator before every item but the first: "a" and "b" give "a, b", and an empty list
// gives empty text.
std::string joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// A wall needs two points; a WallItem rebuilds the outline it collides with.
void tidyWalls(GridDatabase *database)
{
    for (VtObject *object : objectsOf(*database))
    {
        if (!isWallType(object->getObjectTypeNumber())) continue;
        if (object->getVertCount() < 2)
            database->removeFromDatabase(object, true);
        else if (object->getObjectTypeNumber() == TypeNumber::WallItem)
            static_cast<WallItem *>(object)->updateCollisionOutline();
    }
}

// The editor edits one destination a teleporter: the others become
// teleporters of their own from the same origin.
void splitTeleporters(Game &game, GridDatabase *database)
{
    // Teleporters added in the loop are not in the snapshot, so they are not visited again.
    for (VtObject *object : objectsOf(*database))
    {
        if (object->getObjectTypeNumber() != TypeNumber::Teleporter) continue;
        auto *teleporter = static_cast<Teleporter *>(object);
        // A copy, because delDest below shortens the teleporter's own list.
        const Vector<Point> destinations = teleporter->getDestinations().getDestList();
        if (destinations.empty())
        {
            database->removeFromDatabase(teleporter, true);
            continue;
        }
        // Starts at 1, as the original keeps destination 0. With three destinations, two new
        // teleporters are made for 1 and 2.
        for (S32 i = 1; i < destinations.size(); i++)
        {
            auto *split = new Teleporter(teleporter->getVert(0), destinations[i], nullptr);
            split->addDest(destinations[i]);
            split->addToGame(&game, database);
        }
        // Deletes from the end so that the remaining indices stay valid: with three destinations
        // it removes 2, then 1.
        for (S32 i = destinations.size() - 1; i >= 1; i--)
            teleporter->delDest(i);
    }
}
} // namespace

// Having no game type or no script name is not a failure: it returns true and leaves the generator
// database as it was.
bool EditorModel::runLevelGenScript()
{
    auto *gameType = dynamic_cast<GameType *>(game.getGameType<GameTypeFace>());
    if (!gameType || gameType->getScriptName().empty()) return true;
    gConsole.output("Running script %s\n", gameType->getScriptLine().c_str());
    // The output of the previous run goes first, or repeated runs would pile up copies.
    levelGenDatabase->removeEverythingFromDatabase();
    const Vector<std::string> &words = gameType->getScriptArgs();
    const std::vector<std::string> arguments(words.begin(), words.end());
    return runScriptIntoDatabase(levelGenDatabase.get(), *GameSettings::getFolderManager(),
                                 gameType->getScriptName(), arguments);
}

// Runs the named script with the given database as its target and returns runScript's result. If
// no file is found, the console lists the folders searched and the database is left alone.
bool EditorModel::runScriptIntoDatabase(GridDatabase *database, const FolderManager &folders,
                                        const std::string &name, const std::vector<std::string> &arguments)
{
    const std::string path = folders.findLevelGenScript(name);
    if (path.empty())
    {
        gConsole.output("Could not find script %s; looked in folders: %s\n", name.c_str(),
                        joined(folders.getScriptFolderList()).c_str());
        return true;
    }
    bool ran = false;
    {
        // The client game keeps no generators: this one ends with its run.
        LuaLevelGenerator generator(&game, path, arguments, database);
        ran = generator.runScript(false);
    }
    // Done whatever the script returned, since a run that failed may already have added objects.
    // Both passes come before onDatabaseChanged, so that it sees the final set.
    tidyWalls(database);
    splitTeleporters(game, database);
    onDatabaseChanged(database);
    return ran;
}

void EditorModel::insertLevelGenItems()
{
    // Leaves before saveUndoState, so that inserting nothing adds no undo step.
    if (levelGenDatabase->getObjectCount() == 0) return;
    const std::vector<VtObject *> generated = objectsOf(*levelGenDatabase);
    // Saved before the first object arrives, so that undo returns to the level without them.
    saveUndoState(false);
    for (VtObject *object : generated)
    {
        // The object is taken out but must stay alive, because the next line adds the same one to
        // the level's database.
        object->removeFromGame(false);
        object->addToGame(&game, levelDatabase.get());
        object->onGeomChanged();
    }
    levelGenDatabase->removeEverythingFromDatabase();
    onDatabaseChanged(levelDatabase.get());
}

} // namespace Vyn
