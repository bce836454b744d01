// Network addresses: transport, port and network number, parsed from and
// printed to text, plus the compact 32-bit address and 16-bit port form that
// remote procedure calls and the master protocol carry.
#pragma once

#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace TNL
{

enum TransportProtocol : U16
{
    IPProtocol = 0,  // datagrams over IPv4
    TCPProtocol = 1, // streams over IPv4
    IPXProtocol = 2,
};

constexpr U32 IPv4Localhost = 0x7F000001; // 127.0.0.1
constexpr U32 IPv4Broadcast = 0xFFFFFFFF; // 255.255.255.255
constexpr U32 IPv4Any = 0;                // 0.0.0.0
constexpr U32 IPXBroadcastWord = 0xFFFFFFFF;
constexpr U32 AddressWordCount = 4;
// Longest host part Address::set accepts.
constexpr U32 MaxHostNameLength = 255;
constexpr U32 AddressTextBufferSize = 256;

// IPv4 address (host byte order) and port, 48 bits on the wire.
struct IPAddress
{
    U32 netNum = 0;
    U16 port = 0;

    bool operator==(const IPAddress &other) const = default;
};

// A value type. For IP and TCP, netNum[0] is the IPv4 address in host byte
// order (127.0.0.1 is 0x7F000001) and the other words are 0. For IPX, word 0
// is the network number, word 1 the first four node bytes and the low 16 bits
// of word 2 the last two.
class Address
{
  public:
    // The named hosts of the named-address constructor.
    enum NamedAddress : U32
    {
        NoAddress = 0,
        Localhost = 1,
        Broadcast = 2,
        Any = 3,
    };

    // Localhost and Broadcast name those hosts; NoAddress and Any give
    // 0.0.0.0 (the wildcard to bind to). IPX gets the IPX broadcast words.
    // Always valid. The default is the IP wildcard with port 0.
    Address() : Address(IPProtocol, Any, 0) {}
    Address(TransportProtocol transport, NamedAddress name, U16 port = 0);
    explicit Address(const char *text) { set(text); }
    explicit Address(const std::string &text) { set(text); }
    explicit Address(const IPAddress &address);
    virtual ~Address() = default;

    Address(const Address &) = default;
    Address &operator=(const Address &) = default;

    // Parses "ip:"/"tcp:" host[:port] and the "ipx:" forms (prefixes and
    // keywords in any letter case). The host is "broadcast", "localhost",
    // "any", a dotted IPv4 address or a name resolved by the system (this
    // may block; the first IPv4 answer wins). An IP or TCP address of
    // 0.0.0.0 parses but is invalid. Returns the valid flag.
    bool set(const char *text);
    bool set(const std::string &text) { return set(text.c_str()); }
    // As set, but the wildcard ("any", 0.0.0.0) is valid too: the form of an
    // address to bind to, where it means every interface.
    bool setForBinding(const std::string &text);
    // As set, but a host name is refused instead of looked up: the form for
    // texts from players and peers, which must not stall a server's loop.
    bool setWithoutLookup(const std::string &text);

    // "IP:127.0.0.1:28000", "IP:Any:28000", "IP:Broadcast:28000", the same
    // with "TCP:" for streams, or "IPX:0000000A:00A0C9123456:5". The text
    // lives in a buffer shared by all addresses (one per thread) until the
    // next call: copy it before calling again.
    const char *toString() const;

    bool operator==(const Address &other) const;
    bool operator!=(const Address &other) const { return !(*this == other); }
    // Transport and network number equal; the port is ignored.
    bool sameHostAs(const Address &other) const;
    // For IPv4, (port << 8) XOR address.
    U32 hash() const;
    // An IP or TCP host of 127.0.0.0/8: a peer on this machine.
    bool isLoopback() const;

    bool isValid() const { return valid; }
    IPAddress toIPAddress() const { return IPAddress{netNum[0], port}; }

    U16 transport = IPProtocol;
    U16 port = 0;
    U32 netNum[AddressWordCount] = {};
    bool valid = false;

  private:
    // Fills the fields from the text; false when it does not parse or the
    // host does not resolve. Leaves valid false.
    bool parse(const char *text, bool lookUpNames = true);
    // parse, then valid unless an IP or TCP host is 0.0.0.0.
    bool setChecked(const char *text, bool lookUpNames);
    bool setIPX(const char *text);
    bool setHost(const char *host, bool lookUpNames);
};

// Appends one IP address (port 0) per IPv4 address of this host's
// interfaces, leaving out 0.0.0.0 and 127.0.0.1. Adds nothing when the
// interface list cannot be read.
void getLocalInterfaceAddresses(Vector<Address> &addresses);

} // namespace TNL
