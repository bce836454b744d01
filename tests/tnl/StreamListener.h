// A plain listening stream socket on 127.0.0.1 at a free port, for the
// tests of stream clients.
#pragma once

#include "tnl/tnlTypes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TNL
{

// Owns the listening handle for its whole lifetime; copying is deleted so that the handle is
// closed once.
class StreamListener
{
  public:
    explicit StreamListener(int backlog = 1)
    {
        mHandle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mHandle, reinterpret_cast<sockaddr *>(&local), sizeof(local));
        ::listen(mHandle, backlog);
        // Port 0 was bound, so the system chose the port; reading the address back is the only way
        // to learn it.
        socklen_t length = sizeof(local);
        ::getsockname(mHandle, reinterpret_cast<sockaddr *>(&local), &length);
        mPort = ntohs(local.sin_port);
    }
    ~StreamListener() { ::close(mHandle); }
    StreamListener(const StreamListener &) = delete;
    StreamListener &operator=(const StreamListener &) = delete;

    U16 port() const { return mPort; }
    int handle() const { return mHandle; }
    // Blocks until a client connects. The caller owns the returned handle and has to close it.
    int accept() const { return ::accept(mHandle, nullptr, nullptr); }

  private:
    int mHandle;
    U16 mPort;
};

} // namespace TNL
