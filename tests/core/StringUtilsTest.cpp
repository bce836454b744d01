/*
 * Pins down the text helpers: splitting lines into words, quoting words so that they read back,
 * lists with separators, numbers to and from text, and escaping. Tables of cases drive the
 * tokenizer and the outside-text tests, while the other tests state their inputs in place. Quoting
 * and tokenizing are tested as a pair, first on a fixed list of awkward words and later on random
 * ones, because a written line must give back exactly the words that went in. Random and very long
 * inputs then check what holds for arbitrary bytes.
 */
#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace Vyn;
using TNL::F32;
using TNL::S32;
using TNL::S64;
using TNL::U32;
using TNL::U64;

namespace
{

using namespace std::string_literals;

struct TokenizerCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    // A std::string, not a char pointer, so that a row can hold a zero byte within the line.
    std::string line;
    Words words;
};

// The tokenizer rules of level lines and command lines, one row per rule.
const TokenizerCase TokenizerCases[] = {
    {"EmptyLine", "", {}},
    {"OnlyWhitespace", " \t\n\v\f\r ", {}},
    {"EverySpaceCharSeparates", "a\tb\nc\vd\fe\rf g", {"a", "b", "c", "d", "e", "f", "g"}},
    {"RunsOfSpaces", "   a    b  ", {"a", "b"}},
    {"QuotedPhrase", "A 3 \"B C\" 10", {"A", "3", "B C", "10"}},
    {"PhraseKeepsItsWhitespace", "\"a \t b \"", {"a \t b "}},
    {"EmptyQuotes", "A \"\"", {"A", ""}},
    {"LoneQuote", "a \" b", {"a", "", "b"}},
    {"ThreeQuotes", "\"\"\"", {""}},
    {"UnterminatedQuote", "a \"b c", {"a", "b c"}},
    {"QuoteInsideWordStays", "a\"b c\"", {"a\"b", "c\""}},
    {"QuoteClosedMidWordRunsOn", "\"x\"y z", {"x\"y z"}},
    {"TextAfterClosedPhrase", "\"a b\"c d", {"a b", "c", "d"}},
    {"AllEndQuotesStripped", "\"\"x\"\" y", {"x", "y"}},
    {"NoEscapes", "a\\b \\\" \\n", {"a\\b", "\\\"", "\\n"}},
    {"HashIsOrdinary", "#x y#z", {"#x", "y#z"}},
    {"DoubledQuoteUndone", "\"a\"\"b\" c", {"a\"b", "c"}},
    {"OnlyDoubledQuote", "\"\"\"\"", {"\""}},
    {"PhraseStartingWithSpace", "\" a\" b", {" a", "b"}},
    {"DoubledQuoteInUnterminatedPhrase", "\"a b\"\"", {"a b", ""}},
    {"HighBytesAreOrdinary", "\xC3\xA9t\xC3\xA9 \xFF\x80", {"\xC3\xA9t\xC3\xA9", "\xFF\x80"}},
    {"EmbeddedNulIsOrdinary", "a\0b c"s, {"a\0b"s, "c"}},
};

class Tokenizer : public testing::TestWithParam<TokenizerCase>
{
};

TEST_P(Tokenizer, GivesTheWords)
{
    EXPECT_EQ(parseString(GetParam().line), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(StringUtils, Tokenizer, testing::ValuesIn(TokenizerCases),
                         [](const testing::TestParamInfo<TokenizerCase> &info) { return info.param.name; });

// Words a level line may have to carry.
const std::vector<std::string> AwkwardWords = {
    "",
    " ",
    "   ",
    "plain",
    "two words",
    " lead",
    "trail ",
    "\"",
    "\"\"",
    "\"\"\"",
    "a\"b",
    "\"quoted\"",
    "\"lead",
    "trail\"",
    "say \"hi\" now",
    "\" \"",
    "back\\slash",
    "\\\"",
    "\\",
    "a#b",
    "#",
    "# comment",
    "tab\there",
    "line\nfeed",
    "cr\r",
    "\xC3\xA9 \xFF",
    "nul\0in"s,
    "a \"\" b",
    "/cmd",
};

TEST(StringUtils, QuotedWordReadsBackAsItself)
{
    // Each word goes through alone first, so a failure names the word that caused it.
    for (const std::string &word : AwkwardWords)
        EXPECT_EQ(parseString(quoteIfNeeded(word)), Words{word}) << "word [" << word << "]";
}

TEST(StringUtils, LineOfQuotedWordsReadsBack)
{
    std::string line;
    // The space keeps neighbours apart. Without it a closing quote would touch the next opening
    // one and read as a doubled quote.
    for (const std::string &word : AwkwardWords)
        line += quoteIfNeeded(word) + " ";
    EXPECT_EQ(parseString(line), AwkwardWords);
}

TEST(StringUtils, QuoteIfNeededForms)
{
    EXPECT_EQ(quoteIfNeeded(""), "\"\"");
    EXPECT_EQ(quoteIfNeeded("plain"), "plain");
    EXPECT_EQ(quoteIfNeeded("a\\b"), "a\\b");
    EXPECT_EQ(quoteIfNeeded("a b"), "\"a b\"");
    // The tokenizer treats # as an ordinary character, yet a word holding one is still written in
    // quotes.
    EXPECT_EQ(quoteIfNeeded("a#b"), "\"a#b\"");
    // A quote inside is doubled and the word wrapped, so a"b is written as "a""b".
    EXPECT_EQ(quoteIfNeeded("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(quoteIfNeeded("a\tb"), "\"a\tb\"");
}

TEST(StringUtils, CommandWordsLoseOneLeadingSlash)
{
    EXPECT_EQ(parseCommandWords("/kick bob"), (Words{"kick", "bob"}));
    // Just one slash goes, and from the first word only: //x keeps its second slash and /y stays
    // whole.
    EXPECT_EQ(parseCommandWords("//x /y"), (Words{"/x", "/y"}));
    EXPECT_EQ(parseCommandWords("hello"), Words{"hello"});
    EXPECT_EQ(parseCommandWords("\"\" x"), (Words{"", "x"}));
    EXPECT_EQ(parseCommandWords("  "), Words{});
}

TEST(StringUtils, SeparatorSplit)
{
    // The old entry has to vanish: the call replaces the list and does not add to it.
    Words items = {"stale"};
    parseString("  a  ,b", items, ',');
    EXPECT_EQ(items, (Words{"a", "b"}));
    // Empty text still gives one empty item, where the whitespace tokenizer gives no words. The
    // number of items is the number of separators plus one.
    parseString("", items, ',');
    EXPECT_EQ(items, Words{""});
    parseString("a,b,", items, ',');
    EXPECT_EQ(items, (Words{"a", "b", ""}));
    // A null pointer reads like empty text and gives the same single empty item.
    parseString(static_cast<const char *>(nullptr), items, ',');
    EXPECT_EQ(items, Words{""});
    parseString("x\0y,z"s, items, ',');
    EXPECT_EQ(items, (Words{"x\0y"s, "z"}));
}

TEST(StringUtils, SeparatorSplitCutsItemsBeforeTrimming)
{
    Words items;
    parseString(std::string(200, 'x') + ",y", items, ',');
    // The first item is cut to SeparatorItemMaxChars, and the rest of it is dropped, not carried
    // into the next item.
    EXPECT_EQ(items, (Words{std::string(SeparatorItemMaxChars, 'x'), "y"}));
    parseString(std::string(130, ' ') + "x", items, ',');
    // The cut leaves only spaces, as the x lies beyond it, and trimming then leaves nothing.
    // Trimming first would have given "x".
    EXPECT_EQ(items, Words{""});
}

TEST(StringUtils, KeyValueList)
{
    using Map = std::map<std::string, std::string>;
    Map pairs;
    parseKeyValueList("Button1:3;;Button2", pairs, ";", ":");
    // The empty entry between the two semicolons is skipped, and a key without a value is kept
    // with an empty one.
    EXPECT_EQ(pairs, (Map{{"Button1", "3"}, {"Button2", ""}}));

    pairs = {{"A", "0"}};
    parseKeyValueList("A:1;B:2;B:3", pairs, ";", ":");
    // A key already present keeps its value: A stays 0 from before the call, and the first B wins
    // over the second.
    EXPECT_EQ(pairs, (Map{{"A", "0"}, {"B", "2"}}));

    pairs.clear();
    parseKeyValueList("K:K;x:1:2;::y:;;", pairs, ";", ":");
    // A value equal to its key reads as empty, a second colon ends the value, and colons before a
    // key are skipped.
    EXPECT_EQ(pairs, (Map{{"K", ""}, {"x", "1"}, {"y", ""}}));

    pairs.clear();
    // The last argument is a set of characters, so both = and the space separate, and "b = 2"
    // gives b and 2.
    parseKeyValueList("a=1, b = 2", pairs, ",", "= ");
    EXPECT_EQ(pairs, (Map{{"a", "1"}, {"b", "2"}}));
}

TEST(StringUtils, TrimAndCase)
{
    EXPECT_EQ(trimRight("xxaxx", "x"), "xxa");
    EXPECT_EQ(trimLeft("xxaxx", "x"), "axx");
    EXPECT_EQ(trim("xyaxy", "xy"), "a");
    EXPECT_EQ(trim("xyx", "xy"), "");
    EXPECT_EQ(trim("", " "), "");
    // @ and [ are the neighbours of A and Z in ASCII, so a range that is off by one would change
    // them. The high byte shows that only ASCII letters are folded.
    EXPECT_EQ(lcase("AbZ@[\xC4z"), "abz@[\xC4z");
    EXPECT_EQ(ucase("abz`{\xE4Z"), "ABZ`{\xE4Z");
    EXPECT_TRUE(caseInsensitiveStringCompare("Abc", "aBC"));
    EXPECT_FALSE(caseInsensitiveStringCompare("abc", "abcd"));
    EXPECT_FALSE(caseInsensitiveStringCompare("\xC4", "\xE4"));
}

TEST(StringUtils, ReplaceNeverSearchesInsertedText)
{
    // The loop runs over function pointers, so both functions must have the same signature and
    // satisfy the same checks.
    for (auto replace : {replaceString, replaceAll})
    {
        // Each of the three letters is replaced once. Searching the inserted text again would find
        // a new "a" every time and never end.
        EXPECT_EQ(replace("aaa", "a", "aa"), "aaaaaa");
        // Matches are taken from the left without overlap: the first two letters become b and the
        // third is left over.
        EXPECT_EQ(replace("aaa", "aa", "b"), "ba");
        EXPECT_EQ(replace("abab", "ab", ""), "");
        EXPECT_EQ(replace("abc", "", "x"), "abc");
        EXPECT_EQ(replace("", "a", "x"), "");
    }
}

TEST(StringUtils, Joining)
{
    Words words = {"a", "b", "c"};
    EXPECT_EQ(concatenate(words, 0), "a b c");
    // The number is the index of the first word to join; an index at or past the end gives an
    // empty string.
    EXPECT_EQ(concatenate(words, 2), "c");
    EXPECT_EQ(concatenate(words, 3), "");
    EXPECT_EQ(concatenate(words, 100), "");
    EXPECT_EQ(listToString(words, ','), "a,b,c");
    EXPECT_EQ(listToString({}, ','), "");
    EXPECT_EQ(countCharInString("a,b,,", ','), 3u);
}

TEST(StringUtils, SkipWordsCountsRunsOfSpaces)
{
    // The runs of spaces start at offsets 1, 3 and 6. The result points just past the first space
    // of the run asked for, which gives 2, 4 and 7.
    const char *text = "a b  c d";
    EXPECT_EQ(skipWords(text, 0), text);
    EXPECT_EQ(skipWords(text, 1), text + 2);
    EXPECT_EQ(skipWords(text, 2), text + 4);
    EXPECT_EQ(skipWords(text, 3), text + 7);
    // There is no fourth run, so the result is the terminating zero at offset 8.
    EXPECT_EQ(skipWords(text, 4), text + 8);
    // A leading space counts as a run of its own. The std::string makes this a comparison of
    // texts, not of addresses.
    EXPECT_EQ(skipWords(" x", 1), std::string("x"));
    EXPECT_EQ(skipWords(nullptr, 1), nullptr);
}

TEST(StringUtils, IntegerTexts)
{
    EXPECT_EQ(itos(S32(0)), "0");
    EXPECT_EQ(itos(S32(-1)), "-1");
    // The smallest value has no positive counterpart in its type, so code that negates before
    // writing the digits would overflow here.
    EXPECT_EQ(itos(std::numeric_limits<S32>::min()), "-2147483648");
    EXPECT_EQ(itos(std::numeric_limits<S32>::max()), "2147483647");
    EXPECT_EQ(itos(std::numeric_limits<U32>::max()), "4294967295");
    // One more than the largest U32, so a value narrowed to 32 bits would come out as 0.
    EXPECT_EQ(itos(U64(4294967296ull)), "4294967296");
    EXPECT_EQ(itos(std::numeric_limits<U64>::max()), "18446744073709551615");
    EXPECT_EQ(itos(std::numeric_limits<S64>::min()), "-9223372036854775808");
    EXPECT_EQ(toString(S32(-12)), "-12");
}

struct FloatCase
{
    F32 value;
    S32 decimals; // 0: the "%f" form
    const char *text;
};

TEST(StringUtils, FloatTexts)
{
    // Values are rounded first and then lose their trailing zeros: 1.23456 with 4 decimals gives
    // 1.2346, and -1e-7 becomes -0.000000 and then "-0", keeping its sign.
    const FloatCase cases[] = {
        {1.5f, 3, "1.5"},
        {2.0f, 3, "2"},
        {100.0f, 3, "100"},
        {1.23456f, 4, "1.2346"},
        {0.5f, 1, "0.5"},
        {-2.5f, 4, "-2.5"},
        {0.0f, 0, "0"},
        {0.1f, 0, "0.1"},
        {-1e-7f, 0, "-0"},
        {1000.0f, 0, "1000"},
        {1e-7f, 3, "0"},
        {std::numeric_limits<F32>::max(), 3, "340282346638528859811704183484516925440"},
        {std::numeric_limits<F32>::infinity(), 3, "inf"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(c.decimals ? ftos(c.value, c.decimals) : ftos(c.value), c.text)
            << c.value << " with " << c.decimals;
    EXPECT_EQ(ftos(2.5f, 0), "2.5");        // decimals below 1 count as 1
    EXPECT_EQ(ftos(0.125f, 1000), "0.125"); // and a huge count is capped
    EXPECT_EQ(ftos(std::nanf("")), "nan");
}

TEST(StringUtils, StripTrailingZeros)
{
    EXPECT_EQ(stripTrailingZeros("1.500"), "1.5");
    EXPECT_EQ(stripTrailingZeros("2.000"), "2");
    EXPECT_EQ(stripTrailingZeros("0.0"), "0");
    // Without a decimal point the zeros are part of the number and must stay.
    EXPECT_EQ(stripTrailingZeros("100"), "100");
    EXPECT_EQ(stripTrailingZeros(""), "");
}

TEST(StringUtils, TextToNumber)
{
    EXPECT_EQ(Vyn::stoi("42abc"), 42);
    EXPECT_EQ(Vyn::stoi("  -7"), -7);
    EXPECT_EQ(Vyn::stoi("+5"), 5);
    // Text without a number gives 0, where std::stoi would throw.
    EXPECT_EQ(Vyn::stoi("abc"), 0);
    EXPECT_EQ(Vyn::stoi(""), 0);
    // Values out of range stop at the nearest limit of S32; the float reader further down gives
    // infinity instead.
    EXPECT_EQ(Vyn::stoi("99999999999"), std::numeric_limits<S32>::max());
    EXPECT_EQ(Vyn::stoi("-99999999999"), std::numeric_limits<S32>::min());
    EXPECT_FLOAT_EQ(Vyn::stof("1.5"), 1.5f);
    EXPECT_FLOAT_EQ(Vyn::stof("  -2.25x"), -2.25f);
    // A comma ends the number, so only the 1 before it is read.
    EXPECT_FLOAT_EQ(Vyn::stof("1,5"), 1.0f);
    EXPECT_EQ(Vyn::stof("abc"), 0.0f);
    EXPECT_EQ(Vyn::stof("1e300"), std::numeric_limits<F32>::infinity());
    EXPECT_EQ(Vyn::stof("-1e300"), -std::numeric_limits<F32>::infinity());
}

// Level files written on one machine must read the same on another, whatever
// locale the process runs in.
TEST(StringUtils, NumbersIgnoreTheProcessLocale)
{
    // Locale names and installed sets differ between systems, so the first one that can be set is
    // used.
    const char *commaLocales[] = {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "fr_FR"};
    // With a null name setlocale() only reports the current locale. The text is copied because
    // later calls may overwrite it.
    std::string old = std::setlocale(LC_NUMERIC, nullptr);
    const char *chosen = nullptr;
    for (const char *name : commaLocales)
        if ((chosen = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
    std::string formatted = ftos(1.5f, 3);
    F32 parsed = Vyn::stof("2.5");
    // Both conversions ran under the comma locale; the old one is restored before comparing, so
    // that later tests do not inherit the change.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(formatted, "1.5");
    EXPECT_EQ(parsed, 2.5f);
}

TEST(StringUtils, SmallConversions)
{
    EXPECT_EQ(charToString('a'), "a");
    // A zero character gives an empty string, not a string holding one zero byte.
    EXPECT_EQ(charToString(0), "");
    EXPECT_EQ(toString(std::string("x y")), "x y");
    EXPECT_EQ(displayModeToString(0), "Window");
    EXPECT_EQ(displayModeToString(1), "Fullscreen-Stretch");
    EXPECT_EQ(displayModeToString(2), "Fullscreen");
    // Numbers outside 0 to 2 fall back to the windowed name.
    EXPECT_EQ(displayModeToString(3), "Window");
    EXPECT_EQ(displayModeToString(-1), "Window");
    EXPECT_EQ(yesNoToString(1), "Yes");
    EXPECT_EQ(yesNoToString(0), "No");
    EXPECT_EQ(yesNoToString(2), "No");
    EXPECT_EQ(relAbsToString(true), "Absolute");
    EXPECT_EQ(relAbsToString(false), "Relative");
}

TEST(StringUtils, EscapeText)
{
    EXPECT_EQ(escapeText("plain \xC3\xA9"), "plain \xC3\xA9");
    EXPECT_EQ(escapeText("a\"b\\c"), "a\\\"b\\\\c");
    EXPECT_EQ(escapeText("<&>"), "&lt;&amp;&gt;");
    EXPECT_EQ(escapeText("\b\t\n\f\r"), "\\b\\t\\n\\f\\r");
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the single byte 0x1B. Control bytes without a short escape are dropped, while 0x7F stays.
    EXPECT_EQ(escapeText("a\x01"
                         "b\x1F\x7F"),
              "ab\x7F");
}

TEST(StringUtils, CharacterTests)
{
    // No character breaks the rule in an empty string, so callers that need at least one digit
    // must check for that themselves.
    EXPECT_TRUE(isAllDigits(""));
    EXPECT_TRUE(isAllDigits("0123456789"));
    EXPECT_FALSE(isAllDigits("12a"));
    EXPECT_FALSE(isAllDigits("-1"));
    EXPECT_FALSE(isPrintable(31));
    EXPECT_TRUE(isPrintable(32));
    EXPECT_TRUE(isPrintable(126));
    EXPECT_FALSE(isPrintable(127));
    EXPECT_FALSE(isControlChar(0));
    EXPECT_TRUE(isControlChar(1));
    EXPECT_TRUE(isControlChar(31));
    EXPECT_FALSE(isControlChar(32));
    EXPECT_TRUE(hasControlChars("a\tb"));
    // Bytes from 0x80 up are negative where char is signed, so a plain "less than 32" test would
    // wrongly count 0xC0.
    EXPECT_FALSE(hasControlChars("ab \xC0\x7F"));
    EXPECT_TRUE(allCharsSame(""));
    EXPECT_TRUE(allCharsSame("a"));
    EXPECT_TRUE(allCharsSame("aaa"));
    EXPECT_FALSE(allCharsSame("aab"));
}

// Bytes biased toward the ones the readers treat specially.
std::string randomText(std::mt19937 &random, std::size_t maxLength)
{
    // The quote is listed twice, so it is drawn twice as often as the others.
    static const char Special[] = {'"', '"', ' ', '\t', '\n', ';', ':', ',', '#', '\\', '/', '\0', 'a'};
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, 1);
    std::uniform_int_distribution<std::size_t> special(0, sizeof(Special) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(length(random), '\0');
    for (char &c : text)
        c = pick(random) ? Special[special(random)] : char(byte(random));
    return text;
}

TEST(StringUtils, RandomInputIsReadSafely)
{
    constexpr int Rounds = 3000;
    constexpr std::size_t MaxLength = 200;
    // A fixed seed repeats the same sequence, so a failure can be run again.
    std::mt19937 random(20240611);
    for (int round = 0; round < Rounds; round++)
    {
        std::string text = randomText(random, MaxLength);
        Words words = parseString(text);
        // Even an empty word costs at least one quote in the line, so there can't be more words
        // than bytes.
        EXPECT_LE(words.size(), text.size());
        parseCommandWords(text);
        Words items;
        parseString(text, items, ',');
        // Holds for empty text too: no separators, one item.
        EXPECT_EQ(items.size(), countCharInString(text, ',') + 1);
        std::map<std::string, std::string> pairs;
        parseKeyValueList(text, pairs, ";", ":");
        escapeText(text);
    }
}

TEST(StringUtils, RandomWordsSurviveQuoting)
{
    constexpr int Rounds = 500;
    constexpr int MaxWords = 6;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> count(1, MaxWords);
    for (int round = 0; round < Rounds; round++)
    {
        Words words(count(random));
        std::string line;
        for (std::string &word : words)
        {
            word = randomText(random, 12);
            line += quoteIfNeeded(word) + " ";
        }
        // An ASSERT, so the first failing line ends the test and is the only one printed.
        ASSERT_EQ(parseString(line), words) << "line [" << line << "]";
    }
}

TEST(StringUtils, LongUnbalancedLines)
{
    constexpr std::size_t Length = 1 << 18;
    std::string quotes(Length, '"');
    // The outer two quotes enclose the phrase, and the 262142 between them are doubled pairs, each
    // giving one: 262144 / 2 - 1 = 131071.
    EXPECT_EQ(parseString(quotes), Words{std::string(Length / 2 - 1, '"')});
    std::string unclosed(1, '"');
    unclosed.append(Length, 'x').append(" y");
    // With no closing quote the phrase runs to the end of the line, including the space and the y.
    EXPECT_EQ(parseString(unclosed), Words{unclosed.substr(1)});
    EXPECT_EQ(parseString(quotes + "x"), Words{"x"}); // not the written form: leading quotes go

    // Every phrase looks written until its very end; each must not rescan the rest.
    constexpr std::size_t Phrases = 100000;
    // Each closing quote touches the next opening one and so looks doubled, until the last phrase
    // turns out to be unclosed. Rescanning the 400000 bytes for each of 100000 phrases would take
    // billions of steps.
    std::string broken;
    for (std::size_t i = 0; i < Phrases; i++)
        broken += "\"a \"";
    Words expected(Phrases, "a ");
    expected.push_back("x");
    EXPECT_EQ(parseString(broken + "\"x"), expected);
}

// Outside text: what a log line gets of it, and what a player's screen gets.
struct OutsideTextCase
{
    const char *title;
    std::string text;
    std::string logged;  // escapeControlBytes
    std::string relayed; // the text without its control characters
};

// The length 9 is given because the zero byte would otherwise end the text. Backslashes are
// escaped in the log so that a typed \x0A can't pass for an escaped line feed. The euro sign's
// middle byte, 0x82, is in the C1 range but stays, being part of a whole character.
const OutsideTextCase OutsideTextCases[] = {
    {"plain", "Plain name 1", "Plain name 1", "Plain name 1"},
    {"UTF-8 letters stay", "Ren\u00e9e \u20ac \U0001F600", "Ren\u00e9e \u20ac \U0001F600",
     "Ren\u00e9e \u20ac \U0001F600"},
    {"line feed and carriage return", "a\n[2026] forged\r", "a\\x0A[2026] forged\\x0D", "a[2026] forged"},
    {"escape, delete, tab and zero", std::string("\x1b[31m\x7f\t\0z", 9), "\\x1B[31m\\x7F\\x09\\x00z",
     "[31mz"},
    {"a trailing backslash", "name\\", "name\\x5C", "name\\"},
    {"a backslash within", "C:\\x0A", "C:\\x5Cx0A", "C:\\x0A"},
    {"C1 controls as UTF-8", "a\u0085b\u009b1m\u0080", "a\\xC2\\x85b\\xC2\\x9B1m\\xC2\\x80", "ab1m"},
    {"line and paragraph separators", "a\u2028b\u2029c", "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9c", "abc"},
    {"lone C1 bytes", "a\x85-\x9b[1m", "a\\x85-\\x9B[1m", "a-[1m"},
    {"other lone bytes stay", "caf\xe9 \xff", "caf\xe9 \xff", "caf\xe9 \xff"},
    {"a cut sequence at the end", "x\xe2\x80", "x\xe2\\x80", "x\xe2"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutsideTextCase. It shows the title instead of the raw bytes.
void PrintTo(const OutsideTextCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class OutsideText : public ::testing::TestWithParam<OutsideTextCase>
{
};

// Each row needs a logged form that is not empty, since back() on an empty string is undefined.
TEST_P(OutsideText, IsEscapedForALogAndDroppedForAPlayer)
{
    const OutsideTextCase &entry = GetParam();
    EXPECT_EQ(TNL::escapeControlBytes(entry.text), entry.logged);
    EXPECT_EQ(dropControlBytes(entry.text), entry.relayed);
    // Never the backslash that would join the next line to this one.
    EXPECT_NE(TNL::escapeControlBytes(entry.text).back(), '\\');
}

INSTANTIATE_TEST_SUITE_P(StringUtils, OutsideText, ::testing::ValuesIn(OutsideTextCases));

} // namespace
