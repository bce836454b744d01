// The server browser's search and input: rows and their replies, the
// per-frame state machine, sorting, paging, selection and joining.
#include "client/QueryServersUserInterface.h"

#include "client/ChatUserInterface.h"
#include "client/ClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "core/StringUtils.h"
#include "game/GameNetInterface.h"
#include "game/MasterServerConnection.h"
#include "game/NameToAddressThread.h"
#include "media/Cursor.h"
#include "media/VideoSystem.h"
#include "tnl/tnlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace Vyn
{

namespace
{
// Has to equal the number of entries in getColumns, since the mouse code indexes that table up to
// this count.
constexpr S32 ColumnCount = 5;
constexpr S32 ButtonY = 34;
constexpr S32 PrevButtonX = 15;
constexpr S32 NextButtonRight = 65; // from the canvas's right edge
constexpr S32 MouseRowOffset = 85;
constexpr S32 ChatCommandPrefixLength = 9; // "/connect "
constexpr S32 ChatPaneMargin = 22;

const ScreenInfo &screenInfo()
{
    return VideoSystem::getScreenInfo();
}

S32 canvasHeight()
{
    return screenInfo().getGameCanvasHeight();
}

S32 mouseY()
{
    return S32(screenInfo().getMousePos().y);
}

// Unknown, test, dedicated, other: the status column's order.
S32 statusRank(const ServerRef &row)
{
    // Tested first because a row that timed out can still carry the test and dedicated flags of an
    // earlier reply.
    if (row.pingTimedOut || !row.infoReceived) return 0;
    if (row.test) return 1;
    if (row.dedicated) return 2;
    return 3;
}

// Negative, zero or positive as a sorts before, with or after b.
S32 compareRows(const ServerRef &a, const ServerRef &b, S32 column)
{
    // Compares and doesn't subtract, so unsigned values such as ping times can't wrap round.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column)
    {
    case ColumnName:
        // Letter case is ignored, so "Arena" and "arena" tie here and the row id decides.
        return strcasecmp(a.serverName.c_str(), b.serverName.c_str());
    case ColumnStat:
        return order(statusRank(a), statusRank(b));
    case ColumnPing:
        return order(a.pingTime, b.pingTime);
    case ColumnPlayers:
        // Equal player counts go by capacity: 4 of 8 sorts before 4 of 16.
        if (a.playerCount != b.playerCount) return order(a.playerCount, b.playerCount);
        return order(a.maxPlayers, b.maxPlayers);
    case ColumnAddress:
        if (a.serverAddress.netNum[0] != b.serverAddress.netNum[0])
            return order(a.serverAddress.netNum[0], b.serverAddress.netNum[0]);
        return order(a.serverAddress.port, b.serverAddress.port);
    default:
        return 0;
    }
}

// A column read from the settings may lie outside the table, and the drawing code uses it as an
// index.
S32 clampColumn(S32 column)
{
    return std::clamp(column, S32(ColumnName), S32(ColumnCount - 1));
}
} // namespace

const std::vector<ColumnInfo> &QueryServersUserInterface::getColumns()
{
    // Must stay in ascending order of x: the header boxes end at the next column's start, and the
    // mouse code takes the last column that starts left of the pointer.
    static const std::vector<ColumnInfo> columns = {
        {"SERVER NAME", 3}, {"STAT", 400}, {"PING", 449}, {"PLAYERS BOTS", 493}, {"ADDRESS", 616},
    };
    return columns;
}

QueryServersUserInterface::QueryServersUserInterface(UIClientGame *game)
    : UserInterface(game), AbstractChat(dynamic_cast<ClientGame *>(game)), mClientGame(mChatGame),
      mClock([] { return TNL::getRealMilliseconds(); })
{
    // Without settings the members keep their defaults.
    if (GameSettings *settings = getSettings())
    {
        mSortColumn = clampColumn(settings->getQueryServerSortColumn());
        mSortAscending = settings->getQueryServerSortAscending();
    }
    // Makes the first click on the stored sort column flip its direction, as it would have done
    // before the restart.
    mLastSortColumn = mSortColumn;
    mHighlightedColumn = mSortColumn;
    const S32 width = screenInfo().getGameCanvasWidth();
    mButtons = {{"PREV", PrevButtonX, ButtonY, &QueryServersUserInterface::prevPage},
                {"NEXT", width - NextButtonRight, ButtonY, &QueryServersUserInterface::nextPage}};
}

// Defined here, where NameToAddressThread is a complete type, because destroying the unique_ptr
// that holds the lookup needs it.
QueryServersUserInterface::~QueryServersUserInterface() = default;

// ---- rows ----

bool QueryServersUserInterface::isMasterConnected() const
{
    MasterServerConnection *master = mClientGame ? mClientGame->getConnectionToMaster() : nullptr;
    return master && master->isConnected();
}

// Returns 0 without a client, which can't exceed the limit for falling back on the recent servers.
U32 QueryServersUserInterface::getTimeUnconnectedToMaster() const
{
    return mClientGame ? mClientGame->getTimeUnconnectedToMaster() : 0;
}

bool QueryServersUserInterface::hasRoomForRow() const
{
    return mServers.size() < MaxServerRows;
}

ServerRef *QueryServersUserInterface::findRow(const TNL::Address &address)
{
    for (ServerRef &row : mServers)
        if (row.serverAddress == address) return &row;
    return nullptr;
}

ServerRef &QueryServersUserInterface::addRow(const TNL::Address &address, bool fromMaster)
{
    // The reference is good only until mServers next grows or shrinks, so callers fill the row in
    // straight away.
    ServerRef &row = mServers.emplace_back();
    // Ids go up and aren't handed out again when a row is removed or the search restarts, so
    // mSelectedId can't come to mean a different server.
    row.id = ++mLastUsedServerId;
    row.serverAddress = address;
    row.isFromMaster = fromMaster;
    row.msgColor = Colors::white;
    return row;
}

void QueryServersUserInterface::removeRow(size_t index)
{
    // The last row moves into the gap. A loop that removes rows must therefore run from the end,
    // so that the row moved in is one it has already visited.
    mServers[index] = mServers.back();
    mServers.pop_back();
}

void QueryServersUserInterface::sendPing(const TNL::Address &address, const TNL::Nonce &nonce)
{
    if (mClientGame) mClientGame->getNetInterface()->sendPing(address, nonce);
}

// ---- the search ----

void QueryServersUserInterface::resetSearch()
{
    // The rows and the counts of outstanding requests start again together, as the counts refer to
    // those rows.
    mServers.clear();
    mPendingPings = 0;
    mPendingQueries = 0;
    mSentJoinGlobalChat = false;
    mRecentServersUsed = false;
    mReceivedListFromMaster = false;
    // A new nonce means that replies to the previous search's pings are no longer taken for this
    // one's.
    mBroadcastNonce.getRandom();
    // Keeps the time spent away from this screen out of the first step of the master timer.
    mLastIdleTime = now();
    contactServerSources();
}

void QueryServersUserInterface::contactServerSources()
{
    // These pings share one nonce and have no rows yet, so the time is kept here for onPingReply
    // to measure from.
    mBroadcastTime = now();
    GameSettings *settings = getSettings();
    if (settings)
    {
        for (const std::string &text : settings->getIniSettings().alwaysPingList)
        {
            const TNL::Address address(text);
            if (address.isValid()) sendPing(address, mBroadcastNonce);
        }
        if (getTimeUnconnectedToMaster() > RecentServersAfterMs)
        {
            for (const std::string &text : settings->getIniSettings().recentForeignServers)
            {
                const TNL::Address address(text);
                if (address.isValid()) sendPing(address, mBroadcastNonce);
            }
            // Set even when the stored list is empty. Otherwise idle would see the limit passed
            // and contact the sources again every frame.
            mRecentServersUsed = true;
        }
    }

    if (isMasterConnected())
    {
        MasterServerConnection *master = mClientGame->getConnectionToMaster();
        // This method runs again on each requery, but the chat needs joining only once per search.
        if (!mSentJoinGlobalChat)
        {
            master->c2mJoinGlobalChat();
            mSentJoinGlobalChat = true;
        }
        master->beginServerQuery();
        // Keeps idle from sending another query when the timer runs out before
        // gotServerListFromMaster has been called.
        mWaitingForMaster = true;
    }
    else
    {
        mMasterTimer.reset(MasterRetryMs);
        mWaitingForMaster = false;
    }
}

// The nonce tells two kinds of reply apart. One to the shared nonce comes from a server without a
// row and creates it, already past the ping stage. Any other must belong to a row that is waiting
// for exactly this ping.
void QueryServersUserInterface::onPingReply(const TNL::Address &address, const TNL::Nonce &nonce, U32 token)
{
    if (mBroadcastNonce.isValid() && nonce == mBroadcastNonce)
    {
        // A server can answer more than once, or be listed by the master already; its address gets
        // one row.
        if (findRow(address) || !hasRoomForRow()) return;
        ServerRef &row = addRow(address, false);
        row.state = ServerReceivedPing;
        row.pingTime = now() - mBroadcastTime;
        // The row keeps the shared nonce, because its query is sent with it and onServerInfo
        // matches the answer by it.
        row.nonce = nonce;
        row.identityToken = token;
        row.serverName = "LAN Server";
        row.serverDescr = "LAN Server -- attempting to connect";
    }
    else
    {
        for (ServerRef &row : mServers)
        {
            // The state check drops duplicates and replies that come after expireReplies has given
            // up, so mPendingPings goes down once for each ping.
            if (row.nonce != nonce || row.serverAddress != address || row.state != ServerSentPing) continue;
            row.pingTime = now() - row.lastSendTime;
            row.identityToken = token;
            row.state = ServerReceivedPing;
            mPendingPings--;
            break;
        }
    }
    mNeedsSort = true;
}

void QueryServersUserInterface::onServerInfo(const TNL::Address &address, const TNL::Nonce &nonce,
                                             const std::string &name, const std::string &description,
                                             U32 playerCount, U32 maxPlayers, U32 botCount, bool dedicated,
                                             bool test, bool passwordRequired)
{
    // Only the row whose query is still outstanding takes the answer. A late or repeated one finds
    // no match and changes neither the row nor the count.
    for (ServerRef &row : mServers)
    {
        if (row.nonce != nonce || row.serverAddress != address || row.state != ServerSentQuery) continue;
        const U32 time = now();
        row.playerCount = S32(playerCount);
        row.maxPlayers = S32(maxPlayers);
        row.botCount = S32(botCount);
        row.dedicated = dedicated;
        row.test = test;
        row.passwordRequired = passwordRequired;
        if (!row.isFromMaster) row.pingTimedOut = false;
        // Gives the next refresh its full number of attempts.
        row.sendCount = 0;
        row.infoReceived = true;
        row.serverName = name.substr(0, ServerNameKept);
        row.serverDescr = description.substr(0, ServerDescrKept);
        row.msgColor = Colors::yellow;
        // The query's round trip becomes the new ping time. It has to be read before lastSendTime
        // is overwritten on the next line, which starts the wait that refreshRows measures.
        row.pingTime = time - row.lastSendTime;
        row.lastSendTime = time;
        row.state = ServerReceivedQuery;
        mPendingQueries--;
        break;
    }
    mNeedsSort = true;
}

void QueryServersUserInterface::gotServerListFromMaster(const TNL::Vector<TNL::IPAddress> &list)
{
    mReceivedListFromMaster = true;
    auto listed = [&](const TNL::Address &address) {
        return std::find(list.begin(), list.end(), address.toIPAddress()) != list.end();
    };
    // Only rows that came from the master can be dropped by its list; those found by direct ping
    // stay. Runs from the end because removeRow moves the last row into the gap.
    for (size_t i = mServers.size(); i-- > 0;)
        if (mServers[i].isFromMaster && (list.empty() || !listed(mServers[i].serverAddress))) removeRow(i);

    GameSettings *settings = getSettings();
    // An empty list leaves the stored servers alone, so there is still something to fall back on
    // when the master can't be reached.
    if (!list.empty() && settings)
    {
        std::vector<std::string> &recent = settings->getIniSettings().recentForeignServers;
        recent.clear();
        for (const TNL::IPAddress &address : list)
            if (recent.size() < MaxServerRows) recent.push_back(TNL::Address(address).toString());
    }

    for (const TNL::IPAddress &ip : list)
    {
        const TNL::Address address(ip);
        // A server already in the table keeps its row, with its state and the information received
        // so far.
        if (!address.isValid() || findRow(address)) continue;
        if (!hasRoomForRow()) break;
        ServerRef &row = addRow(address, true);
        row.nonce.getRandom();
        row.serverName = "Internet Server";
        row.serverDescr = "Internet Server -- attempting to connect";
        mNeedsSort = true;
    }
    // The wait for the next query starts when the answer arrives, not when the question was sent.
    mMasterTimer.reset(MasterRequeryMs);
    mWaitingForMaster = false;
}

// ---- the idle step ----

void QueryServersUserInterface::expireReplies(U32 time)
{
    for (ServerRef &row : mServers)
    {
        // Unsigned subtraction stays right when the clock wraps: sent at 4294967290 and checked at
        // 10 gives 16 ms.
        if (time - row.lastSendTime <= ServerReplyTimeoutMs) continue;
        // A row without an answer goes back one stage, where sendPings or sendQueries will pick it
        // up again, and its place among the outstanding requests is freed.
        if (row.state == ServerSentPing)
        {
            row.state = ServerStart;
            mPendingPings--;
        }
        else if (row.state == ServerSentQuery)
        {
            row.state = ServerReceivedPing;
            mPendingQueries--;
        }
    }
}

void QueryServersUserInterface::sendPings(U32 time)
{
    if (mPendingPings >= MaxPendingPings) return;
    for (ServerRef &row : mServers)
    {
        if (row.state != ServerStart) continue;
        row.sendCount++;
        row.pingTimedOut = false;
        // Counted before the test, so a row gets ServerSendAttempts tries, and the visit after the
        // last one gives up on it.
        if (row.sendCount <= ServerSendAttempts)
        {
            row.state = ServerSentPing;
            row.lastSendTime = time;
            // Each try has its own nonce. A late answer to an earlier try then doesn't match and
            // can't give a ping time that is too short.
            row.nonce.getRandom();
            sendPing(row.serverAddress, row.nonce);
            if (++mPendingPings >= MaxPendingPings) return;
        }
        else
        {
            row.pingTime = TimedOutPingTime;
            row.serverName = "Ping Timed Out";
            row.serverDescr = "No information: Server not responding to pings";
            row.msgColor = Colors::red;
            row.playerCount = row.maxPlayers = row.botCount = 0;
            // Parks the row as if it had been answered, so it rests for the refresh interval. With
            // pingTimedOut set, refreshRows then starts it again from the ping.
            row.state = ServerReceivedQuery;
            row.pingTimedOut = true;
            mNeedsSort = true;
        }
    }
}

void QueryServersUserInterface::sendQueries(U32 time)
{
    // Runs from the end because removeRow may be called on the way. It stops as soon as enough
    // queries are outstanding, and the rows left over get their turn in a later frame.
    for (size_t i = mServers.size(); i-- > 0 && mPendingQueries < MaxPendingQueries;)
    {
        ServerRef &row = mServers[i];
        if (row.state != ServerReceivedPing) continue;
        // Pings and queries share this count. If the second ping was the one answered, the first
        // query is already attempt 3.
        row.sendCount++;
        if (row.sendCount <= ServerSendAttempts)
        {
            row.state = ServerSentQuery;
            row.lastSendTime = time;
            if (mClientGame)
                mClientGame->getNetInterface()->sendQuery(row.serverAddress, row.nonce, row.identityToken);
            mPendingQueries++;
        }
        else if (row.isFromMaster)
        {
            // A server on the master's list keeps its row when queries fail. One found by direct
            // ping is removed, and comes back if it answers a later ping with the shared nonce.
            row.serverName = "Query Timed Out";
            row.serverDescr = "No information: Server not responding to status query";
            row.msgColor = Colors::red;
            row.playerCount = row.maxPlayers = row.botCount = 0;
            row.state = ServerStart;
            mNeedsSort = true;
        }
        else
            removeRow(i);
    }
}

void QueryServersUserInterface::refreshRows(U32 time)
{
    for (ServerRef &row : mServers)
    {
        if (row.state != ServerReceivedQuery || time - row.lastSendTime <= ServerRefreshMs) continue;
        row.sendCount = 0;
        // A server that answered last time is queried straight away, since its nonce and token are
        // still held; one that timed out has to answer a ping first.
        row.state = row.pingTimedOut ? ServerStart : ServerReceivedPing;
    }
}

void QueryServersUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    const U32 time = now();
    // Goes first so that the places freed by lost replies can be used in the same frame. Rows that
    // refreshRows restarts are sent in the next one.
    expireReplies(time);
    sendPings(time);
    sendQueries(time);
    refreshRows(time);

    // The timer is driven by the same clock as the row timeouts, not by timeDelta.
    const bool expired = mMasterTimer.update(time - mLastIdleTime);
    mLastIdleTime = time;
    // The second case doesn't wait for the timer: it brings in the recent servers as soon as the
    // master has been out of reach for long enough.
    if ((expired && !mWaitingForMaster) ||
        (!mRecentServersUsed && getTimeUnconnectedToMaster() > RecentServersAfterMs))
        contactServerSources();

    // Rows may have gone since the last frame, leaving the current page past the end of the list.
    repairPage();
    // The reply handlers only set the flag, so many replies in one frame cost a single sort here.
    if (mNeedsSort)
    {
        sortServers();
        mNeedsSort = false;
    }
    finishConnectLookup();
}

void QueryServersUserInterface::onActivate()
{
    resetSearch();
    mItemSelectedWithMouse = false;
    mMouseUsed = false;
    mDraggingDivider = false;
    mPage = 0;
    mHighlightedColumn = mSortColumn;
    setPlayersInGlobalChat({});
    mConnectWanted.reset(); // a lookup still running is dropped when it ends
}

// ---- the table ----

void QueryServersUserInterface::sortServers()
{
    const S32 column = mSortColumn;
    // The row id settles ties, so a pass after every reply keeps the order.
    std::sort(mServers.begin(), mServers.end(), [column](const ServerRef &a, const ServerRef &b) {
        const S32 order = compareRows(a, b, column);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    // The ids make the ascending order complete, so descending is its exact mirror, ties included.
    if (!mSortAscending) std::reverse(mServers.begin(), mServers.end());
}

void QueryServersUserInterface::sortSelected()
{
    // The selection keeps its place in the table, not its server: with row 4 selected, whichever
    // server the sort puts at 4 is selected afterwards.
    const S32 remembered = mServers.empty() ? -1 : getSelectedIndex();
    mSortColumn = clampColumn(mHighlightedColumn);
    // Choosing the same column again flips the direction; a different column starts ascending.
    if (mSortColumn == mLastSortColumn)
        mSortAscending = !mSortAscending;
    else
    {
        mSortAscending = true;
        mLastSortColumn = mSortColumn;
    }
    sortServers();
    if (remembered >= 0 && remembered < S32(mServers.size())) mSelectedId = mServers[size_t(remembered)].id;
    if (GameSettings *settings = getSettings()) settings->setQueryServerSortColumn(mSortColumn, mSortAscending);
}

S32 QueryServersUserInterface::getRowsPerPage() const
{
    // At least 1 even on a very low canvas, because the paging code divides by this.
    return mShowChat ? mTopAreaRows : std::max((canvasHeight() - DividerBase) / ServerRowHeight, 1);
}

S32 QueryServersUserInterface::getLastPage() const
{
    // Counted from 0: 20 servers at 10 a page give (20 - 1) / 10 = 1, and 21 give 2.
    return mServers.empty() ? 0 : (S32(mServers.size()) - 1) / getRowsPerPage();
}

S32 QueryServersUserInterface::getDividerY() const
{
    return mShowChat ? getRowsPerPage() * ServerRowHeight + DividerBase : canvasHeight();
}

// In mouse mode the row is worked out from the pointer on every call, so it stays under the
// pointer when the table is sorted again. Otherwise the selected id is looked up, which follows
// the server wherever it moves. Returns -1 for an empty table, a page past the end or an id that
// has gone.
S32 QueryServersUserInterface::getSelectedIndex() const
{
    const S32 count = S32(mServers.size());
    const S32 first = mPage * getRowsPerPage();
    if (count == 0 || first >= count) return -1;
    if (mItemSelectedWithMouse)
    {
        const S32 index = first + S32(std::floor(F32(mouseY() - MouseRowOffset) / ServerRowHeight));
        // The inner clamp keeps to the list, the outer one to the page. With 12 servers at 10 a
        // page, pointing at the sixth slot of page 1 gives 15, which becomes 11, the last server.
        return std::clamp(std::clamp(index, 0, count - 1), first, first + getRowsPerPage() - 1);
    }
    for (S32 i = 0; i < count; i++)
        if (mServers[size_t(i)].id == mSelectedId) return i;
    return -1;
}

void QueryServersUserInterface::repairPage()
{
    // With 10 a page on page 2, dropping from 21 servers to 20 makes 2 * 10 >= 20 true, so page 1
    // is shown.
    while (mPage > 0 && mPage * getRowsPerPage() >= S32(mServers.size()))
        mPage--;
}

void QueryServersUserInterface::moveToPage(S32 page)
{
    const S32 rows = getRowsPerPage();
    // Read before mPage changes, because the selected index in mouse mode depends on the page.
    const S32 selected = getSelectedIndex();
    const S32 position = selected >= 0 ? selected % rows : 0;
    mPage = page;
    if (mServers.empty()) return;
    // Keeps the place within the page, as far as the new page reaches. From row 17 of 25 at 10 a
    // page, going to page 2 gives min(20 + 7, 24) = 24.
    const S32 target = std::min(mPage * rows + position, S32(mServers.size()) - 1);
    mSelectedId = mServers[size_t(target)].id;
}

void QueryServersUserInterface::prevPage()
{
    moveToPage(mPage > 0 ? mPage - 1 : getLastPage());
}

void QueryServersUserInterface::nextPage()
{
    moveToPage(mPage < getLastPage() ? mPage + 1 : 0);
}

// The index must be that of an existing row. Leaving mouse mode is what makes the stored id count;
// otherwise getSelectedIndex would go on reading the pointer.
void QueryServersUserInterface::selectRow(S32 index)
{
    mPage = index / getRowsPerPage();
    Cursor::hideCursor();
    mItemSelectedWithMouse = false;
    mSelectedId = mServers[size_t(index)].id;
}

// ---- input ----

bool QueryServersUserInterface::isOverDivider(S32 y) const
{
    return mShowChat && std::abs(y - getDividerY()) <= DividerGrabPx;
}

bool QueryServersUserInterface::onKeyDown(InputCode code)
{
    // Joystick buttons are turned into navigation keys first, so the cases below serve both.
    code = InputCodeManager::joystickToNavigationKey(code);
    mMouseUsed = InputCodeManager::isMouseCode(code);
    mDraggingDivider = false;

    UIManager *manager = getUIManager();
    if (checkInputCode(BINDING_OUTOFGAMECHAT, code))
    {
        mShowChat = !mShowChat;
        if (mShowChat && manager) manager->activate<ChatUserInterface>();
        return true;
    }
    if (UserInterface::onKeyDown(code)) return true;

    const S32 count = S32(mServers.size());
    switch (code)
    {
    case KEY_LEFT:
        // The arrows only move the outline; the table is sorted by a click in the header.
        mHighlightedColumn = std::max(mHighlightedColumn - 1, 0);
        return true;
    case KEY_RIGHT:
        mHighlightedColumn = std::min(mHighlightedColumn + 1, ColumnCount - 1);
        return true;
    case KEY_ENTER:
    case MOUSE_LEFT:
        onClick(code);
        return true;
    case KEY_ESCAPE:
        playBoop();
        leaveGlobalChat();
        if (manager) manager->returnToPreviousScreen();
        return true;
    case KEY_UP:
    case KEY_DOWN:
        if (count == 0) return true;
        {
            const S32 selected = getSelectedIndex();
            if (code == KEY_UP)
                selectRow(selected <= 0 ? count - 1 : selected - 1);
            else
                selectRow(selected < 0 || selected >= count - 1 ? 0 : selected + 1);
        }
        return true;
    case KEY_PAGEUP:
    case KEY_PAGEDOWN:
        if (count == 0) return true;
        code == KEY_PAGEUP ? prevPage() : nextPage();
        Cursor::hideCursor();
        mItemSelectedWithMouse = false;
        return true;
    default:
        // Keys the table has no use for go to the chat line.
        return mLineEditor.handleKey(code);
    }
}

// Serves both Enter and the left button. A click is sorted out by height: paging buttons, header,
// divider, empty space below the rows. Only what is left over joins, so the order of the tests
// matters. Enter sends the chat line if there is one and joins otherwise.
void QueryServersUserInterface::onClick(InputCode code)
{
    if (code == MOUSE_LEFT)
    {
        const S32 y = mouseY();
        const S32 x = S32(screenInfo().getMousePos().x);
        if (y >= HeaderTop && y < HeaderBottom)
        {
            sortSelected();
            return;
        }
        if (y < HeaderTop)
        {
            if (getLastPage() > 0)
                for (const Button &button : mButtons)
                    if (button.contains(x, y)) (this->*button.onClick)();
            return;
        }
        if (isOverDivider(y))
        {
            mDraggingDivider = true;
            return;
        }
        // Limits the area that joins to the rows present: with 3 servers and 10 rows a page it
        // ends min(4, 12) = 4 row heights below the header's top.
        const S32 drawnRows = std::min(S32(mServers.size()) + 1, getRowsPerPage() + 2);
        if (y > HeaderTop + ServerRowHeight * drawnRows) return;
    }
    else if (hasTextToSend())
    {
        issueChat();
        return;
    }
    joinSelectedServer();
}

void QueryServersUserInterface::joinSelectedServer()
{
    const S32 index = getSelectedIndex();
    if (index < 0 || !mClientGame) return;
    // A copy, because mServers is cleared below while the name and address are still needed.
    const ServerRef row = mServers[size_t(index)];
    leaveGlobalChat();
    const bool neverDirect = getSettings() && getSettings()->getIniSettings().neverConnectDirect;
    // A server from the master's list is joined through the master when the settings forbid direct
    // connections or when it hasn't answered a query itself. One found by direct ping is joined
    // directly.
    const bool viaMaster = row.isFromMaster && (neverDirect || !row.infoReceived);
    mLastSelectedServer = row;
    mServers.clear();
    mClientGame->setRequestedServerName(row.serverName);
    mClientGame->joinRemoteGame(row.serverAddress, viaMaster);
}

void QueryServersUserInterface::onKeyUp(InputCode code)
{
    if (!mDraggingDivider) return;
    if (SDL_Cursor *cursor = Cursor::getDefault()) SDL_SetCursor(cursor);
    mDraggingDivider = false;
}

void QueryServersUserInterface::onTextInput(char ch)
{
    if (ch) mLineEditor.addChar(ch);
}

void QueryServersUserInterface::updateCursor(S32 y) const
{
    SDL_Cursor *cursor = isOverDivider(y) ? Cursor::getVerticalResize() : Cursor::getDefault();
    if (cursor) SDL_SetCursor(cursor);
}

void QueryServersUserInterface::onMouseMoved()
{
    UserInterface::onMouseMoved();
    // While the button is held, a move can only drag the divider; the outline and the selection
    // stay as they are.
    if (InputCodeManager::getState(MOUSE_LEFT))
    {
        onMouseDragged();
        return;
    }
    Cursor::showCursor();
    const Point &mouse = screenInfo().getMousePos();
    if (mouse.y >= HeaderTop && mouse.y < HeaderBottom)
    {
        mHighlightedColumn = 0;
        // The last column that starts left of the pointer wins: at x = 460 the columns at 3, 400
        // and 449 do, so PING is outlined.
        for (S32 i = 0; i < ColumnCount; i++)
            if (getColumns()[size_t(i)].xStart < mouse.x) mHighlightedColumn = i;
    }
    else
        mHighlightedColumn = mSortColumn;
    updateCursor(S32(mouse.y));
    mItemSelectedWithMouse = true;
    mMouseUsed = true;
}

void QueryServersUserInterface::onMouseDragged()
{
    if (!mDraggingDivider) return;
    // The reverse of getDividerY, so the divider moves in whole rows. Floor rounds down above the
    // base as well, where a plain cast would round towards zero.
    const S32 rows = S32(std::floor(F32(mouseY() - DividerBase) / ServerRowHeight));
    mTopAreaRows = std::clamp(rows, MinTopAreaRows, MaxTopAreaRows);
    // Has to come after mTopAreaRows is set, since getDividerY is computed from it.
    mChatLines = (canvasHeight() - getDividerY() - ChatPaneMargin) / ChatLineHeight - 1;
}

// ---- chat commands ----

void QueryServersUserInterface::addSystemLine(const std::string &text)
{
    newMessage("", text, false, true, true);
}

void QueryServersUserInterface::issueConnect(const std::string &line)
{
    // "/connect" alone is shorter than the prefix and gives an empty text; "/connect myhost" gives
    // "myhost".
    const std::string rest = line.size() > size_t(ChatCommandPrefixLength) ? line.substr(ChatCommandPrefixLength) : "";
    // Numbers and the named addresses need no lookup: they join at once. A
    // host name may take the resolver long, so it never holds the frame.
    TNL::Address address;
    if (address.setWithoutLookup(rest))
    {
        // Forgets any earlier host name, so a lookup still running can't start a second join when
        // it ends.
        mConnectWanted.reset();
        connectTo(address);
        return;
    }
    mConnectWanted = rest;
    // One lookup runs at a time. If one is busy, only the newest wanted text is kept, and
    // finishConnectLookup starts on it later.
    if (!mConnectLookup) startConnectLookup(rest);
}

void QueryServersUserInterface::startConnectLookup(const std::string &addressText)
{
    mConnectLookup = std::make_unique<NameToAddressThread>(addressText);
    mConnectLookup->start();
}

void QueryServersUserInterface::finishConnectLookup()
{
    // Called from idle, so it returns at once while the thread is still working and doesn't hold
    // the frame.
    if (!mConnectLookup || !mConnectLookup->isDone()) return;
    // Done: deleting it joins a thread that has already ended.
    const std::unique_ptr<NameToAddressThread> lookup = std::move(mConnectLookup);
    // The request was withdrawn, by an address that needed no lookup or by opening the screen
    // again, so the result is dropped.
    if (!mConnectWanted) return;
    // A newer "/connect" came while this one ran: that one is wanted.
    if (lookup->getAddressText() != *mConnectWanted) return startConnectLookup(*mConnectWanted);
    mConnectWanted.reset();
    if (!lookup->getAddress().isValid())
    {
        addSystemLine("INVALID ADDRESS");
        return;
    }
    connectTo(lookup->getAddress());
}

void QueryServersUserInterface::connectTo(TNL::Address address)
{
    // An address given without a port has 0 here and gets the game's usual one. The parameter is a
    // copy, so the caller's address is unchanged.
    if (address.port == 0) address.port = U16(DefaultGamePort);
    if (mClientGame) mClientGame->joinRemoteGame(address, false);
}

// The same command mutes and unmutes, depending on the current state. The name is the second word
// of the line, and the player has to be in the global chat in either case.
void QueryServersUserInterface::issueMute(const std::vector<std::string> &words)
{
    if (words.size() < 2)
        addSystemLine("USAGE: /mute <player name>");
    else if (!isPlayerInGlobalChat(words[1]))
        addSystemLine("PLAYER NOT FOUND");
    else if (mClientGame && mClientGame->isChatMuted(words[1]))
    {
        mClientGame->unmuteChat(words[1]);
        addSystemLine("PLAYER " + words[1] + " UN-MUTED");
    }
    else if (mClientGame)
    {
        mClientGame->muteChat(words[1]);
        addSystemLine("PLAYER " + words[1] + " MUTED");
    }
}

void QueryServersUserInterface::issueChat()
{
    const std::string line = mLineEditor.getString();
    const Words words = parseString(line);
    const std::string first = words.empty() ? "" : words[0];
    // The whole first word must match, so "/connected" is handed to the ordinary chat code.
    if (first == "/connect")
        issueConnect(line); // the line stays for another try
    else if (first == "/mute")
    {
        issueMute(words);
        clearChat();
    }
    else
        AbstractChat::issueChat();
}

} // namespace Vyn
