// In-memory model of one INI file: header comments, then sections in file
// order, each with its keys, values and comments. Section and key names
// compare without regard to ASCII letter case; values are kept as text and
// typed access converts on every call.
//
// Positions are 0-based and -1 means "not found". Positions outside a list
// count as missing: getters return their default, setters and deletions change
// nothing. Main thread only; no locks.
#pragma once

#include "core/ReplacementFile.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Vyn
{
using TNL::F32;
using TNL::S32;

class CIniFile
{
  public:
    explicit CIniFile(const std::string &path, FileAccess access = FileAccess::Shared);
    virtual ~CIniFile();

    // Replaces the path; the model is untouched.
    void setPath(const std::string &path);
    const std::string &getPath() const { return mPath; }

    // Replaces the model with the file at the path. A file that cannot be
    // opened, or a path that is not a regular file, leaves the model as it was.
    // Lines shorter than three characters are dropped unless they are
    // comments. Reading a file this class wrote gives back the same model
    // (but for such lines: a one-letter key with an empty value), so a
    // load-and-save cycle leaves the file's bytes unchanged.
    void readFile();

    // Replaces the file at the path with the whole model as one step (see
    // ReplacementFile): a kill or a full disk leaves the old file whole. False,
    // with one log line, when the path is not a regular file or any part of
    // the write failed. Never changes the model.
    bool writeFile() const;

    // Removes all sections and header comments; the path stays.
    void clear();

    // Sections and keys.
    S32 findSection(const std::string &section) const;
    S32 getSectionCount() const;
    std::string getSectionName(S32 section) const;
    S32 addSection(const std::string &section); // -1 when present (nothing added)
    bool deleteSection(const std::string &section);

    S32 findKey(S32 section, const std::string &key) const;
    S32 getKeyCount(S32 section) const;
    S32 getKeyCount(const std::string &section) const;
    std::string getKeyName(S32 section, S32 key) const;
    std::string getKeyName(const std::string &section, S32 key) const;
    void getAllKeys(S32 section, std::vector<std::string> &keys) const;
    void getAllKeys(const std::string &section, std::vector<std::string> &keys) const;
    bool deleteKey(const std::string &section, const std::string &key);
    // Removes every key of the section in place; its position and comments
    // stay. False when the section is missing.
    bool deleteAllKeys(const std::string &section);

    // Values.
    std::string getValue(const std::string &section, const std::string &key,
                         const std::string &defValue = "") const;
    std::string getValue(S32 section, const std::string &key, const std::string &defValue = "") const;
    std::string getValue(S32 section, S32 key, const std::string &defValue = "") const;

    // The leading decimal integer of the value (0 when there is none), limited
    // to the S32 range.
    S32 getValueI(const std::string &section, const std::string &key, S32 defValue = 0) const;
    // The leading decimal number of the value (0 when there is none), limited
    // to the F32 range.
    F32 getValueF(const std::string &section, const std::string &key, F32 defValue = 0) const;
    // getValueI not 0 (so "Yes" reads as false).
    bool getValueB(const std::string &section, const std::string &key, bool defValue = false) const;
    // True only for "yes" in any letter case.
    bool getValueYN(const std::string &section, const std::string &key, bool defValue = false) const;
    bool getValueYN(S32 section, const std::string &key, bool defValue = false) const;

    // Appends every non-empty value of the section in key order.
    void getAllValues(S32 section, std::vector<std::string> &values) const;
    void getAllValues(const std::string &section, std::vector<std::string> &values) const;

    // Replaces an existing value; with create, adds a missing section or key
    // (appended). False when something is missing and create is false.
    bool setValue(const std::string &section, const std::string &key, const std::string &value,
                  bool create = true);
    void setValue(S32 section, S32 key, const std::string &value);
    bool setValueI(const std::string &section, const std::string &key, S32 value, bool create = true);
    bool setValueF(const std::string &section, const std::string &key, F32 value, bool create = true);
    bool setValueB(const std::string &section, const std::string &key, bool value,
                   bool create = true); // "1"/"0"
    bool setValueYN(const std::string &section, const std::string &key, bool value, bool create = true);

    // Stores list item i under the key prefix + i (prefix0, prefix1, ...).
    // Keys of an earlier, longer list stay; deleteAllKeys first to drop them.
    bool setAllValues(const std::string &section, const std::string &keyPrefix,
                      const std::vector<std::string> &values);

    // Comments (stored without their marker character).
    S32 getHeaderCommentCount() const;
    std::string getHeaderComment(S32 index) const;
    void addHeaderComment(const std::string &comment);
    bool deleteHeaderComment(S32 index);
    void deleteHeaderComments();

    S32 getSectionCommentCount(S32 section) const;
    S32 getSectionCommentCount(const std::string &section) const;
    std::string getSectionComment(S32 section, S32 index) const;
    std::string getSectionComment(const std::string &section, S32 index) const;
    bool addSectionComment(const std::string &section, const std::string &comment, bool create = true);
    bool addSectionComment(S32 section, const std::string &comment);
    bool deleteSectionComment(S32 section, S32 index);
    bool deleteSectionComment(const std::string &section, S32 index);
    bool deleteSectionComments(S32 section);
    bool deleteSectionComments(const std::string &section);
    bool deleteAllSectionComments();

    // Interprets one line of a file into the model (see readFile).
    void parseLine(std::string line);

  private:
    // Position of each name under the comparison rule: lookups take constant
    // time, so a file of many keys loads in linear time.
    using NameIndex = std::unordered_map<std::string, S32>;

    struct Section
    {
        std::vector<std::string> keyNames;
        std::vector<std::string> values;
        std::vector<std::string> comments;
        NameIndex keyIndex; // keyNames by indexName
    };

    // Lines of fewer than three characters, not counting the CR of a CR LF
    // end, are dropped unless they are comments.
    static bool isReadableLine(const std::string &line, bool endedByLineFeed);
    // The form a name is indexed under: ASCII letters lowered when case is ignored.
    std::string indexName(const std::string &name) const;
    void rebuildIndex(NameIndex &index, const std::vector<std::string> &names) const;
    bool isSection(S32 section) const;
    S32 findOrAddSection(const std::string &section);
    std::string toText() const;

    bool mCaseInsensitive = true;
    FileAccess mAccess;
    std::string mPath;
    std::vector<Section> mSections;
    std::vector<std::string> mSectionNames; // parallel to mSections
    NameIndex mSectionIndex;                // mSectionNames by indexName
    std::vector<std::string> mHeaderComments;
    std::string mCurrentSection; // reading state: where key and comment lines go
};

// The section writers' rule for help comments: adds the section when it is
// missing, then the comments in order, but only while the section has none,
// so comments already in the file are neither doubled nor replaced.
void addSectionHelp(CIniFile &ini, const std::string &section, const std::vector<std::string> &comments);

// The line that opens and closes every help block.
inline constexpr const char *HelpRuleLine = "----------------";

// The placeholder path of the process-wide files until start-up sets the real one.
inline constexpr const char *IniPlaceholderPath = "dummy";

// The process-wide INI files. The main file holds passwords, so it is written
// readable by its owner only.
extern CIniFile gMainIni;
extern CIniFile gUserSettingsIni;
extern CIniFile gJoystickPresetsIni;

} // namespace Vyn
