/*
 * Builds, parses and checks signed certificates, using a bit stream to lay out the bytes. Building
 * and parsing must visit the parts in the same order and pad at the same place, because the padded
 * position becomes mSignedByteCount, which tells validate() how many leading bytes the signature
 * covers. Validation needs a certificate that was built or parsed successfully.
 */
#include "tnl/tnlCertificate.h"

#include "tnl/tnlBitStream.h"

#include <cstring>

namespace TNL
{

namespace
{

void padToByte(BitStream &stream)
{
    // Rounds up to a multiple of 8: position 13 becomes 16, and 16 stays 16.
    stream.setBitPosition((stream.getBitPosition() + 7) & ~7u);
}

} // namespace

Certificate::Certificate(BitStream *stream)
{
    if (stream->readByteBuffer(this)) parse();
}

Certificate::Certificate(const ByteBuffer &payload, AsymmetricKey *publicKey, AsymmetricKey *signerPrivateKey)
{
    if (payload.getBufferSize() > MaxCertificatePayloadSize || !publicKey || !publicKey->isValid() ||
        !signerPrivateKey || !signerPrivateKey->isValid())
        return;

    // Grows as needed; the result is checked against the wire limit below.
    BitStream stream;
    stream.writeByteBuffer(&payload);
    stream.writeByteBuffer(publicKey->getPublicKey());
    padToByte(stream);
    U32 signedByteCount = stream.getBytePosition();

    // Wraps the stream's memory without copying, so signing has to finish before the signature is
    // appended and the stream may grow.
    ByteBuffer signedBytes(stream.getBuffer(), signedByteCount);
    RefPtr<ByteBuffer> signature = signerPrivateKey->hashAndSign(signedBytes);
    if (signature.isNull() || !stream.writeByteBuffer(signature) || !stream.isValid()) return;

    U32 size = stream.getBytePosition();
    if (size > MaxWireByteBufferSize) return;
    resize(size);
    std::memcpy(mData, stream.getBuffer(), size);

    mPayload = new ByteBuffer(payload.getBufferSize());
    if (payload.getBufferSize() > 0)
        std::memcpy(mPayload->getBuffer(), payload.getBuffer(), payload.getBufferSize());
    mPublicKey = publicKey;
    mSignature = signature;
    mSignedByteCount = signedByteCount;
    mValid = true;
}

void Certificate::parse()
{
    mValid = false;
    BitStream stream(mData, mBufSize);

    mPayload = new ByteBuffer;
    stream.readByteBuffer(mPayload);
    mPublicKey = new AsymmetricKey(&stream);
    padToByte(stream);
    mSignedByteCount = stream.getBytePosition();
    mSignature = new ByteBuffer;
    stream.readByteBuffer(mSignature);

    // Requiring the position to equal the size rejects certificates with extra bytes after the
    // signature.
    mValid = stream.isValid() && stream.getBytePosition() == mBufSize && mPublicKey->isValid();
}

bool Certificate::validate(AsymmetricKey *signerPublicKey)
{
    if (!mValid || !signerPublicKey) return false;
    ByteBuffer signedBytes(mData, mSignedByteCount);
    return signerPublicKey->verifySignature(signedBytes, *mSignature);
}

} // namespace TNL
