/*
 * Emits short-lived effects, ages them by the frame time in idle and draws them in two layers.
 * Sparks live in fixed pools that are recycled when full; debris and texts sit in vectors, and
 * teleport-ins in a linked list this class owns. Removal fills the gap with the last element in
 * the pools and vectors, so their order is not kept. A line spark is two neighbouring records, and
 * emission, recycling and ageing all depend on the two staying together.
 */
#include "media/render/FxManager.h"

#include "core/Colors.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/render/TeleporterRenderer.h"
#include "tnl/tnlRandom.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Vyn
{

// Repeated entries weight a uniform pick such as emitExplosion makes: red and white each fill 3 of
// the 12 places.
const Color ShipExplosionColors[ShipExplosionColorCount] = {
    {1, 0, 0}, {0.9f, 0.5f, 0}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {0.8f, 1, 0},
    {1, 0.5f, 0}, {1, 1, 1}, {1, 0, 0}, {0.9f, 0.5f, 0}, {1, 1, 1}, {1, 1, 0},
};

namespace
{

constexpr U32 RecycleStep = 100;
constexpr U32 RecycleModulus = 4095; // cursor * 2 stays an even index below 8190
constexpr S32 RandomLifeUnits = 1000;
constexpr S32 RandomLifeMs = 15; // per unit
constexpr F32 LineSparkLength = 20;
constexpr F32 LineTailShade = 0.25f;
constexpr F32 PointFadeMs = 1000;
constexpr F32 LineFadeMs = 250;
constexpr F32 DebrisFadeMs = 250;

constexpr S32 BlastDegrees = 360;
constexpr F32 BlastRingRadius = 50;
constexpr F32 BlastPointSpeed = 500;
constexpr U32 BlastPointLifeMs = 1250;
constexpr F32 BlastLineSpeed = 800;
constexpr F32 BlastMinSize = 50;
constexpr F32 BlastLifePerSize = 1000.0f / 800;
constexpr F32 ExplosionSparksPerSize = 250;
constexpr F32 ExplosionSpeed = 400;
constexpr S32 ExplosionBaseLifeMs = 2000;
constexpr F32 ExplosionTau = 2 * 3.14f; // the explosion's own turn
constexpr S32 BurstSparkCount = 250;
constexpr F32 BurstSpeed = 200;

constexpr F32 TextRiseSpeed = -130;
constexpr F32 TextGrowthRate = 20;
constexpr F32 TextDrawSize = 120;
constexpr F32 TeleportInFadeStart = 0.5f;

F32 randomUnit()
{
    return TNL::Random::readF();
}

S32 randomInt(U32 max)
{
    return S32(TNL::Random::readI(0, max));
}

// A life worked out from a size: within the longest a spark may live, and
// 0 for NaN.
S32 clampLife(F32 ms)
{
    // The range is checked before the cast, because converting a float that does not fit an S32 is
    // undefined. The negated test also catches NaN and positive infinity.
    if (!(ms < F32(MaxSparkLifeMs))) return std::isnan(ms) ? 0 : MaxSparkLifeMs;
    return ms > -F32(MaxSparkLifeMs) ? S32(ms) : -MaxSparkLifeMs;
}

// Alpha starts at 1 even for a short life; the first ageing step replaces it.
void place(Spark &spark, const Point &pos, const Point &vel, const Color &color, S32 life)
{
    spark.x = pos.x;
    spark.y = pos.y;
    spark.vx = vel.x;
    spark.vy = vel.y;
    spark.r = color.r;
    spark.g = color.g;
    spark.b = color.b;
    spark.alpha = 1;
    spark.life = life;
}

// Drops each effect whose life is below the frame (the last one takes its
// place and is looked at next); the others lose the frame and take the step.
template <class Effect, class Step> void ageEffects(Vector<Effect> &effects, U32 elapsedMs, Step step)
{
    for (S32 i = 0; i < effects.size();)
    {
        // Compared in 64 bits so that a negative life is not turned into a huge unsigned number. A
        // life equal to the frame time survives with 0 left for one more frame.
        if (S64(effects[i].life) < S64(elapsedMs))
        {
            const S32 last = effects.size() - 1;
            // Skipped for the last element, which would otherwise be moved onto itself.
            if (i != last) effects[i] = std::move(effects[last]);
            effects.pop_back();
            continue;
        }
        effects[i].life -= S32(elapsedMs);
        step(effects[i]);
        i++;
    }
}

} // namespace

FxManager::FxManager() = default;

FxManager::~FxManager()
{
    while (mTeleportInEffects)
    {
        // The next pointer is read before the node that holds it is deleted.
        TeleportInEffect *next = mTeleportInEffects->next;
        delete mTeleportInEffects;
        mTeleportInEffects = next;
    }
}

// ---- Emission ----

U32 placeSparkRecords(U32 &count, U32 &cursor, U32 records)
{
    // The strict comparison keeps count + records below SparkPoolSize, so a line's second record
    // always fits.
    if (count < SparkPoolSize - records)
    {
        const U32 index = count;
        count += records;
        return index;
    }
    // A full pool overwrites old sparks in leaps across the pool: from 0 the cursor goes to 200,
    // 600, 1400. Doubling keeps the index even, so a recycled line replaces one whole pair and
    // never halves of two.
    cursor = ((cursor + RecycleStep) % RecycleModulus) * 2;
    return cursor;
}

// Returns the first record; for the line pool the one after it is reserved as well and has to be
// filled by the caller.
Spark &FxManager::storeSpark(U32 pool)
{
    const U32 records = pool == SparkPoolLines ? 2 : 1;
    return mSparks[pool][placeSparkRecords(mSparkCounts[pool], mRecycleCursors[pool], records)];
}

void FxManager::emitSpark(const Point &pos, const Point &vel, const Color &color, S32 lifeMs, U32 pool)
{
    if (pool >= SparkPoolCount) return;
    // A life below 1 asks for a random one of up to 1000 * 15 = 15,000 ms; a given life is capped
    // instead.
    const S32 life = lifeMs < 1 ? randomInt(RandomLifeUnits) * RandomLifeMs : std::min(lifeMs, MaxSparkLifeMs);
    Spark &spark = storeSpark(pool);
    place(spark, pos, vel, color, life);
    if (pool != SparkPoolLines) return;

    Point back = vel;
    back.normalize(LineSparkLength);
    // The tail lies 20 units behind the head. It shares velocity and life with it, so the line
    // moves rigidly and both ends expire in the same frame. Red is kept while green and blue drop
    // to a quarter, which makes the tail redder.
    place(*(&spark + 1), pos - back, vel, Color(color.r, color.g * LineTailShade, color.b * LineTailShade), life);
}

void FxManager::emitBlast(const Point &pos, F32 size)
{
    // Lets the lines reach size: they start 50 from the centre and fly at 800 units a second. Size
    // 250 leaves 200 units, so 200 * 1.25 = 250 ms.
    const S32 lineLife = clampLife((size - BlastMinSize) * BlastLifePerSize);
    const Color lineColor(1, 0.8f, 0.45f);
    for (S32 d = 0; d < BlastDegrees; d++)
    {
        const F32 angle = F32(d) * DegreesToRadians;
        const Point u(std::cos(angle), std::sin(angle));
        // One random factor for each degree scatters the yellow points at 0 to 500 units a second,
        // while the lines share one speed and form an even ring.
        const F32 h = randomUnit();
        const Point start = pos + u * BlastRingRadius;
        emitSpark(start, u * (BlastPointSpeed * h), Colors::yellow, randomInt(BlastPointLifeMs), SparkPoolPoints);
        emitSpark(start, u * BlastLineSpeed, lineColor, lineLife, SparkPoolLines);
    }
}

void FxManager::emitExplosion(const Point &pos, F32 size, const Color *colors, U32 colorCount)
{
    // Without colours there is nothing to pick from, and the modulo below would divide by 0.
    if (!colors || colorCount == 0) return;
    const F32 wanted = size * ExplosionSparksPerSize;
    // Also ends the call for a NaN size.
    if (!(wanted > 0)) return;
    // A pool holds no more: more sparks would only overwrite these.
    const U32 count = wanted < F32(SparkPoolSize) ? U32(std::ceil(wanted)) : SparkPoolSize;
    for (U32 i = 0; i < count; i++)
    {
        const F32 angle = ExplosionTau * randomUnit();
        // Speed runs from -400 to 400 times size; a negative one sends the spark the opposite way,
        // which is still a random direction.
        const F32 speed = size * (randomUnit() * 2 - 1) * ExplosionSpeed;
        const Color &color = colors[TNL::Random::readU32() % colorCount];
        // Life grows with size: at size 1 it is 2000 to 3000 ms.
        const S32 life = clampLife(size * F32(randomInt(RandomLifeUnits) + ExplosionBaseLifeMs));
        emitSpark(pos, Point(std::cos(angle), std::sin(angle)) * speed, color, life, SparkPoolPoints);
    }
}

// scale holds the two radii of an ellipse. Sparks start on its outline and fly outward at 180 to
// 200 times their offset, each in a random mix of the two colours. A scale of (1, 1) has length
// 1.41 and gives lives of about 1.4 to 5.7 seconds.
void FxManager::emitBurst(const Point &pos, const Point &scale, const Color &color1, const Color &color2)
{
    const F32 extent = scale.len();
    for (S32 i = 0; i < BurstSparkCount; i++)
    {
        const F32 t = randomUnit();
        const Color color = color1 * t + color2 * (1 - t);
        const F32 angle = FloatTau * randomUnit();
        const Point u(std::cos(angle) * scale.x, std::sin(angle) * scale.y);
        const F32 speed = (randomUnit() * 0.1f + 0.9f) * BurstSpeed;
        const S32 life = clampLife(extent * 1000 + extent * F32(randomInt(RandomLifeUnits)) * 3);
        emitSpark(pos + u, u * speed, color, life, SparkPoolPoints);
    }
}

void FxManager::emitDebrisChunk(const Vector<Point> &points, const Color &color, const Point &pos,
                                const Point &vel, S32 lifeMs, F32 angle, F32 rotationSpeed)
{
    DebrisChunk chunk;
    chunk.points = points;
    chunk.color = color;
    chunk.pos = pos;
    chunk.vel = vel;
    // Stored as given, with none of the random choice or cap that emitSpark applies.
    chunk.life = lifeMs;
    chunk.angle = angle;
    chunk.rotationSpeed = rotationSpeed;
    mDebrisChunks.push_back(std::move(chunk));
}

void FxManager::emitTextEffect(const std::string &text, const Color &color, const Point &pos)
{
    TextEffect effect;
    effect.text = text;
    effect.color = color;
    effect.pos = pos;
    // Canvas y grows downward, so a negative speed makes the text rise.
    effect.vel = Point(0, TextRiseSpeed);
    effect.size = 0;
    effect.growthRate = TextGrowthRate;
    effect.life = TextEffectLifeMs;
    mTextEffects.push_back(std::move(effect));
}

// The list takes ownership of the new effect at its head; ageTeleportIns or the destructor deletes
// it.
void FxManager::emitTeleportInEffect(const Point &pos, U32 kind)
{
    TeleportInEffect *effect = new TeleportInEffect;
    effect->pos = pos;
    effect->kind = S32(kind);
    effect->next = mTeleportInEffects;
    mTeleportInEffects = effect;
}

// ---- Ageing ----

void FxManager::idle(U32 elapsedMs)
{
    for (U32 pool = 0; pool < SparkPoolCount; pool++)
        ageSparks(pool, elapsedMs);
    ageDebris(elapsedMs);
    ageText(elapsedMs);
    ageTeleportIns(elapsedMs);
}

F32 FxManager::getSparkAlpha(U32 pool, S32 life)
{
    const F32 fade = pool == SparkPoolLines ? LineFadeMs : PointFadeMs;
    // Full until the fade time is reached, then linear down to 0: a life of 125 ms gives 0.5 for a
    // line but 0.125 for a point.
    return F32(life) <= fade ? F32(life) / fade : 1;
}

void FxManager::ageSparks(U32 pool, U32 elapsedMs)
{
    const S64 dt = elapsedMs;
    const F32 seconds = F32(elapsedMs) / 1000;
    Spark *sparks = mSparks[pool];
    for (U32 i = 0; i < mSparkCounts[pool];)
    {
        Spark &spark = sparks[i];
        if (S64(spark.life) < dt)
        {
            // Filling the gap from the end keeps line pairs together: when both records of a pair
            // expire, the last pair moves in with its two ends swapped, which draws the same line.
            spark = sparks[--mSparkCounts[pool]]; // the moved record is looked at next
            continue;
        }
        spark.life -= S32(dt);
        spark.x += spark.vx * seconds;
        spark.y += spark.vy * seconds;
        spark.alpha = getSparkAlpha(pool, spark.life);
        i++;
    }
}

void FxManager::ageDebris(U32 elapsedMs)
{
    const F32 seconds = F32(elapsedMs) / 1000;
    ageEffects(mDebrisChunks, elapsedMs, [seconds](DebrisChunk &chunk) {
        // Moves by the whole frame in one step, at constant speed and constant spin.
        chunk.pos += chunk.vel * seconds;
        chunk.angle += chunk.rotationSpeed * seconds;
    });
}

void FxManager::ageText(U32 elapsedMs)
{
    const F32 seconds = F32(elapsedMs) / 1000;
    ageEffects(mTextEffects, elapsedMs, [seconds](TextEffect &effect) {
        effect.pos += effect.vel * seconds;
        // Stops at size 10 exactly, whatever the frame times.
        if (effect.size < TextEffectMaxSize)
            effect.size = std::min(effect.size + effect.growthRate * seconds, TextEffectMaxSize);
    });
}

void FxManager::ageTeleportIns(U32 elapsedMs)
{
    const S64 dt = elapsedMs;
    // Holds the address of the pointer leading to the current node, so the head and a later node
    // are unlinked in the same way.
    TeleportInEffect **link = &mTeleportInEffects;
    while (TeleportInEffect *effect = *link)
    {
        // The sum is capped just past the duration, which keeps a huge frame time within S32 and
        // still expires the effect.
        effect->elapsed = S32(std::min<S64>(effect->elapsed + dt, TeleportInDurationMs + 1));
        if (effect->elapsed > S32(TeleportInDurationMs))
        {
            *link = effect->next;
            delete effect;
            continue;
        }
        link = &effect->next;
    }
}

void FxManager::clearSparks()
{
    // Resetting the counts is enough, since records beyond them are neither aged nor drawn.
    // Debris, texts and teleport-ins stay.
    mSparkCounts[SparkPoolPoints] = 0;
    mSparkCounts[SparkPoolLines] = 0;
}

// ---- Drawing ----

F32 FxManager::getTextEffectAlpha(S32 life)
{
    return life < TextEffectFadeMs ? F32(life) / TextEffectFadeMs : 1;
}

F32 FxManager::getDebrisAlpha(S32 life)
{
    return F32(life) < DebrisFadeMs ? F32(life) / DebrisFadeMs : 1;
}

F32 FxManager::getTeleportInAlpha(S32 elapsed)
{
    const F32 f = F32(elapsed) / TeleportInDurationMs;
    // Full for the first half, then falling to 0 at the end: f = 0.75 gives 0.5.
    return f > TeleportInFadeStart ? (1 - f) * 2 : 1;
}

void FxManager::render(S32 layer, F32 beamAlpha) const
{
    // Teleport-ins belong to layer 0 and everything else to layer 1, so the caller can draw other
    // things in between. Other layer numbers draw nothing.
    if (layer == 0)
        renderTeleportIns(beamAlpha);
    else if (layer == 1)
    {
        renderSparks();
        renderDebris();
        renderText();
    }
}

void FxManager::renderSparks() const
{
    glPointSize(2);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const U32 modes[SparkPoolCount] = {GL_POINTS, GL_LINES};
    // Lines go first so that the points lie on top of them.
    for (U32 pool : {SparkPoolLines, SparkPoolPoints})
    {
        if (mSparkCounts[pool] == 0) continue;
        const Spark *sparks = mSparks[pool];
        glVertexPointer(2, GL_FLOAT, sizeof(Spark), &sparks[0].x);
        // OpenGL reads the records in place, so r, g, b and alpha must remain four adjacent floats
        // in Spark, as x and y must remain two.
        glColorPointer(4, GL_FLOAT, sizeof(Spark), &sparks[0].r);
        glDrawArrays(modes[pool], 0, GLsizei(mSparkCounts[pool]));
    }
    // Left on, the colour array would feed spark colours to later array draws. The vertex array
    // stays enabled.
    glDisableClientState(GL_COLOR_ARRAY);
    glPointSize(1);
}

void FxManager::renderDebris() const
{
    for (const DebrisChunk &chunk : mDebrisChunks)
    {
        glPushMatrix();
        glTranslate(chunk.pos);
        // The angle is kept in radians but glRotatef takes degrees. Rotating after the translation
        // spins the chunk about its own position.
        glRotatef(chunk.angle * RadiansToDegrees, 0, 0, 1);
        glColor(chunk.color, getDebrisAlpha(chunk.life));
        drawPointVector(chunk.points, GL_LINE_LOOP);
        glPopMatrix();
    }
}

void FxManager::renderText() const
{
    for (const TextEffect &effect : mTextEffects)
    {
        glColor(effect.color, getTextEffectAlpha(effect.life));
        glPushMatrix();
        glTranslate(effect.pos);
        // Text is laid out at one fixed size and scaled by the matrix: an effect of size 5 draws
        // at half of 120.
        glScale(effect.size / TextEffectMaxSize);
        FontManager::pushFontContext(TextEffectContext);
        drawCenteredStringBaseline(0.0f, 0.0f, TextDrawSize, effect.text.c_str());
        FontManager::popFontContext();
        glPopMatrix();
    }
}

void FxManager::renderTeleportIns(F32 beamAlpha) const
{
    static const Vector<Point> noDestinations;
    for (const TeleportInEffect *effect = mTeleportInEffects; effect; effect = effect->next)
    {
        const F32 f = F32(effect->elapsed) / TeleportInDurationMs;
        // The remaining time cannot wrap below 0, because ageTeleportIns removes an effect once
        // its elapsed time passes the duration.
        renderTeleporter(effect->pos, effect->kind, false, TeleportInDurationMs - U32(effect->elapsed), beamAlpha,
                         f, TeleportInRadius, getTeleportInAlpha(effect->elapsed), noDestinations,
                         TeleporterParticleCount);
    }
}

} // namespace Vyn
