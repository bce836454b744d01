/*
 * Makes, imports and uses elliptic-curve keys through LibTomCrypt. A generated or loaded key holds
 * the library's record in mKey and its blobs as ready-made buffers, and mValid is set last, once
 * the blobs it needs exist. Signing, verifying and key exchange test those flags before they touch
 * the record. The library's bignum table must be in place before a curve call, so both the
 * generating constructor and load() start with it.
 */
#include "tnl/tnlAsymmetricKey.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"
#include "tnl/tnlSha256.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <cstring>

namespace TNL
{

struct AsymmetricKey::KeyRecord
{
    ecc_key key;
};

namespace
{

constexpr U32 MaxKeyExportSize = KeyScratchSize - KeyBlobHeaderSize;

// Elliptic-curve code needs a bignum library; ours is LibTomMath.
void useBignumLibrary()
{
    // ltc_mp is LibTomCrypt's process-wide table of bignum functions. Its name is null until one
    // is installed, so an earlier choice is kept and repeated calls change nothing.
    if (ltc_mp.name == nullptr) ltc_mp = ltm_desc;
}

prng_state *generator()
{
    return static_cast<prng_state *>(Random::getGenerator());
}

RefPtr<ByteBuffer> copyToBuffer(const U8 *bytes, U32 count)
{
    RefPtr<ByteBuffer> buffer = new ByteBuffer(count);
    if (count > 0) std::memcpy(buffer->getBuffer(), bytes, count);
    return buffer;
}

void hashBuffer(const ByteBuffer &buffer, U8 digest[Sha256DigestSize])
{
    computeSha256(buffer.getBuffer(), buffer.getBufferSize(), digest);
}

} // namespace

AsymmetricKey::AsymmetricKey(U32 keySize)
{
    useBignumLibrary();
    if (keySize == 0 || keySize > ECC_MAXSIZE) return;

    auto record = std::make_unique<KeyRecord>();
    if (ecc_make_key(generator(), Random::getGeneratorIndex(), int(keySize), &record->key) != CRYPT_OK)
        return;
    mKey = std::move(record);
    // The size asked for, not that of the curve chosen: a request for 21 bytes gets a 24-byte
    // curve but records 21. exportBlob() reads mKey and mKeySize, so both are set before it runs.
    mKeySize = keySize;
    mHasPrivateKey = true;
    mPrivateKey = exportBlob(KeyTypePrivate);
    mPublicKey = exportBlob(KeyTypePublic);
    mValid = !mPrivateKey.isNull() && !mPublicKey.isNull();
}

AsymmetricKey::AsymmetricKey(BitStream *stream)
{
    ByteBuffer blob;
    if (stream->readByteBuffer(&blob)) load(blob);
}

AsymmetricKey::AsymmetricKey(const U8 *blob, U32 blobSize)
{
    // The wrapper borrows the caller's bytes. load() only reads them and keeps copies, so the cast
    // leads to no write.
    ByteBuffer wrapped(const_cast<U8 *>(blob), blobSize);
    load(wrapped);
}

AsymmetricKey::~AsymmetricKey()
{
    clear();
}

void AsymmetricKey::clear()
{
    // ecc_free() releases the bignums inside the record, which destroying the record alone would
    // leave allocated.
    if (mKey) ecc_free(&mKey->key);
    mKey.reset();
    mKeySize = 0;
    mHasPrivateKey = false;
    mPublicKey = nullptr;
    mPrivateKey = nullptr;
    mValid = false;
}

bool AsymmetricKey::load(const ByteBuffer &blob)
{
    useBignumLibrary();
    // The old key is gone even if the import fails. Its buffers are released before the new bytes
    // are read, so blob must not be one that this key alone keeps alive.
    clear();
    U32 size = blob.getBufferSize();
    if (size <= KeyBlobHeaderSize) return false;

    const U8 *bytes = blob.getBuffer();
    auto record = std::make_unique<KeyRecord>();
    if (ecc_import(bytes + KeyBlobHeaderSize, size - KeyBlobHeaderSize, &record->key) != CRYPT_OK)
        return false;
    mKey = std::move(record);
    mKeySize = (U32(bytes[1]) << 24) | (U32(bytes[2]) << 16) | (U32(bytes[3]) << 8) | U32(bytes[4]);

    // The type byte alone does not make a key private: the export must hold
    // the private half too.
    if (bytes[0] == KeyTypePrivate && mKey->key.type == PK_PRIVATE)
    {
        mHasPrivateKey = true;
        mPrivateKey = copyToBuffer(bytes, size);
        // The incoming blob contains the private half, so the public one has to be exported
        // separately.
        mPublicKey = exportBlob(KeyTypePublic);
    }
    else
        mPublicKey = copyToBuffer(bytes, size);

    mValid = !mPublicKey.isNull();
    return mValid;
}

RefPtr<ByteBuffer> AsymmetricKey::exportBlob(KeyBlobType type)
{
    U8 scratch[KeyScratchSize];
    unsigned long exportSize = MaxKeyExportSize;
    int libraryType = type == KeyTypePrivate ? PK_PRIVATE : PK_PUBLIC;
    if (ecc_export(scratch + KeyBlobHeaderSize, &exportSize, libraryType, &mKey->key) != CRYPT_OK)
        return nullptr;

    scratch[0] = type;
    // Shifts of 24, 16, 8 and 0 put the high byte first, as load() reads it: size 32 becomes 0, 0,
    // 0, 32.
    for (U32 i = 0; i < 4; i++)
        scratch[1 + i] = U8(mKeySize >> (24 - 8 * i));
    return copyToBuffer(scratch, KeyBlobHeaderSize + U32(exportSize));
}

RefPtr<ByteBuffer> AsymmetricKey::computeSharedSecretKey(AsymmetricKey *peerPublicKey)
{
    if (!mValid || !mHasPrivateKey || !peerPublicKey || !peerPublicKey->isValid() ||
        peerPublicKey->getKeySize() != mKeySize)
        return nullptr;

    U64 startTime = getHighPrecisionTimerValue();
    U8 secret[KeyScratchSize];
    unsigned long secretSize = sizeof(secret);
    if (ecc_shared_secret(&mKey->key, &peerPublicKey->mKey->key, secret, &secretSize) != CRYPT_OK)
        return nullptr;

    U8 digest[Sha256DigestSize];
    computeSha256(secret, U32(secretSize), digest);
    F64 elapsedMs = getHighPrecisionMilliseconds(getHighPrecisionTimerValue() - startTime);
    logAnyType("Timer: %s Elapsed: %g ms", "secretSubKeyGen", elapsedMs);
    return copyToBuffer(digest, Sha256DigestSize);
}

RefPtr<ByteBuffer> AsymmetricKey::hashAndSign(const ByteBuffer &buffer)
{
    if (!mValid || !mHasPrivateKey) return nullptr;

    U8 digest[Sha256DigestSize];
    hashBuffer(buffer, digest);
    U8 signature[KeyScratchSize];
    unsigned long signatureSize = sizeof(signature);
    if (ecc_sign_hash(digest, Sha256DigestSize, signature, &signatureSize, generator(),
                      Random::getGeneratorIndex(), &mKey->key) != CRYPT_OK)
        return nullptr;
    return copyToBuffer(signature, U32(signatureSize));
}

bool AsymmetricKey::verifySignature(const ByteBuffer &buffer, const ByteBuffer &signature)
{
    if (!mValid || signature.getBufferSize() == 0) return false;

    U8 digest[Sha256DigestSize];
    hashBuffer(buffer, digest);
    int status = 0;
    if (ecc_verify_hash(signature.getBuffer(), signature.getBufferSize(), digest, Sha256DigestSize, &status,
                        &mKey->key) != CRYPT_OK)
        return false;
    // CRYPT_OK tells only that the check ran: a well-formed signature that does not match also
    // gives it, with status 0.
    return status == 1;
}

} // namespace TNL
