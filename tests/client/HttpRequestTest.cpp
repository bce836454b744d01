// The HTTP client against the stand-in level database on 127.0.0.1: the
// request texts byte for byte, and how each kind of reply is judged.
#include "client/HttpRequest.h"

#include "LevelDatabaseStandIn.h"

#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Vyn;

namespace
{

// Sends requests to a small local server that answers with a scripted reply for each path and
// records the bytes it received. A test scripts the path, sets method, fields and limits, calls
// send, and then compares the recorded request and what the request object kept of the reply. The
// result of send tells whether a complete reply arrived, not whether its status was a success. The
// last two tests need no server and check the URL encoding and the base address.
constexpr const char *Path = "/cindral/levels/raw/7";

TEST(HttpRequest, GetSendsOnlyTheRequestLineAndReadsTheReply)
{
    LevelDatabaseStandIn standIn;
    standIn.script(Path, StandInReply::answer(200, "LevelName Seven\n"));
    HttpRequest request(standIn.host() + Path);
    ASSERT_TRUE(request.send());
    ASSERT_EQ(standIn.requests().size(), 1u);
    // The whole text is compared, so any added header, even Host, would fail here.
    EXPECT_EQ(standIn.requests()[0], "GET /cindral/levels/raw/7 HTTP/1.0\r\n\r\n");
    EXPECT_EQ(request.getResponseCode(), 200);
    EXPECT_EQ(request.getResponseBody(), "LevelName Seven\n");
    // The head ends before the blank line. The length is 9 for LevelName, 1 for the space, 5 for
    // Seven and 1 for the line feed, 16 in all.
    EXPECT_EQ(request.getResponseHead(), "HTTP/1.0 200 Reason\r\nContent-Length: 16");
}

TEST(HttpRequest, PostWithoutFieldsHasTheThreeHeadersAndOneDelimiter)
{
    LevelDatabaseStandIn standIn;
    standIn.script("/rate", StandInReply::answer(302));
    HttpRequest request(standIn.host() + "/rate");
    request.setMethod(HttpRequest::PostMethod);
    ASSERT_TRUE(request.send());
    // The boundary differs from request to request, so the expected text is built from the one
    // just used.
    const std::string boundary = request.getBoundary();
    ASSERT_EQ(boundary.size(), HttpRequest::BoundaryLength);
    // The body is only a delimiter: 2 dashes, 24 boundary characters and 2 for the line end give
    // the 28. Another boundary length would change that number.
    const std::string expected = "POST /rate HTTP/1.0\r\nContent-Length: 28\r\nUser-Agent: Vantrel\r\n"
                                 "Content-Type: multipart/form-data, boundary=" +
                                 boundary + "\r\n\r\n--" + boundary + "\r\n";
    ASSERT_EQ(standIn.requests().size(), 1u);
    EXPECT_EQ(standIn.requests()[0], expected);
    // A redirect status still counts as sent; the caller has to look at the code.
    EXPECT_EQ(request.getResponseCode(), 302);

    // Each request draws its own boundary.
    HttpRequest second(standIn.host() + "/rate");
    second.setMethod(HttpRequest::PostMethod);
    ASSERT_TRUE(second.send());
    EXPECT_NE(second.getBoundary(), boundary);
}

TEST(HttpRequest, FieldsGoSortedThenFilePartsByteForByte)
{
    LevelDatabaseStandIn standIn;
    standIn.script("/up", StandInReply::answer(200));
    // The length is given because the data holds zero bytes; without it the string would end after
    // the first 4. The line break inside checks that file data is passed on unchanged.
    const std::string png("\x89PNG\0\0\r\n\0x", 10);
    HttpRequest request(standIn.host() + "/up");
    request.setMethod(HttpRequest::PostMethod);
    // Fields are set out of order and levelgen twice, so that the sorting shows and the later
    // value is seen to replace the first.
    request.setData("data[User][username]", "ann");
    request.setData("data[Level][levelgen]", "first");
    request.setData("data[User][user_password]", "secret");
    request.setData("data[Level][content]", "LevelFormat 2");
    request.setData("data[Level][levelgen]", "-- script");
    request.addFile("data[Level][screenshot]", "upload_screenshot.png", reinterpret_cast<const U8 *>(png.data()),
                    U32(png.size()));
    ASSERT_TRUE(request.send());

    const std::string b = request.getBoundary();
    const auto field = [&](const std::string &name, const std::string &value) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // Parts are sorted by the bytes of their names: Level before User, and user_password before
    // username because the underscore sorts below n. The file follows the fields whatever its
    // name.
    const std::string body = field("data[Level][content]", "LevelFormat 2") +
                             field("data[Level][levelgen]", "-- script") + field("data[User][user_password]", "secret") +
                             field("data[User][username]", "ann") + "--" + b +
                             "\r\nContent-Disposition: form-data; name=\"data[Level][screenshot]\"; "
                             "filename=\"upload_screenshot.png\"\r\nContent-Type: image/png\r\n"
                             "Content-Transfer-Encoding: binary\r\n\r\n" +
                             png + "\r\n--" + b + "\r\n";
    ASSERT_EQ(standIn.requests().size(), 1u);
    const std::string sent = standIn.requests()[0];
    // The first blank line ends the headers, and 4 skips its two line ends. Later blank lines
    // belong to the parts.
    EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), body);
    EXPECT_NE(sent.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    // Reading the parts back shows that the body can also be split again, with the zero bytes of
    // the file intact.
    const auto parts = LevelDatabaseStandIn::multipartParts(sent);
    EXPECT_EQ(parts.at("data[Level][screenshot]"), png);
    EXPECT_EQ(parts.at("data[User][user_password]"), "secret");
}

TEST(HttpRequest, RepliesAreJudgedWhole)
{
    const struct
    {
        const char *name;
        StandInReply reply;
        // What send returns. A 404 with a full head gives true, while a 200 whose body is shorter
        // than announced gives false.
        bool sent;
        // Stays 0 where no status could be read. The reply that was cut short keeps its 200
        // although send fails.
        S32 code;
        // A std::string, as the binary case holds zero bytes. Its 7 bytes also contain a blank
        // line, which must not be taken for the end of the head.
        std::string body;
    } cases[] = {
        {"error status", StandInReply::raw("HTTP/1.0 404 Not Found\r\n\r\n"), true, 404, ""},
        {"no blank line", StandInReply::raw("HTTP/1.0 200 OK\r\nContent-Length: 3\r\nabc"), false, 0, ""},
        {"no space in the status line", StandInReply::raw("HTTP/1.0\r\n\r\nabc"), false, 0, "abc"},
        {"only headers", StandInReply::raw("HTTP/1.0 200 OK\r\nServer: x\r\n\r\n"), true, 200, ""},
        {"binary body", StandInReply::answer(200, std::string("\0\xff\r\n\r\n\0", 7)), true, 200,
         std::string("\0\xff\r\n\r\n\0", 7)},
        {"nothing", StandInReply::raw(""), false, 0, ""},
        {"shorter than its Content-Length", StandInReply::cut("LevelName Half"), false, 200, "LevelName Half"},
        {"no answer", StandInReply::silent(), false, 0, ""},
    };
    LevelDatabaseStandIn standIn;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        standIn.script("/x", c.reply);
        HttpRequest request(standIn.host() + "/x");
        // Short, because the silent case ends only when this time has run out.
        request.setTimeout(400);
        // Times are unsigned, so the difference below stays right even if the counter wraps
        // between the two readings.
        const U32 start = TNL::getRealMilliseconds();
        EXPECT_EQ(request.send(), c.sent);
        // Ended by its own timeout at the latest, long before the default one.
        EXPECT_LT(TNL::getRealMilliseconds() - start, HttpRequest::DefaultTimeoutMs / 2);
        EXPECT_EQ(request.getResponseCode(), c.code);
        EXPECT_EQ(request.getResponseBody(), c.body);
    }
}

TEST(HttpRequest, AnEndlessReplyStopsAtTheSizeLimit)
{
    LevelDatabaseStandIn standIn;
    standIn.script("/x", StandInReply::answer(200, std::string(200000, 'a')));
    HttpRequest request(standIn.host() + "/x");
    // The reply is 20 times this limit. Going over it makes send fail rather than return a
    // shortened body as complete.
    request.setMaxResponseBytes(10000);
    const U32 start = TNL::getRealMilliseconds();
    EXPECT_FALSE(request.send());
    EXPECT_LT(TNL::getRealMilliseconds() - start, HttpRequest::DefaultTimeoutMs / 2);
}

TEST(HttpRequest, NoServerOrNoAddressFailsAtOnce)
{
    std::string refusedHost;
    {
        LevelDatabaseStandIn gone; // its port is free again once it is gone
        refusedHost = gone.host();
    }
    // A port that refuses, an address with no host, and one with a port but an empty host.
    for (const std::string &url : {refusedHost + "/x", std::string("/cindral/x"), std::string(":80/x")})
    {
        SCOPED_TRACE(url);
        HttpRequest request(url);
        const U32 start = TNL::getRealMilliseconds();
        EXPECT_FALSE(request.send());
        // Ending sooner than the connect wait shows that the failure was noticed and not merely
        // timed out.
        EXPECT_LT(TNL::getRealMilliseconds() - start, HttpRequest::ConnectWaitMs);
    }
}

TEST(HttpRequest, UrlEncodeKeepsUnreservedBytesOnly)
{
    EXPECT_EQ(HttpRequest::urlEncode("a b~"), "a%20b~");
    // The byte 0xe9 is negative where char is signed, so it must be treated as unsigned to give
    // two digits. Hex digits are lower case, and the slash is encoded too.
    EXPECT_EQ(HttpRequest::urlEncode("\xe9/Az09-._"), "%e9%2fAz09-._");
}

TEST(HttpRequest, TheBaseAddressComesFromTheEnvironmentOverTheBuildSetting)
{
    ::setenv("VANTREL_LEVEL_DATABASE", "127.0.0.1:8123", 1);
    // The variable supplies only host and port; the path is added to it.
    EXPECT_EQ(HttpRequest::getLevelDatabaseBaseUrl(), "127.0.0.1:8123/cindral");
    ::unsetenv("VANTREL_LEVEL_DATABASE");
    // The changed result shows that the environment is read on each call. With no host the address
    // begins with a slash, the form that fails at once in the test above.
    EXPECT_EQ(HttpRequest::getLevelDatabaseBaseUrl(), "/cindral"); // the build's default is no host
}

} // namespace
