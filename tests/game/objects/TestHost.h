// A stand-in for the game that objects of this layer live in: a database,
// a clock, a grid size, and lists of what the objects asked of it. Wall
// records build their barriers at once, as a game type does.
#pragma once

#include "core/GridDatabase.h"
#include "game/objects/ObjectHost.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallRec.h"
#include "game/objects/WallSegmentManager.h"

#include <memory>
#include <vector>

namespace Vyn
{

class TestHost : public ObjectHost
{
  public:
    // withWallModel gives the database a wall segment manager, as the
    // editor's and the client's databases have.
    explicit TestHost(bool withWallModel = false)
        : database(std::make_unique<GridDatabase>(withWallModel ? std::make_unique<WallSegmentManager>()
                                                                : nullptr))
    {
    }

    ~TestHost() override
    {
        // Queued objects are still in the database: delete them through it.
        processDeleteList();
    }

    U32 getCurrentTime() const override { return currentTime; }
    bool isServer() const override { return server; }
    F32 getLegacyGridSize() const override { return gridSize; }
    GridDatabase *getGameObjDatabase() const override { return database.get(); }
    Color getTeamColor(S32 teamIndex) const override { return Color(F32(teamIndex), 0, 0); }
    void addToDeleteList(TNL::Object *object, U32 delayMs) override
    {
        deleteList.emplace_back(object);
        deleteDelays.push_back(delayMs);
    }
    void addToScopeAlwaysList(TNL::Object *object) override { scopeAlways.push_back(object); }
    void incrementObjectsAdded() override { objectsAdded++; }
    bool objectCanDamageObject(VtObject *damager, VtObject *victim) const override { return canDamage; }
    void addWall(const WallRec &wallRec) override
    {
        walls.push_back(wallRec);
        wallRec.constructWalls(this);
    }

    void processDeleteList()
    {
        for (TNL::SafePtr<TNL::Object> &object : deleteList)
            delete object.getPointer();
        deleteList.clear();
        deleteDelays.clear();
    }

    WallSegmentManager *wallModel() const { return WallSegmentManager::of(database.get()); }

    // Objects of the database with this type number.
    S32 countOfType(U8 typeNumber) const
    {
        Vector<DatabaseObject *> found;
        database->findObjects(typeNumber, found);
        return found.size();
    }

    std::unique_ptr<GridDatabase> database;
    U32 currentTime = 0;
    bool server = true;
    F32 gridSize = 1;
    bool canDamage = true;
    U32 objectsAdded = 0;
    std::vector<TNL::SafePtr<TNL::Object>> deleteList;
    std::vector<U32> deleteDelays;
    std::vector<TNL::Object *> scopeAlways;
    std::vector<WallRec> walls;
};

} // namespace Vyn
