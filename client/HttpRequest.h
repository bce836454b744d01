// A small blocking HTTP/1.0 client for the web level database: header-less
// GET requests and multipart/form-data POST requests over one TCP socket.
// One object serves one request and belongs to the worker thread that made
// it; it knows nothing of levels.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlSocket.h"
#include "tnl/tnlTypes.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

using TNL::S32;
using TNL::U32;
using TNL::U8;

class HttpRequest
{
  public:
    static const std::string GetMethod;
    static const std::string PostMethod;
    static constexpr U32 BoundaryLength = 24;
    static constexpr U32 DefaultTimeoutMs = 30000;
    static constexpr U32 ConnectWaitMs = 5000;
    static constexpr U32 SendPieceBytes = 512;
    static constexpr U32 SendPauseMs = 20;
    static constexpr U32 ReceiveChunkBytes = 4096;
    static constexpr U32 ReceivePauseMs = 50;
    // A reply longer than this is a failed exchange: levels and scripts are
    // far smaller, and an endless reply must not fill the memory. (The paced
    // reading takes about 25 s for this much.)
    static constexpr size_t MaxResponseBytes = 2 * 1024 * 1024;
    static constexpr U32 SocketBufferBytes = 32768;

    // The level database's base address: the host (with an optional port)
    // from the build setting, or from VANTREL_LEVEL_DATABASE when that is set,
    // followed by "/cindral". Read on the main thread.
    static std::string getLevelDatabaseBaseUrl();

    explicit HttpRequest(const std::string &url);
    virtual ~HttpRequest() = default;
    HttpRequest(const HttpRequest &) = default;
    HttpRequest &operator=(const HttpRequest &) = default;

    // The host is the text before the first "/", port 80 unless it names one.
    void setUrl(const std::string &url);
    void setMethod(const std::string &method) { mMethod = method; }
    void setData(const std::string &name, const std::string &value) { mFormFields[name] = value; }
    // The bytes are not copied: they must live until send returns.
    void addFile(const std::string &fieldName, const std::string &fileName, const U8 *data, U32 length);
    void setTimeout(U32 milliseconds) { mTimeoutMs = milliseconds; }
    void setMaxResponseBytes(size_t bytes) { mMaxResponseBytes = bytes; }

    // True when a whole response with a status code arrived. An HTTP error
    // status is no failure here: the caller reads the code.
    bool send();

    S32 getResponseCode() const { return mResponseCode; }
    std::string getResponseBody() const { return mResponseBody; }
    std::string getResponseHead() const { return mResponseHead; }
    // The request as last built, and its multipart boundary.
    const std::string &getRequest() const { return mRequest; }
    const std::string &getBoundary() const { return mBoundary; }

    static std::string urlEncode(const std::string &text);

  private:
    struct FilePart
    {
        std::string fieldName;
        std::string fileName;
        const U8 *data;
        U32 length;
    };

    void buildRequest();
    std::string buildBody() const;
    // Drawn at random for each request, and again while any part holds it.
    void drawBoundary();
    bool sendRequest();
    // False when the reply was cut: the time ran out, it outgrew
    // MaxResponseBytes or a receive failed.
    bool receiveResponse();
    void parseResponse();
    // A Content-Length header larger than the body that arrived.
    bool isBodyShort() const;

    std::shared_ptr<TNL::Address> mBindAddress;
    std::shared_ptr<TNL::Address> mServerAddress;
    std::shared_ptr<TNL::Socket> mSocket;
    std::map<std::string, std::string> mFormFields;
    std::vector<FilePart> mFileParts;
    std::string mUrl;
    std::string mMethod = GetMethod;
    std::string mRequest;
    std::string mResponse;
    std::string mResponseHead;
    std::string mResponseBody;
    S32 mResponseCode = 0;
    U32 mTimeoutMs = DefaultTimeoutMs;
    size_t mMaxResponseBytes = MaxResponseBytes;
    std::string mBoundary;
};

} // namespace Vyn
