// A transfer client that sends its request as given, past the client's own
// checks, to see what a server does with it.
#pragma once

#include "core/Md5Wrapper.h"
#include "game/DataConnection.h"

#include <string>

namespace Vyn
{

class RawRequestConnection : public DataConnection
{
  public:
    RawRequestConnection(bool request, const std::string &fileName, ResourceKind kind,
                         const std::string &password)
        : DataConnection(request ? DataRequestFile : DataSendFile, md5.hashWithSalt(password), fileName,
                         kind),
          mRequest(request), mName(fileName), mKind(kind), mPasswordHash(md5.hashWithSalt(password))
    {
    }

    void onConnectionEstablished() override
    {
        TNL::EventConnection::onConnectionEstablished();
        c2sSendOrRequestFile(mPasswordHash.c_str(), U32(mKind), mRequest, mName.c_str());
    }

  private:
    bool mRequest;
    std::string mName;
    ResourceKind mKind;
    std::string mPasswordHash;
};

} // namespace Vyn
