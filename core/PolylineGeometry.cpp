/*
 * Stores a shape's vertices beside a parallel list of selection flags and a cached flag telling
 * whether any is set, and moves the shape to and from the network stream and level text. Each
 * method that adds or removes vertices adjusts both lists together. Centroid, fill and label angle
 * are derived data: changing the vertices here does not refresh them, so onPointsChanged has to
 * run afterwards.
 */
#include "core/PolylineGeometry.h"

#include "core/GeomUtils.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vyn
{

Point PolylineGeometry::getVert(S32 index) const
{
    return validIndex(index) ? mPolyBounds[index] : Point();
}

void PolylineGeometry::setVert(const Point &point, S32 index)
{
    if (validIndex(index)) mPolyBounds[index] = point;
}

void PolylineGeometry::clearVerts()
{
    mPolyBounds.clear();
    mVertSelected.clear();
    mAnyVertsSelected = false;
}

bool PolylineGeometry::addVert(const Point &point, bool ignoreMaxPointsLimit)
{
    // With the limit ignored a shape can outgrow MaxPolyPoints, and packGeom then sends only its
    // first part.
    if (mPolyBounds.size() >= MaxPolyPoints && !ignoreMaxPointsLimit) return false;
    mPolyBounds.push_back(point);
    mVertSelected.push_back(false);
    return true;
}

bool PolylineGeometry::addVertFront(const Point &point)
{
    return insertVert(point, 0);
}

bool PolylineGeometry::deleteVert(S32 index)
{
    if (!validIndex(index)) return false;
    mPolyBounds.erase(index);
    mVertSelected.erase(index);
    // The erased vertex may have been the only selected one. insertVert needs no such scan,
    // because the vertex it adds is unselected.
    recomputeAnySelected();
    return true;
}

bool PolylineGeometry::insertVert(const Point &point, S32 index)
{
    // An index equal to the count is allowed and appends; otherwise the vertices and flags from
    // that index on move up by one.
    if (mPolyBounds.size() >= MaxPolyPoints || index < 0 || index > mPolyBounds.size()) return false;
    mPolyBounds.insert(index, point);
    mVertSelected.insert(index, false);
    return true;
}

void PolylineGeometry::selectVert(S32 index)
{
    // Runs before the index is checked, so an index outside the list leaves nothing selected.
    unselectVerts();
    addVertToSelection(index);
}

void PolylineGeometry::addVertToSelection(S32 index)
{
    if (!validIndex(index)) return;
    mVertSelected[index] = true;
    mAnyVertsSelected = true;
}

void PolylineGeometry::unselectVert(S32 index)
{
    if (!validIndex(index)) return;
    mVertSelected[index] = false;
    recomputeAnySelected();
}

void PolylineGeometry::unselectVerts()
{
    for (S32 i = 0; i < mVertSelected.size(); i++)
        mVertSelected[i] = false;
    mAnyVertsSelected = false;
}

bool PolylineGeometry::isVertSelected(S32 index) const
{
    return validIndex(index) && mVertSelected[index];
}

void PolylineGeometry::recomputeAnySelected()
{
    mAnyVertsSelected = false;
    for (S32 i = 0; i < mVertSelected.size(); i++)
        if (mVertSelected[i]) mAnyVertsSelected = true;
}

void PolylineGeometry::packGeom(GhostConnection *connection, BitStream *stream) const
{
    S32 count = std::min(mPolyBounds.size(), MaxPolyPoints);
    if (count == 0)
    {
        stream->writeInt(0, VertCountBitCount);
        Point().write(stream);
        return;
    }
    // unpackGeom adds the one back: 5 vertices travel as 4. Zero vertices cannot be expressed, so
    // an empty shape arrives as a single vertex at (0, 0).
    stream->writeInt(U32(count - 1), VertCountBitCount);
    for (S32 i = 0; i < count; i++)
        mPolyBounds[i].write(stream);
}

void PolylineGeometry::unpackGeom(GhostConnection *connection, BitStream *stream)
{
    S32 count = S32(stream->readInt(VertCountBitCount)) + 1;
    mPolyBounds.resize(count);
    mVertSelected.resize(count);
    for (S32 i = 0; i < count; i++)
        mPolyBounds[i].read(stream);

    if (isWoundClockwise(mPolyBounds)) std::reverse(mPolyBounds.begin(), mPolyBounds.end());
    recomputeAnySelected();
}

void PolylineGeometry::setGeom(const Vector<Point> &points)
{
    // Cleared before points is read, so points must not be this shape's own outline.
    mPolyBounds.clear();
    for (const Point &p : points)
        if (!std::isnan(p.x) && !std::isnan(p.y)) mPolyBounds.push_back(p);
    mVertSelected.resize(mPolyBounds.size());
    recomputeAnySelected();
}

std::string PolylineGeometry::geomToLevelCode() const
{
    std::string text;
    for (S32 i = 0; i < mPolyBounds.size(); i++)
    {
        if (i > 0) text += ' ';
        text += mPolyBounds[i].toLevelCode();
    }
    return text;
}

void PolylineGeometry::readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize)
{
    readPoints(wordCount, words, firstCoord, gridSize, false);
}

void PolylineGeometry::readPoints(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize,
                                  bool dropClosingPoint)
{
    // A negative start would read in front of the word array.
    firstCoord = std::max(firstCoord, 0);
    // Counts coordinate pairs: 6 words with the first coordinate at 2 give (6 - 2) / 2 = 2. Both
    // points of such a shape are kept even when equal, so it still has two vertices.
    bool twoPointShape = (wordCount - firstCoord) / 2 == 2;

    mPolyBounds.clear();
    Point previous;
    for (S32 i = firstCoord; i < wordCount - 1; i += 2)
    {
        Point p(F32(std::atof(words[i])) * gridSize, F32(std::atof(words[i + 1])) * gridSize);
        if (i == firstCoord || p != previous || twoPointShape) mPolyBounds.push_back(p);
        previous = p;
    }

    // Taken off before the limit is applied, so a closed polygon of MaxPolyPoints distinct
    // vertices loses none of them and logs no warning.
    if (dropClosingPoint && !mPolyBounds.empty() && mPolyBounds.last() == mPolyBounds.first())
        mPolyBounds.pop_back();

    // The network form carries at most MaxPolyPoints vertices.
    if (mPolyBounds.size() > MaxPolyPoints)
    {
        logTyped(LogWarning, "Level shape has %d vertices; only the first %d are kept", mPolyBounds.size(),
                 MaxPolyPoints);
        mPolyBounds.resize(MaxPolyPoints);
    }

    mVertSelected.resize(mPolyBounds.size());
    recomputeAnySelected();
}

void PolylineGeometry::updateCentroid()
{
    // Two points enclose no area, so the midpoint is taken: (0, 0) and (10, 4) give (5, 2).
    if (mPolyBounds.size() == 2)
        mCentroid = (mPolyBounds[0] + mPolyBounds[1]) * 0.5f;
    else
        mCentroid = findCentroid(mPolyBounds);
}

void PolylineGeometry::onPointsChanged()
{
    updateCentroid();
}

// ---- PolygonGeometry ----

void PolygonGeometry::readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize)
{
    readPoints(wordCount, words, firstCoord, gridSize, true);
}

void PolygonGeometry::onPointsChanged()
{
    // Returns before updateCentroid, so the centroid, fill and label angle all keep their earlier
    // values.
    if (mTriangulationDisabled) return;
    updateCentroid();
    const Vector<Point> &vertices = *getOutline();
    triangulatePolygon(vertices, mPolyFill); // no triangles for fewer than 3 vertices
    mLabelAngle = computeLabelAngle(vertices);
}

} // namespace Vyn
