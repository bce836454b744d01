/*
 * Answers whether a player is banned or kicked, from two separate lists. Bans are kept as four
 * texts: address, nickname, start time and duration in minutes. They come from loadBanList or the
 * addToBanList overloads, go back out through getBanLines, and are turned into times only when
 * checked. Start times are local clock time, written by nowText and read by parseIsoTime in the
 * same format. Kicks are not part of those lines and expire as updateKickList counts them down.
 */
#include "config/BanList.h"

#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <cstdio>
#include <ctime>

namespace Vyn
{
using TNL::S64;

namespace
{

constexpr size_t BanFieldCount = 4;
constexpr size_t IsoDateDigits = 8; // YYYYMMDD, then "T", then HHMMSS
constexpr size_t IsoTimeDigits = 6;
// 8 + 1 + 6 = 15 characters, as in 20240305T140709.
constexpr size_t IsoTimeLength = IsoDateDigits + 1 + IsoTimeDigits;
constexpr const char *IsoTimeFormat = "%Y%m%dT%H%M%S";
constexpr S64 SecondsPerMinute = 60;
// Durations beyond this many minutes (some thousand years) all mean "for good".
constexpr S64 MaxDurationMinutes = S64(1) << 32;
constexpr int Ipv4Parts = 4;
constexpr int MaxIpv4PartDigits = 3;
constexpr int MaxIpv4Part = 255;

// Seconds of a local calendar time counted as if it were UTC: stamping and
// testing then share one clock that no daylight-saving change makes jump.
S64 localClockSeconds(std::tm local)
{
    return S64(timegm(&local));
}

S64 nowSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return localClockSeconds(local);
}

std::string nowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[IsoTimeLength + 1];
    std::strftime(text, sizeof(text), IsoTimeFormat, &local);
    return text;
}

// The caller must have checked that the range holds digits, because std::stol throws when it finds
// no number.
S32 digitsValue(const std::string &text, size_t start, size_t count)
{
    return S32(std::stol(text.substr(start, count)));
}

// The local-clock seconds of an ISO basic time; false when it is none or
// names no real date or time (month 13, February 30, hour 24).
bool parseIsoTime(const std::string &text, S64 &seconds)
{
    if (text.size() != IsoTimeLength || text[IsoDateDigits] != 'T') return false;
    if (!isAllDigits(text.substr(0, IsoDateDigits)) || !isAllDigits(text.substr(IsoDateDigits + 1)))
        return false;

    std::tm fields{};
    fields.tm_year = digitsValue(text, 0, 4) - 1900;
    fields.tm_mon = digitsValue(text, 4, 2) - 1;
    fields.tm_mday = digitsValue(text, 6, 2);
    fields.tm_hour = digitsValue(text, 9, 2);
    fields.tm_min = digitsValue(text, 11, 2);
    fields.tm_sec = digitsValue(text, 13, 2);
    // timegm rewrites its argument, so it works on a copy and the fields as read stay available
    // for the comparison. For month 13 tm_mon is 12 and comes back as 0 of the next year, so the
    // text is rejected.
    std::tm normalised = fields;
    const std::time_t asUtc = timegm(&normalised);
    // timegm moves out-of-range fields on: a real time comes back unchanged.
    if (normalised.tm_year != fields.tm_year || normalised.tm_mon != fields.tm_mon ||
        normalised.tm_mday != fields.tm_mday || normalised.tm_hour != fields.tm_hour ||
        normalised.tm_min != fields.tm_min || normalised.tm_sec != fields.tm_sec)
        return false;
    seconds = S64(asUtc);
    return true;
}

// Whole minutes above 0, saturated at MaxDurationMinutes; false otherwise.
bool parseDuration(const std::string &text, S64 &minutes)
{
    if (text.empty() || !isAllDigits(text)) return false;
    minutes = 0;
    for (char digit : text)
    {
        minutes = minutes * 10 + (digit - '0');
        // Clamping after every digit keeps the value small enough that the next multiplication by
        // 10, and the one by 60 in hasRunOut, cannot overflow 64 bits. Further digits leave it at
        // the limit.
        if (minutes > MaxDurationMinutes) minutes = MaxDurationMinutes;
    }
    return minutes > 0;
}

// Dotted IPv4 text: four numbers of one to three digits, none above 255.
// Never a host name, which would need a network lookup to mean anything.
bool isDottedIpv4(const std::string &text)
{
    Words parts;
    parseString(text, parts, '.');
    if (parts.size() != size_t(Ipv4Parts) || text.find(' ') != std::string::npos) return false;
    for (const std::string &part : parts)
        if (part.empty() || part.size() > size_t(MaxIpv4PartDigits) || !isAllDigits(part) ||
            std::stoi(part) > MaxIpv4Part)
            return false;
    return true;
}

// Text that cannot be read counts as run out, so such an entry bans nobody. A one-minute ban
// started at 12:00:00 still holds at 12:01:00 and is over at 12:01:01.
bool hasRunOut(const std::string &startTime, const std::string &durationMinutes, S64 now)
{
    S64 start = 0, minutes = 0;
    if (!parseIsoTime(startTime, start) || !parseDuration(durationMinutes, minutes)) return true;
    return start + minutes * SecondsPerMinute < now;
}

} // namespace

// The highest byte comes first: 0xC0A80001 becomes 192.168.0.1. isBanned compares this text with
// the stored address, so both have to be written in the same form.
std::string ipv4ToText(const TNL::Address &address)
{
    const U32 number = address.netNum[0];
    char text[sizeof("255.255.255.255")];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (number >> 24) & 0xFF, (number >> 16) & 0xFF,
                  (number >> 8) & 0xFF, number & 0xFF);
    return text;
}

BanList::BanList(const std::string &) {}

BanList::~BanList() = default;

// ---- bans ----

void BanList::addBan(const std::string &address, const std::string &nickname, S32 durationMinutes)
{
    // A duration of 0 is stored, but parseDuration refuses it, so the ban counts as run out from
    // the start.
    mBanItems.push_back({address, nickname, nowText(), std::to_string(durationMinutes)});
}

void BanList::addToBanList(const TNL::Address &address, S32 durationMinutes, bool nonAuthenticatedOnly)
{
    addBan(ipv4ToText(address), nonAuthenticatedOnly ? NonAuthenticatedNickname : getWildcard(),
           durationMinutes);
}

void BanList::addToBanList(const std::string &nickname, S32 durationMinutes)
{
    addBan(getWildcard(), nickname, durationMinutes);
}

// Address and nickname must match within the same entry, and each may be the wildcard. An entry
// for non-authenticated players covers any nickname while authenticated is false. Entries that
// have run out are passed over but stay in the list, so getBanLines still returns them.
bool BanList::isBanned(const TNL::Address &address, const std::string &nickname, bool authenticated) const
{
    const std::string addressText = ipv4ToText(address);
    const std::string &wildcard = getWildcard();
    const S64 now = nowSeconds();
    for (const BanItem &ban : mBanItems)
    {
        if (ban.address != addressText && ban.address != wildcard) continue;
        const bool nameMatches = ban.nickname == nickname || ban.nickname == wildcard ||
                                 (ban.nickname == NonAuthenticatedNickname && !authenticated);
        if (nameMatches && !hasRunOut(ban.startTime, ban.durationMinutes, now)) return true;
    }
    return false;
}

bool BanList::parseBanLine(const std::string &line)
{
    Words items;
    parseString(line, items, getDelimiter()[0]);
    if (items.size() < BanFieldCount) return false;
    for (size_t i = 0; i < BanFieldCount; i++)
        if (items[i].empty()) return false;

    S64 start = 0, minutes = 0;
    if (items[0] != getWildcard() && !isDottedIpv4(items[0])) return false;
    if (!parseIsoTime(items[2], start) || !parseDuration(items[3], minutes)) return false;

    // Nothing is stored until every check has passed. The fields are kept as read, in the order
    // banItemToLine writes them.
    mBanItems.push_back({items[0], items[1], items[2], items[3]});
    return true;
}

void BanList::loadBanList(const std::vector<std::string> &lines)
{
    // The new lines replace the whole list, including bans added since the last load. Malformed
    // lines are logged with their number, counted from 1, and left out, so getBanLines does not
    // return them.
    mBanItems.clear();
    for (size_t i = 0; i < lines.size(); i++)
    {
        if (parseBanLine(lines[i]))
            TNL::logAnyType("Loading ban: %s", TNL::escapeControlBytes(lines[i]).c_str());
        else
            TNL::logAnyType("Ban list item on line %d is malformed: %s", S32(i + 1),
                            TNL::escapeControlBytes(lines[i]).c_str());
    }
}

std::string BanList::banItemToLine(const BanItem &item)
{
    const std::string delimiter = getDelimiter();
    return item.address + delimiter + item.nickname + delimiter + item.startTime + delimiter +
           item.durationMinutes;
}

std::vector<std::string> BanList::getBanLines() const
{
    std::vector<std::string> lines;
    for (const BanItem &item : mBanItems)
        lines.push_back(banItemToLine(item));
    return lines;
}

// ---- kicks ----

void BanList::addToKickList(const TNL::Address &address)
{
    // Kicking a host again adds a second entry; the host stays kicked until the last of them has
    // gone.
    mKickedAddresses.push_back({address, U32(KickDurationMs)});
}

bool BanList::isKicked(const TNL::Address &address) const
{
    for (const KickedAddress &kicked : mKickedAddresses)
        if (kicked.address.sameHostAs(address)) return true;
    return false;
}

void BanList::updateKickList(U32 elapsedMs)
{
    // Entries with less time left than has passed go before the subtraction, because remainingMs
    // is unsigned: 50 - 100 would wrap to over four billion and the kick would last for weeks. An
    // entry with exactly elapsedMs left drops to 0 and is removed by the next call with a nonzero
    // time.
    std::erase_if(mKickedAddresses, [elapsedMs](const KickedAddress &kicked) { return kicked.remainingMs < elapsedMs; });
    for (KickedAddress &kicked : mKickedAddresses)
        kicked.remainingMs -= elapsedMs;
}

} // namespace Vyn
