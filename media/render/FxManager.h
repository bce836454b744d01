// Short-lived client-side effects that no game object owns: sparks (points
// and short lines), blasts, explosions and bursts made of sparks, tumbling
// debris chunks, rising text and teleport-in swirls. The game screen owns
// one manager, forwards the client game's effect requests to it, ages it
// once per frame and draws it in two layers. Nothing here goes over the
// network.
//
// Sparks live in two fixed pools of 8192 records (points, and lines whose
// head and tail take two neighbouring records); a full pool recycles old
// records instead of growing, and emitting or ageing a spark never
// allocates. Debris and text grow their vectors as needed.
//
// Units: positions in world units, velocities in units/s, lives and times
// in ms. Main thread only: emission draws from the shared random generator.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{

using namespace TNL;

constexpr U32 SparkPoolSize = 8192;
constexpr U32 SparkPoolCount = 2;
constexpr U32 SparkPoolPoints = 0;
constexpr U32 SparkPoolLines = 1;
constexpr U32 InitialRecycleCursor = 500;
// No spark lives longer than this (the longest life a spark picks for
// itself); sizes from a broken peer cannot make effects last for hours.
constexpr S32 MaxSparkLifeMs = 15000;
constexpr U32 TeleportInDurationMs = 750;
constexpr F32 TeleportInRadius = 120;
constexpr S32 TextEffectLifeMs = 1500;
constexpr F32 TextEffectMaxSize = 10;
constexpr S32 TextEffectFadeMs = 300;
constexpr S32 ShipExplosionColorCount = 12;

// The colours of an exploding ship's sparks.
extern const Color ShipExplosionColors[ShipExplosionColorCount];

// Where a spark of `records` records (1 a point, 2 a line) goes in a pool
// holding count records: at the end while it fits below SparkPoolSize -
// records, else over old ones at the next recycle index, always even so a
// line spark's two records stay together. count and cursor move on.
U32 placeSparkRecords(U32 &count, U32 &cursor, U32 records);

// Nine 32-bit words; position and colour with alpha are handed to OpenGL
// as arrays with this stride.
struct Spark
{
    F32 x = 0, y = 0;
    F32 r = 1, g = 1, b = 1, alpha = 1;
    S32 life = 0;
    F32 vx = 0, vy = 0;
};
static_assert(sizeof(Spark) == 36, "sparks are drawn with a 36-byte stride");

struct DebrisChunk
{
    Vector<Point> points; // outline, around the chunk's position
    Color color;
    Point pos;
    Point vel;
    S32 life = 0;
    F32 angle = 0;         // radians
    F32 rotationSpeed = 0; // radians/s
};

struct TextEffect
{
    std::string text;
    Color color;
    Point pos;
    Point vel;
    F32 size = 0;
    F32 growthRate = 0; // size per second
    S32 life = 0;
};

struct TeleportInEffect
{
    Point pos;
    S32 elapsed = 0;
    S32 kind = 0;
    TeleportInEffect *next = nullptr;
};

class FxManager
{
  public:
    FxManager();
    virtual ~FxManager();
    FxManager(const FxManager &) = delete;
    FxManager &operator=(const FxManager &) = delete;

    // life below 1 picks a random one of up to 15 s; pool 0 points, 1 lines
    // (another pool is ignored).
    void emitSpark(const Point &pos, const Point &vel, const Color &color, S32 lifeMs, U32 pool);
    // A ring of 360 point sparks and 360 line sparks; sizes from 50 (600 at most in play).
    void emitBlast(const Point &pos, F32 size);
    // ceil(size * 250) point sparks in colours of the list, at most one pool's worth.
    void emitExplosion(const Point &pos, F32 size, const Color *colors, U32 colorCount);
    // 250 point sparks in colours between the two, spread by scale.
    void emitBurst(const Point &pos, const Point &scale, const Color &color1, const Color &color2);
    void emitDebrisChunk(const Vector<Point> &points, const Color &color, const Point &pos, const Point &vel,
                         S32 lifeMs, F32 angle, F32 rotationSpeed);
    // Rises, grows to size 10 in 0.5 s and fades over its last 300 ms of 1500.
    void emitTextEffect(const std::string &text, const Color &color, const Point &pos);
    void emitTeleportInEffect(const Point &pos, U32 kind);

    // Ages and moves everything by the frame's elapsed time.
    void idle(U32 elapsedMs);
    // Layer 0: teleport-in effects; layer 1: sparks, debris and text.
    void render(S32 layer, F32 beamAlpha) const;
    // Drops every spark at once.
    void clearSparks();

    // ---- What is live, for the screen's tests ----
    U32 getSparkCount(U32 pool) const { return pool < SparkPoolCount ? mSparkCounts[pool] : 0; }
    const Spark &getSpark(U32 pool, U32 index) const { return mSparks[pool][index]; }
    const Vector<DebrisChunk> &getDebrisChunks() const { return mDebrisChunks; }
    const Vector<TextEffect> &getTextEffects() const { return mTextEffects; }
    const TeleportInEffect *getTeleportInEffects() const { return mTeleportInEffects; }

    // The opacity effects are drawn with at a moment of their life.
    static F32 getSparkAlpha(U32 pool, S32 life);
    static F32 getTextEffectAlpha(S32 life);
    static F32 getDebrisAlpha(S32 life);
    static F32 getTeleportInAlpha(S32 elapsed);

  private:
    Spark &storeSpark(U32 pool);
    void ageSparks(U32 pool, U32 elapsedMs);
    void ageDebris(U32 elapsedMs);
    void ageText(U32 elapsedMs);
    void ageTeleportIns(U32 elapsedMs);
    void renderSparks() const;
    void renderDebris() const;
    void renderText() const;
    void renderTeleportIns(F32 beamAlpha) const;

    Vector<DebrisChunk> mDebrisChunks;
    Vector<TextEffect> mTextEffects;
    TeleportInEffect *mTeleportInEffects = nullptr; // newest first; owned
    U32 mSparkCounts[SparkPoolCount] = {0, 0};
    U32 mRecycleCursors[SparkPoolCount] = {InitialRecycleCursor, InitialRecycleCursor};
    Spark mSparks[SparkPoolCount][SparkPoolSize];
};

} // namespace Vyn
