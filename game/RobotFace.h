// What the game and its game type ask of a robot. The robot class lies in
// the scripting layer above them and implements this beside its ship base;
// the game's robot list holds robots through it. Deleting a robot through
// this face runs its whole leave (PlayerLeft, the game type, the robot list
// and the client list). Main thread only.
#pragma once

#include "core/Point.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using TNL::S32;

class ClientInfo;

class RobotFace
{
  public:
    virtual ~RobotFace() = default;

    // Runs the script, subscribes to Tick, names the robot and lists its
    // player record; false when it failed (the robot is then to go).
    virtual bool start() = 0;
    // Puts the ship into play at pos; false when its script failed there.
    virtual bool spawn(const Point &pos) = 0;
    // Thrust, fire and module flags of the current move off; the aim stays.
    virtual void clearMove() = 0;
    // Its start has run (whatever the outcome).
    virtual bool isStarted() const = 0;
    virtual S32 getRobotTeam() const = 0;
    // The robot's own player record; null before it joined a game.
    virtual ClientInfo *getRobotClientInfo() const = 0;
    virtual const std::string &getRobotScriptId() const = 0;
    // Why the last processArguments refused the words.
    virtual const std::string &getArgumentError() const = 0;
};

} // namespace Vyn
