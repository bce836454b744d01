#include "tnl/tnlNetConnection.h"

#include "tnl/tnlPlatform.h"

#include <cstdarg>

namespace TNL
{

namespace
{
char gErrorText[NetConnection::ErrorTextBufferSize];
} // namespace

NetConnection::NetConnection() = default;

NetConnection::~NetConnection()
{
    // Only the base part is left here, so this settles the string notes;
    // subclasses drop their own records in their destructors first.
    dropAllPending();
}

void NetConnection::packetReceived(PacketNotify *notify)
{
    if (mStringTable) mStringTable->packetReceived(&notify->stringList);
}

void NetConnection::packetDropped(PacketNotify *notify)
{
    if (mStringTable) mStringTable->packetDropped(&notify->stringList);
}

PacketNotify *NetConnection::newPacketNotify()
{
    return new PacketNotify;
}

U32 NetConnection::getNetClassGroup() const
{
    return NetClassGroupInvalid;
}

void NetConnection::setTranslatesStrings()
{
    if (!mStringTable) mStringTable = std::make_unique<ConnectionStringTable>(this);
}

void NetConnection::setErrorText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    formatIntoBufferV(gErrorText, sizeof(gErrorText), format, args);
    va_end(args);
}

const char *NetConnection::getErrorText()
{
    return gErrorText;
}

void NetConnection::clearErrorText()
{
    gErrorText[0] = 0;
}

PacketNotify *NetConnection::appendPacketNotify()
{
    PacketNotify *notify = newPacketNotify();
    if (mNotifyQueueTail)
        mNotifyQueueTail->nextPacket = notify;
    else
        mNotifyQueueHead = notify;
    mNotifyQueueTail = notify;
    return notify;
}

void NetConnection::settleOldestPacket(bool delivered)
{
    PacketNotify *notify = mNotifyQueueHead;
    if (!notify) return;
    mNotifyQueueHead = notify->nextPacket;
    if (!mNotifyQueueHead) mNotifyQueueTail = nullptr;
    if (delivered)
        packetReceived(notify);
    else
        packetDropped(notify);
    delete notify;
}

void NetConnection::dropAllPending()
{
    while (mNotifyQueueHead)
        settleOldestPacket(false);
}

} // namespace TNL
