// Elliptic-curve key pairs: made locally or read from a peer's blob, with
// the shared secret of a key exchange and signatures over SHA-256 hashes.
//
// Key blob (what travels): byte 0 the key type (0 private, 1 public), bytes
// 1 to 4 the key size as a big-endian u32, then the library's export of that
// half. Only peers of this system read the export.
//
// Main thread only: the library calls draw from the process-wide generator.
#pragma once

#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <memory>

namespace TNL
{

class BitStream;

enum KeyBlobType : U8
{
    KeyTypePrivate = 0,
    KeyTypePublic = 1,
};

constexpr U32 KeyBlobHeaderSize = 5;    // type byte + 4-byte key size
constexpr U32 KeyScratchSize = 2048;    // bytes for one export, secret or signature
constexpr U32 SharedSecretKeySize = 32; // SHA-256 of the curve secret

class AsymmetricKey : public Object
{
  public:
    // A new key pair on the library's smallest named curve of at least
    // keySize bytes (20, 24, 28, 32, 48 or 65 in use). Invalid when the
    // library cannot make one (a size of 0 or above its largest curve).
    explicit AsymmetricKey(U32 keySize);

    // Reads a blob written with BitStream::writeByteBuffer, then load().
    explicit AsymmetricKey(BitStream *stream);

    // A copy of a blob, then load().
    AsymmetricKey(const U8 *blob, U32 blobSize);

    ~AsymmetricKey() override;

    // A type-0 blob holding a private key gives the private half (and its
    // public blob is exported anew); anything else is taken as a public key.
    // A blob shorter than 5 bytes or that the library cannot import leaves
    // the key invalid.
    bool load(const ByteBuffer &blob);

    bool isValid() const { return mValid; }
    bool hasPrivateKey() const { return mHasPrivateKey; }
    U32 getKeySize() const { return mKeySize; }

    // The blobs; the private one is null without the private half.
    RefPtr<ByteBuffer> getPublicKey() const { return mPublicKey; }
    RefPtr<ByteBuffer> getPrivateKey() const { return mPrivateKey; }

    // SHA-256 (32 bytes, a new buffer) of the curve secret between this
    // key's private half and the peer's public half. Null when either key is
    // invalid, this one has no private half, the sizes differ or the library
    // refuses (the curves differ).
    RefPtr<ByteBuffer> computeSharedSecretKey(AsymmetricKey *peerPublicKey);

    // Signature of the buffer's SHA-256, as a new buffer. Null without a
    // private half.
    RefPtr<ByteBuffer> hashAndSign(const ByteBuffer &buffer);

    // True only when the signature is this key's over the buffer's SHA-256.
    // Malformed signatures are refused.
    bool verifySignature(const ByteBuffer &buffer, const ByteBuffer &signature);

  private:
    struct KeyRecord;

    void clear();
    // The blob of one half: header then export; null when the export fails.
    RefPtr<ByteBuffer> exportBlob(KeyBlobType type);

    std::unique_ptr<KeyRecord> mKey; // null until a key was made or imported
    U32 mKeySize = 0;
    bool mHasPrivateKey = false;
    RefPtr<ByteBuffer> mPublicKey;
    RefPtr<ByteBuffer> mPrivateKey;
    bool mValid = false;
};

} // namespace TNL
