// Drawing the editor: the grid or the range display, the level's walls and
// objects (and the level generator's, translucent), the wall being drawn,
// the dock, the information panel, the selection status and the messages.
#include "editor/EditorUserInterface.h"

#include "client/ClientGame.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "editor/EditorPlugins.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallSegment.h"
#include "game/objects/WallSegmentManager.h"
#include "game/ship/Ship.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/EditorRenderers.h"
#include "media/render/ShipRenderer.h"
#include "media/render/WallRenderers.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
const Color PlainObjectColor(0.75f);
const Color EditorWallFillColor(0.5f, 0.5f, 1);
const Color ItemDockFillColor(0.3f, 0, 0);
const Color PluginDockFillColor(0, 0, 0.4f);
const Color PanelFillColor(0, 0.35f, 0);
const Color ErrorRed(1, 0.5f, 0.5f);
const Color PreviewBoxColor(0.5f, 0.5f, 1);

constexpr F32 WideLine = 3;
constexpr F32 TranslucentAlpha = 0.6f;
constexpr F32 TranslucentWallAlpha = 0.4f;
constexpr F32 BoxFillAlpha = 0.7f;
constexpr S32 CanvasMargin = 15;
constexpr S32 DockInset = 8;
constexpr S32 DockLabelSize = 9;
constexpr F32 DockLabelDrop = 5;

constexpr S32 PanelInset = 6;
constexpr S32 PanelRight = 195;
// Measured upwards from the canvas bottom: at a height of 600 the panel's top edge is at 524.
constexpr S32 PanelTopRise = 76;
constexpr S32 PanelTextX = 19;
constexpr S32 PanelTextRise = 19;
constexpr S32 PanelLineStep = 13;
constexpr S32 PanelTextSize = 10;

// Just right of the information panel, which ends at 195. The rises below are taken from the
// canvas bottom less CanvasMargin, so a larger rise means a higher line.
constexpr S32 StatusX = 204;
constexpr S32 StatusHelpRise = 17;
constexpr S32 StatusAttributesRise = 30;
constexpr S32 StatusNameRise = 48;
constexpr S32 StatusHoverRise = 66;
constexpr S32 StatusSmallSize = 10;
constexpr S32 StatusLargeSize = 14;
constexpr const char *MultipleTypesText = "Multiple object types selected";

constexpr S32 MessageBoxX = 200;
constexpr S32 MessageBoxTop = 515;
constexpr S32 MessageBoxBottom = 555;
constexpr S32 MessageBoxInset = 10;
constexpr S32 MessageTextY = 520;
constexpr S32 MessageTextSize = 25;
constexpr S32 MessageBoxPadding = 20;
constexpr F32 MessageBoxFillAlpha = 0.8f;
constexpr S32 WarnLineGap = 30;
constexpr S32 ProblemListTop = 65;
constexpr S32 ProblemLineStep = 25;
constexpr S32 ProblemTextSize = 20;

constexpr F32 RangeStartDepth = -0.95f;
constexpr F32 RangeDepthStep = 0.05f;
constexpr F32 PreviewHalfWidth = 600; // level units: the area one player sees
constexpr F32 PreviewHalfHeight = 450;
constexpr F32 PreviewBoxAlpha = 0.35f;
constexpr F32 PreviewShipAngle = 90;

// Message fade: full until the last second, then the remaining fraction.
F32 fadeAlpha(const Timer &timer, U32 fadeMs)
{
    // The cast comes before the division, so the result keeps its fraction: 250 ms left of a 1000
    // ms fade gives 0.25.
    return timer.getCurrent() >= fadeMs ? 1.0f : F32(timer.getCurrent()) / fadeMs;
}

// Cuts at the last dot only, so "a.b.level" becomes "a.b"; a name without a dot is returned whole.
std::string withoutExtension(const std::string &name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// An unchecked cast: it holds only for databases whose entries are all VtObjects. The wall segment
// database holds another type and is cast separately in renderWalls.
VtObject *asObject(DatabaseObject *object)
{
    return static_cast<VtObject *>(object);
}

// Separates the drawing passes in renderObjects. An object is either in the plain pass or in the
// highlighted one, so it is not drawn twice.
bool selectedOrLit(const VtObject *object)
{
    return object->isSelected() || object->isLitUp();
}
} // namespace

// Draws back to front: background, level, interface, then messages and console. The hover text is
// rebuilt every frame, and the dock must be drawn before the selection status, because a hovered
// plugin row supplies the text that the status prints. With the interface hidden, the level, drag
// box, scroll arrow and console are still drawn.
void EditorUserInterface::render()
{
    hoverText.clear();
    mouseMoveHandled = false;
    syncCanvasSize();
    renderBackground();
    renderLevel();

    if (!hideUi)
    {
        if (previewMode)
            renderPreviewShip();
        else
        {
            renderDock();
            renderInfoPanel();
            renderSelectionStatus();
        }
        // Set after the dock has been drawn, so the highlight shows in the next frame, where
        // renderDock uses the flag and clears it again.
        if (model.isMouseOverDock() && model.getHoverDockItem()) model.getHoverDockItem()->setLitUp(true);
    }
    if (model.isDragSelecting())
    {
        glColor(Colors::white);
        drawHollowRect(model.levelToCanvas(model.getDragSelectOrigin()), model.getMousePos());
    }
    if (autoScrolling)
    {
        // The four-way arrow at the point where the middle button started scrolling.
        glColor(Colors::white);
        drawMoveCross(autoScrollOrigin);
    }
    if (!hideUi)
    {
        renderSaveMessage();
        renderWarnings();
        lingeringMessage.render(F32(CanvasMargin), F32(lingeringMessage.getHeight() + CanvasMargin),
                                UI::AlignmentLeft, model.getCanvasWidth());
    }
    renderConsole();
}

void EditorUserInterface::renderBackground()
{
    // The range display works in canvas coordinates, which is why it is drawn here, before
    // renderLevel puts the view transform in place.
    if (previewMode) return renderRangeDisplay();
    const F32 scale = model.getCurrentScale();
    renderGrid(scale, model.getViewOffset(), model.getViewOffset(), F32(model.getGridSize()),
               model.getSnappingMode() == 0, scale >= 0.5f);
}

// Everything between the matrix push and pop is given in level units. A point is scaled first and
// then moved: with a scale of 0.5 and a view offset of (100, 50), level point (200, 100) lands on
// canvas (200, 100). Selected and lit things come after plain ones, so they stay visible where
// objects overlap.
void EditorUserInterface::renderLevel()
{
    glPushMatrix();
    glTranslate(model.getViewOffset());
    glScale(model.getCurrentScale());
    // Handed to the wall drawing only, and zero when nothing is being dragged.
    const Point offset = model.isDragging() ? model.getDragDelta() : Point(0, 0);
    GridDatabase *level = model.getLevelDatabase();
    GridDatabase *generated = model.getLevelGenDatabase();

    renderWalls(generated, offset, false, true);
    renderWalls(level, offset, false, false);
    renderObjects(level, 0, false);
    renderObjects(generated, 0, true);
    renderObjects(level, 1, false);
    renderWalls(level, offset, true, false);
    if (model.getNewWallOrLine()) renderNewWallOrLine();
    if (!previewMode) renderDragVertex();
    glPopMatrix();
}

// Runs twice for the level, the second time with selectedPass after the plain objects, and once
// for the generator. The database's segment manager must really be a WallSegmentManager, since the
// cast is unchecked.
void EditorUserInterface::renderWalls(GridDatabase *database, const Point &offset, bool selectedPass,
                                      bool translucent)
{
    auto *walls = static_cast<WallSegmentManager *>(database->getWallSegmentManager());
    Vector<EditorWallFill> segments;
    for (DatabaseObject *object : *walls->getWallSegmentDatabase()->getObjectList())
    {
        auto *segment = static_cast<WallSegment *>(object);
        // Only the address of the fill points is stored, so the segments must not be rebuilt
        // before renderEditorWalls returns.
        segments.push_back({&segment->getTriangulatedFillPoints(), segment->isSelected()});
    }
    GameSettings *settings = getSettings();
    // The preview uses the wall colour from the settings, while normal editing has a fixed colour
    // of its own.
    const Color fill = previewMode ? settings->getWallFillColor() : EditorWallFillColor;
    renderEditorWalls(segments, walls->getWallEdgePoints(), walls->getSelectedWallEdgePoints(),
                      settings->getWallOutlineColor(), fill, model.getCurrentScale(), model.isDragging(),
                      selectedPass, offset, !previewMode && model.wallCornerSnappingOn(),
                      translucent ? TranslucentWallAlpha : 1);
    // The wall objects themselves follow their segments: kind 3 in the selected pass, kind 2 in
    // the plain one. The generator's translucent pass draws the segments alone.
    if (!translucent) renderObjects(database, selectedPass ? 3 : 2, false);
}

// kind 0 plain non-wall objects, 1 selected or lit ones, 2 plain walls, 3
// selected or lit walls.
void EditorUserInterface::renderObjects(GridDatabase *database, S32 kind, bool translucent)
{
    // The kind packs two choices: 2 and 3 ask for walls, odd values for selected or lit objects.
    // Kind 3 therefore takes highlighted walls, and kind 0 plain objects that are not walls.
    const bool wantWalls = kind >= 2, wantLit = kind % 2 == 1;
    const F32 scale = model.getCurrentScale();
    for (DatabaseObject *found : *database->getObjectList())
    {
        VtObject *object = asObject(found);
        if (isWallType(object->getObjectTypeNumber()) != wantWalls || selectedOrLit(object) != wantLit) continue;
        // Selection takes precedence: an object both selected and lit is yellow, not white.
        const Color &color =
            object->isSelected() ? Colors::yellow : object->isLitUp() ? Colors::white : PlainObjectColor;
        glColor(color, translucent ? TranslucentAlpha : 1);
        // In the preview an object is drawn through its two render layers, lower number first, and
        // gets no vertex handles.
        if (previewMode)
        {
            object->render(0);
            object->render(1);
            continue;
        }
        object->renderEditor(scale, model.wallCornerSnappingOn());
        Vector<VertexHandle> handles;
        object->getHighlightedVertexHandles(scale, handles);
        for (const VertexHandle &handle : handles)
            drawHollowSquare(handle.centre, handle.halfSize, handle.selectedColor ? &Colors::yellow : &Colors::white);
    }
}

// Shows the shape as it would look if the next vertex were placed at the snapped mouse position.
// That vertex is really added to the shape for the drawing and removed at the end, so no return
// may be put between the two steps.
void EditorUserInterface::renderNewWallOrLine()
{
    VtObject *shape = model.getNewWallOrLine();
    const Point rubber = model.snapPoint(model.getLevelDatabase(), model.getMouseLevelPos(), false);
    shape->addVert(rubber, true);
    glLineWidth(WideLine);
    if (shape->getObjectTypeNumber() == TypeNumber::Line)
        glColor(clientGame()->getTeamColor(model.getCurrentTeam()));
    else
        glColor(Colors::yellow);
    Vector<Point> points;
    for (S32 i = 0; i < shape->getVertCount(); i++)
        points.push_back(shape->getVert(i));
    drawLineStrip(points);
    restoreDefaultLineWidth();
    const S32 last = shape->getVertCount() - 1;
    // The temporary vertex is lit and has no number; the placed ones show their index. With three
    // placed vertices, index 3 follows the mouse and the labels are 2, 1 and 0. Counting down
    // draws the first vertex last, on top of any that overlap it.
    for (S32 i = last; i >= 0; i--)
        renderVertex(i == last ? VertexStyleLit : VertexStyleInactive, shape->getVert(i),
                     i == last ? UnnumberedVertex : i, model.getCurrentScale());
    shape->deleteVert(last);
}

// Marks the vertex held by the mouse on a selected object. Point objects are skipped, and so are
// vertices already lit or selected, which have a highlight of their own.
void EditorUserInterface::renderDragVertex()
{
    VtObject *object = model.getDragObject();
    const S32 index = model.getDragVertexIndex();
    if (!object || !object->isSelected() || index == -1 || object->getGeomType() == geomPoint) return;
    if (object->isVertexLitUp(index) || object->isVertSelected(index)) return;
    renderVertex(VertexStylePlain, object->getVert(index), UnnumberedVertex, model.getCurrentScale());
}

void EditorUserInterface::renderRangeDisplay()
{
    const F32 scale = model.getCurrentScale();
    Vector<DatabaseObject *> bugs;
    model.getLevelDatabase()->findObjects(TypeNumber::SpyBug, bugs);
    std::vector<VtObject *> sorted;
    for (DatabaseObject *bug : bugs)
        sorted.push_back(asObject(bug));
    // Squares of one team must be neighbours in the list, because the loop below changes depth
    // only where the team changes.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const VtObject *a, const VtObject *b) { return a->getTeam() > b->getTeam(); });

    // Ranges of one team blend into one area; the depth test keeps teams apart.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    F32 depth = RangeStartDepth;
    for (size_t i = 0; i < sorted.size(); i++)
    {
        // Teams 2, 2, 1 get depths -0.95, -0.95 and -0.90. Within a team the depth is equal, and
        // GL_LESS rejects equal depths, so overlapping squares are not added up into a brighter
        // patch.
        if (i > 0 && sorted[i]->getTeam() != sorted[i - 1]->getTeam()) depth += RangeDepthStep;
        glPushMatrix();
        glTranslatef(0, 0, depth);
        renderSpyBugRangeSquare(model.levelToCanvas(sorted[i]->getPos()), sorted[i]->getColor(), scale);
        glPopMatrix();
    }
    // Normal blending and no depth test have to be restored before anything else is drawn, since
    // the rest of the editor relies on drawing order to decide what is on top.
    setAlphaBlending();
    glDisable(GL_DEPTH_TEST);

    // Turret ranges appear only for selected or lit turrets and use the normal blending just
    // restored.
    for (DatabaseObject *found : *model.getLevelDatabase()->getObjectList())
    {
        VtObject *turret = asObject(found);
        if (turret->getObjectTypeNumber() != TypeNumber::Turret || !selectedOrLit(turret)) continue;
        renderEditorRange(model.levelToCanvas(turret->getPos()), turret->getColor(), scale);
    }
}

// Draws a ship at the mouse with the area its player would see around it. Both use level units
// under the current scale, so at 0.5 the 1200 by 900 area covers 600 by 450 on the canvas.
void EditorUserInterface::renderPreviewShip()
{
    const F32 scale = model.getCurrentScale();
    glPushMatrix();
    glTranslate(model.getMousePos());
    glScale(scale);
    // The inner matrix keeps the rotation to the ship alone; the view box is drawn after it is
    // popped.
    glPushMatrix();
    glRotatef(PreviewShipAngle, 0, 0, 1);
    const F32 thrusts[ThrustCount] = {1, 0, 0, 0};
    renderShipShape(0, Colors::red, 1, thrusts, 1, Ship::Radius, 0, false, false, false, false);
    glPopMatrix();
    glColor(PreviewBoxColor, PreviewBoxAlpha);
    drawFilledRect(-PreviewHalfWidth, -PreviewHalfHeight, PreviewHalfWidth, PreviewHalfHeight);
    glPopMatrix();
}

void EditorUserInterface::renderDock()
{
    const S32 width = model.getCanvasWidth(), height = model.getCanvasHeight();
    const Color &border = model.isMouseOverDock() ? Colors::yellow : Colors::white;
    drawFilledCutCornerBox(width - model.getDockWidth() - CanvasMargin, CanvasMargin, width - CanvasMargin,
                           height - CanvasMargin, DockInset,
                           plugins->isDockShown() ? PluginDockFillColor : ItemDockFillColor, BoxFillAlpha, border);
    // The plugin list takes the place of the items inside the same box, so none of the item code
    // below runs, including the clearing of lit flags.
    if (plugins->isDockShown()) return plugins->renderPluginDock();
    for (const std::shared_ptr<VtObject> &item : model.getDockItems())
    {
        glColor(PlainObjectColor);
        item->renderDock();
        glColor(Colors::white);
        const Point label = item->getDockLabelPos();
        drawCenteredStringBaseline(label.x, label.y + DockLabelDrop, F32(DockLabelSize), item->getOnDockName());
        if (!item->isLitUp()) continue;
        item->highlightDockItem();
        // The highlight lasts one frame: render() sets the flag again for as long as the mouse
        // stays on the item.
        item->setLitUp(false);
    }
}

void EditorUserInterface::renderInfoPanel()
{
    const S32 height = model.getCanvasHeight();
    drawFilledCutCornerBox(CanvasMargin, height - PanelTopRise, PanelRight, height - CanvasMargin, PanelInset,
                           PanelFillColor, BoxFillAlpha, Colors::white);
    auto lineY = [&](S32 n) { return height - PanelTextRise - PanelLineStep * n; };

    VtObject *dragObject = model.getDragObject();
    // While a vertex is held its own position is shown; otherwise it is the point where the mouse
    // would snap.
    const Point cursor = dragObject && model.getDragVertexIndex() != -1
                             ? dragObject->getVert(model.getDragVertexIndex())
                             : model.snapPoint(model.getLevelDatabase(), model.getMouseLevelPos(), false);
    glColor(Colors::white);
    drawStringf(PanelTextX, lineY(1), PanelTextSize, "Cursor X,Y: %2.1f,%2.1f", cursor.x, cursor.y);
    drawStringf(PanelTextX, lineY(2), PanelTextSize, "Zoom Scale: %2.2f", model.getCurrentScale());
    drawStringf(PanelTextX, lineY(3), PanelTextSize, "Team Count: %d", clientGame()->getTeamCount());
    const bool needsSave = model.getNeedsSave();
    glColor(needsSave ? Colors::red : Colors::green);
    drawStringf(PanelTextX, lineY(4), PanelTextSize, "Filename: %s%s", needsSave ? "*" : "",
                withoutExtension(model.getLevelFileName()).c_str());
}

// Goes once through the level's objects to collect the selection and the hover text, then prints
// up to four lines. Attributes and help are taken from the first selected object, and are printed
// only when it is the sole one.
void EditorUserInterface::renderSelectionStatus()
{
    std::string name;
    Vector<std::string> keys, values;
    std::string help;
    S32 count = 0;
    const bool overDock = model.isMouseOverDock();
    for (DatabaseObject *found : *model.getLevelDatabase()->getObjectList())
    {
        VtObject *object = asObject(found);
        if (object->isSelected())
        {
            if (count++ == 0)
            {
                name = object->getOnScreenName();
                object->fillAttributesVectors(keys, values);
                // Must come before the "Id" entry is added, so that the help text is given the
                // number of the object's own attributes.
                help = object->getInstructionMsg(keys.size());
                keys.push_back("Id");
                const S32 id = object->getUserAssignedId();
                // Ids below 1 mean that none has been assigned.
                values.push_back(id < 1 ? "Unassigned" : std::to_string(id));
            }
            else if (name != object->getOnScreenName())
                name = MultipleTypesText;
        }
        else if (object->isLitUp() && !overDock)
            hoverText = std::string("Hover: ") + object->getOnScreenName();
    }

    const bool dockHover = model.getHoverDockItem() != nullptr;
    const Color &color = dockHover ? Colors::green : Colors::yellow;
    const S32 bottom = model.getCanvasHeight() - CanvasMargin;
    if (count == 1)
    {
        glColor(color);
        drawStringf(StatusX, bottom - StatusHelpRise, StatusSmallSize, "%s%s[#] to edit Id", help.c_str(),
                    help.empty() ? "" : "; ");
        // Each drawing call returns the width it used, and x moves along by it, so keys and values
        // of differing lengths and colours form one line.
        S32 x = StatusX;
        for (S32 i = 0; i < keys.size(); i++)
        {
            glColor(Colors::cyan);
            x += drawStringAndGetWidthf(x, bottom - StatusAttributesRise, StatusSmallSize, "%s: ", keys[i].c_str());
            glColor(Colors::white);
            x += drawStringAndGetWidth(x, bottom - StatusAttributesRise, StatusSmallSize, values[i].c_str());
            if (i + 1 < keys.size())
                x += drawStringAndGetWidth(x, bottom - StatusAttributesRise, StatusSmallSize, "; ");
        }
    }
    if (count >= 1)
    {
        glColor(color);
        // Two selected objects named Turret give "Selected Turret (2)", or "Dragging Turret (2)"
        // during a drag. For mixed types the fixed text stands without a prefix, still followed by
        // the count.
        std::string line = name == MultipleTypesText ? name : (model.isDragging() ? "Dragging " : "Selected ") + name;
        if (count > 1) line += " (" + std::to_string(count) + ")";
        drawString(StatusX, bottom - StatusNameRise, StatusLargeSize, line.c_str());
    }
    if (!hoverText.empty() && !dockHover)
    {
        glColor(Colors::white);
        drawString(StatusX, bottom - StatusHoverRise, StatusLargeSize, hoverText.c_str());
    }
}

void EditorUserInterface::renderSaveMessage()
{
    if (saveMessageTimer.getCurrent() == 0) return;
    const S32 width = model.getCanvasWidth();
    const F32 alpha = fadeAlpha(saveMessageTimer, MessageFadeMs);
    const S32 boxWidth = getStringWidth(MessageTextSize, saveMessage.c_str()) + MessageBoxPadding;
    S32 x1 = MessageBoxX;
    // The box normally spans from 200 to width - 200 and widens only for long text. On a canvas
    // 800 wide, text of 300 needs 320 and keeps the left edge at 200; text of 500 needs 520 and
    // moves it to 140.
    if (x1 > (width - boxWidth) / 2) x1 = (width - boxWidth) / 2;
    // The fade is multiplied into the fill's own opacity, so box, outline and text fade out
    // together.
    glColor(0.0f, MessageBoxFillAlpha * alpha);
    drawCutCornerBox(F32(x1), F32(MessageBoxTop), F32(width - x1), F32(MessageBoxBottom), F32(MessageBoxInset),
                     GL_TRIANGLE_FAN);
    glColor(Colors::blue, alpha);
    drawCutCornerBox(F32(x1), F32(MessageBoxTop), F32(width - x1), F32(MessageBoxBottom), F32(MessageBoxInset),
                     GL_LINE_LOOP);
    glColor(saveMessageColor, alpha);
    drawCenteredString(MessageTextY, MessageTextSize, saveMessage.c_str());
}

void EditorUserInterface::renderWarnings()
{
    const S32 height = model.getCanvasHeight();
    if (warnMessageTimer.getCurrent() > 0)
    {
        glColor(warnMessageColor, fadeAlpha(warnMessageTimer, MessageFadeMs));
        drawCenteredString(height / 4, MessageTextSize, warnMessageLine1.c_str());
        drawCenteredString(height / 4 + WarnLineGap, MessageTextSize, warnMessageLine2.c_str());
    }
    // Errors and warnings share this running height and have no timer: they stay for as long as
    // the model lists them. With two errors at 65 and 90, the first warning is at 115.
    S32 y = ProblemListTop;
    glColor(ErrorRed);
    for (const std::string &error : model.getLevelErrors())
    {
        drawCenteredString(y, ProblemTextSize, error.c_str());
        y += ProblemLineStep;
    }
    glColor(Colors::yellow);
    for (const std::string &warning : model.getLevelWarnings())
    {
        drawCenteredString(y, ProblemTextSize, warning.c_str());
        y += ProblemLineStep;
    }
}

} // namespace Vyn
