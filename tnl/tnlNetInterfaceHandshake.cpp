// The info packets of the connect handshake: challenge, challenge response
// with its puzzle, connect request, accept, reject and disconnect. Every
// check that fails drops the packet without an answer; only a refused puzzle
// and a connection class that refuses the request are answered, with a
// reject.
#include "tnl/tnlNetInterface.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlConnectionParameters.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"
#include "tnl/tnlSymmetricCipher.h"

namespace TNL
{

// ---- sealing, shared with the arranged packets ------------------------------

U32 NetInterface::padToByte(BitStream *stream)
{
    // Relies on getBytePosition rounding a partly used byte up: from bit 67 it has to give byte 9,
    // and the stream moves on to bit 72. Rounded down, the next write would overwrite bits already
    // there. Sender and receiver call this after the same field, so both get the same start for
    // the sealed part without sending it.
    U32 byteIndex = stream->getBytePosition();
    stream->setBitPosition(byteIndex * 8);
    return byteIndex;
}

// Bytes before startByte stay readable, because the receiver needs the nonces there to find the
// connection whose secret opens the rest. The cipher is built anew from the secret for each
// packet, so opening one does not depend on which packets arrived before it. False means the
// stream is not sealed.
bool NetInterface::sealFrom(BitStream *stream, U32 startByte, const ByteBuffer *secret)
{
    SymmetricCipher cipher(secret);
    return stream->hashAndEncrypt(InfoPacketDigestBytes, startByte, &cipher);
}

// Counterpart of sealFrom, with the same digest size and start byte. It deciphers in the packet's
// own buffer, so a failed try leaves the bytes changed and a second secret cannot be tried on the
// same stream; acceptPunch works on a copy for that reason.
bool NetInterface::openFrom(BitStream *stream, U32 startByte, const ByteBuffer *secret)
{
    SymmetricCipher cipher(secret);
    if (!stream->decryptAndCheckHash(InfoPacketDigestBytes, startByte, &cipher)) return false;
    // The read limit is taken again from the buffer size as it stands after the digest check, and
    // the write limit becomes zero, since an opened packet is just read.
    stream->setMaxSizes(stream->getBufferSize(), 0);
    return true;
}

// Shared by punches, challenge requests and connect requests. A step that begins a new phase of
// the attempt sets the count back to zero first, so each phase counts its own sends.
void NetInterface::countConnectSend(NetConnection *connection)
{
    connection->mConnectSendCount++;
    connection->mConnectLastSendTime = mCurrentTime;
}

// Layout: a flag for an offer, then a flag that tells certificate from bare public key, then that
// object. readChallengeKey reads what follows the first flag, so the two have to change together.
// The peer's wish for a key exchange and this side's own requirement each suffice to make the
// offer.
void NetInterface::writeKeyOffer(BitStream *stream, bool wantsKeyExchange, bool wantsCertificate) const
{
    // Without a private key there is nothing to offer, whatever is required.
    bool offersKeyExchange = mPrivateKey && (mRequiresKeyExchange || wantsKeyExchange);
    // writeFlag returns the value it wrote, so the bit in the packet and the branch taken here
    // cannot disagree. If a certificate is wanted but none is set, the second flag is 0 and the
    // public key goes out instead.
    if (!stream->writeFlag(offersKeyExchange)) return;
    if (stream->writeFlag(wantsCertificate && mCertificate))
        stream->writeByteBuffer(mCertificate);
    else
        stream->writeByteBuffer(mPrivateKey->getPublicKey());
}

// ---- client side ------------------------------------------------------------

void NetInterface::sendConnectChallengeRequest(NetConnection *connection)
{
    const ConnectionParameters &params = connection->getConnectionParameters();
    logTyped(LogNetInterface, "Sending Connect Challenge Request to %s",
             connection->getRemoteAddress().toString());
    PacketStream out;
    out.writeInt(ConnectChallengeRequest, InfoPacketTypeBitCount);
    params.nonce.write(&out);
    // These two flags are wishes. The server weighs them in writeKeyOffer and may offer a key
    // unasked, or offer none although asked.
    out.writeFlag(params.requestKeyExchange);
    out.writeFlag(params.requestCertificate);
    out.sendTo(mSocket, connection->getRemoteAddress());
    countConnectSend(connection);
}

void NetInterface::handleConnectChallengeResponse(const Address &address, BitStream *stream)
{
    NetConnection *connection = findPendingConnection(address);
    // A response is taken just while one is awaited. The first good one moves the state on, so a
    // duplicate stops here and cannot restart the puzzle or replace the keys.
    if (!connection || connection->getConnectionState() != NetConnection::SendingChallengeRequest) return;
    ConnectionParameters &params = connection->getConnectionParameters();
    Nonce echoedNonce;
    echoedNonce.read(stream);
    if (echoedNonce != params.nonce) return;

    // Token, server nonce and difficulty wait in locals until the key offer has been accepted. A
    // refused key returns before they are stored, and the connection stays in
    // SendingChallengeRequest.
    U32 identityToken = stream->readInt(WordBitCount);
    Nonce serverNonce;
    serverNonce.read(stream);
    U32 difficulty = stream->readInt(WordBitCount);
    // Too hard to solve in time: keep asking until the attempt times out.
    if (difficulty > MaxPuzzleDifficulty) return;
    if (stream->readFlag())
    {
        RefPtr<AsymmetricKey> peerKey = readChallengeKey(connection, stream);
        if (!peerKey || !setupClientKeyExchange(connection, peerKey)) return;
    }
    params.identityToken = identityToken;
    // From here on accept and reject packets have to carry this server nonce along with our own.
    params.serverNonce = serverNonce;
    params.puzzleDifficulty = difficulty;
    logTyped(LogNetInterface, "Received Challenge Response: %8x", identityToken);

    connection->setConnectionState(NetConnection::ComputingPuzzleSolution);
    connection->mConnectSendCount = 0;
    // Marks the start of the computation, not a send: stepPuzzleSolution subtracts it to log how
    // long the solution took.
    connection->mConnectLastSendTime = mCurrentTime;
    // The search starts at zero. Later slices pass the same field to solvePuzzle, so it must not
    // be reset between them.
    params.puzzleSolution = 0;
    stepPuzzleSolution(connection);
}

// Null means refused, either because the object is invalid or because the connection's own
// validation turned it down. An accepted certificate is stored in the parameters at once, before
// the key exchange is known to work, so a caller that goes on with the attempt after a failure has
// to restore them, as acceptPunch does.
RefPtr<AsymmetricKey> NetInterface::readChallengeKey(NetConnection *connection, BitStream *stream)
{
    if (stream->readFlag())
    {
        RefPtr<Certificate> certificate = new Certificate(stream);
        if (!certificate->isValid() || !connection->validateCertificate(certificate, true)) return nullptr;
        connection->getConnectionParameters().certificate = certificate;
        return certificate->getPublicKey();
    }
    RefPtr<AsymmetricKey> key = new AsymmetricKey(stream);
    if (!key->isValid() || !connection->validatePublicKey(key, true)) return nullptr;
    return key;
}

// Two secrets result. The shared one, computed from both key pairs, seals handshake and disconnect
// packets; the random symmetric key, which this side picks and sends inside that seal, goes into
// the connection's cipher together with the init vector picked by the other side.
bool NetInterface::setupClientKeyExchange(NetConnection *connection, AsymmetricKey *peerKey)
{
    ConnectionParameters &params = connection->getConnectionParameters();
    params.publicKey = peerKey;
    // The key pairs must be of equal size to be combined. Our own key is used if it fits;
    // otherwise a new one of the peer's size is made for this connection. The accepting side can
    // therefore use its own private key in readClientKeyExchange without such a choice.
    if (mPrivateKey && mPrivateKey->getKeySize() == peerKey->getKeySize())
        params.privateKey = mPrivateKey;
    else
        params.privateKey = new AsymmetricKey(peerKey->getKeySize());
    params.sharedSecret = params.privateKey->computeSharedSecretKey(peerKey);
    if (!params.sharedSecret) return false;
    Random::read(params.symmetricKey, SymmetricCipher::BlockSize);
    // Set after the secret exists, because later steps take this flag as leave to seal with
    // sharedSecret.
    params.usingCrypto = true;
    return true;
}

// Runs one slice of the search. Unsolved, it leaves the state at ComputingPuzzleSolution and sends
// nothing, so it has to be called again until solvePuzzle succeeds; then it sends the connect
// request itself.
void NetInterface::stepPuzzleSolution(NetConnection *connection)
{
    ConnectionParameters &params = connection->getConnectionParameters();
    bool solved = ClientPuzzles::solvePuzzle(params.puzzleSolution, params.nonce, params.serverNonce,
                                             params.puzzleDifficulty, params.identityToken);
    // A slice takes tens of milliseconds: later sends of this tick stamp the
    // time they really go out.
    mCurrentTime = getRealMilliseconds();
    if (!solved) return;
    logTyped(LogNetInterface, "Client puzzle solved in %d ms.",
             S32(mCurrentTime - connection->mConnectLastSendTime));
    connection->setConnectionState(NetConnection::SentConnectRequest);
    sendConnectRequest(connection);
}

// The challenge left no record of this client on the server, so the request carries back what is
// needed to check it: both nonces, the token, the difficulty and the solution. These stay outside
// the seal and are checked before any key work is done.
void NetInterface::sendConnectRequest(NetConnection *connection)
{
    const ConnectionParameters &params = connection->getConnectionParameters();
    logTyped(LogNetInterface, "Sending connect request to %s",
             params.isLocal ? "local in-process server" : connection->getRemoteAddress().toString());
    PacketStream out;
    out.writeInt(ConnectRequest, InfoPacketTypeBitCount);
    params.nonce.write(&out);
    params.serverNonce.write(&out);
    out.writeInt(params.identityToken, WordBitCount);
    out.writeInt(params.puzzleDifficulty, WordBitCount);
    out.writeInt(params.puzzleSolution, WordBitCount);

    U32 sealStart = writeKeyExchangeAndSequence(connection, &out);
    // Written after the seal start, so class name and class data are encrypted when crypto is on.
    // acceptConnectRequest reads them in this order, right after the sequence number.
    out.writeString(connection->getClassName());
    connection->writeConnectRequest(&out);
    if (params.usingCrypto) sealFrom(&out, sealStart, params.sharedSecret);

    out.sendTo(mSocket, connection->getRemoteAddress());
    countConnectSend(connection);
}

// Shared by plain and arranged requests. Returns the byte where the sealed part starts, or 0
// without crypto; 0 is no valid start, so callers test usingCrypto before they seal.
U32 NetInterface::writeKeyExchangeAndSequence(const NetConnection *connection, BitStream *stream) const
{
    const ConnectionParameters &params = connection->getConnectionParameters();
    U32 sealStart = 0;
    if (stream->writeFlag(params.usingCrypto))
    {
        // The public key precedes the sealed part because the receiver needs it to compute the
        // secret that opens the rest.
        stream->writeByteBuffer(params.privateKey->getPublicKey());
        sealStart = padToByte(stream);
        stream->writeBits(CipherBlockBitCount, params.symmetricKey);
    }
    stream->writeFlag(params.debugObjectSizes);
    stream->writeInt(connection->getInitialSendSequence(), WordBitCount);
    return sealStart;
}

void NetInterface::handleConnectAccept(const Address &address, BitStream *stream)
{
    Nonce nonce, serverNonce;
    nonce.read(stream);
    serverNonce.read(stream);
    U32 sealStart = padToByte(stream);

    // The counted reference keeps the connection alive through the callbacks and its removal from
    // the pending list below.
    RefPtr<NetConnection> connection = findPendingConnection(address);
    if (!connection || connection->getConnectionState() != NetConnection::SentConnectRequest) return;
    ConnectionParameters &params = connection->getConnectionParameters();
    // Both nonces must match before the packet is opened, so an answer to an earlier attempt from
    // the same address is dropped without deciphering.
    if (params.nonce != nonce || params.serverNonce != serverNonce) return;
    if (params.usingCrypto && !openFrom(stream, sealStart, params.sharedSecret)) return;

    connection->setInitialRecvSequence(stream->readInt(WordBitCount));
    NetConnection::ReasonCode reason = NetConnection::CodeError;
    // The init vector follows the class data in the packet, so readConnectAccept has to consume
    // exactly the bits the peer's writeConnectAccept wrote. One bit too few or too many yields a
    // wrong init vector.
    if (!connection->readConnectAccept(stream, reason))
    {
        // The attempt is over: say so, or the owner waits for an outcome forever.
        logTyped(LogNetInterface, "Connect Accept refused locally - reason code %d", S32(reason));
        connection->setConnectionState(NetConnection::ConnectRejected);
        connection->onConnectAttemptTerminated(reason, "");
        removePendingConnection(connection);
        return;
    }
    if (params.usingCrypto)
    {
        stream->readBits(CipherBlockBitCount, params.initVector);
        // The cipher can be built no earlier: the symmetric key was chosen here, but the init
        // vector arrives with this accept.
        connection->setSymmetricCipher(new SymmetricCipher(params.symmetricKey, params.initVector));
    }
    // Entered in the connection list before it leaves the pending one, and the callback comes
    // after the state change, so the owner's code meets a connection that is listed and marked
    // Connected.
    addConnection(connection);
    removePendingConnection(connection);
    connection->setConnectionState(NetConnection::Connected);
    connection->onConnectionEstablished();
    logTyped(LogNetInterface, "Received Connect Accept - connection established.");
}

void NetInterface::handleConnectReject(const Address &address, BitStream *stream)
{
    Nonce nonce, serverNonce;
    nonce.read(stream);
    serverNonce.read(stream);
    RefPtr<NetConnection> connection = findPendingConnection(address);
    if (!connection) return;
    NetConnection::ConnectionState state = connection->getConnectionState();
    // Rejects that arrive while punching or while the puzzle is being solved are dropped. The
    // packet is not sealed, so the state and the two nonces are what ties it to this attempt.
    if (state != NetConnection::SendingChallengeRequest && state != NetConnection::SentConnectRequest) return;
    ConnectionParameters &params = connection->getConnectionParameters();
    if (params.nonce != nonce || params.serverNonce != serverNonce) return;

    auto reason = NetConnection::ReasonCode(stream->readInt(NetConnection::ReasonCodeBitCount));
    char reasonText[StringBufferSize];
    stream->readString(reasonText);
    logTyped(LogNetInterface, "Received Connect Reject - reason code %d (%s)", S32(reason), reasonText);

    // A refused puzzle usually means the server nonce rotated away: one
    // fresh attempt.
    if (reason == NetConnection::CodePuzzle && !params.puzzleRetried)
    {
        // Lets the retry happen once per connection: a second puzzle refusal falls through to the
        // end and terminates the attempt.
        params.puzzleRetried = true;
        connection->setConnectionState(NetConnection::SendingChallengeRequest);
        connection->mConnectSendCount = 0;
        // With a new nonce, a late response to the old challenge fails the echo check. The server
        // derives the identity token from this nonce, so the next response brings a new token too.
        params.nonce.getRandom();
        sendConnectChallengeRequest(connection);
        return;
    }
    connection->setConnectionState(NetConnection::ConnectRejected);
    connection->onConnectAttemptTerminated(reason, reasonText);
    removePendingConnection(connection);
}

// ---- server side ----------------------------------------------------------------

void NetInterface::handleConnectChallengeRequest(const Address &address, BitStream *stream)
{
    logTyped(LogNetInterface, "Received Connect Challenge Request from %s", address.toString());
    // Tested before the packet is read. While connections are not allowed, the second test is not
    // reached and no challenge is counted.
    if (!mAllowConnections || !mayAnswerChallenge(address)) return;
    Nonce clientNonce;
    clientNonce.read(stream);
    bool wantsKeyExchange = stream->readFlag();
    bool wantsCertificate = stream->readFlag();
    sendConnectChallengeResponse(address, clientNonce, wantsKeyExchange, wantsCertificate);
}

// Counts in windows of one second that start with a request. If one opens at 5000 ms, a request at
// 5999 still counts towards it, and one at 6000 starts a new window with count 1. Refused requests
// are counted as well but do not move the start, so steady traffic is answered again once the
// second is over.
bool NetInterface::mayAnswerChallenge(const Address &address)
{
    if (address.isLoopback() && !mLimitsLoopback) return true;
    ChallengeCount &count = mChallengeCounts.get(address);
    // A count of zero marks an entry not used yet, whose start time means nothing.
    if (count.answered == 0 || mCurrentTime - count.secondStart >= 1000)
    {
        count.secondStart = mCurrentTime;
        count.answered = 0;
    }
    return ++count.answered <= ChallengeResponsesPerSecond;
}

// Covers established and pending connections and compares hosts without ports, so several clients
// behind one address add up. Connections marked as initiator are left out.
U32 NetInterface::countConnectionsOfHost(const Address &address, const NetConnection *except) const
{
    U32 count = 0;
    for (const Vector<RefPtr<NetConnection>> *list : {&mConnectionList, &mPendingConnections})
        for (const RefPtr<NetConnection> &connection : *list)
            if (connection != except && !connection->getConnectionParameters().isInitiator &&
                connection->getRemoteAddress().sameHostAs(address))
                count++;
    return count;
}

// A limit of 0 means no limit. With a limit of 3, a host holding 2 gets its third and one holding
// 3 is refused. An arranged connection is already pending with its address set when this is asked,
// so it is passed as except; otherwise it would count itself and the host would be refused at 2.
bool NetInterface::mayConnectHost(const Address &address, const NetConnection *except)
{
    if (mConnectionsPerHostLimit == 0 || (address.isLoopback() && !mLimitsLoopback)) return true;
    if (countConnectionsOfHost(address, except) < mConnectionsPerHostLimit)
    {
        // Being admitted again clears the mark, so the next run of refusals gets a warning of its
        // own.
        mRefusalLogged.erase(address);
        return true;
    }
    // A reference into the table: setting it below keeps further refusals of this address quiet.
    bool &logged = mRefusalLogged.get(address);
    if (!logged)
    {
        Address host = address;
        // The limit concerns the host, so the port is cleared in a copy made for the log.
        host.port = 0;
        logTyped(LogWarning, "Refusing further connections from %s: it holds %u already", host.toString(),
                 mConnectionsPerHostLimit);
        logged = true;
    }
    return false;
}

// Stores nothing about the client. The token is computed from its address and nonce, and
// handleConnectRequest computes it again to recognise a client that was challenged.
void NetInterface::sendConnectChallengeResponse(const Address &address, const Nonce &clientNonce,
                                                bool wantsKeyExchange, bool wantsCertificate)
{
    U32 identityToken = computeIdentityToken(address, clientNonce);
    logTyped(LogNetInterface, "Sending Challenge Response: %8x", identityToken);
    PacketStream out;
    out.writeInt(ConnectChallengeResponse, InfoPacketTypeBitCount);
    clientNonce.write(&out);
    out.writeInt(identityToken, WordBitCount);
    mPuzzleManager.getCurrentNonce().write(&out);
    out.writeInt(mPuzzleManager.getCurrentDifficulty(), WordBitCount);
    writeKeyOffer(&out, wantsKeyExchange, wantsCertificate);
    out.sendTo(mSocket, address);
}

void NetInterface::handleConnectRequest(const Address &address, BitStream *stream)
{
    if (!mAllowConnections) return;
    // Everything read goes into this local set, so a request dropped halfway leaves no trace in an
    // existing connection.
    ConnectionParameters params;
    params.nonce.read(stream);
    params.serverNonce.read(stream);
    params.identityToken = stream->readInt(WordBitCount);
    // The token depends on the sender's address, so one obtained from another address fails. This
    // comes before the puzzle and the key exchange, and the packet gets no answer.
    if (!stream->isValid() || params.identityToken != computeIdentityToken(address, params.nonce)) return;
    params.puzzleDifficulty = stream->readInt(WordBitCount);
    params.puzzleSolution = stream->readInt(WordBitCount);

    // Looked up before the puzzle check, so a repeated request gets its accept again even if its
    // server nonce is no longer current.
    NetConnection *existing = findConnection(address);
    if (existing)
    {
        // The same attempt again: the accept was lost on its way.
        const ConnectionParameters &existingParams = existing->getConnectionParameters();
        if (existingParams.nonce == params.nonce && existingParams.serverNonce == params.serverNonce)
        {
            sendConnectAccept(existing);
            return;
        }
    }
    if (mPuzzleManager.checkSolution(params.puzzleSolution, params.nonce, params.serverNonce,
                                     params.puzzleDifficulty, params.identityToken) != SolutionAccepted)
    {
        sendConnectReject(params, address, NetConnection::CodePuzzle);
        return;
    }
    if (stream->readFlag() && !readClientKeyExchange(params, stream)) return;

    params.debugObjectSizes = stream->readFlag();
    U32 initialSequence = stream->readInt(WordBitCount);
    logTyped(LogNetInterface, "Received Connect Request %8x", params.identityToken);
    // The old connection from this address is given up only now, after token, puzzle and key
    // exchange have passed. A request that fails one of them leaves it running.
    if (existing) disconnect(existing, NetConnection::CodeSelfDisconnect, "NewConnection");
    acceptConnectRequest(address, params, initialSequence, stream);
}

// Used for plain and arranged requests. Both callers pass a local copy of the parameters and drop
// it on false, so fields set before a failure do no harm. On success the stream is deciphered and
// stands just behind the symmetric key, at the debug flag.
bool NetInterface::readClientKeyExchange(ConnectionParameters &params, BitStream *stream)
{
    if (!mPrivateKey) return false;
    params.usingCrypto = true;
    RefPtr<AsymmetricKey> clientKey = new AsymmetricKey(stream);
    if (!clientKey->isValid()) return false;
    params.publicKey = clientKey;
    params.privateKey = mPrivateKey;
    U32 sealStart = padToByte(stream);
    params.sharedSecret = mPrivateKey->computeSharedSecretKey(clientKey);
    // The digest matches only if the client computed the same secret, which takes the private key
    // belonging to the public key it sent.
    if (!params.sharedSecret || !openFrom(stream, sealStart, params.sharedSecret)) return false;
    stream->readBits(CipherBlockBitCount, params.symmetricKey);
    // This side's share of the session cipher. The client learns it from the accept.
    Random::read(params.initVector, SymmetricCipher::BlockSize);
    return true;
}

NetConnection *NetInterface::createConnection(const char *className)
{
    return NetConnection::create(className);
}

void NetInterface::acceptConnectRequest(const Address &address, const ConnectionParameters &params,
                                        U32 initialSequence, BitStream *stream)
{
    // The new connection is in neither list yet, so there is nothing to leave out of the count.
    if (!mayConnectHost(address, nullptr))
    {
        sendConnectReject(params, address, NetConnection::CodeServerFull);
        return;
    }
    char className[StringBufferSize];
    stream->readString(className);
    RefPtr<NetConnection> connection = createConnection(className);
    // A class name that yields no connection drops the request without a reject.
    if (!connection) return;

    // Parameters, address, sequence, interface and cipher are in place before readConnectRequest
    // runs, so the class can consult them when it decides.
    connection->getConnectionParameters() = params;
    connection->setNetAddress(address);
    connection->setInitialRecvSequence(initialSequence);
    connection->setInterface(this);
    if (params.usingCrypto)
        connection->setSymmetricCipher(new SymmetricCipher(params.symmetricKey, params.initVector));

    NetConnection::ReasonCode reason = NetConnection::CodeError;
    if (!connection->readConnectRequest(stream, reason))
    {
        // The connection was not listed yet, so nothing has to be removed; the local reference
        // lets go of it on return.
        sendConnectReject(params, address, reason);
        return;
    }
    addConnection(connection);
    connection->setConnectionState(NetConnection::Connected);
    connection->onConnectionEstablished();
    sendConnectAccept(connection);
}

// Also answers repeated requests. Nonces and init vector come from the stored parameters, so a
// resent accept gives the client the same cipher as the first one would have.
void NetInterface::sendConnectAccept(NetConnection *connection)
{
    const ConnectionParameters &params = connection->getConnectionParameters();
    logTyped(LogNetInterface, "Sending Connect Accept - connection established.");
    PacketStream out;
    out.writeInt(ConnectAccept, InfoPacketTypeBitCount);
    params.nonce.write(&out);
    params.serverNonce.write(&out);
    U32 sealStart = padToByte(&out);
    out.writeInt(connection->getInitialSendSequence(), WordBitCount);
    connection->writeConnectAccept(&out);
    if (params.usingCrypto)
    {
        out.writeBits(CipherBlockBitCount, params.initVector);
        // Sealed with the shared secret, not the connection's cipher, because the client cannot
        // build that one before it has read the init vector in here.
        sealFrom(&out, sealStart, params.sharedSecret);
    }
    out.sendTo(mSocket, connection->getRemoteAddress());
}

// Takes parameters instead of a connection, since a refused puzzle is answered before one exists.
// The text is empty but still written, because handleConnectReject reads a string after the
// reason.
void NetInterface::sendConnectReject(const ConnectionParameters &params, const Address &address, U32 reason)
{
    PacketStream out;
    out.writeInt(ConnectReject, InfoPacketTypeBitCount);
    params.nonce.write(&out);
    params.serverNonce.write(&out);
    out.writeInt(reason, NetConnection::ReasonCodeBitCount);
    out.writeString("");
    out.sendTo(mSocket, address);
}

// ---- either side ------------------------------------------------------------------

void NetInterface::sendDisconnectPacket(NetConnection *connection, U32 reason, const char *reasonText)
{
    const ConnectionParameters &params = connection->getConnectionParameters();
    PacketStream out;
    out.writeInt(Disconnect, InfoPacketTypeBitCount);
    params.nonce.write(&out);
    params.serverNonce.write(&out);
    // The nonces stay readable for the lookup; reason and text fall into the sealed part.
    U32 sealStart = padToByte(&out);
    out.writeInt(reason, NetConnection::ReasonCodeBitCount);
    out.writeString(reasonText);
    if (params.usingCrypto) sealFrom(&out, sealStart, params.sharedSecret);
    out.sendTo(mSocket, connection->getRemoteAddress());
}

void NetInterface::handleDisconnect(const Address &address, BitStream *stream)
{
    // Searches established connections, not pending ones. The counted reference keeps the object
    // valid until removeConnection has returned.
    RefPtr<NetConnection> connection = findConnection(address);
    if (!connection) return;
    const ConnectionParameters &params = connection->getConnectionParameters();
    Nonce nonce, serverNonce;
    nonce.read(stream);
    serverNonce.read(stream);
    if (params.nonce != nonce || params.serverNonce != serverNonce) return;
    U32 sealStart = padToByte(stream);
    // With crypto on, knowing both nonces is not enough to close the connection: the packet must
    // also open with the shared secret.
    if (params.usingCrypto && !openFrom(stream, sealStart, params.sharedSecret)) return;

    auto reason = NetConnection::ReasonCode(stream->readInt(NetConnection::ReasonCodeBitCount));
    char reasonText[StringBufferSize];
    stream->readString(reasonText);
    connection->setConnectionState(NetConnection::Disconnected);
    connection->onConnectionClosed(reason, reasonText);
    removeConnection(connection);
}

} // namespace TNL
