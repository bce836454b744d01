// The handshake block every connection carries: what the two sides agreed
// on while connecting (nonces, puzzle, keys, cipher material) and how the
// connection came about. Copied whole when a server makes the connection
// for an accepted request; the references are shared by the copies.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlAsymmetricKey.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlCertificate.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlSymmetricCipher.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace TNL
{

struct ConnectionParameters
{
    bool isArranged = false;          // made through the master server
    bool usingCrypto = false;         // key exchange done: packets are enciphered
    bool puzzleRetried = false;       // a puzzle reject was already answered once
    Nonce nonce;                      // the initiating side's nonce
    Nonce serverNonce;                // puzzle nonce, or the arranged server nonce
    U32 puzzleDifficulty = 0;         // leading zero bits the solution needs
    U32 puzzleSolution = 0;           // next candidate while solving, then the solution
    U32 identityToken = 0;            // from the challenge response
    RefPtr<AsymmetricKey> publicKey;  // the peer's
    RefPtr<AsymmetricKey> privateKey; // this side's, for the shared secret
    RefPtr<Certificate> certificate;  // the peer's
    RefPtr<ByteBuffer> sharedSecret;  // 32 bytes from the key exchange
    bool requestKeyExchange = false;
    bool requestCertificate = false;
    U8 symmetricKey[SymmetricCipher::BlockSize] = {}; // drawn by the initiator
    U8 initVector[SymmetricCipher::BlockSize] = {};   // drawn by the accepting side
    Vector<Address> possibleAddresses;                // arranged: addresses to punch
    bool isInitiator = false;
    bool isLocal = false;              // both ends in this process
    RefPtr<ByteBuffer> arrangedSecret; // 32 bytes of an arranged connection
    bool debugObjectSizes = false;     // events carry size fields
};

} // namespace TNL
