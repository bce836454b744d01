// Two-dimensional position or vector in level units (F32). Copied by value;
// no virtual operations. Angles are radians.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>

namespace TNL
{
class BitStream;
}

namespace Vyn
{

using namespace TNL;

class Point
{
  public:
    F32 x = 0;
    F32 y = 0;

    Point() = default;
    Point(F32 px, F32 py) : x(px), y(py) {}

    void set(F32 px, F32 py)
    {
        x = px;
        y = py;
    }
    void set(const Point &p)
    {
        x = p.x;
        y = p.y;
    }
    void set(const Point *p)
    {
        x = p->x;
        y = p->y;
    }

    F32 len() const;
    F32 lenSquared() const { return x * x + y * y; }

    // Scales to length 1 (or to the given length); a zero vector becomes
    // (1, 0) (or (length, 0)) instead of dividing by zero.
    void normalize();
    void normalize(F32 newLength);

    // this = a * t + b * (1 - t), per component.
    void interp(F32 t, const Point &a, const Point &b);

    F32 angle() const;
    F32 angleTo(const Point &p) const;
    F32 distanceTo(const Point &p) const;
    F32 distSquared(const Point &p) const;

    void setPolar(F32 r, F32 theta);
    void setAngle(F32 theta); // keeps the length

    F32 dot(const Point &p) const { return x * p.x + y * p.y; }
    F32 cross(const Point &p) const { return x * p.y - y * p.x; }

    // The vector (x sin a + y cos a, y sin a - x cos a).
    Point rotate(F32 angle) const;

    // Each coordinate c becomes floor(c * scale + 0.5) * factor; ship
    // positions use scale 128 and factor 1/128.
    void quantize(F32 scale, F32 factor);

    bool operator==(const Point &p) const { return x == p.x && y == p.y; }
    bool operator!=(const Point &p) const { return x != p.x || y != p.y; }

    Point operator+(const Point &p) const { return Point(x + p.x, y + p.y); }
    Point operator-(const Point &p) const { return Point(x - p.x, y - p.y); }
    Point operator-() const { return Point(-x, -y); }
    Point operator*(F32 f) const { return Point(x * f, y * f); }
    Point operator/(F32 f) const { return Point(x / f, y / f); }
    Point &operator+=(const Point &p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    Point &operator-=(const Point &p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    Point &operator*=(F32 f)
    {
        x *= f;
        y *= f;
        return *this;
    }
    Point &operator/=(F32 f)
    {
        x /= f;
        y /= f;
        return *this;
    }

    // Two level-line words: x = atof(first), y = atof(second).
    void read(const char *xWord, const char *yWord);

    // Wire form: x then y, each the 32 raw bits of its IEEE-754 value. A read
    // past the end sets the stream's error flag and leaves the point (0, 0).
    void read(BitStream *stream);
    void write(BitStream *stream) const;

    std::string toString() const;    // "1.5, -2"
    std::string toLevelCode() const; // "1.5 -2"
};

inline Point operator*(F32 f, const Point &p)
{
    return p * f;
}

} // namespace Vyn
