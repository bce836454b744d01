#include "tnl/tnlAddress.h"

#include "tnl/tnlPlatform.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

namespace TNL
{

namespace
{
constexpr char IPPrefix[] = "ip:";
constexpr char TCPPrefix[] = "tcp:";
constexpr char IPXPrefix[] = "ipx:";
constexpr char BroadcastWord[] = "broadcast";
constexpr char BroadcastWithPort[] = "broadcast:";
constexpr char LocalhostWord[] = "localhost";
constexpr char AnyWord[] = "any";
constexpr S32 IPXNetAndNodeFields = 10;
constexpr S32 IPXFieldsWithPort = 11;

// toString's text; per thread so a worker printing an address cannot
// overwrite the main thread's copy mid-use.
thread_local char gAddressText[AddressTextBufferSize];

// N is deduced from the array and includes its terminator, so N - 1 compares just the prefix's
// characters. A text shorter than the prefix stops the comparison at its own terminator and does
// not match.
template <size_t N> bool hasPrefix(const char *text, const char (&prefix)[N])
{
    return strncasecmp(text, prefix, N - 1) == 0;
}

// The decimal digits at the start of the text, kept to 16 bits; 0 when none.
U16 parsePort(const char *text)
{
    U32 value = 0;
    // The cast matters: isdigit is undefined for the negative values a plain char can hold.
    // Parsing stops at the first other character, so "28000x" gives 28000.
    for (; std::isdigit(static_cast<unsigned char>(*text)); text++)
        value = value * 10 + U32(*text - '0');
    // The sum wraps in 32 unsigned bits and the cast keeps the low 16, so "65537" gives 1.
    return U16(value);
}

// First IPv4 address the system's name resolution gives for the host.
bool resolveHostName(const char *host, U32 &address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *results = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &results) != 0 || !results) return false;
    bool found = false;
    for (addrinfo *entry = results; entry && !found; entry = entry->ai_next)
    {
        if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
        // Copied out before the list is freed. On failure the caller's address is left as it was.
        address = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr.s_addr);
        found = true;
    }
    freeaddrinfo(results);
    return found;
}

// The first byte ends up highest: 0, 0, 0, 10 gives 0x0000000A. A word holds four bytes, so count
// must not exceed 4.
U32 packBytes(const unsigned *bytes, U32 count)
{
    U32 word = 0;
    for (U32 i = 0; i < count; i++)
        word = (word << 8) | (bytes[i] & 0xFF);
    return word;
}
} // namespace

Address::Address(TransportProtocol transportType, NamedAddress name, U16 portNumber)
    : transport(transportType), port(portNumber), valid(true)
{
    if (transport == IPXProtocol)
    {
        for (U32 &word : netNum)
            word = IPXBroadcastWord;
        return;
    }
    // Any and NoAddress need no branch: the words keep their zero initializers, which is 0.0.0.0.
    if (name == Localhost)
        netNum[0] = IPv4Localhost;
    else if (name == Broadcast)
        netNum[0] = IPv4Broadcast;
}

// A zero address gives an invalid object here, as in set, whereas the named constructor marks the
// wildcard valid.
Address::Address(const IPAddress &address)
    : transport(IPProtocol), port(address.port), valid(address.netNum != 0)
{
    netNum[0] = address.netNum;
}

bool Address::set(const char *text)
{
    return setChecked(text, true);
}

bool Address::setForBinding(const std::string &text)
{
    valid = parse(text.c_str());
    return valid;
}

bool Address::setWithoutLookup(const std::string &text)
{
    return setChecked(text.c_str(), false);
}

bool Address::setChecked(const char *text, bool lookUpNames)
{
    // IPX is exempt from the zero test because its word 0 is a network number, not a host.
    valid = parse(text, lookUpNames) && (transport == IPXProtocol || netNum[0] != IPv4Any);
    return valid;
}

bool Address::parse(const char *text, bool lookUpNames)
{
    *this = Address();
    // The default constructor marks its wildcard valid, so the flag must be cleared before any
    // early return.
    valid = false;
    if (!text || !*text) return false;

    // Handled before the colon search below, since IPX text has a colon of its own between network
    // and node.
    if (hasPrefix(text, IPXPrefix)) return setIPX(text + sizeof(IPXPrefix) - 1);

    // The prefix has to go before the host is split off, or its own colon would end the host.
    // "tcp:localhost:80" leaves "localhost:80", then host "localhost" and port 80.
    if (hasPrefix(text, IPPrefix))
        text += sizeof(IPPrefix) - 1;
    else if (hasPrefix(text, TCPPrefix))
    {
        transport = TCPProtocol;
        text += sizeof(TCPPrefix) - 1;
    }

    const char *colon = std::strchr(text, ':');
    size_t hostLength = colon ? size_t(colon - text) : std::strlen(text);
    // Keeps the copy within the buffer, which has one byte more for the terminator: 255 characters
    // fit, 256 are refused rather than cut short.
    if (hostLength == 0 || hostLength > MaxHostNameLength) return false;
    char host[MaxHostNameLength + 1];
    std::memcpy(host, text, hostLength);
    host[hostLength] = 0;
    if (colon) port = parsePort(colon + 1);
    return setHost(host, lookUpNames);
}

bool Address::setHost(const char *host, bool lookUpNames)
{
    if (strcasecmp(host, BroadcastWord) == 0)
        netNum[0] = IPv4Broadcast;
    else if (strcasecmp(host, LocalhostWord) == 0)
        netNum[0] = IPv4Localhost;
    else if (strcasecmp(host, AnyWord) == 0)
        netNum[0] = IPv4Any;
    else
    {
        in_addr dotted{};
        // Tried before any lookup, so a dotted address neither blocks nor depends on lookUpNames.
        // Only a text that is not a full dotted quad goes on to name resolution.
        if (inet_pton(AF_INET, host, &dotted) == 1)
            netNum[0] = ntohl(dotted.s_addr);
        else if (!lookUpNames || !resolveHostName(host, netNum[0]))
            return false;
    }
    return true;
}

bool Address::setIPX(const char *text)
{
    transport = IPXProtocol;
    // The word must stand alone or be followed by a colon; "broadcasting" is not taken for it.
    if (strcasecmp(text, BroadcastWord) == 0 || hasPrefix(text, BroadcastWithPort))
    {
        for (U32 &word : netNum)
            word = IPXBroadcastWord;
        if (hasPrefix(text, BroadcastWithPort)) port = parsePort(text + sizeof(BroadcastWithPort) - 1);
        return true;
    }

    unsigned bytes[IPXNetAndNodeFields] = {};
    int portValue = 0;
    int matched =
        std::sscanf(text, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x:%d", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                    &bytes[4], &bytes[5], &bytes[6], &bytes[7], &bytes[8], &bytes[9], &portValue);
    // Ten hex bytes are required and the port is optional: "0000000A:00A0C9123456:5" matches 11
    // fields and gets port 5, while without ":5" it matches 10 and gets port 0.
    if (matched < IPXNetAndNodeFields) return false;
    port = matched == IPXFieldsWithPort ? U16(portValue) : 0;
    netNum[0] = packBytes(bytes, 4);
    netNum[1] = packBytes(bytes + 4, 4);
    // The last two node bytes go into the low half of the word, so 34 and 56 give 0x3456; toString
    // reads them back from there.
    netNum[2] = packBytes(bytes + 8, 2);
    netNum[3] = 0;
    return true;
}

const char *Address::toString() const
{
    if (transport == IPProtocol || transport == TCPProtocol)
    {
        const char *prefix = transport == IPProtocol ? "IP" : "TCP";
        U32 address = netNum[0];
        if (address == IPv4Broadcast)
            formatIntoBuffer(gAddressText, sizeof(gAddressText), "%s:Broadcast:%d", prefix, port);
        else if (address == IPv4Any)
            formatIntoBuffer(gAddressText, sizeof(gAddressText), "%s:Any:%d", prefix, port);
        else
            formatIntoBuffer(gAddressText, sizeof(gAddressText), "%s:%d.%d.%d.%d:%d", prefix,
                             (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                             address & 0xFF, port);
        return gAddressText;
    }
    formatIntoBuffer(gAddressText, sizeof(gAddressText), "IPX:%.2X%.2X%.2X%.2X:%.2X%.2X%.2X%.2X%.2X%.2X:%d",
                     (netNum[0] >> 24) & 0xFF, (netNum[0] >> 16) & 0xFF, (netNum[0] >> 8) & 0xFF,
                     netNum[0] & 0xFF, (netNum[1] >> 24) & 0xFF, (netNum[1] >> 16) & 0xFF,
                     (netNum[1] >> 8) & 0xFF, netNum[1] & 0xFF, (netNum[2] >> 8) & 0xFF, netNum[2] & 0xFF,
                     port);
    return gAddressText;
}

bool Address::operator==(const Address &other) const
{
    // The valid flag takes no part, so a valid and an invalid address with the same fields are
    // equal.
    return port == other.port && sameHostAs(other);
}

bool Address::sameHostAs(const Address &other) const
{
    // Compares all four words, used or not, so code that fills an address must leave the unused
    // ones zero.
    return transport == other.transport && std::memcmp(netNum, other.netNum, sizeof(netNum)) == 0;
}

bool Address::isLoopback() const
{
    return (transport == IPProtocol || transport == TCPProtocol) &&
           (netNum[0] >> 24) == (IPv4Localhost >> 24);
}

U32 Address::hash() const
{
    return ((((U32(port) ^ (netNum[1] << 8)) * 8) ^ netNum[2]) << 5) ^ (netNum[1] >> 16) ^ netNum[0];
}

void getLocalInterfaceAddresses(Vector<Address> &addresses)
{
    ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return;
    for (ifaddrs *entry = interfaces; entry; entry = entry->ifa_next)
    {
        // An interface without an address is listed with a null pointer, which must be tested
        // before the family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        U32 host = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr);
        if (host == IPv4Any || host == IPv4Localhost) continue;
        // The named constructor sets the valid flag; the wildcard it stores is then replaced by
        // the host, known to be nonzero by now.
        Address address(IPProtocol, Address::Any, 0);
        address.netNum[0] = host;
        addresses.push_back(address);
    }
    freeifaddrs(interfaces);
}

} // namespace TNL
