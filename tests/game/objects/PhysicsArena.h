// A headless game level for the moving-object physics: a stand-in game, a
// level built from level lines (walls and items by class name), and a fixed
// clock that idles every object of the database once per step, as the server
// does. Shared by the physics tests and the physics benchmark.
#pragma once

#include "core/GeomUtils.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/objects/PolyWall.h"
#include "game/objects/ShipFace.h"
#include "game/objects/WallItem.h"
#include "game/objects/WallRec.h"
#include "tests/game/objects/TestHost.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Vyn
{

// A ship as the moving objects see it: a moving object of type Ship with the
// ship face, recording the damage it takes and the items it carries.
class TestShip : public MoveObject, public ShipFace
{
  public:
    static constexpr F32 Radius = 24;
    static constexpr F32 Mass = 1;

    explicit TestShip(const Point &pos = Point(0, 0)) : MoveObject(pos, Radius, Mass)
    {
        setObjectTypeNumber(TypeNumber::Ship);
    }

    void idle(IdlePath path) override
    {
        MoveObject::idle(path);
        move(getCurrentMove().time * 0.001f, StateActual, false, Vector<TNL::SafePtr<MoveObject>>());
        copyMoveState(StateActual, StateRender);
    }
    void damageObject(DamageInfo *info) override { hits.push_back(*info); }

    void addMountedItem(MountableItem *item) override { mounted.push_back(item); }
    void removeMountedItem(MountableItem *item) override
    {
        mounted.erase(std::remove(mounted.begin(), mounted.end(), item), mounted.end());
    }
    S32 getMountedItemCount() const override { return S32(mounted.size()); }
    void explode() override {}
    bool isCarryingItem(U8 objectType) const override
    {
        for (const VtObject *item : mounted)
            if (item->getObjectTypeNumber() == objectType) return true;
        return false;
    }
    bool hasModule(S32 moduleType) const override
    {
        return std::find(modules.begin(), modules.end(), moduleType) != modules.end();
    }
    F32 getSensorZoomFraction() const override { return 1; }
    bool isShieldActive() const override { return shieldActive; }
    bool isSpawnShieldActive() const override { return spawnShield; }
    bool hasExploded() const override { return exploded; }
    bool isLocalPlayerShip() const override { return local; }
    bool setLoadout(const LoadoutTracker &loadout, bool silent) override { return false; }
    VtObject *getEngineeringTeleporter() const override { return nullptr; }
    void setEngineeringTeleporter(VtObject *teleporter) override {}
    void destroyPartiallyDeployedTeleporter() override {}
    S32 creditEnergy(S32 amount) override { return 0; }
    void setFastRechargeTime(U32 ms) override {}
    void deploySpybug() override {}

    std::vector<DamageInfo> hits;
    std::vector<MountableItem *> mounted;
    std::vector<S32> modules;
    bool shieldActive = false;
    bool spawnShield = false;
    bool exploded = false;
    bool local = true; // the client's own player flies it
};

// The stand-in game, also recording the effects and game-type hooks that
// moving objects call.
class ArenaHost : public TestHost
{
  public:
    struct Sound
    {
        U32 profile;
        Point pos;
        F32 gain;
    };
    struct Drop
    {
        MoveObject *carrier;
        MountableItem *item;
        DismountReason reason;
    };

    void playSoundEffect(U32 profile, const Point &pos, const Point &vel, F32 gain) override
    {
        sounds.push_back({profile, pos, gain});
    }
    void emitSpark(const Point &pos, const Point &vel, const Color &color, U32 lifetimeMs, S32 kind) override
    {
        sparks++;
    }
    void addInlineHelpItem(U32 helpItem) override { helpItems.push_back(S32(helpItem)); }
    void removeInlineHelpItem(U32 helpItem, bool markAsSeen) override { helpItems.push_back(-S32(helpItem)); }
    void itemMounted(S32 carrierTeam) override { mountedTeams.push_back(carrierTeam); }
    void itemDropped(MoveObject *carrier, MountableItem *item, DismountReason reason) override
    {
        drops.push_back({carrier, item, reason});
    }
    void addAsteroidKill(TNL::Object *playerRecord) override { asteroidHits.push_back(playerRecord); }

    std::vector<Sound> sounds;
    S32 sparks = 0;
    std::vector<S32> helpItems; // shown as +id, hidden as -id
    std::vector<S32> mountedTeams;
    std::vector<Drop> drops;
    std::vector<TNL::Object *> asteroidHits;
};

// The words of a level line, with the argument vector the readers take.
struct LevelLineWords
{
    explicit LevelLineWords(const std::string &line)
    {
        std::istringstream in(line);
        for (std::string word; in >> word;)
            words.push_back(word);
        for (const std::string &word : words)
            argv.push_back(word.c_str());
    }
    S32 argc() const { return S32(argv.size()); }

    std::vector<std::string> words;
    // The readers take non-const pointers to the word pointers.
    mutable std::vector<const char *> argv;
};

// A "BarrierMaker" or "PolyWall" line becomes a wall record of the game, as
// the server game builds walls; false for any other line.
inline bool addWallLine(ObjectHost &game, const LevelLineWords &line)
{
    if (line.words.empty()) return false;
    if (line.words[0] == "BarrierMaker")
    {
        WallItem wall;
        if (wall.processArguments(line.argc(), line.argv.data(), &game)) game.addWall(WallRec(wall));
        return true;
    }
    if (line.words[0] == "PolyWall")
    {
        PolyWall wall;
        if (wall.processArguments(line.argc(), line.argv.data(), &game)) game.addWall(WallRec(wall));
        return true;
    }
    return false;
}

// One tick of the objects of a game's database: each idles once with a move
// of the duration, in database order; objects made during the tick wait for
// the next one.
inline void idleEveryObject(const GridDatabase &database, U32 ms, IdlePath path)
{
    Vector<DatabaseObject *> objects;
    database.copyObjectList(objects);
    Move move;
    move.time = ms;
    for (DatabaseObject *object : objects)
    {
        VtObject *vtObject = static_cast<VtObject *>(object);
        vtObject->setCurrentMove(move);
        vtObject->idle(path);
    }
}

class PhysicsArena
{
  public:
    // Default move duration of a step (ms), as a client at 30 frames/s.
    static constexpr U32 DefaultStepMs = 32;

    // A square room: wall lines of the width around [-halfSize, halfSize]^2
    // (their inner faces lie halfWidth inside that line).
    void addSquareRoom(F32 halfSize, S32 width)
    {
        const std::string h = std::to_string(halfSize);
        const std::string m = "-" + h;
        addLevelLine("BarrierMaker " + std::to_string(width) + " " + m + " " + m + " " + h + " " + m + " " +
                     h + " " + h + " " + m + " " + h + " " + m + " " + m);
    }

    // One level line: "BarrierMaker" and "PolyWall" lines become wall
    // records (addWallLine); other lines create the named class and read
    // its words. Returns the object made (null for walls and for lines the
    // class refuses).
    VtObject *addLevelLine(const std::string &line)
    {
        const LevelLineWords words(line);
        if (addWallLine(host, words)) return nullptr;

        TNL::NetClassRep *classRep = LevelObjectClasses::find(words.argv[0]);
        VtObject *object = classRep ? dynamic_cast<VtObject *>(classRep->create()) : nullptr;
        if (!object || !object->processArguments(words.argc() - 1, words.argv.data() + 1, &host))
        {
            delete object;
            return nullptr;
        }
        object->addToGame(&host, host.database.get());
        return object;
    }

    template <class T> T *add(T *object, const Point &pos, const Point &vel = Point(0, 0))
    {
        object->setPosVelAng(pos, vel, 0);
        object->setActualVel(vel);
        object->addToGame(&host, host.database.get());
        return object;
    }

    // Every object of the database idles once with a move of the duration
    // (objects made during the step wait for the next one).
    void step(U32 ms = DefaultStepMs, IdlePath path = IdlePathServer)
    {
        idleEveryObject(*host.database, ms, path);
        host.currentTime += ms;
    }

    // The moving objects, in database order.
    std::vector<MoveObject *> movers() const
    {
        std::vector<MoveObject *> result;
        for (DatabaseObject *object : *host.database->getObjectList())
            if (static_cast<VtObject *>(object)->isMoveObject())
                result.push_back(static_cast<MoveObject *>(object));
        return result;
    }

    // How far the object's circle reaches into the nearest barrier: 0 when
    // it is clear, its radius or more when its centre is inside one.
    F32 wallPenetration(const MoveObject *object)
    {
        const Point centre = object->getActualPos();
        const F32 radius = object->getRadius();
        Rect near;
        near.set(centre, radius + 1);
        mBarriers.clear();
        host.database->findObjects(TypeNumber::Barrier, mBarriers, near);
        F32 worst = 0;
        for (DatabaseObject *barrier : mBarriers)
        {
            const Vector<Point> *poly = barrier->getCollisionPoly();
            if (polygonContainsPoint(poly->address(), poly->size(), centre)) return radius + 1;
            Point closest;
            if (findClosestPointOnPolygon(poly->address(), poly->size(), centre, radius * radius, closest))
                worst = std::max(worst, radius - centre.distanceTo(closest));
        }
        return worst;
    }

    ArenaHost host;

  private:
    Vector<DatabaseObject *> mBarriers;
};

} // namespace Vyn
