/*
 * Saves, finds and deletes passwords in INI sections under a key built from a server's address and
 * name. Storing, lookup and deletion all get the key from savedPasswordKey, so they agree on it as
 * long as the caller passes the same two texts and the same section. Nothing is cached here: each
 * call works on the CIniFile it is given.
 */
#include "config/SavedPasswords.h"

#include "tnl/tnlPlatform.h"

#include <vector>

namespace Vyn
{

namespace
{
const std::vector<std::string> SavedPasswordHelp = {
    HelpRuleLine,
    " This section holds passwords you've entered to gain access to various servers.",
    HelpRuleLine,
};

const char *const KeyPartSeparator = "|";

// Takes an unsigned char so that bytes from 0x80 up, as in UTF-8 names, do not compare as negative
// and count as control bytes; they pass unescaped. '%' is in the list because otherwise a name
// holding the text "%3D" would give the same key as one holding "=".
bool needsEscape(unsigned char c, bool atEdge)
{
    if (c < 0x20 || c == 0x7F) return true;
    if (c == ' ') return atEdge; // the reader trims spaces at the ends of a key
    switch (c)
    {
    case ';':
    case '#':
    case '[':
    case ']':
    case '=':
    case '|':
    case '%':
        return true;
    default:
        return false;
    }
}

// Works byte by byte: " a=b" becomes "%20a%3Db", while the space inside "a b" stays. An empty text
// gives an empty part.
std::string escapeKeyPart(const std::string &text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); i++)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (needsEscape(c, i == 0 || i + 1 == text.size()))
        {
            // Room for '%', two hex digits and the terminating null.
            char hex[4];
            TNL::formatIntoBuffer(hex, sizeof(hex), "%%%02X", unsigned(c));
            escaped += hex;
        }
        else
            escaped += char(c);
    }
    return escaped;
}
} // namespace

std::string savedPasswordKey(const std::string &serverAddress, const std::string &serverName)
{
    return escapeKeyPart(serverAddress) + KeyPartSeparator + escapeKeyPart(serverName);
}

void setSavedPassword(CIniFile &ini, const char *section, const std::string &serverAddress,
                      const std::string &serverName, const std::string &password)
{
    ini.setValue(section, savedPasswordKey(serverAddress, serverName), password, true);
}

std::string getSavedPassword(const CIniFile &ini, const char *section, const std::string &serverAddress,
                             const std::string &serverName)
{
    return ini.getValue(section, savedPasswordKey(serverAddress, serverName), "");
}

bool forgetSavedPassword(CIniFile &ini, const char *section, const std::string &serverAddress,
                         const std::string &serverName)
{
    return ini.deleteKey(section, savedPasswordKey(serverAddress, serverName));
}

void writeSavedPasswordSection(const char *section, CIniFile &ini)
{
    addSectionHelp(ini, section, SavedPasswordHelp);
}

void writeSavedPasswordSections(CIniFile &ini)
{
    for (const char *section : {SavedLevelChangePasswordsSection, SavedAdminPasswordsSection,
                                SavedOwnerPasswordsSection, SavedServerPasswordsSection})
        writeSavedPasswordSection(section, ini);
}

} // namespace Vyn
