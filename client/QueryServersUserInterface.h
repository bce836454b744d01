// The game lobby: the servers of the master's list, of the always-pinged
// addresses (the local network) and, without a master, those remembered
// from its last list, each pinged and asked for its status; shown in a
// sortable, paged table above the lobby chat pane. Choosing a row joins the
// server, directly or through the master.
//
// Each row moves Start -> SentPing -> ReceivedPing -> SentQuery ->
// ReceivedQuery, falls back one step when no reply comes within the reply
// timeout, is declared timed out on its fourth attempt and is refreshed
// every RefreshMs. Replies are matched by nonce, address and state; those
// that match no row are ignored. The idle step runs the machine once a
// frame on the real-time clock, which tests may replace (setClock).
//
// Made on first use by the screen manager and kept; each activation starts
// a new search. Main thread only; drawing needs the video context.
#pragma once

#include "client/AbstractChat.h"
#include "client/ui/UserInterface.h"
#include "core/Timer.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlVector.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vyn
{

class NameToAddressThread;

enum ServerRefState : U32
{
    ServerStart = 0,
    ServerSentPing = 1,
    ServerReceivedPing = 2,
    ServerSentQuery = 3,
    ServerReceivedQuery = 4,
};

constexpr U32 UnknownPingTime = 9999;
constexpr U32 TimedOutPingTime = 999;
constexpr U32 ServerNameKept = 40;   // characters
constexpr U32 ServerDescrKept = 254; // characters
constexpr U32 NoServerSelected = 0xFFFFFF;

// The search's clocks and limits.
constexpr U32 ServerReplyTimeoutMs = 1500;
constexpr U32 MaxPendingPings = 15;
constexpr U32 MaxPendingQueries = 10;
constexpr U32 ServerSendAttempts = 3; // the next attempt declares a timeout
constexpr U32 ServerRefreshMs = 10000;
constexpr U32 MasterRequeryMs = 10000;
constexpr U32 MasterRetryMs = 1000;
constexpr U32 RecentServersAfterMs = 8000; // unconnected to the master
// Rows beyond this (master rows included) are not added, so a flood of
// answers or a huge master list cannot grow the list without bound.
constexpr size_t MaxServerRows = 1024;

// Table layout (canvas units).
constexpr S32 ServerRowHeight = 18;
constexpr S32 FirstRowY = 89;
constexpr S32 HeaderTop = 65;
constexpr S32 HeaderBottom = 84;
constexpr S32 DividerBase = 137; // dividerY = rows * ServerRowHeight + DividerBase
constexpr S32 MinTopAreaRows = 4;
constexpr S32 MaxTopAreaRows = 18;
constexpr S32 DefaultTopAreaRows = 8;
constexpr S32 DefaultChatLines = 16;
constexpr S32 DividerGrabPx = 4;

enum ServerColumn : S32
{
    ColumnName = 0,
    ColumnStat = 1,
    ColumnPing = 2,
    ColumnPlayers = 3,
    ColumnAddress = 4,
};

struct ServerRef
{
    ServerRef() = default;
    ServerRef(const ServerRef &) = default;
    ServerRef &operator=(const ServerRef &) = default;
    virtual ~ServerRef() = default;

    ServerRefState state = ServerStart;
    U32 id = 0;
    U32 pingTime = UnknownPingTime;
    U32 identityToken = 0;
    U32 lastSendTime = 0;
    U32 sendCount = 0;
    bool isFromMaster = false;
    bool dedicated = false;
    bool test = false;
    bool passwordRequired = false;
    bool pingTimedOut = false;
    bool infoReceived = false;
    TNL::Nonce nonce;
    std::string serverName;
    std::string serverDescr;
    Color msgColor;
    TNL::Address serverAddress;
    S32 playerCount = -1;
    S32 maxPlayers = -1;
    S32 botCount = -1;
};

struct ColumnInfo
{
    const char *name;
    S32 xStart;
};

class QueryServersUserInterface : public UserInterface, public AbstractChat
{
  public:
    using Clock = std::function<U32()>;

    explicit QueryServersUserInterface(UIClientGame *game);
    ~QueryServersUserInterface() override;
    // A "/connect" host name is being resolved.
    bool isLookingUpAddress() const { return mConnectLookup != nullptr; }

    // ---- the screen ----
    void render() override;
    void idle(U32 timeDelta) override;
    void onActivate() override;
    bool onKeyDown(InputCode code) override;
    void onKeyUp(InputCode code) override;
    void onTextInput(char ch) override;
    void onMouseMoved() override;
    void onMouseDragged() override;
    // "/connect <address>" and "/mute <name>"; other lines go to the master.
    void issueChat() override;

    // ---- the search ----
    // Pings the always-pinged and (without the master for long) the
    // remembered servers, and asks the master for its list.
    void contactServerSources();
    void onPingReply(const TNL::Address &address, const TNL::Nonce &nonce, U32 token);
    void onServerInfo(const TNL::Address &address, const TNL::Nonce &nonce, const std::string &name,
                      const std::string &description, U32 playerCount, U32 maxPlayers, U32 botCount,
                      bool dedicated, bool test, bool passwordRequired);
    void gotServerListFromMaster(const TNL::Vector<TNL::IPAddress> &list);

    // ---- the table ----
    void sortSelected();
    void prevPage();
    void nextPage();
    // The selected row's index, or -1.
    S32 getSelectedIndex() const;
    S32 getRowsPerPage() const;
    S32 getLastPage() const;
    S32 getDividerY() const;
    // The line about the master above the table: the name it announced
    // while connected, else why its list is missing.
    std::string getMasterStatusLine() const;

    // ---- for the screen manager and tests ----
    void setClock(Clock clock) { mClock = std::move(clock); }
    const std::vector<ServerRef> &getServers() const { return mServers; }
    const ServerRef &getLastSelectedServer() const { return mLastSelectedServer; }
    U32 getPendingPings() const { return mPendingPings; }
    U32 getPendingQueries() const { return mPendingQueries; }
    S32 getPage() const { return mPage; }
    S32 getSortColumn() const { return mSortColumn; }
    bool isSortAscending() const { return mSortAscending; }
    S32 getTopAreaRows() const { return mTopAreaRows; }
    S32 getChatLines() const { return mChatLines; }
    bool isShowingChat() const { return mShowChat; }
    bool isDraggingDivider() const { return mDraggingDivider; }
    U32 getSelectedId() const { return mSelectedId; }
    bool isRecentServersUsed() const { return mRecentServersUsed; }
    bool hasListFromMaster() const { return mReceivedListFromMaster; }
    const TNL::Nonce &getBroadcastNonce() const { return mBroadcastNonce; }
    static const std::vector<ColumnInfo> &getColumns();

  private:
    struct Button
    {
        const char *label;
        S32 x;
        S32 y;
        void (QueryServersUserInterface::*onClick)();
        bool contains(S32 mouseX, S32 mouseY) const;
        void render(bool hover) const;
    };

    U32 now() const { return mClock(); }
    bool isMasterConnected() const;
    U32 getTimeUnconnectedToMaster() const;
    void resetSearch();
    bool hasRoomForRow() const;
    ServerRef *findRow(const TNL::Address &address);
    ServerRef &addRow(const TNL::Address &address, bool fromMaster);
    void removeRow(size_t index);
    void sendPing(const TNL::Address &address, const TNL::Nonce &nonce);

    // The idle step's stages.
    void expireReplies(U32 time);
    void sendPings(U32 time);
    void sendQueries(U32 time);
    void refreshRows(U32 time);
    void repairPage();
    void sortServers();

    // Input.
    void onClick(InputCode code);
    void joinSelectedServer();
    void selectRow(S32 index);
    void moveToPage(S32 page);
    void addSystemLine(const std::string &text);
    // "/connect": an address that needs a name lookup is resolved on a
    // worker thread, and the idle step joins it once it is known.
    void issueConnect(const std::string &line);
    void startConnectLookup(const std::string &addressText);
    void finishConnectLookup();
    void connectTo(TNL::Address address);
    void issueMute(const std::vector<std::string> &words);
    bool isOverDivider(S32 mouseY) const;
    void updateCursor(S32 mouseY) const;

    // Drawing.
    void renderBanner(S32 width) const;
    void renderMasterLine() const;
    void renderChatPane(S32 width, S32 height) const;
    void renderRows(S32 width);
    void renderRow(const ServerRef &row, S32 y, bool selected) const;
    void renderColumnHeaders(S32 width) const;
    void renderNoServersBox(S32 width, S32 height) const;

    ClientGame *mClientGame;
    Clock mClock;

    std::vector<ServerRef> mServers;
    U32 mLastUsedServerId = 0;
    U32 mPendingPings = 0;
    U32 mPendingQueries = 0;
    bool mNeedsSort = false;
    TNL::Nonce mBroadcastNonce;
    U32 mBroadcastTime = 0;
    Timer mMasterTimer;
    U32 mLastIdleTime = 0;
    bool mWaitingForMaster = false;
    bool mSentJoinGlobalChat = false;
    bool mRecentServersUsed = false;
    bool mReceivedListFromMaster = false;

    S32 mSortColumn = ColumnName;
    bool mSortAscending = true;
    S32 mLastSortColumn = ColumnName;
    S32 mHighlightedColumn = ColumnName;
    S32 mPage = 0;
    U32 mSelectedId = NoServerSelected;
    bool mItemSelectedWithMouse = false;
    bool mShowChat = true;
    S32 mTopAreaRows = DefaultTopAreaRows;
    S32 mChatLines = DefaultChatLines;
    bool mMouseUsed = false;
    bool mDraggingDivider = false;
    ServerRef mLastSelectedServer;
    std::vector<Button> mButtons;
    std::unique_ptr<NameToAddressThread> mConnectLookup;
    // The address text the player asked for last; none once it is joined,
    // refused, or the screen was left.
    std::optional<std::string> mConnectWanted;
};

} // namespace Vyn
