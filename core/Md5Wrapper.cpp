/*
 * Turns files and texts into MD5 hex digests with libtomcrypt. Each hash runs on a state of its
 * own on the stack, so calls share nothing; the text variants all end in one hashString, and files
 * are fed in chunks so their size does not matter.
 */
#include "core/Md5Wrapper.h"

#include "core/StringUtils.h"
#include "tnl/tnlByteBuffer.h"

#include <tomcrypt.h>

#include <cstdio>
#include <memory>

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::RefPtr;
using TNL::U8;

md5wrapper md5;

namespace
{
// Ends the hash: once md5_done has run, the state must be initialised again before it takes more
// bytes.
std::string finishDigest(const md5wrapper &wrapper, hash_state &state)
{
    U8 digest[md5wrapper::DigestBytes];
    md5_done(&state, digest);
    return wrapper.hashToHex(digest);
}
} // namespace

static_assert(std::char_traits<char>::length(md5wrapper::PasswordSalt) == md5wrapper::PasswordSaltLength);

std::string md5wrapper::hashFile(const std::string &path) const
{
    const std::string failed = "-1";
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return failed;
    hash_state state;
    md5_init(&state);
    U8 chunk[FileReadChunkBytes];
    std::size_t got;
    // Zero means end of file or an error alike, which is why ferror is asked afterwards. An empty
    // file skips the loop and gets the digest of no bytes.
    while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
        md5_process(&state, chunk, got);
    // A failed read (a folder, an I/O error) must not pass for a short file.
    if (std::ferror(file.get())) return failed;
    return finishDigest(*this, state);
}

std::string md5wrapper::hashString(const std::string &text) const
{
    hash_state state;
    md5_init(&state);
    md5_process(&state, reinterpret_cast<const U8 *>(text.data()), text.size());
    return finishDigest(*this, state);
}

std::string md5wrapper::hashString(const char *text) const
{
    // Building a std::string from a null pointer is undefined, hence the check.
    return hashString(std::string(text ? text : ""));
}

std::string md5wrapper::hashWithSalt(const std::string &text) const
{
    // Only the text is lower-cased; the salt keeps its mixed case.
    return hashString(lowerCase(text) + PasswordSalt);
}

std::string md5wrapper::hashWithSalt(const char *text) const
{
    return hashWithSalt(std::string(text ? text : ""));
}

std::string md5wrapper::hashToHex(const U8 (&digest)[DigestBytes]) const
{
    // The buffer only reads the bytes it wraps.
    ByteBuffer wrapped(const_cast<U8 *>(digest), DigestBytes);
    RefPtr<ByteBuffer> hex = wrapped.encodeBase16();
    // The explicit length takes exactly 32 characters, whether or not the buffer ends in a NUL.
    return std::string(reinterpret_cast<const char *>(hex->getBuffer()), DigestBytes * 2);
}

std::string md5wrapper::lowerCase(const std::string &text) const
{
    return lcase(text);
}

} // namespace Vyn
