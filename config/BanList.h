// The bans a server has enacted and the short list of recently kicked
// hosts. The settings own one: bans are read from and written back to the
// ServerBanList section of the main INI file; the game connection consults
// both lists when a client asks to connect, and the server game ages the
// kick list in its idle step. Main thread only.
//
// A ban line is address, nickname, start time and duration joined by "|":
// the address dotted IPv4 text or the wildcard "*", the nickname a player
// name, the wildcard or "*NonAuthenticated" (only players the master did
// not verify), the start an ISO basic local time such as 20110131T123000,
// the duration in minutes. Times are read on the local calendar clock with
// one-second resolution, the same clock that stamps new bans.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{
using TNL::S32;
using TNL::U32;

// Minutes a ban made by a command without a length lasts.
constexpr S32 DefaultBanDurationMinutes = 60;
// A kicked host is refused for this much server idle time.
constexpr S32 KickDurationMs = 30000;
inline constexpr const char *NonAuthenticatedNickname = "*NonAuthenticated";

// The address's IPv4 number as "a.b.c.d", most significant byte first, no port.
std::string ipv4ToText(const TNL::Address &address);

class BanList
{
  public:
    // The folder is not used.
    explicit BanList(const std::string &folder);
    virtual ~BanList();

    // Bans the address's host (only players the master did not verify, when
    // nonAuthenticatedOnly) from now for the minutes.
    void addToBanList(const TNL::Address &address, S32 durationMinutes, bool nonAuthenticatedOnly);
    // Bans the nickname from any address from now for the minutes.
    void addToBanList(const std::string &nickname, S32 durationMinutes);
    // The first ban that names the address (or the wildcard) and the
    // nickname (or the wildcard, or "*NonAuthenticated" for an unverified
    // player) and has not yet run out.
    bool isBanned(const TNL::Address &address, const std::string &nickname, bool authenticated) const;

    // The host is refused for KickDurationMs of idle time, on every port.
    void addToKickList(const TNL::Address &address);
    bool isKicked(const TNL::Address &address) const;
    // Entries whose time is below elapsedMs go; the others lose elapsedMs.
    void updateKickList(U32 elapsedMs);

    // Removes all bans, then adds each valid line, logging "Loading ban: <line>"
    // for each one taken and "Ban list item on line <n> is malformed: <line>"
    // for the others (lines counted from 1).
    void loadBanList(const std::vector<std::string> &lines);
    // Adds one ban when the line is valid. Addresses are never looked up: a
    // host name is malformed.
    bool parseBanLine(const std::string &line);
    // One line per ban, in order, as the INI file keeps them.
    std::vector<std::string> getBanLines() const;

    static std::string getDelimiter() { return "|"; }
    static std::string getWildcard() { return "*"; }
    static S32 getDefaultBanDuration() { return DefaultBanDurationMinutes; }
    static S32 getKickDuration() { return KickDurationMs; }

    // One ban, its four texts kept as written.
    struct BanItem
    {
        std::string address;
        std::string nickname;
        std::string startTime;
        std::string durationMinutes;
    };
    static std::string banItemToLine(const BanItem &item);

  private:
    struct KickedAddress
    {
        TNL::Address address;
        U32 remainingMs;
    };

    void addBan(const std::string &address, const std::string &nickname, S32 durationMinutes);

    std::vector<BanItem> mBanItems;
    std::vector<KickedAddress> mKickedAddresses;
};

} // namespace Vyn
