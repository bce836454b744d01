/*
 * Keeps the two ends of the item right on its way from the dock, where the start alone is placed
 * and drawn, into the level.
 */
#include "game/items/SimpleLine.h"

#include "media/RenderUtils.h"
#include "media/render/EditorRenderers.h"

namespace Vyn
{

SimpleLine::SimpleLine()
{
    setNewGeometry(geomSimpleLine);
}

void SimpleLine::renderEditor(F32 scale, bool snappingToWallCorners)
{
    renderEditorArrow(getVert(0), getVert(1), getEditorRenderColor(), isSelected(), isLitUp());
    renderEditorItem();
}

void SimpleLine::prepareForDock(ObjectHost *game, const Point &point, S32 team)
{
    setVert(point, 0);
    VtObject::prepareForDock(game, point, team);
}

void SimpleLine::newObjectFromDock(F32 gridSize)
{
    // With a grid size of 50 the ends become (0, 0) and (50, 0).
    setVert(Point(0, 0), 0);
    setVert(Point(gridSize, 0), 1);
    VtObject::newObjectFromDock(gridSize);
}

void SimpleLine::renderDock()
{
    const Color color = getEditorRenderColor();
    drawFilledSquare(getVert(0), DockSquareHalfSize, &color);
}

} // namespace Vyn
