// The play screen's marks over the game: object ids, a test server's
// navigation zones and robot paths, help highlights, the commander map's
// scoped areas and spy-bug ranges, the reticle, the joystick notice, the
// level-loading bar and the basic overlay with the talking players.
#include "client/GameUserInterface.h"

#include "client/ClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/PolygonClipper.h"
#include "core/ScreenInfo.h"
#include "game/GameConnection.h"
#include "game/MainLoop.h"
#include "game/RobotFace.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "game/ship/SpyBug.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/EditorRenderers.h"
#include "media/render/ZoneRenderers.h"
#include "scripting/EventManager.h"
#include "scripting/navigation/BotNavMeshZone.h"

#include <GL/gl.h>

#include <cstdio>
#include <vector>

namespace Vyn
{

namespace
{
const Color Black(0.0f, 0.0f, 0.0f);
const Color HighlightColor(0.0f, 1.0f, 0.0f);
const Color ReticleColor(0.0f, 1.0f, 0.0f);
constexpr F32 ReticleAlpha = 0.7f;
constexpr F32 ReticleCrossHalf = 15;
// Measured from the centre of the cross, not from the end of its arms: the arms end at 15, so a
// gap of 15 stays empty before the long faded lines begin.
constexpr F32 ReticleGap = 30;
constexpr S32 ObjectIdTextSize = 13;
constexpr F32 ObjectIdGrey = 0.7f;
constexpr F32 ScopedAreaShade = 0.35f;
constexpr F32 SpyBugCircleShade = 0.8f;
constexpr F32 SpyBugCircleRadius = 15;
constexpr S32 LoadBarInset = 200;
// Both load bar offsets are measured up from the canvas bottom, so the larger one is the top edge.
// On a canvas 600 high the bar runs from 575 to 585.
constexpr S32 LoadBarTopFromBottom = 25;
constexpr S32 LoadBarBottomFromBottom = 15;
constexpr S32 TransferBarInset = 25;
constexpr S32 TransferBarTop = 200;
constexpr S32 TransferBarBottom = 210;
constexpr S32 NoticeTextSize = 20;
const Color InputModeAlertColor(1, 0.5f, 0.5f);
constexpr U32 InputModeAlertFadeMs = 1000;
constexpr U32 JoystickNoticeFadeMs = 500;
constexpr S32 PauseBarTop = 15;
constexpr S32 PauseBarBottom = 45;
constexpr S32 PauseBarWidth = 10;
constexpr S32 PauseBarGap = 6;
constexpr S32 PauseRightMargin = 10;
constexpr S32 StepTextSize = 15;
constexpr S32 StepTextY = 22;
constexpr S32 TalkingNamesX = 10;
constexpr S32 TalkingNamesTop = 150;
constexpr S32 TalkingNameSize = 20;
// The step from one name to the next. It has to stay larger than TalkingNameSize, or the names
// would run into each other.
constexpr S32 TalkingNameGap = 25;

// Opacity of a notice in the last fadeMs of its timer.
F32 fadingAlpha(const Timer &timer, U32 fadeMs)
{
    // Full opacity until fewer than fadeMs remain, then a straight fall to 0: 250 ms left of a 500
    // ms fade gives 0.5. Both operands are cast because an integer division would give 0 for the
    // whole fade.
    return timer.getCurrent() < fadeMs ? F32(timer.getCurrent()) / F32(fadeMs) : 1.0f;
}

// The cast is unchecked, so it may only be used on lists whose entries are all VtObjects.
VtObject *asObject(DatabaseObject *object)
{
    return static_cast<VtObject *>(object);
}

// A line from (x1, y1) at alpha a1 to (x2, y2) at alpha a2.
void drawFadingLine(F32 x1, F32 y1, F32 a1, F32 x2, F32 y2, F32 a2, const Color &color)
{
    const F32 vertices[] = {x1, y1, x2, y2};
    // Each vertex carries its own colour and alpha, and GL blends between the two along the line,
    // which makes the fade without splitting the line into pieces.
    const F32 colors[] = {color.r, color.g, color.b, a1, color.r, color.g, color.b, a2};
    drawColorVertexArray(vertices, colors, 2, GL_LINES);
}
} // namespace

// Decides whether an object's team satisfies a highlight's rule, seen from the ship's team.
// Neutral and hostile are special team numbers and not real teams, so the enemy rule needs both a
// test for a real team other than the ship's and a separate test for hostile. With the ship on
// team 0, an object of team 1 or a hostile one counts as enemy, a neutral one does not. An unknown
// rule matches nothing.
bool highlightTeamMatches(S32 rule, S32 objectTeam, S32 shipTeam)
{
    switch (rule)
    {
    case HighlightAnyTeam:
        return true;
    case HighlightOwnTeam:
        return objectTeam == shipTeam;
    case HighlightOwnOrNeutral:
        return objectTeam == shipTeam || objectTeam == NeutralTeamIndex;
    case HighlightNeutral:
        return objectTeam == NeutralTeamIndex;
    case HighlightEnemy:
        return (objectTeam >= 0 && objectTeam != shipTeam) || objectTeam == HostileTeamIndex;
    case HighlightHostile:
        return objectTeam == HostileTeamIndex;
    default:
        return false;
    }
}

void GameUserInterface::renderConnecting() const
{
    glColor(Colors::white);
    drawCenteredString(260, 30, "Connecting to server...");
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    // Without a client game or a connection the state line is left out, while the title and the
    // abort hint are still drawn.
    if (GameConnection *connection = clientGame ? clientGame->getConnectionToServerGame() : nullptr)
    {
        glColor(Colors::green);
        drawCenteredString(310, 16,
                           GameConnection::getConnectionStateString(connection->getConnectionState()));
        // The colour is GL state and stays set, so without this the abort hint would come out
        // green whenever a connection exists.
        glColor(Colors::white);
    }
    drawCenteredString(346, 20, "Press <ESC> to abort");
}

void GameUserInterface::renderWorldIds(const Vector<DatabaseObject *> &list) const
{
    if (!mShowIds) return;
    char text[16];
    for (DatabaseObject *object : list)
    {
        if (object->getObjectTypeNumber() == TypeNumber::ForceField) continue;
        const VtObject *item = asObject(object);
        // The longest 32-bit number, with its sign, brackets and closing zero, takes 14 bytes, so
        // the 16 are enough.
        std::snprintf(text, sizeof text, "[%d]", item->getUserAssignedId());
        const Point pos = item->getRenderPos();
        // The text is measured before anything is drawn, because the black box must go down first
        // and be one unit larger than the label on each side.
        const F32 width = F32(getStringWidth(ObjectIdTextSize, text));
        glColor(Black);
        drawFilledRect(pos.x - 1, pos.y - 1, pos.x + width + 1, pos.y + ObjectIdTextSize + 1);
        glColor(ObjectIdGrey);
        drawString(pos.x, pos.y, F32(ObjectIdTextSize), text);
    }
}

void GameUserInterface::renderRobotPaths(S32 layer) const
{
    // The paths come from the server's own robots, so there is something to draw only while a
    // server game exists in this process.
    if (!mShowPaths || !gServerGame) return;
    const Game &server = gServerGame->getGame();
    // The server's robots draw their flight plans only (their ghosts are the ships).
    for (S32 i = 0; i < server.getRobotListSize(); i++)
        if (auto *robot = dynamic_cast<VtObject *>(server.getBot(i))) robot->render(layer);
}

void GameUserInterface::findNavZones(Vector<DatabaseObject *> &zones, const Rect *visible) const
{
    // Emptied before the early return, so a caller that reuses its vector is not left with old
    // zones once the display is switched off.
    zones.clear();
    GridDatabase *database = mShowZones ? getBotZoneDatabase() : nullptr;
    if (!database) return;
    const auto isZone = [](U8 type) { return type == TypeNumber::BotNavMeshZone; };
    // A null rectangle asks for the zones of the whole level, otherwise only those the database
    // finds in the rectangle.
    if (visible)
        database->findObjects(isZone, zones, *visible);
    else
        database->findObjects(isZone, zones);
}

void GameUserInterface::renderNavZones(const Vector<DatabaseObject *> &zones, S32 layer) const
{
    Vector<Point> borders;
    for (DatabaseObject *object : zones)
    {
        const auto *zone = static_cast<const BotNavMeshZone *>(object); // the zone database holds zones only
        // Layer 0 draws the fills and layer 1 the borders, so the caller has to pass both layers
        // in turn to get the full picture. A zone without an outline or a fill is skipped here but
        // still gives its borders on layer 1.
        if (layer == 0 && zone->getOutline() && zone->getFill())
            renderNavZone(*zone->getOutline(), *zone->getFill(), zone->getCentroid(), zone->getZoneId());
        if (layer != 1) continue;
        for (const ZoneNeighbour &link : zone->getNeighbours())
        {
            // Two points are added per neighbour, start then end, so the list stays a run of
            // pairs. It is gathered over all zones and handed over in one call after the loop.
            borders.push_back(link.borderStart);
            borders.push_back(link.borderEnd);
        }
    }
    if (!borders.empty()) renderNavZoneBorders(borders);
}

void GameUserInterface::renderHelpHighlights(const Vector<DatabaseObject *> &list, const Ship *ship) const
{
    const std::vector<UI::HelpItemHighlight> &wanted = mHelpItemManager.getHighlightList();
    if (wanted.empty()) return;
    const S32 shipTeam = ship ? ship->getTeam() : NoShipTeam;
    Vector<Point> grown;
    glColor(HighlightColor);
    for (const UI::HelpItemHighlight &highlight : wanted)
        for (DatabaseObject *object : list)
        {
            if (object->getObjectTypeNumber() != highlight.objectType) continue;
            VtObject *item = asObject(object);
            if (!highlightTeamMatches(highlight.teamFilter, item->getTeam(), shipTeam)) continue;
            const Vector<Point> *outline = item->getCollisionPoly();
            // Fewer than three points enclose no area, so there is no polygon to widen.
            if (!outline || outline->size() < 3) continue;
            grown.clear();
            // The mark follows the object's collision shape, set off by a fixed distance, and not
            // its drawn picture. The vector is shared by all objects in the loop and is therefore
            // cleared before each use.
            offsetPolygon(*outline, grown, HelpHighlightOffset);
            drawPointVector(grown, GL_LINE_LOOP);
        }
}

void GameUserInterface::renderScopedAreas(const Vector<DatabaseObject *> &list, const Ship *ship,
                                          F32 zoom) const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!ship || !clientGame) return;
    const bool teamGame = clientGame->getGameType() && clientGame->getGameType()->isTeamGame();
    // The shade grows with zoom: 0 gives black and 1 gives 35 percent of the ship's colour.
    glColor(ship->getColor() * (zoom * ScopedAreaShade));
    // Static so that the memory is kept from frame to frame. The contents are not, so each vector
    // must be cleared before it is filled, and the method must not run on two threads at once.
    static Vector<Rect> areas, pieces;
    areas.clear();
    for (DatabaseObject *object : list)
    {
        if (!isShipType(object->getObjectTypeNumber())) continue;
        auto *other = static_cast<Ship *>(object);
        // The player's own ship always counts. Others count only as team mates in a team game,
        // since equal team numbers mean no alliance elsewhere.
        if (other != ship && !(teamGame && other->getTeam() == ship->getTeam())) continue;
        const VisArea area = clientGame->computePlayerVisArea(other);
        const Point pos = other->getRenderPos();
        areas.push_back(Rect(pos.x - area.halfWidth, pos.y - area.halfHeight, pos.x + area.halfWidth,
                             pos.y + area.halfHeight));
    }
    // The areas are opaque and of one colour, so their union drawn once, in
    // pieces that do not overlap, gives the same pixels as each drawn in
    // turn, and team mates close together do not fill the screen many times.
    // At alpha 1 blending gives the colour itself, so the renderer is spared
    // reading back what lies beneath; the pieces go out as the triangles of
    // their fans, in one draw.
    pieces.clear();
    // If no disjoint union can be built, the overlapping areas are drawn as they are. That gives
    // the same picture, only with more pixels filled.
    const Vector<Rect> &drawn = appendDisjointUnion(areas, pieces) ? pieces : areas;
    static std::vector<F32> triangles;
    triangles.clear();
    for (const Rect &r : drawn)
        triangles.insert(triangles.end(), {r.min.x, r.min.y, r.max.x, r.min.y, r.max.x, r.max.y, //
                                           r.min.x, r.min.y, r.max.x, r.max.y, r.min.x, r.max.y});
    // The earlier state is remembered, so that blending is switched on again only if it was on
    // before.
    const bool blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    // Two floats make a vertex and six vertices a rectangle: 3 rectangles give 36 floats and a
    // count of 18.
    drawVertexArray(triangles.data(), S32(triangles.size() / 2), GL_TRIANGLES);
    if (blending) glEnable(GL_BLEND);
}

void GameUserInterface::renderSpyBugRanges(const Ship *ship) const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!ship || !clientGame) return;
    const bool teamGame = clientGame->getGameType() && clientGame->getGameType()->isTeamGame();
    static Vector<DatabaseObject *> bugs;
    bugs.clear();
    // The whole object database is searched and not just the visible part, because a bug outside
    // the view can have a range that reaches into it.
    clientGame->getGameObjDatabase()->findObjects([](U8 type) { return type == TypeNumber::SpyBug; }, bugs);
    const Color color = ship->getColor();
    const Color circleColor = color * SpyBugCircleShade;
    for (DatabaseObject *object : bugs)
    {
        auto *bug = static_cast<SpyBug *>(object);
        // The bug itself decides, from the viewer's team and the kind of game, whether this player
        // may see its range.
        if (!bug->isVisibleToPlayer(ship->getTeam(), teamGame)) continue;
        renderSpyBugRangeSquare(bug->getRenderPos(), color, 1);
        drawCircle(bug->getRenderPos(), SpyBugCircleRadius, &circleColor);
    }
}

void GameUserInterface::renderReticle() const
{
    if (getSettings()->getInputMode() != INPUT_MODE_KEYBOARD) return;
    // With a menu or another screen on top, the mouse belongs to that screen and the reticle stays
    // hidden.
    if (getUIManager()->getCurrentScreen() != this) return;
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const F32 width = F32(screen.getGameCanvasWidth()), height = F32(screen.getGameCanvasHeight());
    // The mouse point is an offset from the canvas centre. On an 800 by 600 canvas, an offset of
    // (100, -50) puts the cross at (500, 250).
    const F32 mx = width / 2 + mMousePoint.x, my = height / 2 + mMousePoint.y;
    glColor(ReticleColor, ReticleAlpha);
    drawHorizLine(mx - ReticleCrossHalf, mx + ReticleCrossHalf, my);
    drawVertLine(mx, my - ReticleCrossHalf, my + ReticleCrossHalf);
    // Four lines run from the canvas edges towards the cross, clear at the edge and at the
    // reticle's own opacity where they stop, 30 short of the centre.
    drawFadingLine(0, my, 0, mx - ReticleGap, my, ReticleAlpha, ReticleColor);
    drawFadingLine(mx + ReticleGap, my, ReticleAlpha, width, my, 0, ReticleColor);
    drawFadingLine(mx, 0, 0, mx, my - ReticleGap, ReticleAlpha, ReticleColor);
    drawFadingLine(mx, my + ReticleGap, ReticleAlpha, mx, height, 0, ReticleColor);
}

void GameUserInterface::renderJoystickModeNotice() const
{
    if (mJoystickNoticeTimer.getCurrent() == 0) return;
    glColor(Colors::red, fadingAlpha(mJoystickNoticeTimer, JoystickNoticeFadeMs));
    drawCenteredString(225, NoticeTextSize, "You are in joystick mode.");
    drawCenteredString(250, NoticeTextSize, "You can change to Keyboard input with the Options menu.");
}

void GameUserInterface::renderLevelLoadProgress() const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    auto *type = clientGame ? dynamic_cast<GameType *>(clientGame->getGameType()) : nullptr;
    // A count of zero or less means there is nothing to measure against, and it would be the
    // divisor below.
    if (!type || type->getLevelObjectCount() <= 0) return;
    // Once loading has ended, the bar stays, full, until the timer that fades it has run out.
    if (!mLevelLoading && mLevelLoadTimer.getCurrent() == 0) return;

    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const S32 width = screen.getGameCanvasWidth(), height = screen.getGameCanvasHeight();
    const F32 full = F32(width - 2 * LoadBarInset);
    // Capped at 1, so the bar cannot leave its frame if more objects arrive than were announced.
    // On a canvas 800 wide the frame spans 400, and 50 of 200 objects fill it from x 200 to 300.
    const F32 done =
        mLevelLoading ? std::min(1.0f, F32(clientGame->getObjectsAdded()) / F32(type->getLevelObjectCount()))
                      : 1;
    glColor(Colors::green, mLevelLoading ? 1 : mLevelLoadTimer.getFraction());
    const F32 top = F32(height - LoadBarTopFromBottom), bottom = F32(height - LoadBarBottomFromBottom);
    drawFilledRect(F32(LoadBarInset), top, LoadBarInset + full * done, bottom);
    drawHollowRect(F32(LoadBarInset), top, LoadBarInset + full, bottom);
}

void GameUserInterface::renderBasicInterfaceOverlay()
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    GameConnection *connection = clientGame ? clientGame->getConnectionToServerGame() : nullptr;
    const S32 width = VideoSystem::getScreenInfo().getGameCanvasWidth();
    if (connection)
        if (const F32 progress = connection->getTransferProgress(); progress != 0)
        {
            glColor(Colors::yellow);
            // The bar grows from the left inset. At a canvas width of 800 and progress 0.5 it ends
            // at 25 + 375 = 400.
            drawFilledRect(F32(TransferBarInset), F32(TransferBarTop),
                           TransferBarInset + progress * F32(width - 2 * TransferBarInset),
                           F32(TransferBarBottom));
            drawHollowRect(TransferBarInset, TransferBarTop, width - TransferBarInset, TransferBarBottom);
        }
    // The order is the stacking order: what is drawn later covers what came before, so the debug
    // status ends up on top.
    renderInputModeChangeAlert();
    renderHudOverlay();
    renderTalkingClients();
    renderDebugStatus();
}

void GameUserInterface::renderTalkingClients() const
{
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    if (!clientGame) return;
    S32 y = TalkingNamesTop;
    for (const RefPtr<ClientInfo> &client : clientGame->getClientInfos())
    {
        const SoundEffect *voice = client->getVoiceSFX();
        // Only a client whose voice sound currently holds a source is listed, which is how the
        // list follows who is talking.
        if (!voice || !voice->hasSource()) continue;
        glColor(clientGame->getTeamColor(client->getTeamIndex()));
        drawString(TalkingNamesX, y, TalkingNameSize, client->getName().getString());
        // Moved on only for a name that was drawn, so silent players leave no holes in the list.
        y += TalkingNameGap;
    }
}

void GameUserInterface::renderInputModeChangeAlert() const
{
    if (mInputModeAlertTimer.getCurrent() == 0) return;
    glColor(InputModeAlertColor, fadingAlpha(mInputModeAlertTimer, InputModeAlertFadeMs));
    // The mode is read when drawing, so a second change while the notice is up shows the newer
    // mode.
    const char *mode = getSettings()->getInputMode() == INPUT_MODE_JOYSTICK ? "Joystick" : "Keyboard";
    drawCenteredString(145, NoticeTextSize, ("Input mode changed to " + std::string(mode)).c_str());
}

void GameUserInterface::renderDebugStatus() const
{
    if (!EventManager::get()->isPaused()) return;
    const S32 width = VideoSystem::getScreenInfo().getGameCanvasWidth();
    const S32 right = width - PauseRightMargin;
    for (S32 bar = 0; bar < 2; bar++)
    {
        // The bars are placed from right to left. At a width of 800 they cover 780 to 790 and 764
        // to 774.
        const S32 x2 = right - bar * (PauseBarWidth + PauseBarGap);
        drawFilledRect(x2 - PauseBarWidth, PauseBarTop, x2, PauseBarBottom, Black, Colors::white);
    }
    glColor(Colors::white);
    // The same sum as for the bars, less one more margin, puts the text's anchor at 754, which is
    // 10 left of the second bar.
    drawStringr(right - 2 * PauseBarWidth - PauseBarGap - PauseRightMargin, StepTextY, StepTextSize,
                "STEP: Alt-], Ctrl-]");
}

} // namespace Vyn
