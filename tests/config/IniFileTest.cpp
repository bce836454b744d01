/*
 * Checks how CIniFile parses, queries, edits and saves INI text by comparing exact strings,
 * counts, positions and file modes. Tests of file reading go through readText, which stores the
 * text on disk and loads it, while tests of single lines and in-memory edits call parseLine or the
 * setters directly. writeModel closes the loop by saving a model and returning the file's content,
 * so the layout is compared as a whole. The two ways in differ: readFile applies a minimum length
 * that parseLine does not, so "a=" gives an empty value when parsed directly but vanishes when
 * loaded from a file with plain LF ends.
 */
#include "config/IniFile.h"

#include "IniTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace Vyn;

namespace
{
class IniFileTest : public IniTestFolder
{
  protected:
    // Reads text as a file into a fresh model.
    CIniFile readText(const std::string &text)
    {
        writeText("in.ini", text);
        CIniFile ini(path("in.ini"));
        ini.readFile();
        return ini;
    }

    // Leaves the model's path pointing at the written file, so a later readFile on the same object
    // would load that output. The write is checked with EXPECT because the ASSERT macros return
    // without a value and cannot be used in a function that returns a string.
    std::string writeModel(CIniFile &ini, const std::string &name = "out.ini")
    {
        ini.setPath(path(name));
        EXPECT_TRUE(ini.writeFile());
        return fileText(name);
    }
};

// The first section line is the dividing point: comments ahead of it belong to the file, later
// ones to the current section. Saving turns "#" into ";" and puts a section's comments above its
// keys, so ";inside" moves ahead of "k=v" although it was read after it.
TEST_F(IniFileTest, CommentsBeforeTheFirstSectionAreHeaderComments)
{
    CIniFile ini = readText(";top\n# second\n[S]\nk=v\n;inside\n");
    ASSERT_EQ(ini.getHeaderCommentCount(), 2);
    EXPECT_EQ(ini.getHeaderComment(0), "top");
    EXPECT_EQ(ini.getHeaderComment(1), " second");
    EXPECT_EQ(ini.getSectionCommentCount("S"), 1);
    EXPECT_EQ(writeModel(ini), ";top\n; second\n\n[S]\n;inside\nk=v\n\n");
}

// A null key marks a line that should only select a section, so no value is looked up for it.
struct LineCase
{
    const char *line;
    const char *section; // where the key lands, or the section selected
    const char *key;
    const char *value;
};

// The leftmost marker wins: in "key = value ; note" the "=" comes first, so the ";" stays in the
// value, while in "x[y]=z" the "[" comes first and the line selects section "y". A section name
// runs to the last "]", which gives "a]b" for "[a]b]". Around keys and values only spaces are
// trimmed; tabs survive, and spaces inside the brackets are part of the name.
TEST_F(IniFileTest, FirstMarkerDecidesWhatALineIs)
{
    const LineCase cases[] = {
        {"key = value ; note", "S", "key", "value ; note"},
        {"x[y]=z", "y", nullptr, nullptr},
        {"  [Host]  ", "Host", nullptr, nullptr},
        {"[a]b]", "a]b", nullptr, nullptr},
        {"[ Host ]", " Host ", nullptr, nullptr},
        {"\tk\t = \tv\t ", "S", "\tk\t", "\tv\t"},
        {"a=", "S", "a", ""},
        {"a=\r\r", "S", "a", ""},
        {"=v", "S", "", "v"},
    };
    for (const LineCase &c : cases)
    {
        CIniFile ini("unused");
        // A section is selected first so that key lines have a known place to land.
        ini.parseLine("[S]");
        ini.parseLine(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_GE(ini.findSection(c.section), 0);
        if (c.key)
        {
            // The default "missing" tells an absent key from one stored with an empty value, which
            // "a=" needs.
            EXPECT_EQ(ini.getValue(c.section, c.key, "missing"), c.value);
        }
    }
}

TEST_F(IniFileTest, LinesThatFitNoRuleAreIgnored)
{
    CIniFile ini("unused");
    ini.parseLine("[S]");
    ini.parseLine("no marker here");
    ini.parseLine("[Host");
    ini.parseLine("]x[");
    // The "#" precedes the "=", so this is a comment, not a key; the "a" before the marker is
    // discarded and "b=c" is stored.
    ini.parseLine("a#b=c");
    EXPECT_EQ(ini.getSectionCount(), 1);
    EXPECT_EQ(ini.getKeyCount("S"), 0);
    ASSERT_EQ(ini.getSectionCommentCount("S"), 1);
    EXPECT_EQ(ini.getSectionComment("S", 0), "b=c");
    ini.parseLine("k=v");
    EXPECT_EQ(ini.getValue("S", "k"), "v"); // '[Host' left the current section alone
}

// A repeated section name, in whatever letter case, selects the existing section again, so "[a]"
// adds its comment and key to "A". A repeated key takes the new value but keeps its first spelling
// and position: "k" stays at index 0 and now holds "2".
TEST_F(IniFileTest, DuplicateKeysAndSectionsMergeInPlace)
{
    CIniFile ini = readText("[A]\nk=1\nother=x\n[B]\n[a]\n;late\nK=2\n");
    ASSERT_EQ(ini.getSectionCount(), 2);
    EXPECT_EQ(ini.getKeyCount("A"), 2);
    EXPECT_EQ(ini.getKeyName("A", 0), "k");
    EXPECT_EQ(ini.getValue("a", "K"), "2");
    EXPECT_EQ(ini.getSectionComment("A", 0), "late");
}

TEST_F(IniFileTest, NamesCompareWithoutAsciiCaseOnly)
{
    // The bytes C3 84 and C3 A4 are the UTF-8 forms of an upper and lower case A with umlaut.
    // Folding covers ASCII letters only, so they remain two different names.
    CIniFile ini = readText("[Settings]\nMaxFPS=60\n[\xC3\x84]\nk=1\n");
    EXPECT_EQ(ini.findSection("settings"), 0);
    EXPECT_EQ(ini.getValue("SETTINGS", "maxfps"), "60");
    EXPECT_EQ(ini.findSection("\xC3\xA4"), -1); // bytes above 127 are not letters here
    EXPECT_EQ(ini.findSection("\xC3\x84"), 1);
}

TEST_F(IniFileTest, KeysBeforeAnySectionLandInTheEmptyNamedSection)
{
    CIniFile ini = readText(";head\nloose=1\n[S]\n");
    EXPECT_EQ(ini.getHeaderCommentCount(), 1);
    EXPECT_EQ(ini.getValue("", "loose"), "1");
    // The empty-named section is saved with a "[]" line, ahead of "[S]" because it was created
    // first.
    EXPECT_EQ(writeModel(ini), ";head\n\n[]\nloose=1\n\n[S]\n\n");
}

// The length is counted after the LF or CR LF is removed, and lines under three characters are
// dropped unless they are comments. "a=" has two and goes, "ab=" has three and stays. "b=" before
// CR CR LF still holds one CR when measured, which makes three, and that CR is then stripped from
// the value. A dropped "[]" does not change the current section, so "k=v" stays in "S".
TEST_F(IniFileTest, ShortLinesAreDroppedUnlessTheyAreComments)
{
    const struct
    {
        const char *text;
        const char *model; // as written back
    } cases[] = {
        {"[S]\na=\nab=\n", "[S]\nab=\n\n"},
        {"[S]\na=\r\nb=\r\r\n", "[S]\nb=\n\n"}, // a CR LF end does not count, a CR before it does
        {"[S]\n[]\nk=v\n", "[S]\nk=v\n\n"},     // no empty-named section
        {"[S]\n;\n#\n;x\n", "[S]\n;\n;\n;x\n\n"},
        {";\n[S]\n", ";\n\n[S]\n\n"},
        {"[S]\n=v\n=v1\nx\n", "[S]\n=v1\n\n"},
    };
    for (const auto &c : cases)
    {
        CIniFile ini = readText(c.text);
        EXPECT_EQ(writeModel(ini), c.model) << c.text;
    }
}

TEST_F(IniFileTest, CrLfAndCrCrLfFilesReadLikeLfFiles)
{
    CIniFile crlf = readText("[S]\r\nab=\r\n;c\r\nk=v\r\n");
    EXPECT_EQ(crlf.getValue("S", "k"), "v");
    EXPECT_EQ(crlf.getValue("S", "ab", "missing"), "");
    EXPECT_EQ(crlf.getSectionComment("S", 0), "c");
    CIniFile crcrlf = readText("[S]\r\r\nk=v\r\r\n");
    EXPECT_EQ(crcrlf.getValue("S", "k"), "v");
}

TEST_F(IniFileTest, MixedLineEndsReadEveryKey)
{
    const char *const lineEnds[] = {"\n", "\r\n", "\r\r\n"};
    const struct
    {
        const char *line;
        const char *key;
        const char *value;
    } lines[] = {
        {"Name=Pilot", "Name", "Pilot"}, {"a=", "a", ""}, {"ab=", "ab", ""}, {"k = v w", "k", "v w"},
        {"Volume=0.5", "Volume", "0.5"},
    };
    // Each line with each end, in turns, so that every end follows every other.
    std::string text = "[S]\r\n;made by hand\r\r\n";
    std::vector<std::string> expectedKeys;
    for (size_t i = 0; i < std::size(lines) * std::size(lineEnds); i++)
    {
        const auto &line = lines[i % std::size(lines)];
        const std::string end = lineEnds[(i + i / std::size(lines)) % std::size(lineEnds)];
        // The running number keeps keys distinct, since repeated names would merge into one. It
        // also lengthens "a=" to "a1=", which is three characters and so escapes the short-line
        // rule.
        const std::string key = std::string(line.key) + std::to_string(i);
        const std::string assignment = std::string(line.line).replace(0, std::strlen(line.key), key);
        text += assignment + end;
        expectedKeys.push_back(key);
    }
    text += "last=1\r"; // no line end at all: the CR is the line's
    CIniFile ini = readText(text);
    for (size_t i = 0; i < expectedKeys.size(); i++)
    {
        SCOPED_TRACE(expectedKeys[i]);
        EXPECT_EQ(ini.getValue("S", expectedKeys[i], "missing"), lines[i % std::size(lines)].value);
    }
    EXPECT_EQ(ini.getValue("S", "last", "missing"), "1");
    EXPECT_EQ(ini.getSectionComment("S", 0), "made by hand");
}

// With no LF at the end of the file, a final CR counts as part of the line: "a=" plus CR is three
// characters and is kept with an empty value, while a bare "a=" is two and is dropped.
TEST_F(IniFileTest, AShortKeyLineIsKeptOnlyWhenACrStandsBeforeItsLineEnd)
{
    const struct
    {
        const char *text;
        const char *value; // of the key a, or "missing"
    } cases[] = {
        {"[S]\na=\n", "missing"}, {"[S]\na=\r\n", "missing"},
        {"[S]\na=\r\r\n", ""},    {"[S]\na=\r", ""}, // at the end of the file
        {"[S]\na=", "missing"},
    };
    for (const auto &c : cases)
    {
        CIniFile ini = readText(c.text);
        EXPECT_EQ(ini.getValue("S", "a", "missing"), c.value) << testing::PrintToString(std::string(c.text));
    }
}

struct IntCase
{
    const char *text;
    S32 expected;
};

// The default of 42 applies only when the key or section is absent. Text that is present but has
// no leading number, including empty text, reads as 0. "0x10" stops at the "x" and gives 0, and
// numbers too large for S32 are clamped to its limits instead of wrapping.
TEST_F(IniFileTest, IntegerValuesTakeTheLeadingDecimalNumber)
{
    const IntCase cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  7", 7},
        {"+5", 5},
        {"-3", -3},
        {"0x10", 0},
        {"99999999999", std::numeric_limits<S32>::max()},
        {"-99999999999", std::numeric_limits<S32>::min()},
    };
    CIniFile ini("unused");
    for (const IntCase &c : cases)
    {
        ini.setValue("S", "k", c.text);
        EXPECT_EQ(ini.getValueI("S", "k", 42), c.expected) << c.text;
    }
    EXPECT_EQ(ini.getValueI("S", "missing", 42), 42);
    EXPECT_EQ(ini.getValueI("NoSection", "k", -8), -8);
}

// Works like the integer form, with clamping to the largest finite F32, so 1e39 does not become
// infinity. The words "inf" and "nan" count as no number, and the hexadecimal "0x1p3" yields only
// its leading 0.
TEST_F(IniFileTest, FloatValuesTakeTheLeadingDecimalNumber)
{
    struct FloatCase
    {
        const char *text;
        F32 expected;
    };
    constexpr F32 Largest = std::numeric_limits<F32>::max();
    const FloatCase cases[] = {
        {"0.25", 0.25f}, {"1e3x", 1000.0f}, {".5", 0.5f},    {"-2.", -2.0f},    {"abc", 0.0f},
        {"inf", 0.0f},   {"nan", 0.0f},     {"0x1p3", 0.0f}, {"1e39", Largest}, {"-1e39", -Largest},
    };
    CIniFile ini("unused");
    for (const FloatCase &c : cases)
    {
        ini.setValue("S", "k", c.text);
        EXPECT_EQ(ini.getValueF("S", "k", 9.5f), c.expected) << c.text;
    }
    EXPECT_EQ(ini.getValueF("S", "missing", 9.5f), 9.5f);
}

// The two getters accept different spellings: the YN form takes "yes" in either case shown but not
// "1", and the B form takes "1" but not "yes" or "true". Passing true as the default proves that
// unrecognised text reads as false instead of falling back to the default.
TEST_F(IniFileTest, BooleanFormsDiffer)
{
    CIniFile ini("unused");
    const struct
    {
        const char *text;
        bool yn;
        bool b;
    } cases[] = {{"YES", true, false},   {"yes", true, false},   {"1", false, true},
                 {"true", false, false}, {" yes", false, false}, {"0", false, false}};
    for (const auto &c : cases)
    {
        ini.setValue("S", "k", c.text);
        EXPECT_EQ(ini.getValueYN("S", "k", true), c.yn) << c.text;
        EXPECT_EQ(ini.getValueB("S", "k", true), c.b) << c.text;
    }
    EXPECT_TRUE(ini.getValueYN("S", "missing", true));
    EXPECT_TRUE(ini.getValueB("S", "missing", true));
}

// Each setter writes a form its own getter understands: "1" for the B form, "No" for the YN form.
// Whole floats lose their decimal part, so 2.0f is stored as "2".
TEST_F(IniFileTest, TypedSettersStoreCanonicalText)
{
    CIniFile ini("unused");
    ini.setValueF("S", "quarter", 0.25f);
    ini.setValueF("S", "two", 2.0f);
    ini.setValueB("S", "on", true);
    ini.setValueYN("S", "no", false);
    ini.setValueI("S", "neg", -12);
    EXPECT_EQ(ini.getValue("S", "quarter"), "0.25");
    EXPECT_EQ(ini.getValue("S", "two"), "2");
    EXPECT_EQ(ini.getValue("S", "on"), "1");
    EXPECT_EQ(ini.getValue("S", "no"), "No");
    EXPECT_EQ(ini.getValue("S", "neg"), "-12");
}

TEST_F(IniFileTest, SetValueCreatesOnlyWhenAsked)
{
    CIniFile ini("unused");
    EXPECT_FALSE(ini.setValue("S", "k", "v", false));
    // The refused call must not leave an empty section behind.
    EXPECT_EQ(ini.getSectionCount(), 0);
    EXPECT_TRUE(ini.setValue("S", "k", "v", true));
    EXPECT_FALSE(ini.setValue("S", "other", "v", false));
    EXPECT_TRUE(ini.setValue("s", "K", "w", false)); // present: replaced
    EXPECT_EQ(ini.getValue("S", "k"), "w");
    // Writing by position never creates anything: key 5 and section -1 do not exist, so both calls
    // do nothing.
    ini.setValue(0, 5, "ignored");
    ini.setValue(-1, 0, "ignored");
    ini.setValue(0, 0, "by position");
    EXPECT_EQ(ini.getValue(0, 0), "by position");
}

// Keys are built from the prefix and the zero-based position, here Item0 to Item2. An empty list
// succeeds without creating the section. Reading back collects the values of the whole section
// whatever the key name, so "Other" is included, but skips empty ones, which drops Item1.
TEST_F(IniFileTest, IndexedListsUsePrefixAndPosition)
{
    CIniFile ini("unused");
    EXPECT_TRUE(ini.setAllValues("L", "Item", {}));
    EXPECT_EQ(ini.findSection("L"), -1);
    EXPECT_TRUE(ini.setAllValues("L", "Item", {"a", "", "c"}));
    EXPECT_EQ(ini.getKeyName("L", 2), "Item2");
    ini.setValue("L", "Other", "d");
    std::vector<std::string> values;
    ini.getAllValues("L", values);
    EXPECT_EQ(values, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(ini.deleteAllKeys("L"));
    EXPECT_EQ(ini.getKeyCount("L"), 0);
    EXPECT_GE(ini.findSection("L"), 0);
}

// Indexes held by a caller go stale after a deletion, because later entries move down: removing
// "A" puts "B" at 0 and "C" at 1, and removing "x" from "B" moves "z" from 2 to 1. Anything added
// again goes to the end, and a recreated key takes the new spelling, "X".
TEST_F(IniFileTest, PositionsFollowDeletionsAndLaterAdditions)
{
    CIniFile ini("unused");
    for (const char *section : {"A", "B", "C"})
        for (const char *key : {"x", "y", "z"})
            ini.setValue(section, key, std::string(section) + key);
    EXPECT_TRUE(ini.deleteSection("a"));
    EXPECT_TRUE(ini.deleteKey("B", "X"));
    EXPECT_EQ(ini.findSection("C"), 1);
    EXPECT_EQ(ini.findKey(0, "Z"), 1);
    EXPECT_EQ(ini.getValue("c", "z"), "Cz");
    EXPECT_EQ(ini.getValue("B", "x", "gone"), "gone");

    EXPECT_EQ(ini.addSection("a"), 2);
    ini.setValue("b", "X", "again");
    EXPECT_EQ(ini.getKeyName("B", 2), "X");
    EXPECT_EQ(ini.getValue("B", "x"), "again");
    EXPECT_TRUE(ini.deleteAllKeys("C"));
    EXPECT_EQ(ini.findKey(1, "z"), -1);
}

TEST_F(IniFileTest, MissingAndOutOfRangeGiveDefaults)
{
    CIniFile ini("unused");
    ini.setValue("S", "k", "v");
    ini.addSectionComment("S", "c");
    // The result is -1 because "S" already exists under another letter case, not because the call
    // is invalid.
    EXPECT_EQ(ini.addSection("s"), -1);
    EXPECT_FALSE(ini.deleteSection("nope"));
    EXPECT_FALSE(ini.deleteKey("S", "nope"));
    EXPECT_FALSE(ini.deleteKey("nope", "k"));
    EXPECT_EQ(ini.getSectionName(-1), "");
    EXPECT_EQ(ini.getSectionName(1), "");
    EXPECT_EQ(ini.findKey(7, "k"), -1);
    EXPECT_EQ(ini.getKeyCount(-3), 0);
    EXPECT_EQ(ini.getKeyName(0, 1), "");
    EXPECT_EQ(ini.getValue(0, -1, "def"), "def");
    EXPECT_EQ(ini.getSectionComment(0, 1), "");
    EXPECT_EQ(ini.getHeaderComment(0), "");
    EXPECT_FALSE(ini.deleteHeaderComment(0));
    EXPECT_FALSE(ini.deleteSectionComment("S", 1));
    EXPECT_FALSE(ini.deleteSectionComments("nope"));
    EXPECT_FALSE(ini.addSectionComment("nope", "c", false));
    EXPECT_FALSE(ini.addSectionComment(4, "c"));
    // These deletions depend on their order: the comment and key can only be found while their
    // section still exists.
    EXPECT_TRUE(ini.deleteSectionComment("S", 0));
    EXPECT_TRUE(ini.deleteKey("S", "K"));
    EXPECT_TRUE(ini.deleteSection("S"));
}

TEST_F(IniFileTest, WritesTheFixedLayout)
{
    CIniFile empty("unused");
    // A model with no content produces an empty file, without even a blank line.
    EXPECT_EQ(writeModel(empty), "");

    CIniFile headerOnly("unused");
    headerOnly.addHeaderComment("one");
    headerOnly.addHeaderComment("");
    EXPECT_EQ(writeModel(headerOnly), ";one\n;\n\n");

    CIniFile full("unused");
    full.setValue("A", "k", "v");
    full.addSectionComment("A", " help");
    full.addSection("Empty");
    // A line break inside a value becomes a space on saving; written as is, "lines" would start a
    // line of its own and be lost on the next load.
    full.setValue("A", "line", "two\nlines");
    EXPECT_EQ(writeModel(full), "[A]\n; help\nk=v\nline=two lines\n\n[Empty]\n\n");
}

// A hand-edited file settles after one save; every later load and save keeps
// its bytes, including one-character comments, "#" comments and empty keys.
TEST_F(IniFileTest, LoadSaveCyclesAreByteStable)
{
    const std::string messy = "# made by hand\n;\n\nstray=1\n[Host]\r\n ServerName =  My host  \n;x\n"
                              "ab=\n#\n[Empty]\n[host]\nMaxFPS=60\nnonsense line\n[Last]\nk=\xE2\x82\xAC\n";
    CIniFile ini = readText(messy);
    std::string first = writeModel(ini, "cycle.ini");
    for (int cycle = 0; cycle < 3; cycle++)
    {
        CIniFile again(path("cycle.ini"));
        again.readFile();
        // Saves over the file just loaded, so each cycle starts from the previous cycle's output.
        EXPECT_EQ(writeModel(again, "cycle.ini"), first);
    }
    // "[host]" has merged into "[Host]", and the line without a marker is gone. The "[]" line is
    // too short to be read back, yet "stray" returns to the empty-named section because it still
    // stands before any other section.
    EXPECT_EQ(first,
              "; made by hand\n;\n\n[]\nstray=1\n\n[Host]\n;x\n;\nServerName=My host\nab=\nMaxFPS=60\n\n"
              "[Empty]\n\n[Last]\nk=\xE2\x82\xAC\n\n");
}

// The second read discards the unsaved "Gone" section and does not append to what was loaded
// before, otherwise the header and section comments would be counted twice.
TEST_F(IniFileTest, ReadingAgainReplacesTheModel)
{
    writeText("twice.ini", ";head\n[A]\n;c\nk=v\n");
    CIniFile ini(path("twice.ini"));
    ini.readFile();
    ini.setValue("Gone", "k", "v");
    ini.readFile();
    EXPECT_EQ(ini.getHeaderCommentCount(), 1);
    EXPECT_EQ(ini.getSectionCommentCount("A"), 1);
    EXPECT_EQ(ini.getSectionCount(), 1);
}

TEST_F(IniFileTest, UnreadablePathsLeaveTheModelAlone)
{
    CIniFile ini(path("missing.ini"));
    ini.setValue("Keep", "k", "v");
    ini.readFile();
    EXPECT_EQ(ini.getValue("Keep", "k"), "v");

    makeFolder("folder.ini");
    ini.setPath(path("folder.ini"));
    ini.readFile();
    EXPECT_EQ(ini.getValue("Keep", "k"), "v");
    EXPECT_FALSE(ini.writeFile());

    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a plain blocking open would hang the test.
    ASSERT_EQ(::mkfifo(path("fifo.ini").c_str(), 0600), 0);
    ini.setPath(path("fifo.ini"));
    ini.readFile(); // returns at once
    EXPECT_EQ(ini.getValue("Keep", "k"), "v");

    // Missing parent folders are not created; the write reports failure.
    ini.setPath(path("no/such/folder/x.ini"));
    EXPECT_FALSE(ini.writeFile());
}

// Guards against a fixed-size line buffer, which would cut or split a line of 200,000 characters.
TEST_F(IniFileTest, VeryLongLinesSurvive)
{
    const std::string longValue(200000, 'x');
    CIniFile ini = readText("[S]\nk=" + longValue + "\n;" + longValue + "\n");
    EXPECT_EQ(ini.getValue("S", "k"), longValue);
    EXPECT_EQ(ini.getSectionComment("S", 0), longValue);
}

TEST_F(IniFileTest, OwnerOnlyFilesAreCreatedAndKeptPrivate)
{
    // The mask is fixed so that the 0644 expected for the shared file does not depend on the
    // environment; it is process-wide, hence the restore at the end.
    mode_t oldMask = ::umask(022);
    CIniFile secret(path("secret.ini"), FileAccess::OwnerOnly);
    secret.setValue("Host", "ServerPassword", "hunter2");
    ASSERT_TRUE(secret.writeFile());
    EXPECT_EQ(fileMode("secret.ini"), 0600u);

    // Truncating and rewriting an existing file keeps its mode, so starting from 0644 shows that
    // saving actively narrows the permissions to 0600.
    writeText("old.ini", "[Host]\n");
    ::chmod(path("old.ini").c_str(), 0644);
    secret.setPath(path("old.ini"));
    ASSERT_TRUE(secret.writeFile());
    EXPECT_EQ(fileMode("old.ini"), 0600u);

    CIniFile shared(path("shared.ini"));
    ASSERT_TRUE(shared.writeFile());
    EXPECT_EQ(fileMode("shared.ini"), 0644u);
    ::umask(oldMask);
}

// Holds only while nothing earlier in the same process has called setPath on these globals, so
// other tests should use their own models.
TEST_F(IniFileTest, ProcessWideFilesStartWithThePlaceholderPath)
{
    EXPECT_EQ(gMainIni.getPath(), "dummy");
    EXPECT_EQ(gUserSettingsIni.getPath(), "dummy");
    EXPECT_EQ(gJoystickPresetsIni.getPath(), "dummy");
}
} // namespace
