// A stand-in for the web level database on 127.0.0.1 at a free port: it
// logs every raw request, serves the reply scripted for the request's path
// (a status and body, raw bytes, a cut reply or no answer at all) and
// parses multipart bodies by the boundary their header names. One
// connection at a time, on a thread of its own.
#pragma once

#include "client/LevelDatabaseJobs.h"
#include "tests/tnl/StreamListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vyn
{

struct StandInReply
{
    enum Kind
    {
        Answer, // status line, Content-Length, body
        Raw,    // the bytes as given, then close
        Cut,    // a Content-Length beyond the body, then close
        Silent, // the connection stays open, unanswered
    };
    static StandInReply answer(int status, const std::string &body = "") { return {Answer, status, body}; }
    static StandInReply raw(const std::string &bytes) { return {Raw, 0, bytes}; }
    static StandInReply cut(const std::string &body) { return {Cut, 200, body}; }
    static StandInReply silent() { return {Silent, 0, ""}; }

    Kind kind;
    int status;
    std::string body;
};

// A test's jobs have ended (at most limitMs): none outlives its process.
inline bool waitForLevelDatabaseJobs(U32 limitMs = 10000)
{
    return LevelDatabaseResultQueue::waitForRunningJobs(limitMs);
}

class LevelDatabaseStandIn
{
  public:
    LevelDatabaseStandIn()
    {
        mThread = std::thread([this] { serve(); });
    }

    ~LevelDatabaseStandIn()
    {
        mStop = true;
        mThread.join();
        for (int socket : mHeld)
            ::close(socket);
    }

    // "127.0.0.1:port", the form of VANTREL_LEVEL_DATABASE.
    std::string host() const { return "127.0.0.1:" + std::to_string(mListener.port()); }

    // Unscripted paths get 404.
    void script(const std::string &path, const StandInReply &reply)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReplies.insert_or_assign(path, reply);
    }

    std::vector<std::string> requests() const
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mRequests;
    }

    // Waits until count requests have arrived (at most limitMs).
    bool waitForRequests(size_t count, int limitMs = 20000) const
    {
        for (int waited = 0; waited < limitMs; waited += 10)
        {
            if (requests().size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The path of the request line.
    static std::string pathOf(const std::string &request)
    {
        const size_t start = request.find(' ') + 1;
        return request.substr(start, request.find(' ', start) - start);
    }

    // The form parts of a multipart request: name to content, cut at the
    // boundary the Content-Type header names.
    static std::map<std::string, std::string> multipartParts(const std::string &request)
    {
        std::map<std::string, std::string> parts;
        const std::string key = "boundary=";
        const size_t at = request.find(key);
        const size_t headEnd = request.find("\r\n\r\n");
        if (at == std::string::npos || headEnd == std::string::npos) return parts;
        const std::string boundary = request.substr(at + key.size(), request.find("\r\n", at) - at - key.size());
        const std::string delimiter = "--" + boundary + "\r\n";
        size_t part = request.find(delimiter, headEnd + 4);
        while (part != std::string::npos)
        {
            const size_t start = part + delimiter.size();
            const size_t next = request.find(delimiter, start);
            if (next == std::string::npos) break;
            const std::string text = request.substr(start, next - start);
            const size_t nameAt = text.find("name=\"") + 6;
            const std::string name = text.substr(nameAt, text.find('"', nameAt) - nameAt);
            const size_t contentAt = text.find("\r\n\r\n") + 4;
            parts[name] = text.substr(contentAt, text.size() - contentAt - 2); // less its CRLF
            part = next;
        }
        return parts;
    }

  private:
    void serve()
    {
        while (!mStop)
        {
            pollfd listener{mListener.handle(), POLLIN, 0};
            if (::poll(&listener, 1, 20) <= 0) continue;
            const int socket = mListener.accept();
            if (socket < 0) continue;
            const std::string request = readRequest(socket);
            StandInReply reply = StandInReply::answer(404);
            {
                std::lock_guard<std::mutex> guard(mLock);
                mRequests.push_back(request);
                if (auto found = mReplies.find(pathOf(request)); found != mReplies.end()) reply = found->second;
            }
            if (reply.kind == StandInReply::Silent)
            {
                mHeld.push_back(socket);
                continue;
            }
            std::string bytes = reply.body;
            if (reply.kind != StandInReply::Raw)
                bytes = "HTTP/1.0 " + std::to_string(reply.status) + " Reason\r\nContent-Length: " +
                        std::to_string(reply.body.size() + (reply.kind == StandInReply::Cut ? 100 : 0)) +
                        "\r\n\r\n" + reply.body;
            for (size_t sent = 0; sent < bytes.size();)
            {
                const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            ::close(socket);
        }
    }

    // The head and, when it names a Content-Length, that much body; at most
    // two seconds.
    static std::string readRequest(int socket)
    {
        std::string request;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos)
            {
                const size_t lengthAt = request.find("Content-Length: ");
                const size_t length =
                    lengthAt < headEnd ? size_t(std::atol(request.c_str() + lengthAt + 16)) : 0;
                if (request.size() >= headEnd + 4 + length) break;
            }
            pollfd peer{socket, POLLIN, 0};
            if (::poll(&peer, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        return request;
    }

    TNL::StreamListener mListener{8};
    std::atomic<bool> mStop{false};
    std::thread mThread;
    mutable std::mutex mLock;
    std::map<std::string, StandInReply> mReplies;
    std::vector<std::string> mRequests;
    std::vector<int> mHeld;
};

} // namespace Vyn
