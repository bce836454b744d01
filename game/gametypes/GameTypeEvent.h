// The form in which the game type's source files implement its remote
// events: RPCEV_GameType_<name> in the game class group, with its guarantee
// class, direction (S2C: the receiver runs on the client's ghost; C2S: on
// the server's object) and class version. For the game type's own sources
// only.
#pragma once

#include "tnl/tnlRPC.h"

#define GAMETYPE_EVENT(name, args, argNames, guarantee, direction, version)                                  \
    TNL_IMPLEMENT_NETOBJECT_RPC(GameType, name, args, argNames, TNL::NetClassGroupGameMask, guarantee,       \
                                direction, version)

#define S2C ObjectCallToGhosts
#define C2S ObjectCallToServer
