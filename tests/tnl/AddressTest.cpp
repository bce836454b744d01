/*
 * Checks how network addresses are read from text, printed, compared, hashed and turned into their
 * compact form. A table of texts drives the parser, and further tests cover the stricter and
 * looser ways of setting an address: binding takes the wildcard, and setting without a lookup
 * refuses host names. Printing is tied back to parsing by a round trip. The tests share no state.
 * The last one asks the machine for its own interfaces, so it checks properties of the results and
 * not fixed values.
 */
#include "tnl/tnlAddress.h"

#include <gtest/gtest.h>

#include <string>

using namespace TNL;

namespace
{
// One text with the fields it should parse to. word3 stands last with a default because only the
// IPX broadcast rows need it.
struct ParseCase
{
    std::string text;
    bool valid;
    U16 transport;
    U32 word0, word1, word2;
    U16 port;
    U32 word3 = 0;
};

// GoogleTest finds this through the argument's namespace and shows the text in failure messages in
// place of raw bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class AddressParse : public ::testing::TestWithParam<ParseCase>
{
};

// 64 characters: longer than a name label may be, so resolution fails
// without asking a name server.
const std::string TooLongLabel(64, 'a');
} // namespace

TEST_P(AddressParse, GivesFields)
{
    const ParseCase &c = GetParam();
    Address address(c.text);
    EXPECT_EQ(address.isValid(), c.valid);
    // Rows marked invalid are checked for validity alone, so the other values in them are
    // placeholders that nothing compares.
    if (!c.valid) return;
    EXPECT_EQ(address.transport, c.transport);
    EXPECT_EQ(address.netNum[0], c.word0);
    EXPECT_EQ(address.netNum[1], c.word1);
    EXPECT_EQ(address.netNum[2], c.word2);
    EXPECT_EQ(address.netNum[3], c.word3);
    EXPECT_EQ(address.port, c.port);
}

// Ports above 16 bits wrap: 70001 becomes 70001 - 65536 = 4465. An IPX node has 12 hex digits, of
// which the first eight go to word1 and the last four to word2; the row with only six digits is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddressParse,
    ::testing::Values(
        ParseCase{"ip:10.0.0.5:28000", true, IPProtocol, 0x0A000005, 0, 0, 28000},
        ParseCase{"10.0.0.5:28000", true, IPProtocol, 0x0A000005, 0, 0, 28000},
        ParseCase{"IP:10.0.0.5:28000", true, IPProtocol, 0x0A000005, 0, 0, 28000},
        ParseCase{"localhost", true, IPProtocol, IPv4Localhost, 0, 0, 0},
        ParseCase{"LocalHost:99", true, IPProtocol, IPv4Localhost, 0, 0, 99},
        ParseCase{"broadcast:28000", true, IPProtocol, IPv4Broadcast, 0, 0, 28000},
        ParseCase{"tcp:127.0.0.1:80", true, TCPProtocol, IPv4Localhost, 0, 0, 80},
        ParseCase{"TCP:localhost", true, TCPProtocol, IPv4Localhost, 0, 0, 0},
        // Not a dotted quad: goes through name resolution, which reads numbers too.
        ParseCase{"127.1:5", true, IPProtocol, IPv4Localhost, 0, 0, 5},
        ParseCase{"10.0.0.5:70001", true, IPProtocol, 0x0A000005, 0, 0, U16(70001)},
        ParseCase{"any:28000", false, IPProtocol, 0, 0, 0, 28000},
        ParseCase{"0.0.0.0", false, IPProtocol, 0, 0, 0, 0}, ParseCase{"", false, IPProtocol, 0, 0, 0, 0},
        ParseCase{"ip::28000", false, IPProtocol, 0, 0, 0, 0},
        ParseCase{"tcp:" + TooLongLabel + ".invalid:80", false, IPProtocol, 0, 0, 0, 0},
        ParseCase{std::string(256, '1'), false, IPProtocol, 0, 0, 0, 0},
        ParseCase{"ipx:0000000A:00A0C9123456:5", true, IPXProtocol, 0x0000000A, 0x00A0C912, 0x3456, 5},
        ParseCase{"IPX:0000000a:00a0c9123456", true, IPXProtocol, 0x0000000A, 0x00A0C912, 0x3456, 0},
        ParseCase{"ipx:broadcast", true, IPXProtocol, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        ParseCase{"IPX:Broadcast:77", true, IPXProtocol, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 77, 0xFFFFFFFF},
        ParseCase{"ipx:0000000A:00A0C9", false, IPXProtocol, 0, 0, 0, 0}),
    // Some texts are hundreds of characters long: name the cases by position.
    [](const ::testing::TestParamInfo<ParseCase> &info) { return "Case" + std::to_string(info.index); });

TEST(Address, PrintsEachForm)
{
    struct Case
    {
        Address address;
        const char *text;
    };
    Address tcp(TCPProtocol, Address::Localhost, 80);
    Address ipx("ipx:0000000A:00A0C9123456:5");
    // The scheme prints in capitals however it was typed. IPX has no keyword in its output: its
    // Any form prints as all F digits.
    const Case cases[] = {
        {Address(IPProtocol, Address::Broadcast, 28000), "IP:Broadcast:28000"},
        {Address(IPProtocol, Address::Any, 28000), "IP:Any:28000"},
        {Address(IPProtocol, Address::Localhost, 28000), "IP:127.0.0.1:28000"},
        {Address("ip:10.0.0.5:28000"), "IP:10.0.0.5:28000"},
        {tcp, "TCP:127.0.0.1:80"},
        {Address(TCPProtocol, Address::Any, 0), "TCP:Any:0"},
        {ipx, "IPX:0000000A:00A0C9123456:5"},
        {Address(IPXProtocol, Address::Any, 3), "IPX:FFFFFFFF:FFFFFFFFFFFF:3"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.address.toString(), c.text);
}

TEST(Address, PrintedTextParsesBackToTheSameText)
{
    const char *texts[] = {
        "IP:127.0.0.1:28000",          "IP:10.0.0.5:65535",
        "IP:Broadcast:28000",          "IP:Any:28000",
        "TCP:192.168.1.20:80",         "TCP:Broadcast:1",
        "IPX:0000000A:00A0C9123456:5", "IPX:FFFFFFFF:FFFFFFFFFFFF:0",
    };
    for (const char *text : texts)
    {
        Address address(text);
        EXPECT_STREQ(address.toString(), text);
        // Parsing the printed text a second time also compares the fields, which equal texts alone
        // would not prove.
        Address again(std::string(address.toString()));
        EXPECT_TRUE(again == address) << text;
        // Validity is compared between the two and not expected to be true, because the IP:Any row
        // is invalid on both sides.
        EXPECT_EQ(again.isValid(), address.isValid()) << text;
    }
    // The wildcard prints but is not an address to send to.
    EXPECT_FALSE(Address("IP:Any:28000").isValid());
}

TEST(Address, BindingFormTakesTheWildcardWithItsPort)
{
    // The wildcard texts that the plain parser refuses are valid here. An empty text or a missing
    // host must still fail, and not quietly turn into the wildcard.
    const struct
    {
        const char *text;
        bool valid;
        U32 word0;
        U16 port;
    } cases[] = {
        {"IP:Any:30555", true, IPv4Any, 30555},
        {"any", true, IPv4Any, 0},
        {"0.0.0.0:7", true, IPv4Any, 7},
        {"IP:127.0.0.1:28001", true, IPv4Localhost, 28001},
        {"", false, IPv4Any, 0},
        {"ip::28000", false, IPv4Any, 0},
    };
    for (const auto &c : cases)
    {
        // A new address for each row keeps the result of one text from leaking into the next.
        Address address;
        EXPECT_EQ(address.setForBinding(c.text), c.valid) << c.text;
        EXPECT_EQ(address.isValid(), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(address.transport, IPProtocol) << c.text;
        EXPECT_EQ(address.netNum[0], c.word0) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
    Address unresolved;
    // A name that cannot be resolved must be reported as a failure too.
    EXPECT_FALSE(unresolved.setForBinding("ip:" + TooLongLabel + ".invalid:80"));
}

// Texts from players: a name would stall the caller on a lookup, so it is
// refused whatever it would resolve to; numbers and keywords still parse.
TEST(Address, WithoutLookupRefusesHostNames)
{
    const struct
    {
        const char *text;
        bool valid;
        U32 word0;
    } cases[] = {
        {"10.1.2.3", true, 0x0A010203},
        {"IP:10.1.2.3:28000", true, 0x0A010203},
        {"localhost", true, IPv4Localhost},
        {"host.example", false, 0},
        {"ip:localhost.localdomain:80", false, 0},
        {"0.0.0.0", false, 0},
        {"", false, 0},
    };
    for (const auto &c : cases)
    {
        Address address;
        EXPECT_EQ(address.setWithoutLookup(c.text), c.valid) << c.text;
        EXPECT_EQ(address.isValid(), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(address.netNum[0], c.word0) << c.text;
    }
}

TEST(Address, NamedConstructorIsAlwaysValid)
{
    // The same wildcard that is invalid when parsed from text is valid when asked for by name,
    // with a zero address word.
    Address any(IPProtocol, Address::Any, 28000);
    EXPECT_TRUE(any.isValid());
    EXPECT_EQ(any.netNum[0], 0u);
    EXPECT_EQ(Address(TCPProtocol, Address::Localhost, 1).netNum[0], IPv4Localhost);
    EXPECT_EQ(Address(IPProtocol, Address::Broadcast, 1).netNum[0], IPv4Broadcast);
    Address ipx(IPXProtocol, Address::Any, 0);
    // For IPX, Any fills all four words with the broadcast value, where IP uses zero.
    for (U32 word : ipx.netNum)
        EXPECT_EQ(word, IPXBroadcastWord);
    EXPECT_TRUE(Address() == Address(IPProtocol, Address::Any, 0));
}

TEST(Address, SameHostIgnoresPortButEqualityDoesNot)
{
    Address a("10.0.0.5:1");
    Address b("10.0.0.5:2");
    EXPECT_TRUE(a.sameHostAs(b));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // The transport is part of the host's identity, so the same numbers under TCP do not match.
    EXPECT_FALSE(a.sameHostAs(Address("tcp:10.0.0.5:1")));
    EXPECT_FALSE(a.sameHostAs(Address("10.0.0.6:1")));
    EXPECT_TRUE(a == Address("IP:10.0.0.5:1"));
}

TEST(Address, HashOfIPv4IsPortShiftedXorAddress)
{
    Address a("10.0.0.5:28000");
    // With these numbers, 28000 << 8 is 0x006D6000, and XOR with 0x0A000005 gives 0x0A6D6005.
    EXPECT_EQ(a.hash(), (U32(28000) << 8) ^ 0x0A000005u);
    Address ipx("ipx:0000000A:00A0C9123456:5");
    // The 5 is the port and 0x0A the network word. The arithmetic is in U32, so bits pushed past
    // the top are lost: 0xA0C91205 * 8 leaves 0x06489028.
    U32 expected = ((((5u ^ (0x00A0C912u << 8)) * 8) ^ 0x3456u) << 5) ^ (0x00A0C912u >> 16) ^ 0x0Au;
    EXPECT_EQ(ipx.hash(), expected);
}

TEST(Address, CompactFormRoundTrips)
{
    Address a("10.0.0.5:28000");
    // The compact form holds only the address word and the port. The transport is not kept, and
    // the way back gives an IP address.
    IPAddress compact = a.toIPAddress();
    EXPECT_EQ(compact.netNum, 0x0A000005u);
    EXPECT_EQ(compact.port, 28000);
    Address back(compact);
    EXPECT_TRUE(back == a);
    EXPECT_TRUE(back.isValid());
    // A zero address word stays invalid on this path too, even with a port.
    EXPECT_FALSE(Address(IPAddress{0, 28000}).isValid());
}

TEST(Address, LocalInterfacesLeaveOutWildcardAndLoopback)
{
    Vector<Address> addresses;
    // This entry is there beforehand to show that the call appends.
    addresses.push_back(Address("localhost"));
    getLocalInterfaceAddresses(addresses);
    ASSERT_GE(addresses.size(), 1);
    EXPECT_TRUE(addresses[0] == Address("localhost")); // appended, not replaced
    // Starts at 1 because entry 0 is the loopback address added above, which the checks would
    // reject. On a machine with no other interface the loop runs zero times and the test still
    // passes.
    for (S32 i = 1; i < addresses.size(); i++)
    {
        EXPECT_EQ(addresses[i].transport, IPProtocol);
        EXPECT_EQ(addresses[i].port, 0);
        EXPECT_NE(addresses[i].netNum[0], IPv4Any);
        EXPECT_NE(addresses[i].netNum[0], IPv4Localhost);
        EXPECT_TRUE(addresses[i].isValid());
    }
}
