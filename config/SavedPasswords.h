// Passwords the player entered for other servers, kept in four sections of
// the main INI file. An entry is keyed by the server's address together with
// the name it announces, so a server that announces another server's name
// never receives the password saved for that one. Values are stored exactly
// as the caller gives them.
#pragma once

#include "config/IniFile.h"

#include <string>

namespace Vyn
{

inline constexpr const char *SavedLevelChangePasswordsSection = "SavedLevelChangePasswords";
inline constexpr const char *SavedAdminPasswordsSection = "SavedAdminPasswords";
inline constexpr const char *SavedOwnerPasswordsSection = "SavedOwnerPasswords";
inline constexpr const char *SavedServerPasswordsSection = "SavedServerPasswords";

// The INI key of one server: its address text, "|", then its name. Bytes that
// could end or split an INI line or key (";#[]=|%", control bytes, a space at
// either end) are written as %XX, so any announced name gives exactly one key.
std::string savedPasswordKey(const std::string &serverAddress, const std::string &serverName);

void setSavedPassword(CIniFile &ini, const char *section, const std::string &serverAddress,
                      const std::string &serverName, const std::string &password);
// "" when nothing is saved for that address and name.
std::string getSavedPassword(const CIniFile &ini, const char *section, const std::string &serverAddress,
                             const std::string &serverName);
// False when nothing was saved.
bool forgetSavedPassword(CIniFile &ini, const char *section, const std::string &serverAddress,
                         const std::string &serverName);

// Each of the four sections with its help comments (added while it has none).
void writeSavedPasswordSection(const char *section, CIniFile &ini);
void writeSavedPasswordSections(CIniFile &ini);

} // namespace Vyn
