// A moving object that a test player controls: full thrust moves it at a
// fixed speed with no inertia, so once moves stop it stands still and the
// server's and the client's positions can be compared exactly. It counts its
// idle calls and the control states it reads. Its network class has a
// version of its own above the game's classes, so a test process that holds
// it still agrees on the game's class tables with a real server.
#pragma once

#include "game/objects/MoveObject.h"
#include "tnl/tnlNetBase.h"

#include <vector>

namespace Vyn
{

class TestControlObject : public MoveObject
{
    TNL_DECLARE_CLASS(TestControlObject);

  public:
    static constexpr F32 Radius = 20;
    static constexpr F32 Mass = 1;
    static constexpr F32 Speed = 300; // units/s at full thrust
    static constexpr S32 ClassVersion = 1;

    explicit TestControlObject(const Point &pos = Point(0, 0));

    // Moves on the current move for every path that applies a move.
    void idle(IdlePath path) override;
    // Position and velocity as raw floats.
    void writeControlState(TNL::BitStream *stream) override;
    void readControlState(TNL::BitStream *stream) override;
    // The position, with the first update only.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    struct IdleCall
    {
        IdlePath path;
        U32 moveTimeMs;
    };
    std::vector<IdleCall> idleCalls;
    U32 controlStateReads = 0;
};

} // namespace Vyn
