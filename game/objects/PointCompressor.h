// The point form that object updates use on the connection they travel on.
// The game connection implements it: points near its reference point (the
// player's ship) travel as short offsets. On a connection that does not
// implement it, points travel as two raw floats both ways. Main thread only.
#pragma once

#include "core/Point.h"

namespace TNL
{
class BitStream;
class GhostConnection;
} // namespace TNL

namespace Vyn
{

class PointCompressor
{
  public:
    virtual ~PointCompressor() = default;

    virtual void writeCompressedPoint(const Point &point, TNL::BitStream *stream) = 0;
    // A read past the end leaves the stream's error flag set.
    virtual void readCompressedPoint(Point &point, TNL::BitStream *stream) = 0;
};

// The connection's form when it has one, else raw floats. The connection may
// be null.
void writeConnectionPoint(TNL::GhostConnection *connection, const Point &point, TNL::BitStream *stream);
void readConnectionPoint(TNL::GhostConnection *connection, Point &point, TNL::BitStream *stream);

} // namespace Vyn
