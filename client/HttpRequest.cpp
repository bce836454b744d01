/*
 * Carries out one HTTP exchange from start to end on the calling thread. The setters gather the
 * address, form fields and files; send then connects, builds the request text, writes it in paced
 * pieces, reads until the server closes the connection and splits the reply into head, status code
 * and body. Each step runs only if the one before it succeeded, and sending and receiving each
 * have the full timeout to themselves. Files are held by pointer, so their bytes are read only
 * while send is running.
 */
#include "client/HttpRequest.h"

#include "tnl/tnlPlatform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>

#ifndef VANTREL_LEVEL_DATABASE_HOST
#define VANTREL_LEVEL_DATABASE_HOST ""
#endif

namespace Vyn
{

const std::string HttpRequest::GetMethod = "GET";
const std::string HttpRequest::PostMethod = "POST";

namespace
{

constexpr const char *Crlf = "\r\n";
constexpr const char *HeadEnd = "\r\n\r\n";

// The prefix's end is tested first and the text's end before each character, so a text that stops
// inside the prefix gives false and is not read past its end. The casts matter because tolower is
// undefined for negative char values.
bool startsWithIgnoringCase(const std::string &text, size_t at, const char *prefix)
{
    for (size_t i = 0; prefix[i]; i++)
        if (at + i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

} // namespace

std::string HttpRequest::getLevelDatabaseBaseUrl()
{
    const char *host = std::getenv("VANTREL_LEVEL_DATABASE");
    return std::string(host ? host : VANTREL_LEVEL_DATABASE_HOST) + "/cindral";
}

// The socket is made from the bind address, which works because mBindAddress is declared before
// mSocket. Both are shared pointers, so a copy of a request uses the same socket.
HttpRequest::HttpRequest(const std::string &url)
    : mBindAddress(std::make_shared<TNL::Address>(TNL::TCPProtocol, TNL::Address::Any, 0)),
      mSocket(std::make_shared<TNL::Socket>(*mBindAddress, SocketBufferBytes, SocketBufferBytes, true, true))
{
    setUrl(url);
}

void HttpRequest::setUrl(const std::string &url)
{
    mUrl = url;
    // The URL must come without a scheme, since the text before the first slash is taken as the
    // host: "host/cindral" gives "tcp:host:80". Without a slash the whole text is the host.
    std::string host = url.substr(0, url.find('/'));
    if (host.find(':') == std::string::npos) host += ":80";
    mServerAddress = std::make_shared<TNL::Address>("tcp:" + host);
}

void HttpRequest::addFile(const std::string &fieldName, const std::string &fileName, const U8 *data, U32 length)
{
    mFileParts.push_back({fieldName, fileName, data, length});
}

std::string HttpRequest::urlEncode(const std::string &text)
{
    std::string encoded;
    for (const char c : text)
    {
        // A negative char would print as more than two hex digits and is not valid for isalnum. As
        // an unsigned byte a space becomes "%20", and each byte of a UTF-8 character is encoded by
        // itself.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~')
            encoded += c;
        else
        {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02x", byte);
            encoded += hex;
        }
    }
    return encoded;
}

void HttpRequest::drawBoundary()
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // Both ends are included, and sizeof counts the closing zero: 62 letters make 63 bytes, so the
    // last index is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof(Letters) - 2);
    const auto occurs = [this] {
        for (const auto &[name, value] : mFormFields)
            if (name.find(mBoundary) != std::string::npos || value.find(mBoundary) != std::string::npos)
                return true;
        for (const FilePart &part : mFileParts)
            if (part.fieldName.find(mBoundary) != std::string::npos ||
                part.fileName.find(mBoundary) != std::string::npos ||
                std::string_view(reinterpret_cast<const char *>(part.data), part.length).find(mBoundary) !=
                    std::string_view::npos)
                return true;
        return false;
    };
    // A boundary found inside a name, a value or file data would split the body in the wrong
    // place, so a new one is drawn until none holds it.
    do
    {
        mBoundary.clear();
        for (U32 i = 0; i < BoundaryLength; i++)
            mBoundary += Letters[pick(device)];
    } while (occurs());
}

std::string HttpRequest::buildBody() const
{
    const std::string delimiter = "--" + mBoundary + Crlf;
    std::string body;
    for (const auto &[name, value] : mFormFields)
        body += delimiter + "Content-Disposition: form-data; name=\"" + name + "\"" + Crlf + Crlf + value + Crlf;
    for (const FilePart &part : mFileParts)
    {
        body += delimiter + "Content-Disposition: form-data; name=\"" + part.fieldName + "\"; filename=\"" +
                part.fileName + "\"" + Crlf + "Content-Type: image/png" + Crlf +
                "Content-Transfer-Encoding: binary" + Crlf + Crlf;
        // Appended with an explicit length because image data may contain zero bytes.
        body.append(reinterpret_cast<const char *>(part.data), part.length);
        body += Crlf;
    }
    return body + delimiter;
}

void HttpRequest::buildRequest()
{
    const size_t slash = mUrl.find('/');
    const std::string path = slash == std::string::npos ? "/" : mUrl.substr(slash);
    mRequest = mMethod + " " + path + " HTTP/1.0";
    // Any method other than POST sends only the request line, and form fields or files that were
    // set are ignored.
    if (mMethod != PostMethod)
    {
        mRequest += HeadEnd;
        return;
    }
    // The boundary must be drawn before buildBody uses it, and the body must be complete before
    // its size goes into Content-Length.
    drawBoundary();
    const std::string body = buildBody();
    mRequest += Crlf + std::string("Content-Length: ") + std::to_string(body.size());
    mRequest += Crlf + std::string("User-Agent: Vantrel");
    mRequest += Crlf + std::string("Content-Type: multipart/form-data, boundary=") + mBoundary;
    mRequest += HeadEnd + body;
}

bool HttpRequest::send()
{
    if (!mServerAddress->isValid() || !mSocket->isValid()) return false;
    const TNL::NetError connected = mSocket->connect(*mServerAddress);
    // WouldBlock means that the connection is still being made; waitWritable then gives it up to
    // ConnectWaitMs.
    if (connected != TNL::NoError && connected != TNL::WouldBlock) return false;
    if (!mSocket->waitWritable(ConnectWaitMs)) return false;

    buildRequest();
    if (!sendRequest()) return false;
    if (!receiveResponse() || mResponse.empty()) return false;
    parseResponse();
    // The code is still 0 when no status could be read, so a reply that is not HTTP counts as a
    // failure even though bytes arrived.
    return mResponseCode != 0 && !isBodyShort();
}

bool HttpRequest::sendRequest()
{
    const U32 start = TNL::getRealMilliseconds();
    size_t sent = 0;
    // The unsigned difference stays right when the millisecond counter wraps round to zero.
    while (TNL::getRealMilliseconds() - start < mTimeoutMs)
    {
        TNL::platformSleep(SendPauseMs);
        // One piece per pause limits the rate to 512 bytes in 20 ms, about 25 KB a second, so the
        // timeout also bounds the size of a request.
        const size_t length = std::min<size_t>(SendPieceBytes, mRequest.size() - sent);
        const TNL::NetError error =
            mSocket->send(reinterpret_cast<const U8 *>(mRequest.data()) + sent, U32(length));
        // sent has not moved, so the same piece is tried again after the next pause.
        if (error == TNL::WouldBlock) continue;
        if (error != TNL::NoError) return false;
        sent += length;
        if (sent == mRequest.size()) return true;
    }
    return false;
}

bool HttpRequest::receiveResponse()
{
    mResponse.clear();
    const U32 start = TNL::getRealMilliseconds();
    U8 buffer[ReceiveChunkBytes];
    while (TNL::getRealMilliseconds() - start < mTimeoutMs)
    {
        TNL::platformSleep(ReceivePauseMs);
        U32 bytesRead = 0;
        const TNL::NetError error = mSocket->receive(buffer, ReceiveChunkBytes, &bytesRead);
        if (error == TNL::WouldBlock) continue;
        if (error != TNL::NoError)
        {
            mResponse.clear();
            return false;
        }
        if (bytesRead == 0) return true; // the server closed: the reply is whole
        mResponse.append(reinterpret_cast<const char *>(buffer), bytesRead);
        // Tested after each chunk, so the text can pass the limit by less than one chunk before
        // the exchange fails.
        if (mResponse.size() > mMaxResponseBytes) return false;
    }
    return false;
}

void HttpRequest::parseResponse()
{
    const size_t headEnd = mResponse.find(HeadEnd);
    if (headEnd == std::string::npos) return;
    mResponseHead = mResponse.substr(0, headEnd);
    mResponseBody = mResponse.substr(headEnd + 4);
    const size_t space = mResponseHead.find(' ');
    if (space == std::string::npos) return;
    // For "HTTP/1.0 200 OK" the space is at 8, so the text from 9 on is "200 OK" and atoi gives
    // 200. With no header lines there is no line end to find, and the huge length that results is
    // cut to the end of the head by substr.
    const std::string status = mResponseHead.substr(space + 1, mResponseHead.find(Crlf, space + 1) - space - 1);
    mResponseCode = std::atoi(status.c_str());
}

// Catches a connection that closed early, which receiveResponse takes for the normal end. A
// missing, zero or unreadable length counts as not short, and a body longer than announced is
// accepted.
bool HttpRequest::isBodyShort() const
{
    for (size_t line = 0; line != std::string::npos && line < mResponseHead.size();)
    {
        if (startsWithIgnoringCase(mResponseHead, line, "Content-Length:"))
        {
            // 15 is the length of "Content-Length:"; atoll skips the blanks that follow.
            const long long length = std::atoll(mResponseHead.c_str() + line + 15);
            return length > 0 && mResponseBody.size() < size_t(length);
        }
        line = mResponseHead.find(Crlf, line);
        if (line != std::string::npos) line += 2;
    }
    return false;
}

} // namespace Vyn
