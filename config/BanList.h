// The bans of a dedicated server as the settings keep them: loaded from and
// written back to the ServerBanList section of the main INI file. Minimal:
// this holds and checks the ban texts only; matching players against bans
// and the ban commands belong to the server.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

class BanList
{
  public:
    // The folder is not used.
    explicit BanList(const std::string &folder);
    virtual ~BanList();

    // Removes all bans, then takes each text of the form address, nickname,
    // start time (ISO date-time such as 20110131T123000) and duration in
    // minutes, joined by the delimiter. Logs "Loading ban: <text>" for each
    // one taken and skips (and logs) each malformed one.
    void loadBanList(const std::vector<std::string> &banTexts);
    // One text per ban, its four fields joined by the delimiter.
    std::vector<std::string> banListToString() const;

    static std::string getDelimiter() { return "|"; }
    static std::string getWildcard() { return "*"; }

  private:
    struct BanItem
    {
        std::string address;
        std::string nickname;
        std::string startTime;
        std::string durationMinutes;
    };

    static bool parseBan(const std::string &text, BanItem &ban);

    std::vector<BanItem> mBans;
};

} // namespace Vyn
