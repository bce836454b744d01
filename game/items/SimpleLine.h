// The base of the level items defined by exactly two points, a start
// (vertex 0) and an end (vertex 1): speed zones, teleporters and text items.
// It fixes the shape and the editor's handling of two-point items: a new one
// comes out of the dock one grid step long and is held by its middle, and
// the editor draws an arrow from start to end under the class's own picture.
// Main thread only.
#pragma once

#include "core/Color.h"
#include "game/objects/VtObject.h"

namespace Vyn
{

class SimpleLine : public VtObject
{
  public:
    static constexpr S32 SimpleLineDockRadius = 8;
    static constexpr F32 SimpleLineEditorRadius = 7;
    static constexpr F32 DockSquareHalfSize = 5;

    // A simple-line geometry, both ends at (0, 0).
    SimpleLine();

    Point getInitialPlacementOffset(F32 gridSize) const override { return Point(0.5f * gridSize, 0); }
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void prepareForDock(ObjectHost *game, const Point &point, S32 team) override;
    void newObjectFromDock(F32 gridSize) override;
    void renderDock() override;
    S32 getDockRadius() const override { return SimpleLineDockRadius; }
    F32 getEditorRadius(F32 scale) const override { return SimpleLineEditorRadius; }

    // The colour of the dock square and of the editor arrow.
    virtual Color getEditorRenderColor() const = 0;
    // The class's own picture, drawn over the editor arrow.
    virtual void renderEditorItem() = 0;

  protected:
    SimpleLine(const SimpleLine &other) = default;
};

} // namespace Vyn
