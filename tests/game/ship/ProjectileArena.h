// The ship arena as a walled level that a server ticks on a fixed clock:
// real ships, walls built from level lines, and every object idled each
// tick on its own move, then the delete list, as the server game does.
// Shared by the tests of the shots.
#pragma once

#include "ShipArena.h"

#include "core/GridDatabase.h"
#include "tests/game/objects/PhysicsArena.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vyn
{

class ProjectileArena : public ShipArena
{
  protected:
    // The room's inner faces lie at +-RoomInnerFace.
    static constexpr F32 RoomInnerFace = 975;

    void SetUp() override
    {
        ShipArena::SetUp();
        addWall("BarrierMaker 50 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000");
    }

    void addWall(const std::string &line) { addWallLine(game, LevelLineWords(line)); }

    // One server tick; objects made during it wait for the next.
    void step(U32 ms = StepMs)
    {
        game.advanceTime(ms);
        Vector<TNL::SafePtr<VtObject>> objects;
        for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
            objects.push_back(static_cast<VtObject *>(object)); // a game holds only game objects
        for (VtObject *object : objects)
        {
            if (!object) continue; // ended by another's idle
            Move move = object->getCurrentMove();
            move.time = ms;
            object->setCurrentMove(move);
            object->idle(IdlePathServer);
        }
        game.processDeleteList(ms);
    }

    // Ticks until done() holds, at most limitMs; done()'s last answer.
    bool stepUntil(const std::function<bool()> &done, U32 limitMs, U32 ms = StepMs)
    {
        for (U32 elapsed = 0; elapsed < limitMs && !done(); elapsed += ms)
            step(ms);
        return done();
    }

    template <class T> T *add(T *object)
    {
        object->addToGame(&game, game.getGameObjDatabase());
        return object;
    }

    // Another player's ship, without spawn protection.
    Ship *addTarget(const char *name, const Point &pos, S32 team = 1)
    {
        Ship *target = addShip(game.addPlayer(name), pos, team);
        target->getSpawnShieldTimer().clear();
        return target;
    }

    // The ship holds its Shield on its own move, which every tick keeps.
    static void raiseShield(Ship *target)
    {
        target->setLoadout(LoadoutTracker("Shield, Turbo, Phaser, Mine, Burst"), true);
        fly(target, holding(0));
    }

    // The ship fires one shot of its active weapon, then holds still.
    void fireOnce(Ship *shooter)
    {
        Move move;
        move.fire = true;
        move.angle = shooter->getActualAngle();
        fly(shooter, move);
        shooter->setCurrentMove(Move());
    }

    // The game's objects of the class, in database order.
    template <class T> std::vector<T *> all() const
    {
        std::vector<T *> found;
        for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
            if (T *typed = dynamic_cast<T *>(static_cast<VtObject *>(object))) found.push_back(typed);
        return found;
    }

    ClientInfo *playerOf(Ship *target) const { return target->getClientInfo(); }
};

} // namespace Vyn
