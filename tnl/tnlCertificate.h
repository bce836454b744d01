// A certificate: a payload and a public key, signed by another key's private
// half. Its bytes, in bit-stream form: the payload as a byte buffer (10-bit
// count, bytes), the public key blob as a byte buffer, padding to a byte
// boundary (the bytes so far are the signed bytes), then the signature as a
// byte buffer. The certificate travels as one byte buffer of those bytes.
#pragma once

#include "tnl/tnlAsymmetricKey.h"
#include "tnl/tnlByteBuffer.h"

namespace TNL
{

class BitStream;

constexpr U32 MaxCertificatePayloadSize = 512; // bytes

class Certificate : public ByteBuffer
{
  public:
    // Reads the certificate bytes (one byte buffer), then parse().
    explicit Certificate(BitStream *stream);

    // Builds and signs a certificate. Invalid when the payload is longer than
    // 512 bytes, either key is invalid, signing fails or the bytes do not fit
    // a byte buffer on the wire.
    Certificate(const ByteBuffer &payload, AsymmetricKey *publicKey, AsymmetricKey *signerPrivateKey);

    // Splits the bytes into their parts. Valid only when every part was read,
    // every byte was consumed and the key is valid.
    void parse();

    bool isValid() const { return mValid; }

    // False when the certificate is invalid or the signature over its signed
    // bytes is not the signer's.
    bool validate(AsymmetricKey *signerPublicKey);

    RefPtr<AsymmetricKey> getPublicKey() const { return mPublicKey; }
    RefPtr<ByteBuffer> getPayload() const { return mPayload; }

  private:
    RefPtr<AsymmetricKey> mPublicKey;
    RefPtr<ByteBuffer> mPayload;
    RefPtr<ByteBuffer> mSignature;
    bool mValid = false;
    U32 mSignedByteCount = 0;
};

} // namespace TNL
