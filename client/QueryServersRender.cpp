// The server browser's drawing: banner, master status, the table with its
// headers and paging buttons, the chat pane and the empty-list boxes.
#include "client/ClientGame.h"
#include "client/QueryServersUserInterface.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/MasterServerConnection.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr S32 BannerHeight = 64;
constexpr S32 TitleTop = 27;
constexpr S32 TitleSize = 24;
constexpr S32 BannerTextY = 15;
constexpr S32 BannerTextX = 15;
constexpr S32 SmallTextSize = 12;
constexpr S32 MasterStatusTop = 7;
constexpr S32 ButtonTextSize = 12;
constexpr S32 ButtonMargin = 4;
constexpr S32 ButtonCornerInset = 4;
constexpr S32 PaneMargin = 15;
constexpr S32 MessagesDrop = 3;
constexpr S32 CompositionRise = 38;
constexpr S32 ChattersRise = 18;
constexpr S32 InstructionsRise = 27;
constexpr S32 InstructionsSize = 18;
constexpr S32 HighlightTop = 87;
constexpr S32 DescrSize = 18;
constexpr S32 RowTextSize = 14;
constexpr S32 NameWidth = 397; // up to the STAT column
// The marks from here to the padlock share the STAT column, which runs from 400 to the PING column
// at 449.
constexpr S32 StatX = 405;
constexpr S32 LockX = 425;
constexpr S32 MarkDrop = 2;
constexpr S32 PingX = 449;
constexpr S32 PlayersX = 493;
constexpr S32 MaxPlayersX = 523;
constexpr S32 BotsX = 571;
constexpr S32 AddressX = 616;
constexpr U32 GoodPingMs = 99;
constexpr U32 FairPingMs = 249;
// The header band ends at 86, one pixel above the first row's highlight at 87.
constexpr S32 HeaderLineTop = 65;
constexpr S32 HeaderLineBottom = 86;
constexpr S32 HeaderTextY = 68;
constexpr S32 ColumnLineInset = 4;
constexpr S32 BoxTextSize = 20;
constexpr S32 BoxLineStep = 25;
constexpr S32 BoxPadding = 20;
constexpr S32 BoxCornerInset = 15;
constexpr Color LightBlue(0.8f, 0.8f, 1);
constexpr Color DarkRed(0.4f, 0, 0);
constexpr Color BlackColor(0.0f);

const ScreenInfo &screenInfo()
{
    return VideoSystem::getScreenInfo();
}

// Both limits are inclusive: 99 is green, 100 and 249 are yellow, 250 is red.
Color pingColor(U32 ping)
{
    if (ping <= GoodPingMs) return Colors::green;
    if (ping <= FairPingMs) return Colors::yellow;
    return Colors::red;
}

// Full is tested before occupied, so 8 of 8 is red and 3 of 8 green. A row that timed out has 0 of
// 0, which counts as full and is red too.
Color playersColor(const ServerRef &row)
{
    if (row.playerCount == row.maxPlayers) return Colors::red;
    if (row.playerCount > 0) return Colors::green;
    return Colors::yellow;
}

// The longest prefix of text narrower than width.
std::string fitText(const std::string &text, S32 size, S32 width)
{
    // Drops one char at a time from the end and measures again. Text that already fits comes back
    // whole, and the result is empty when not even one char fits.
    size_t length = text.size();
    while (length > 0 && getStringWidth(size, text.substr(0, length).c_str()) >= width)
        length--;
    return text.substr(0, length);
}

void drawPadlock(S32 x, S32 y)
{
    // The body is 9 wide and 7 high. The shackle rises 5 above it, set in by 2 on both sides.
    drawHollowRect(x, y + 6, x + 9, y + 13);
    drawRect(x + 2, y + 6, x + 7, y + 1, GL_LINE_STRIP);
}
} // namespace

// Uses the same width and height as render, so the area that reacts is the box that is drawn.
// Change both together. The edges count as inside.
bool QueryServersUserInterface::Button::contains(S32 mouseX, S32 mouseY) const
{
    const S32 width = getStringWidth(ButtonTextSize, label) + 2 * ButtonMargin;
    return mouseX >= x && mouseX <= x + width && mouseY >= y && mouseY <= y + ButtonTextSize + 2 * ButtonMargin;
}

void QueryServersUserInterface::Button::render(bool hover) const
{
    const S32 width = getStringWidth(ButtonTextSize, label) + 2 * ButtonMargin;
    const Color &color = hover ? Colors::yellow : Colors::white;
    drawFilledCutCornerBox(x, y, x + width, y + ButtonTextSize + 2 * ButtonMargin, ButtonCornerInset, BlackColor,
                           1, color);
    glColor(color);
    drawString(x + ButtonMargin, y + ButtonMargin, ButtonTextSize, label);
}

void QueryServersUserInterface::renderBanner(S32 width) const
{
    glColor(BlackColor);
    drawFilledRect(0, 0, width, BannerHeight);
    glColor(Colors::green);
    drawCenteredString(TitleTop, TitleSize, "VANTREL GAME LOBBY");
    glColor(Colors::white);
    drawStringf(BannerTextX, BannerTextY, SmallTextSize, "SERVERS: %d", S32(mServers.size()));
    // Pages are counted from 0 but shown from 1: 25 servers at 10 a page give a last page of 2, so
    // the first page reads "PAGE 1/3".
    drawStringfr(width - BannerTextX, BannerTextY, SmallTextSize, "PAGE %d/%d", mPage + 1, getLastPage() + 1);

    // A single page needs no buttons. onClick makes the same test, so hidden buttons don't react.
    if (getLastPage() == 0) return;
    const Point &mouse = screenInfo().getMousePos();
    // After a key press the pointer no longer lights a button, even when it rests on one.
    for (const Button &button : mButtons)
        button.render(mMouseUsed && button.contains(S32(mouse.x), S32(mouse.y)));
}

std::string QueryServersUserInterface::getMasterStatusLine() const
{
    if (isMasterConnected()) return "Connected to " + mClientGame->getConnectionToMaster()->getMasterName();
    // mRecentServersUsed is set even when there were no stored servers to ping, so the list itself
    // has to be checked before the line claims to use it.
    const GameSettings *settings = getSettings();
    if (mRecentServersUsed && settings && !settings->getIniSettings().recentForeignServers.empty())
        return "Couldn't connect to Master Server - Using server list from last successful connect.";
    return "Couldn't connect to Master Server - Firewall issues? Do you have the latest version?";
}

void QueryServersUserInterface::renderMasterLine() const
{
    glColor(isMasterConnected() ? LightBlue : Colors::red);
    drawCenteredString(MasterStatusTop, SmallTextSize, getMasterStatusLine().c_str());
}

void QueryServersUserInterface::renderChatPane(S32 width, S32 height) const
{
    const S32 dividerY = getDividerY();
    glColor(Colors::white);
    drawHorizLine(PaneMargin, width - PaneMargin, dividerY);
    // Dragging the divider down can make mChatLines negative. Without the max the cast to unsigned
    // would ask for a huge number of lines.
    renderMessages(dividerY + MessagesDrop, U32(std::max(mChatLines, 0)));
    // These two hang from the bottom of the canvas, so moving the divider changes only the room
    // for messages.
    renderMessageComposition(height - CompositionRise);
    renderChatters(PaneMargin, height - ChattersRise);
}

void QueryServersUserInterface::renderRow(const ServerRef &row, S32 y, bool selected) const
{
    // The description goes in one fixed place under the last row slot, whichever row is selected.
    // Its colour follows the search: white for a new row, yellow once information has come, red
    // after a timeout.
    if (selected)
    {
        glColor(row.msgColor);
        drawString(PaneMargin, getRowsPerPage() * ServerRowHeight + FirstRowY, DescrSize, row.serverDescr.c_str());
    }
    glColor(Colors::white);
    drawString(getColumns()[ColumnName].xStart, y, RowTextSize,
               fitText(row.serverName, RowTextSize, NameWidth).c_str());

    // A row that timed out may still hold flags from an earlier reply, so both marks check this
    // first. The order of the marks matches statusRank, which keeps the sorted column in step with
    // what is shown.
    const bool unknown = row.pingTimedOut || !row.infoReceived;
    glColor(Colors::green);
    if (unknown)
        drawString(StatX, y + MarkDrop, RowTextSize, "?");
    else if (row.test)
        drawString(StatX, y + MarkDrop, RowTextSize, "T");
    else if (row.dedicated)
        drawString(StatX, y + MarkDrop, RowTextSize, "D");
    if (unknown)
        drawString(LockX, y + MarkDrop, RowTextSize, "?");
    else if (row.passwordRequired)
        drawPadlock(LockX, y + MarkDrop);

    glColor(pingColor(row.pingTime));
    drawStringf(PingX, y, RowTextSize, "%d", S32(row.pingTime));
    const Color color = playersColor(row);
    glColor(color);
    drawStringf(PlayersX, y, RowTextSize, "%d", row.playerCount);
    // The capacity is drawn at half brightness in the same colour, so the current count stands out
    // beside it.
    glColor(color * 0.5f);
    drawStringf(MaxPlayersX, y, RowTextSize, "/%d", row.maxPlayers);
    glColor(color);
    drawStringf(BotsX, y, RowTextSize, "%d", row.botCount);
    glColor(Colors::white);
    drawString(AddressX, y, RowTextSize, row.serverAddress.toString());
}

void QueryServersUserInterface::renderRows(S32 width)
{
    if (mServers.empty()) return;
    S32 selected = getSelectedIndex();
    // The selected id may belong to a row that has gone. The first row is then adopted, and stored
    // so that keys and Enter start from it; this is why the method isn't const.
    if (selected < 0)
    {
        selected = 0;
        mSelectedId = mServers.front().id;
    }
    const S32 rows = getRowsPerPage();
    // For example, 25 servers at 10 a page on page 2 give rows 20 up to, but not including,
    // min(30, 25) = 25.
    const S32 first = mPage * rows;
    const S32 last = std::min(first + rows, S32(mServers.size()));
    // The selected row may be on another page, in which case no highlight is drawn.
    if (selected >= first && selected < last)
    {
        // Grey tells the player that Enter will send the typed chat line and not join, as onClick
        // decides.
        const bool grey = hasTextToSend() && !mMouseUsed;
        const S32 top = HighlightTop + ServerRowHeight * (selected - first);
        drawMenuItemHighlight(0, top, width, top + ServerRowHeight, grey);
    }
    for (S32 i = first; i < last; i++)
        renderRow(mServers[size_t(i)], FirstRowY + ServerRowHeight * (i - first), i == selected);
}

void QueryServersUserInterface::renderColumnHeaders(S32 width) const
{
    const std::vector<ColumnInfo> &columns = getColumns();
    const S32 bottom = getRowsPerPage() * ServerRowHeight + FirstRowY;
    glColor(Colors::gray70);
    // Starts at 1 because the first column has no separator on its left.
    for (size_t i = 1; i < columns.size(); i++)
        drawVertLine(columns[i].xStart - ColumnLineInset, HeaderLineTop, bottom);
    drawHorizLine(0, width, HeaderLineTop);
    drawHorizLine(0, width, HeaderLineBottom);

    // Gives a column's box, one pixel inside its separators. STAT starts at 400 and PING at 449,
    // so the lines stand at 396 and 445 and the box runs from 397 to 444. The outer columns stop
    // one pixel from the canvas edge.
    auto cell = [&](size_t i, S32 &x1, S32 &x2) {
        x1 = i == 0 ? 1 : columns[i].xStart - 3;
        x2 = i + 1 < columns.size() ? columns[i + 1].xStart - 5 : width - 1;
    };
    S32 x1 = 0, x2 = 0;
    cell(size_t(mSortColumn), x1, x2);
    // The sort column's filled box comes before the names, which it would otherwise cover.
    drawFilledRect(x1, HeaderLineTop, x2, HeaderLineBottom, Colors::gray20, Colors::white);
    glColor(Colors::white);
    for (const ColumnInfo &column : columns)
        drawString(column.xStart, HeaderTextY, RowTextSize, column.name);
    // The sort column already has a box, so the outline is only for another column under the
    // pointer or reached by keys.
    if (mHighlightedColumn != mSortColumn)
    {
        cell(size_t(mHighlightedColumn), x1, x2);
        glColor(Colors::white);
        drawHollowRect(x1, HeaderLineTop, x2, HeaderLineBottom);
    }
}

void QueryServersUserInterface::renderNoServersBox(S32 width, S32 height) const
{
    std::vector<const char *> lines;
    if (isMasterConnected() && mReceivedListFromMaster)
        lines = {"There are currently no games online.", "Why don't you host one?"};
    else if (!isMasterConnected())
        lines = {mRecentServersUsed ? "Unable to connect to master" : "Contacting master server..."};
    // Connected but still waiting for the master's list: it is too early to say that there are no
    // games.
    if (lines.empty()) return;

    S32 textWidth = 0;
    for (const char *line : lines)
        textWidth = std::max(textWidth, getStringWidth(BoxTextSize, line));
    const S32 n = S32(lines.size());
    // With chat shown the box follows the divider: a divider at 487 gives (974 - 174) / 5 + 112 =
    // 272.
    S32 centre = mShowChat ? (2 * getDividerY() - 174) / 5 + 112 : height / 2;
    // Keeps the text's middle at the same height for one or two lines: two shift by 0, one by (25
    // - 50) / 2 = -12.
    centre += (BoxLineStep * n - 50) / 2;
    drawFilledCutCornerBox((width - textWidth) / 2 - BoxPadding, centre - BoxLineStep * n - BoxPadding,
                           (width + textWidth) / 2 + BoxPadding, centre + BoxPadding, BoxCornerInset, DarkRed, 1,
                           Colors::red);
    glColor(Colors::white);
    drawCenteredString(centre - BoxLineStep * n, BoxTextSize, lines[0]);
    if (n > 1) drawCenteredString(centre - BoxLineStep, BoxTextSize, lines[1]);
}

void QueryServersUserInterface::render()
{
    const S32 width = screenInfo().getGameCanvasWidth();
    const S32 height = screenInfo().getGameCanvasHeight();
    renderBanner(width);
    // Has to follow the banner, whose black rectangle covers the strip this line is written in.
    renderMasterLine();
    if (mShowChat) renderChatPane(width, height);
    glColor(Colors::white);
    drawCenteredString(getDividerY() - InstructionsRise, InstructionsSize,
                       "UP, DOWN to select, ENTER to join | Click on column to sort | ESC exits");
    // The rows come before the headers and may settle the selection. The box for an empty list is
    // drawn last, on top of the table's lines.
    renderRows(width);
    renderColumnHeaders(width);
    if (mServers.empty()) renderNoServersBox(width, height);
}

} // namespace Vyn
