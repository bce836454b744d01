/*
 * Runs AES in cipher feedback and builds the sealing of packets on it. mPad is both key stream and
 * feedback register: each used byte is replaced by its ciphertext byte, and a used-up block is
 * encrypted into the next pad. This state carries over between calls, so bytes must be processed
 * in order, and both ends must start from the same key, init vector and counter. Sealing hashes
 * first and encrypts second; opening decrypts, then compares.
 */
#include "tnl/tnlSymmetricCipher.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlSha256.h"

#include <tomcrypt.h>

#include <cstring>

namespace TNL
{

struct SymmetricCipher::KeySchedule
{
    symmetric_key key;
};

namespace
{

constexpr int AesRounds = 0; // the library's default for the key size (10 for AES-128)

void wordsFromBytes(const U8 bytes[SymmetricCipher::BlockSize], U32 words[SymmetricCipher::BlockWords])
{
    // The first byte is the lowest on any host: bytes 1, 2, 0, 0 make the word 513.
    for (U32 w = 0; w < SymmetricCipher::BlockWords; w++)
        words[w] = U32(bytes[4 * w]) | (U32(bytes[4 * w + 1]) << 8) | (U32(bytes[4 * w + 2]) << 16) |
                   (U32(bytes[4 * w + 3]) << 24);
}

void bytesFromWords(const U32 words[SymmetricCipher::BlockWords], U8 bytes[SymmetricCipher::BlockSize])
{
    for (U32 i = 0; i < SymmetricCipher::BlockSize; i++)
        bytes[i] = U8(words[i / 4] >> (8 * (i % 4)));
}

} // namespace

SymmetricCipher::SymmetricCipher(const U8 key[BlockSize], const U8 initVector[BlockSize])
{
    setup(key, initVector);
}

SymmetricCipher::SymmetricCipher(const ByteBuffer *secret)
{
    // Refused rather than run with an all-zero key, which would leave the
    // packets readable by anyone.
    if (!secret || secret->getBufferSize() != SecretSize) return;
    setup(secret->getBuffer(), secret->getBuffer() + BlockSize);
}

// Defaulted here because unique_ptr can delete a KeySchedule only where that type is complete.
SymmetricCipher::~SymmetricCipher() = default;

void SymmetricCipher::setup(const U8 key[BlockSize], const U8 initVector[BlockSize])
{
    auto schedule = std::make_unique<KeySchedule>();
    // A failure leaves mKeySchedule null, which is what isValid() tests. On success it must be
    // stored before refillPad() uses it.
    if (rijndael_setup(key, BlockSize, AesRounds, &schedule->key) != CRYPT_OK) return;
    mKeySchedule = std::move(schedule);
    wordsFromBytes(initVector, mInitVector);
    std::memcpy(mCounter, mInitVector, sizeof(mCounter));
    U8 counterBlock[BlockSize];
    bytesFromWords(mCounter, counterBlock);
    refillPad(counterBlock);
}

void SymmetricCipher::refillPad(const U8 block[BlockSize])
{
    U8 input[BlockSize];
    // encrypt() and decrypt() pass mPad itself, so the block is copied before the result
    // overwrites it.
    std::memcpy(input, block, BlockSize);
    rijndael_ecb_encrypt(input, mPad, &mKeySchedule->key);
    mPadPosition = 0;
}

void SymmetricCipher::setupCounter(U32 counterValue1, U32 counterValue2, U32 counterValue3, U32 counterValue4)
{
    if (!isValid()) return;
    U32 offsets[BlockWords] = {counterValue1, counterValue2, counterValue3, counterValue4};
    // The words are added to the init vector, not to the previous counter, so the outcome does not
    // depend on which packets came before. A word of 0xFFFFFFFF plus 2 wraps to 1.
    for (U32 w = 0; w < BlockWords; w++)
        mCounter[w] = mInitVector[w] + offsets[w];
    U8 counterBlock[BlockSize];
    bytesFromWords(mCounter, counterBlock);
    refillPad(counterBlock);
}

bool SymmetricCipher::encrypt(const U8 *input, U8 *output, U32 length)
{
    if (!isValid()) return false;
    for (U32 i = 0; i < length; i++)
    {
        if (mPadPosition == BlockSize) refillPad(mPad);
        U8 cipherByte = input[i] ^ mPad[mPadPosition];
        mPad[mPadPosition++] = cipherByte;
        output[i] = cipherByte;
    }
    return true;
}

bool SymmetricCipher::decrypt(const U8 *input, U8 *output, U32 length)
{
    if (!isValid()) return false;
    for (U32 i = 0; i < length; i++)
    {
        if (mPadPosition == BlockSize) refillPad(mPad);
        // Read first: input and output may be the same byte.
        U8 cipherByte = input[i];
        output[i] = cipherByte ^ mPad[mPadPosition];
        // The ciphertext is fed back here too, not the decrypted byte, so this pad matches the one
        // encrypt() had.
        mPad[mPadPosition++] = cipherByte;
    }
    return true;
}

// ---- sealed packets ---------------------------------------------------------
// These two BitStream members live with the cipher they need.

bool BitStream::hashAndEncrypt(U32 digestBytes, U32 startByte, SymmetricCipher *cipher)
{
    TNLAssert(digestBytes <= Sha256DigestSize, "Packet digest longer than SHA-256.");
    if (!cipher || !cipher->isValid()) return false;

    // Rounds up to a whole byte, so that the digest starts on one: bit 13 becomes 16, and 16
    // stays.
    setBitPosition((getBitPosition() + 7) & ~7u);
    U8 digest[Sha256DigestSize];
    computeSha256(getBuffer(), getBitPosition() / 8, digest);
    if (!writeBits(digestBytes * 8, digest)) return false;

    U32 endByte = getBytePosition();
    // Bytes before startByte stay readable but are still covered by the digest, which is itself
    // encrypted when it lies past startByte.
    if (startByte < endByte)
        cipher->encrypt(getBuffer() + startByte, getBuffer() + startByte, endByte - startByte);
    return true;
}

bool BitStream::decryptAndCheckHash(U32 digestBytes, U32 startByte, SymmetricCipher *cipher)
{
    TNLAssert(digestBytes <= Sha256DigestSize, "Packet digest longer than SHA-256.");
    U32 size = getBufferSize();
    // The 64-bit sum cannot wrap, and the test keeps both subtractions below from going under
    // zero.
    if (!cipher || !cipher->isValid() || U64(size) < U64(digestBytes) + startByte) return false;

    U8 *bytes = getBuffer();
    // This works in place, so a digest mismatch returns false with the bytes already changed and
    // the size unchanged.
    cipher->decrypt(bytes + startByte, bytes + startByte, size - startByte);
    U32 bodySize = size - digestBytes;
    U8 digest[Sha256DigestSize];
    computeSha256(bytes, bodySize, digest);
    if (std::memcmp(digest, bytes + bodySize, digestBytes) != 0) return false;
    resize(bodySize);
    return true;
}

} // namespace TNL
