/*
 * Keeps an INI file as a model in memory: sections in file order, each with its comments and with
 * keys and values in parallel lists. Reading replaces the model with the parsed file, setters
 * change only the model, and writing renders all of it back to disk. Maps from name to position
 * serve the lookups, so any change to a list must leave its map in step. An unknown name becomes
 * position -1, which the range checks further down treat as absent. Typed getters and setters
 * convert to and from the stored text.
 */
#include "config/IniFile.h"

#include "core/FileUtils.h"
#include "core/ReplacementFile.h"
#include "core/StringUtils.h"
#include "tnl/tnlJournal.h"
#include "tnl/tnlPlatform.h"

#include <cstddef>
#include <limits>

namespace Vyn
{

// The main file asks for owner-only access on each write; among its contents are the Host
// section's passwords. The other two use the constructor's default access. Constructing them reads
// nothing.
CIniFile gMainIni(IniPlaceholderPath, FileAccess::OwnerOnly);
CIniFile gUserSettingsIni(IniPlaceholderPath);
CIniFile gJoystickPresetsIni(IniPlaceholderPath);

namespace
{
constexpr TNL::U32 IndexedKeyBufferSize = 255;
// Shorter lines ('a=', '[]') hold no key with a value and no section name.
constexpr std::size_t MinReadLineLength = 3;

// The decimal number at the start of text: optional white space and sign,
// digits, an optional fraction and exponent. Hexadecimal, "inf" and "nan"
// are not numbers here.
std::string decimalNumberPrefix(const std::string &text)
{
    // Example: "  -12.5e3ms" skips two spaces, so start is 2; the sign moves i to 3, the whole
    // part ends at 5, the fraction at 7 and the exponent at 9, which gives "-12.5e3". "0x1F" stops
    // at the x and gives "0".
    std::size_t i = 0;
    auto isDigit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    auto skipDigits = [&](std::size_t at)
    {
        while (isDigit(at))
            at++;
        return at;
    };
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        i++;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
    std::size_t intEnd = skipDigits(i);
    std::size_t end = intEnd;
    bool haveDigits = intEnd > i;
    // Digits on either side of the point are enough: "5." and ".5" are numbers, but "." alone
    // leaves haveDigits false and gives an empty text.
    if (end < text.size() && text[end] == '.')
    {
        std::size_t fracEnd = skipDigits(end + 1);
        haveDigits = haveDigits || fracEnd > end + 1;
        end = fracEnd;
    }
    if (!haveDigits) return "";
    // The exponent counts only when a digit follows it, so "3e" and "3e+" both give "3".
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
    {
        std::size_t exp = end + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) exp++;
        if (isDigit(exp)) end = skipDigits(exp);
    }
    return text.substr(start, end - start);
}

} // namespace

CIniFile::CIniFile(const std::string &path, FileAccess access) : mAccess(access), mPath(path) {}

CIniFile::~CIniFile() = default;

void CIniFile::setPath(const std::string &path)
{
    mPath = path;
}

// The lists and the index go together, since the index holds positions in them. The path, the
// access mode and mCurrentSection are not touched; readFile resets the last one itself.
void CIniFile::clear()
{
    mSections.clear();
    mSectionNames.clear();
    mSectionIndex.clear();
    mHeaderComments.clear();
}

// ---- Reading and writing ----

void CIniFile::readFile()
{
    // A played-back run must see the settings of the run it replays, not the
    // file as it is now.
    if (TNL::Journal::getMode() == TNL::Journal::Playback) return;
    std::string content;
    // Read before clear, so a file that cannot be read leaves the model as it was. The namespace
    // prefix picks the free function; without it the name would mean this member.
    if (!Vyn::readFile(mPath, content)) return;

    // A reload replaces what an earlier read left: merging would append every
    // comment again and attach the header to whatever section was read last.
    clear();
    // Otherwise keys above the first section line would land in the section that an earlier read
    // ended with.
    mCurrentSection.clear();

    std::size_t start = 0;
    while (start < content.size())
    {
        std::size_t end = content.find('\n', start);
        const bool endedByLineFeed = end != std::string::npos;
        if (!endedByLineFeed) end = content.size();
        std::string line = content.substr(start, end - start);
        if (isReadableLine(line, endedByLineFeed)) parseLine(line); // drops the CRs at its end
        start = end + 1;
    }
}

bool CIniFile::isReadableLine(const std::string &line, bool endedByLineFeed)
{
    // A CR LF pair is one line end and does not count; any other CR does,
    // so the line 'a=' ended by CR CR LF stores the key a.
    const std::size_t length = line.size() - (endedByLineFeed && !line.empty() && line.back() == '\r');
    if (length >= MinReadLineLength) return true;
    // Short comments (";" alone, ";x") are kept: help blocks hold them.
    const std::size_t marker = line.find_first_of(";#[=");
    return marker != std::string::npos && (line[marker] == ';' || line[marker] == '#');
}

void CIniFile::parseLine(std::string line)
{
    // Every trailing CR goes, so a CR CR LF file reads like a LF one and the
    // value written back reads the same again.
    while (!line.empty() && line.back() == '\r')
        line.pop_back();

    // The first marker on the line decides its kind, wherever it stands. In "name=a;b" the
    // semicolon belongs to the value, but "a;b=1" is a comment holding "b=1", and "x[0]=1" opens a
    // section named 0. Key names must therefore not contain any of the other three markers.
    std::size_t marker = line.find_first_of(";#[=");
    // Such a line is dropped from the model, so the next write removes it from the file too.
    if (marker == std::string::npos) return;

    char kind = line[marker];
    if (kind == ';' || kind == '#')
    {
        std::string comment = line.substr(marker + 1);
        // Comments belong to the header until the first section exists, and a key above all
        // section lines already creates one. The marker itself is not kept: a comment begun with #
        // is written back with a semicolon.
        if (mSections.empty())
            mHeaderComments.push_back(comment);
        else
            mSections[findOrAddSection(mCurrentSection)].comments.push_back(comment);
    }
    else if (kind == '=')
    {
        // Only the first equals sign splits, so "a=b=c" gives key a with value "b=c".
        std::string key = trim(line.substr(0, marker), " ");
        std::string value = trim(line.substr(marker + 1), " ");
        // A repeated key overwrites the earlier value but keeps the first one's place in the list.
        setValue(mCurrentSection, key, value, true);
    }
    else // '['
    {
        // The last bracket closes the name, so "[a]b]" names the section "a]b". A line without a
        // usable closing bracket is ignored, and the keys after it go on filling the previous
        // section. A repeated section name resumes the existing section.
        std::size_t close = line.rfind(']');
        if (close == std::string::npos || close <= marker) return;
        mCurrentSection = line.substr(marker + 1, close - marker - 1);
        findOrAddSection(mCurrentSection);
    }
}

std::string CIniFile::toText() const
{
    std::string text;
    // One model entry is one line: a line break inside a name or value (a
    // player's name in a ban, say) would otherwise start lines of its own.
    auto line = [&text](const std::string &a, const std::string &b = "", const std::string &c = "")
    {
        // Only the part just added is scanned; starting at 0 would turn the finished lines' own
        // line feeds into spaces.
        std::size_t from = text.size();
        text += a + b + c;
        for (std::size_t i = from; i < text.size(); i++)
            if (text[i] == '\n' || text[i] == '\r') text[i] = ' ';
        text += '\n';
    };
    for (const std::string &comment : mHeaderComments)
        line(";", comment);
    if (!mHeaderComments.empty()) line("");

    for (std::size_t s = 0; s < mSections.size(); s++)
    {
        const Section &section = mSections[s];
        line("[", mSectionNames[s], "]");
        for (const std::string &comment : section.comments)
            line(";", comment);
        for (std::size_t k = 0; k < section.keyNames.size(); k++)
            line(section.keyNames[k], "=", section.values[k]);
        line("");
    }
    return text;
}

bool CIniFile::writeFile() const
{
    return writeFileAtomically(mPath, toText(), mAccess);
}

// ---- Sections and keys ----

std::string CIniFile::indexName(const std::string &name) const
{
    // Storing and looking up must both fold names here, or a name would not be found again. The
    // name lists keep the spelling as given.
    return mCaseInsensitive ? lcase(name) : name;
}

// Needed after an erase, because later entries move down: with A, B, C and B removed, C goes from
// 2 to 1. Where two names fold to the same text, emplace keeps the first.
void CIniFile::rebuildIndex(NameIndex &index, const std::vector<std::string> &names) const
{
    index.clear();
    for (std::size_t i = 0; i < names.size(); i++)
        index.emplace(indexName(names[i]), S32(i));
}

bool CIniFile::isSection(S32 section) const
{
    return section >= 0 && section < S32(mSections.size());
}

S32 CIniFile::findSection(const std::string &section) const
{
    const auto found = mSectionIndex.find(indexName(section));
    return found == mSectionIndex.end() ? -1 : found->second;
}

S32 CIniFile::findOrAddSection(const std::string &section)
{
    S32 index = findSection(section);
    return index >= 0 ? index : addSection(section);
}

S32 CIniFile::getSectionCount() const
{
    return S32(mSections.size());
}

std::string CIniFile::getSectionName(S32 section) const
{
    return isSection(section) ? mSectionNames[section] : "";
}

// Returns -1 for a name that already exists, not its position; findOrAddSection is the one to call
// when either will do. The index entry is made first, while the list size is still the new
// section's position.
S32 CIniFile::addSection(const std::string &section)
{
    if (!mSectionIndex.emplace(indexName(section), S32(mSections.size())).second) return -1;
    mSectionNames.push_back(section);
    mSections.emplace_back();
    return S32(mSections.size()) - 1;
}

// Positions of later sections that a caller still holds are off by one afterwards.
bool CIniFile::deleteSection(const std::string &section)
{
    S32 index = findSection(section);
    if (index < 0) return false;
    mSectionNames.erase(mSectionNames.begin() + index);
    mSections.erase(mSections.begin() + index);
    rebuildIndex(mSectionIndex, mSectionNames);
    return true;
}

S32 CIniFile::findKey(S32 section, const std::string &key) const
{
    if (!isSection(section)) return -1;
    const NameIndex &index = mSections[section].keyIndex;
    const auto found = index.find(indexName(key));
    return found == index.end() ? -1 : found->second;
}

// Gives 0 for an invalid section, so callers that compare a key's position with this count have
// checked the section as well.
S32 CIniFile::getKeyCount(S32 section) const
{
    return isSection(section) ? S32(mSections[section].keyNames.size()) : 0;
}

S32 CIniFile::getKeyCount(const std::string &section) const
{
    return getKeyCount(findSection(section));
}

std::string CIniFile::getKeyName(S32 section, S32 key) const
{
    if (key < 0 || key >= getKeyCount(section)) return "";
    return mSections[section].keyNames[key];
}

std::string CIniFile::getKeyName(const std::string &section, S32 key) const
{
    return getKeyName(findSection(section), key);
}

// Appends to keys without clearing it.
void CIniFile::getAllKeys(S32 section, std::vector<std::string> &keys) const
{
    if (isSection(section))
        keys.insert(keys.end(), mSections[section].keyNames.begin(), mSections[section].keyNames.end());
}

void CIniFile::getAllKeys(const std::string &section, std::vector<std::string> &keys) const
{
    getAllKeys(findSection(section), keys);
}

// No separate test for the section is needed: findKey turns -1 into -1. A section that loses its
// last key stays, with its comments.
bool CIniFile::deleteKey(const std::string &section, const std::string &key)
{
    S32 s = findSection(section);
    S32 k = findKey(s, key);
    if (k < 0) return false;
    Section &record = mSections[s];
    record.keyNames.erase(record.keyNames.begin() + k);
    record.values.erase(record.values.begin() + k);
    rebuildIndex(record.keyIndex, record.keyNames);
    return true;
}

bool CIniFile::deleteAllKeys(const std::string &section)
{
    S32 s = findSection(section);
    if (s < 0) return false;
    mSections[s].keyNames.clear();
    mSections[s].values.clear();
    mSections[s].keyIndex.clear();
    return true;
}

// ---- Values ----

std::string CIniFile::getValue(S32 section, S32 key, const std::string &defValue) const
{
    if (key < 0 || key >= getKeyCount(section)) return defValue;
    return mSections[section].values[key];
}

std::string CIniFile::getValue(S32 section, const std::string &key, const std::string &defValue) const
{
    return getValue(section, findKey(section, key), defValue);
}

std::string CIniFile::getValue(const std::string &section, const std::string &key,
                               const std::string &defValue) const
{
    return getValue(findSection(section), key, defValue);
}

// The default is used only when the key is absent. A present value that does not start with a
// number hands stoi an empty text instead. The default itself travels as text through the same
// parsing.
S32 CIniFile::getValueI(const std::string &section, const std::string &key, S32 defValue) const
{
    return Vyn::stoi(decimalNumberPrefix(getValue(section, key, itos(defValue))));
}

F32 CIniFile::getValueF(const std::string &section, const std::string &key, F32 defValue) const
{
    std::string number = decimalNumberPrefix(getValue(section, key, ftos(defValue)));
    F32 value = Vyn::stof(number);
    // Kept finite so that the value writes back as a number that reads again.
    constexpr F32 Largest = std::numeric_limits<F32>::max();
    // Infinity also compares greater than Largest, so an overflow to infinity ends as the largest
    // finite number.
    if (value > Largest) return Largest;
    if (value < -Largest) return -Largest;
    return value;
}

bool CIniFile::getValueB(const std::string &section, const std::string &key, bool defValue) const
{
    return getValueI(section, key, defValue ? 1 : 0) != 0;
}

bool CIniFile::getValueYN(S32 section, const std::string &key, bool defValue) const
{
    return lcase(getValue(section, key, defValue ? "Yes" : "No")) == "yes";
}

bool CIniFile::getValueYN(const std::string &section, const std::string &key, bool defValue) const
{
    return getValueYN(findSection(section), key, defValue);
}

// Appends, and skips empty values, so positions in the result need not match key positions.
void CIniFile::getAllValues(S32 section, std::vector<std::string> &values) const
{
    if (!isSection(section)) return;
    for (const std::string &value : mSections[section].values)
        if (!value.empty()) values.push_back(value);
}

void CIniFile::getAllValues(const std::string &section, std::vector<std::string> &values) const
{
    getAllValues(findSection(section), values);
}

// Without create, a missing section or key gives false and the model stays unchanged. An existing
// key keeps its place and its spelling; only the value is replaced.
bool CIniFile::setValue(const std::string &section, const std::string &key, const std::string &value,
                        bool create)
{
    S32 s = findSection(section);
    if (s < 0)
    {
        if (!create) return false;
        s = addSection(section);
    }
    S32 k = findKey(s, key);
    if (k < 0)
    {
        if (!create) return false;
        Section &record = mSections[s];
        // Must come before the two push_back calls, while the list size is still the new key's
        // position.
        record.keyIndex.emplace(indexName(key), S32(record.keyNames.size()));
        record.keyNames.push_back(key);
        record.values.push_back(value);
        return true;
    }
    mSections[s].values[k] = value;
    return true;
}

void CIniFile::setValue(S32 section, S32 key, const std::string &value)
{
    if (key >= 0 && key < getKeyCount(section)) mSections[section].values[key] = value;
}

bool CIniFile::setValueI(const std::string &section, const std::string &key, S32 value, bool create)
{
    return setValue(section, key, itos(value), create);
}

bool CIniFile::setValueF(const std::string &section, const std::string &key, F32 value, bool create)
{
    return setValue(section, key, ftos(value), create);
}

bool CIniFile::setValueB(const std::string &section, const std::string &key, bool value, bool create)
{
    return setValueI(section, key, value ? 1 : 0, create);
}

bool CIniFile::setValueYN(const std::string &section, const std::string &key, bool value, bool create)
{
    return setValue(section, key, value ? "Yes" : "No", create);
}

// Numbers the keys from 0: the prefix Item with two values sets Item0 and Item1. Keys left from a
// longer list stay, so a caller that shortens a list has to delete the old keys first, for example
// with deleteAllKeys.
bool CIniFile::setAllValues(const std::string &section, const std::string &keyPrefix,
                            const std::vector<std::string> &values)
{
    char keyName[IndexedKeyBufferSize];
    bool allStored = true;
    for (std::size_t i = 0; i < values.size(); i++)
    {
        // Prefixes are the program's own short names, so the key never gets cut.
        TNL::formatIntoBuffer(keyName, sizeof(keyName), "%s%d", keyPrefix.c_str(), S32(i));
        // setValue stands first so that it still runs after an earlier failure; the other way
        // round, && would skip it.
        allStored = setValue(section, keyName, values[i], true) && allStored;
    }
    return allStored;
}

// ---- Comments ----

S32 CIniFile::getHeaderCommentCount() const
{
    return S32(mHeaderComments.size());
}

std::string CIniFile::getHeaderComment(S32 index) const
{
    return index >= 0 && index < getHeaderCommentCount() ? mHeaderComments[index] : "";
}

void CIniFile::addHeaderComment(const std::string &comment)
{
    mHeaderComments.push_back(comment);
}

bool CIniFile::deleteHeaderComment(S32 index)
{
    if (index < 0 || index >= getHeaderCommentCount()) return false;
    mHeaderComments.erase(mHeaderComments.begin() + index);
    return true;
}

void CIniFile::deleteHeaderComments()
{
    mHeaderComments.clear();
}

S32 CIniFile::getSectionCommentCount(S32 section) const
{
    return isSection(section) ? S32(mSections[section].comments.size()) : 0;
}

S32 CIniFile::getSectionCommentCount(const std::string &section) const
{
    return getSectionCommentCount(findSection(section));
}

std::string CIniFile::getSectionComment(S32 section, S32 index) const
{
    if (index < 0 || index >= getSectionCommentCount(section)) return "";
    return mSections[section].comments[index];
}

std::string CIniFile::getSectionComment(const std::string &section, S32 index) const
{
    return getSectionComment(findSection(section), index);
}

bool CIniFile::addSectionComment(const std::string &section, const std::string &comment, bool create)
{
    S32 s = findSection(section);
    if (s < 0)
    {
        if (!create) return false;
        s = addSection(section);
    }
    return addSectionComment(s, comment);
}

bool CIniFile::addSectionComment(S32 section, const std::string &comment)
{
    if (!isSection(section)) return false;
    mSections[section].comments.push_back(comment);
    return true;
}

// Later comments move down by one, so delete from the highest index when removing several.
bool CIniFile::deleteSectionComment(S32 section, S32 index)
{
    if (index < 0 || index >= getSectionCommentCount(section)) return false;
    mSections[section].comments.erase(mSections[section].comments.begin() + index);
    return true;
}

bool CIniFile::deleteSectionComment(const std::string &section, S32 index)
{
    return deleteSectionComment(findSection(section), index);
}

bool CIniFile::deleteSectionComments(S32 section)
{
    if (!isSection(section)) return false;
    mSections[section].comments.clear();
    return true;
}

bool CIniFile::deleteSectionComments(const std::string &section)
{
    return deleteSectionComments(findSection(section));
}

// Header comments stay; deleteHeaderComments removes those.
bool CIniFile::deleteAllSectionComments()
{
    for (Section &section : mSections)
        section.comments.clear();
    return true;
}

void addSectionHelp(CIniFile &ini, const std::string &section, const std::vector<std::string> &comments)
{
    // The result is ignored, as -1 only means that the section was already there.
    ini.addSection(section);
    // Keeps repeated saves from stacking up copies of the help. Any comment already in the
    // section, a user's own included, counts as present, so replacing old help takes a
    // deleteSectionComments call first.
    if (ini.getSectionCommentCount(section) != 0) return;
    for (const std::string &comment : comments)
        ini.addSectionComment(section, comment, true);
}

} // namespace Vyn
