// A server game with its game type and one player's ship in open space, for
// the ship's own rules. Events and the moves a test flies are recorded.
#pragma once

#include "game/ScriptEvents.h"
#include "game/objects/Move.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vyn
{

// The script events a game fired, as "ShipKilled" or "ShipEnteredZone".
class RecordedEvents : public ScriptEventSink
{
  public:
    void fireEvent(ScriptEvent event, VtObject *subject, VtObject *other) override
    {
        switch (event)
        {
        case ShipSpawnedEvent:
            names.push_back("ShipSpawned");
            break;
        case ShipKilledEvent:
            names.push_back("ShipKilled");
            break;
        case ShipEnteredZoneEvent:
            names.push_back("ShipEnteredZone");
            break;
        case ShipLeftZoneEvent:
            names.push_back("ShipLeftZone");
            break;
        default: // not raised by ships
            break;
        }
    }
    std::vector<std::string> names;
};

class ShipArena : public ::testing::Test
{
  protected:
    static constexpr U32 StepMs = 32;

    void SetUp() override
    {
        ASSERT_NE(game.addGameType(), nullptr);
        game.setScriptEventSink(&events);
        player = game.addPlayer("Pilot");
        ship = addShip(player, Point(0, 0));
        // Most rules are tested without the protection of a fresh spawn.
        ship->getSpawnShieldTimer().clear();
    }

    Ship *addShip(ClientInfo *clientInfo, const Point &pos, S32 team = 0)
    {
        Ship *added = new Ship(clientInfo, team, pos, false);
        // As the game type's spawn does: the player owns the ship.
        if (clientInfo) added->setOwner(clientInfo);
        added->addToGame(&game, game.getGameObjDatabase());
        return added;
    }

    // One move of the player's, as the server applies it.
    static void fly(Ship *target, Move move, U32 ms = StepMs, IdlePath path = IdlePathServerClientMove)
    {
        move.time = ms;
        target->setCurrentMove(move);
        target->idle(path);
    }
    void fly(const Move &move, U32 ms = StepMs) { fly(ship, move, ms); }

    // A move that holds the module of the slot (and thrusts when asked).
    static Move holding(S32 slot, bool secondary = false, F32 thrustX = 0)
    {
        Move move(thrustX, 0, 0);
        (secondary ? move.moduleSecondary : move.modulePrimary)[slot] = true;
        return move;
    }

    // Gives the ship the loadout (silently) and sets its energy.
    void equip(const char *loadout, S32 energy = Ship::EnergyMax)
    {
        ship->setLoadout(LoadoutTracker(loadout), true);
        ship->creditEnergy(energy - ship->getEnergy());
    }

    RecordedEvents events;
    TestGame game;
    ClientInfo *player = nullptr;
    Ship *ship = nullptr;
};

} // namespace Vyn
