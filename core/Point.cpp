/*
 * Does the point arithmetic that needs the maths library, text or a bit stream. Lengths and angles
 * go through len and atan2, and the stream form carries raw float bits, so a written point is read
 * back exactly, provided both ends take x before y.
 */
#include "core/Point.h"

#include "core/StringUtils.h"
#include "tnl/tnlBitStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vyn
{

namespace
{
constexpr U8 CoordBits = 32; // raw IEEE-754 single precision

void writeCoord(BitStream *stream, F32 value)
{
    U32 bits;
    // Copying the bytes keeps the bit pattern; a cast would convert the number and lose its
    // fraction.
    std::memcpy(&bits, &value, sizeof(bits));
    stream->writeInt(bits, CoordBits);
}

F32 readCoord(BitStream *stream)
{
    U32 bits = stream->readInt(CoordBits);
    F32 value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

F32 Point::len() const
{
    return std::sqrt(x * x + y * y);
}

void Point::normalize()
{
    F32 l = len();
    if (l == 0)
    {
        x = 1;
        y = 0;
        return;
    }
    x /= l;
    y /= l;
}

void Point::normalize(F32 newLength)
{
    F32 l = len();
    if (l == 0)
    {
        x = newLength;
        y = 0;
        return;
    }
    F32 factor = newLength / l;
    x *= factor;
    y *= factor;
}

void Point::interp(F32 t, const Point &a, const Point &b)
{
    // The weight t belongs to a: t = 1 gives a, t = 0 gives b, and t = 0.25 between a.x = 0 and
    // b.x = 8 gives 6.
    x = a.x * t + b.x * (1 - t);
    y = a.y * t + b.y * (1 - t);
}

F32 Point::angle() const
{
    return std::atan2(y, x);
}

F32 Point::angleTo(const Point &p) const
{
    return std::atan2(p.y - y, p.x - x);
}

F32 Point::distanceTo(const Point &p) const
{
    return (p - *this).len();
}

F32 Point::distSquared(const Point &p) const
{
    return (p - *this).lenSquared();
}

void Point::setPolar(F32 r, F32 theta)
{
    x = r * std::cos(theta);
    y = r * std::sin(theta);
}

void Point::setAngle(F32 theta)
{
    // The length is taken as an argument, before setPolar overwrites x and y.
    setPolar(len(), theta);
}

Point Point::rotate(F32 angle) const
{
    F32 s = std::sin(angle);
    F32 c = std::cos(angle);
    // This is a counter-clockwise turn by angle - pi/2: pi/2 leaves the vector as it is, and 0
    // turns (1, 0) into (0, -1).
    return Point(x * s + y * c, y * s - x * c);
}

void Point::quantize(F32 scale, F32 factor)
{
    // Halves round up, also below zero. With scale 128 and factor 1/128, 0.3 becomes 38.4, then
    // 38, then 0.296875.
    x = std::floor(x * scale + 0.5f) * factor;
    y = std::floor(y * scale + 0.5f) * factor;
}

void Point::read(const char *xWord, const char *yWord)
{
    x = F32(std::atof(xWord));
    y = F32(std::atof(yWord));
}

void Point::read(BitStream *stream)
{
    x = readCoord(stream);
    y = readCoord(stream);
}

void Point::write(BitStream *stream) const
{
    writeCoord(stream, x);
    writeCoord(stream, y);
}

std::string Point::toString() const
{
    return ftos(x) + ", " + ftos(y);
}

std::string Point::toLevelCode() const
{
    return ftos(x) + " " + ftos(y);
}

} // namespace Vyn
