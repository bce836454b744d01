// MD5 digests as 32 lower-case hexadecimal digits: plain digests identify level
// files and level texts, salted digests stand in for game-server passwords,
// which never travel or get compared in plain form.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

class md5wrapper
{
  public:
    static constexpr TNL::U32 DigestBytes = 16;
    static constexpr TNL::U32 FileReadChunkBytes = 1024;

    // Appended to every password before hashing. Every client and server must
    // use the same text, or no password typed on one will match on another.
    static constexpr const char *PasswordSalt = "2JLJ8YTJxe3WeBEZ_ZujW7L4leapk1-KxtiPhBXqcljuVFcv1L";
    static constexpr TNL::U32 PasswordSaltLength = 50;

    virtual ~md5wrapper() = default;

    // Digest of the file's bytes; "-1" (never a digest) when the file cannot be
    // opened or a read fails.
    std::string hashFile(const std::string &path) const;

    // Digest of the text's bytes (embedded NULs included); null counts as "".
    std::string hashString(const std::string &text) const;
    std::string hashString(const char *text) const;

    // Digest of the ASCII-lower-cased text followed directly by the salt, so
    // passwords differing only in letter case match. Null counts as "".
    std::string hashWithSalt(const std::string &text) const;
    std::string hashWithSalt(const char *text) const;

    // Each byte as two lower-case hexadecimal digits, in digest order.
    std::string hashToHex(const TNL::U8 (&digest)[DigestBytes]) const;

    // ASCII A-Z made lower case; every other byte unchanged.
    std::string lowerCase(const std::string &text) const;
};

// The one instance every caller hashes through; lives for the whole run.
extern md5wrapper md5;

} // namespace Vyn
