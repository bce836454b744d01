/*
 * Turns client-to-server calls into text as the server's end of a connection processes them, and
 * appends them to one list shared by all connections in the process.
 */
#include "RecordingClientGame.h"

#include "tnl/tnlRPC.h"

#include <string_view>

namespace Vyn::TestSupport
{

TNL_IMPLEMENT_NETCONNECTION(RecordingConnection, true);

std::vector<std::string> &RecordingConnection::requests()
{
    static std::vector<std::string> list;
    return list;
}

void RecordingConnection::onProcessEvent(TNL::NetEvent *event)
{
    if (!isConnectionToClient()) return;
    auto *call = dynamic_cast<TNL::RPCEvent *>(event);
    const std::string_view name = event->getDebugName();
    const size_t at = name.find("_c2s");
    if (!call || at == std::string_view::npos) return;
    // Drops the underscore but keeps the c2s prefix, so a debug name ending in "_c2sSetTime" is
    // recorded as "c2sSetTime" and its arguments.
    const std::string_view callName = name.substr(at + 1);
    if (callName == "c2sSyncMessagesComplete") return;
    requests().push_back(std::string(callName) + call->describeArguments());
}

} // namespace Vyn::TestSupport
