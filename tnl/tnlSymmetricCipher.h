// The packet cipher: AES-128 in cipher-feedback mode with 128-bit feedback.
// A fresh cipher seals each handshake packet; a connection's cipher is reset
// to a per-packet counter before each data packet is sealed or opened.
#pragma once

#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <memory>

namespace TNL
{

class SymmetricCipher : public Object
{
  public:
    static constexpr U32 BlockSize = 16; // bytes of the AES block, key and init vector
    static constexpr U32 BlockWords = BlockSize / 4;
    static constexpr U32 SecretSize = 2 * BlockSize; // key then init vector

    // Set on a cipher built from a secret of the wrong size.
    static constexpr const char *InvalidSecretText = "Invalid cipher secret size.";

    SymmetricCipher(const U8 key[BlockSize], const U8 initVector[BlockSize]);

    // A 32-byte secret: key = bytes 0 to 15, init vector = bytes 16 to 31.
    // Any other size (or null) is refused: the cipher is invalid, encrypts
    // and decrypts nothing, and getErrorText() says why, for the connection
    // to refuse itself with.
    explicit SymmetricCipher(const ByteBuffer *secret);

    ~SymmetricCipher() override;

    bool isValid() const { return mKeySchedule != nullptr; }
    // Null while the cipher is valid.
    const char *getErrorText() const { return isValid() ? nullptr : InvalidSecretText; }

    // Counter block = init vector + the words (each modulo 2^32), and the
    // feedback restarts from it. Data packets pass their two sequence
    // numbers, their packet type and 0.
    void setupCounter(U32 counterValue1, U32 counterValue2, U32 counterValue3, U32 counterValue4);

    // Cipher feedback over length bytes; input and output may be the same
    // bytes. False (nothing written) on an invalid cipher.
    bool encrypt(const U8 *input, U8 *output, U32 length);
    bool decrypt(const U8 *input, U8 *output, U32 length);

  private:
    struct KeySchedule;

    void setup(const U8 key[BlockSize], const U8 initVector[BlockSize]);
    // pad = AES(block), feedback position back to 0.
    void refillPad(const U8 block[BlockSize]);

    U32 mCounter[BlockWords] = {};
    U32 mInitVector[BlockWords] = {};
    U8 mPad[BlockSize] = {};
    std::unique_ptr<KeySchedule> mKeySchedule; // null when the cipher was refused
    U32 mPadPosition = 0;
};

} // namespace TNL
