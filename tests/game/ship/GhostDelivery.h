// Updates written by a server arena's objects and read by ghosts in a
// headless client game, which records the sounds and effects they show.
// Without a connection points travel raw. Shared by the ghost tests of the
// shots and of the engineered items.
#pragma once

#include "ProjectileArena.h"

#include "tnl/tnlBitStream.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vyn
{

constexpr U32 FirstUpdate = 0xFFFFFFFF;

template <class Arena = ProjectileArena> class GhostDelivery : public Arena
{
  protected:
    // The ghost joins the client's game as a connection's new ghost does.
    template <class T> T *ghostOf()
    {
        T *ghost = new T();
        ghost->markAsGhost();
        ghost->addToGame(&client, client.getGameObjDatabase());
        return ghost;
    }

    // The effects the ghost showed on reading the source's update.
    std::vector<std::string> deliver(VtObject *source, VtObject *ghost, U32 mask)
    {
        TNL::PacketStream stream;
        source->writeUpdate(nullptr, mask, &stream);
        stream.setBitPosition(0);
        client.effects.clear();
        ghost->readUpdate(nullptr, &stream);
        EXPECT_TRUE(stream.isValid());
        return client.effects;
    }

    using Effects = std::vector<std::string>;
    QuietStdoutLog mQuiet;
    TestClient client{"Viewer"};
};

} // namespace Vyn
