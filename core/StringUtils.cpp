/*
 * Turns command lines, lists and setting values into words and numbers and back into text. Most
 * functions build a new string and leave their input alone. The tokenizer tries the strict quoted
 * form that quoteIfNeeded writes, and falls back to a looser reading when that fails, so quoted
 * output reads back unchanged while sloppy input still yields words. Number formatting and parsing
 * keep to the C locale, and case changes touch ASCII letters only, so results do not depend on the
 * user's language settings.
 */
#include "core/StringUtils.h"

#include "tnl/tnlLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace Vyn
{

using TNL::F32;
using TNL::F64;
using TNL::S32;
using TNL::S64;
using TNL::U32;
using TNL::U64;

namespace
{
constexpr char Quote = '"';

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where an earlier reading of the written form failed: it passed the
// non-quote positions from `from` on and failed at `at`. A later reading that
// reaches one of those positions follows the same path and fails there too, so
// a line of many broken phrases is read in linear time.
struct FailedReading
{
    std::size_t from = std::string::npos;
    std::size_t at = 0;
};

// Reads the quoted form quoteIfNeeded writes, starting at the opening quote.
// On success stores the unquoted text and the position after the closing
// quote; fails on a missing closing quote or one followed by a non-space, so
// the caller can fall back to the looser rules.
bool readWrittenQuotedWord(const std::string &line, std::size_t start, FailedReading &failed,
                           std::string &word, std::size_t &next)
{
    std::string text;
    std::size_t firstPlain = std::string::npos;
    std::size_t i = start + 1;
    while (i < line.size())
    {
        if (line[i] != Quote)
        {
            // Only positions holding a plain character are compared, since a quote may be read as
            // the first or the second of a pair depending on where the reading began.
            if (i >= failed.from && i < failed.at) return false;
            if (firstPlain == std::string::npos) firstPlain = i;
            text += line[i++];
        }
        else if (i + 1 < line.size() && line[i + 1] == Quote)
        {
            // A doubled quote has to be tested before a closing one. In "a""b" the middle pair
            // becomes one quote and the word is a"b.
            text += Quote;
            i += 2;
        }
        else if (i + 1 == line.size() || isAsciiSpace(line[i + 1]))
        {
            // The outputs are written only on success; after a failure the caller still has its
            // old position and can read again from the same quote.
            word = std::move(text);
            next = i + 1;
            return true;
        }
        else
            break;
    }
    if (firstPlain != std::string::npos) failed = {firstPlain, i};
    return false;
}

// Looser reading of a word: a word cut short by white space inside a quoted
// phrase takes everything up to the next quote (dropped), then loses every
// quote at its ends. Returns the position after what it consumed.
std::size_t readLooseWord(const std::string &line, std::size_t start, std::string &word)
{
    // The caller starts at a non-space character, so the word has at least one character and
    // front() and back() are valid.
    std::size_t end = start;
    while (end < line.size() && !isAsciiSpace(line[end]))
        end++;
    word.assign(line, start, end - start);
    if (word.front() != Quote || word.back() == Quote)
    {
        if (word.front() == Quote) word = trim(word, "\"");
        return end;
    }
    // For "ab cd"x the word is first cut to "ab, then extended to the next quote and trimmed to ab
    // cd; the x becomes the next word. Without a closing quote the rest of the line belongs to the
    // word.
    std::size_t close = line.find(Quote, end);
    std::size_t restEnd = close == std::string::npos ? line.size() : close;
    word.append(line, end, restEnd - end);
    word = trim(word, "\"");
    return close == std::string::npos ? line.size() : close + 1;
}

std::string formatNumber(U64 magnitude, bool negative)
{
    char buffer[21]; // 20 digits and a sign
    char *first = buffer;
    if (negative) *first++ = '-';
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
    std::to_chars_result result = std::to_chars(first, buffer + sizeof(buffer), magnitude);
    return std::string(buffer, result.ptr);
}

// "%.<decimals>f" as in the C locale; with at least one decimal the text has
// at least three characters, so a field width of 2 never pads.
std::string formatFixed(F32 value, S32 decimals)
{
    char buffer[100];
    std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), F64(value), std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return std::string();
    return std::string(buffer, result.ptr);
}

locale_t classicLocale()
{
    // Created on first use and kept for the life of the process. Under a locale with a decimal
    // comma, plain strtod would stop at the point and read 3.5 as 3.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}
} // namespace

// ---- Tokenizing and splitting ----

Words parseString(const std::string &line)
{
    Words words;
    FailedReading failed;
    std::size_t pos = 0;
    for (;;)
    {
        while (pos < line.size() && isAsciiSpace(line[pos]))
            pos++;
        // Checked after skipping white space, so trailing spaces add no empty word and a blank
        // line gives an empty list.
        if (pos == line.size()) return words;
        std::string word;
        // pos is passed by value as the start and by reference as the result, so a failed strict
        // reading leaves it on the quote for readLooseWord.
        if (line[pos] != Quote || !readWrittenQuotedWord(line, pos, failed, word, pos))
            pos = readLooseWord(line, pos, word);
        words.push_back(std::move(word));
    }
}

Words parseCommandWords(const std::string &line)
{
    Words words = parseString(line);
    // One slash is removed, after unquoting: //x becomes /x, and a lone / leaves an empty first
    // word.
    if (!words.empty() && !words[0].empty() && words[0][0] == '/') words[0].erase(0, 1);
    return words;
}

void parseString(const std::string &text, Words &items, char separator)
{
    items.clear();
    std::string item;
    for (char c : text)
    {
        // Characters beyond SeparatorItemMaxChars are dropped up to the next separator, which
        // starts a fresh item. The limit counts leading spaces, as trimming comes later.
        if (c == separator)
        {
            items.push_back(trim(item, " "));
            item.clear();
        }
        else if (item.size() < SeparatorItemMaxChars)
            item += c;
    }
    // The last item has no separator behind it. It is added even when empty, so "a," gives two
    // items and an empty text gives one.
    items.push_back(trim(item, " "));
}

void parseString(const char *text, Words &items, char separator)
{
    // Null reads as an empty text and so gives one empty item.
    parseString(std::string(text ? text : ""), items, separator);
}

namespace
{
// Pieces of text between characters of the separator set, empty ones dropped.
Words splitAtAny(const std::string &text, const std::string &separators)
{
    Words pieces;
    std::size_t pos = text.find_first_not_of(separators);
    while (pos != std::string::npos)
    {
        std::size_t end = text.find_first_of(separators, pos);
        pieces.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        // Jumping over the whole run of separators is what drops empty pieces: ",a,,b" split at
        // commas gives a and b.
        pos = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return pieces;
}
} // namespace

void parseKeyValueList(const std::string &text, std::map<std::string, std::string> &pairs,
                       const std::string &pairSeparators, const std::string &keyValueSeparators)
{
    for (const std::string &piece : splitAtAny(text, pairSeparators))
    {
        Words tokens = splitAtAny(piece, keyValueSeparators);
        if (tokens.empty()) continue;
        // Tokens after the second are ignored, so a=b=c stores b under a. A key without a value,
        // or with a value equal to the key, stores an empty string.
        std::string value = tokens.size() > 1 && tokens[1] != tokens[0] ? tokens[1] : "";
        // emplace does not overwrite: the first value of a repeated key wins, and so does an entry
        // the caller's map already held.
        pairs.emplace(tokens[0], value);
    }
}

// ---- Trimming, case and comparison ----

std::string trimRight(const std::string &text, const std::string &characterSet)
{
    std::size_t last = text.find_last_not_of(characterSet);
    // Finding nothing means that every character is in the set or the text is empty; both give an
    // empty string.
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string trimLeft(const std::string &text, const std::string &characterSet)
{
    std::size_t first = text.find_first_not_of(characterSet);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trim(const std::string &text, const std::string &characterSet)
{
    return trimLeft(trimRight(text, characterSet), characterSet);
}

char lowerChar(char c)
{
    // Bytes outside A to Z pass unchanged, which keeps multi-byte UTF-8 characters intact.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char upperChar(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string lcase(const std::string &text)
{
    std::string result = text;
    for (char &c : result)
        c = lowerChar(c);
    return result;
}

std::string ucase(const std::string &text)
{
    std::string result = text;
    for (char &c : result)
        c = upperChar(c);
    return result;
}

bool caseInsensitiveStringCompare(const std::string &a, const std::string &b)
{
    // Equal sizes are also what makes b[i] valid in the loop.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if (lowerChar(a[i]) != lowerChar(b[i])) return false;
    return true;
}

bool lessIgnoringCase(const std::string &a, const std::string &b)
{
    // Comparing as unsigned puts bytes from 128 up after ASCII, whether or not char is signed.
    const auto lowerLess = [](char x, char y) { return TNL::U8(lowerChar(x)) < TNL::U8(lowerChar(y)); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
    // Reached only when the texts differ at most in case. The exact comparison then gives them a
    // fixed order, Ab before ab, so only identical texts count as equal in a sorted container.
    return a < b;
}

// ---- Search, replace and joining ----

std::string replaceString(const std::string &text, const std::string &search, const std::string &replacement)
{
    std::string result = text;
    // An empty search text would match at every position and the loop would never end.
    if (search.empty()) return result;
    std::size_t pos = result.find(search);
    while (pos != std::string::npos)
    {
        result.replace(pos, search.size(), replacement);
        // Searching resumes behind the inserted text, so a replacement that contains the search
        // text is safe from being replaced again: a to aa turns aba into aabaa.
        pos = result.find(search, pos + replacement.size());
    }
    return result;
}

std::string replaceAll(const std::string &text, const std::string &search, const std::string &replacement)
{
    if (search.empty()) return text;
    std::string result;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        // compare shortens its range at the end of the text, so a tail shorter than the search
        // text simply does not match. Matches are taken from the left without overlap: aa to b
        // turns aaa into ba.
        if (text.compare(pos, search.size(), search) == 0)
        {
            result += replacement;
            pos += search.size();
        }
        else
            result += text[pos++];
    }
    return result;
}

std::string concatenate(const Words &words, std::size_t start)
{
    std::string result;
    // A start at or past the end gives an empty string.
    for (std::size_t i = start; i < words.size(); i++)
    {
        if (i > start) result += ' ';
        result += words[i];
    }
    return result;
}

std::string listToString(const Words &words, char delimiter)
{
    std::string result;
    for (std::size_t i = 0; i < words.size(); i++)
    {
        if (i > 0) result += delimiter;
        result += words[i];
    }
    return result;
}

const char *skipWords(const char *text, U32 count)
{
    if (!text || count == 0) return text;
    U32 runs = 0;
    for (const char *p = text; *p; p++)
    {
        // Counts runs of spaces, so several spaces separate once; a leading run counts too. The
        // result points just behind the first space of the run: with count 1, "a  b" yields " b".
        // With too few runs it points at the terminating zero. The pointer is into the caller's
        // text and lives only as long as that.
        bool startsRun = *p == ' ' && (p == text || p[-1] != ' ');
        if (startsRun && ++runs == count) return p + 1;
    }
    return text + std::strlen(text);
}

std::size_t countCharInString(const std::string &text, char c)
{
    std::size_t count = 0;
    for (char ch : text)
        if (ch == c) count++;
    return count;
}

// ---- Numbers and text ----

std::string itos(S32 value)
{
    return itos(S64(value));
}

std::string itos(U32 value)
{
    return formatNumber(value, false);
}

std::string itos(U64 value)
{
    return formatNumber(value, false);
}

std::string itos(S64 value)
{
    // Negating in unsigned arithmetic keeps the most negative value defined.
    return formatNumber(value < 0 ? U64(0) - U64(value) : U64(value), value < 0);
}

std::string ftos(F32 value, S32 decimals)
{
    // Out-of-range decimals are clamped, not rejected. At least one decimal guarantees a point in
    // a finite number, so 10 is printed as 10.0 and stripped back to 10.
    if (decimals < 1)
        decimals = 1;
    else if (decimals > FtosMaxDecimals)
        decimals = FtosMaxDecimals;
    return stripTrailingZeros(formatFixed(value, decimals));
}

std::string ftos(F32 value)
{
    constexpr S32 DefaultDecimals = 6; // what "%f" prints
    return stripTrailingZeros(formatFixed(value, DefaultDecimals));
}

std::string stripTrailingZeros(const std::string &text)
{
    // Without a point the zeros are the value's own digits.
    if (text.find('.') == std::string::npos) return text;
    // Trimming stops at the point at the latest, so 10.00 becomes 10. and then 10, while 2.50
    // becomes 2.5.
    std::string result = trimRight(text, "0");
    if (!result.empty() && result.back() == '.') result.pop_back();
    return result;
}

bool startsWithAsciiLetter(const char *word)
{
    // The word must not be null; an empty one is fine, as its terminating zero is no letter.
    const char c = word[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool startsWithDigit(const std::string &word)
{
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

S32 stoi(const std::string &text)
{
    // Reading stops at the first character that does not fit, so 12ab gives 12 and a text without
    // leading digits gives 0. Values outside the S32 range are held at its limits.
    long value = strtol_l(text.c_str(), nullptr, 10, classicLocale());
    if (value > std::numeric_limits<S32>::max()) return std::numeric_limits<S32>::max();
    if (value < std::numeric_limits<S32>::min()) return std::numeric_limits<S32>::min();
    return S32(value);
}

F32 stof(const std::string &text)
{
    F64 value = strtod_l(text.c_str(), nullptr, classicLocale());
    // Converting a double beyond the F32 range is undefined in C++, so infinity is returned
    // explicitly: 1e39 is finite as F64 but exceeds the F32 maximum of about 3.4e38.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<F32>::max())
        return value > 0 ? std::numeric_limits<F32>::infinity() : -std::numeric_limits<F32>::infinity();
    return F32(value);
}

std::string charToString(char c)
{
    // A zero character would otherwise become a string of length 1 holding it.
    return c == 0 ? std::string() : std::string(1, c);
}

// ---- Setting values as INI text ----

std::string toString(S32 value)
{
    return itos(value);
}

std::string toString(const std::string &text)
{
    return text;
}

std::string displayModeToString(S32 mode)
{
    constexpr S32 FullscreenStretched = 1;
    constexpr S32 Fullscreen = 2;
    if (mode == FullscreenStretched) return "Fullscreen-Stretch";
    if (mode == Fullscreen) return "Fullscreen";
    // Any other mode number ends up here.
    return "Window";
}

std::string yesNoToString(S32 value)
{
    // Only exactly 1 is Yes; 2 or -1 give No.
    return value == 1 ? "Yes" : "No";
}

std::string relAbsToString(bool absolute)
{
    return absolute ? "Absolute" : "Relative";
}

// ---- Quoting, escaping and character tests ----

std::string quoteIfNeeded(const std::string &text)
{
    // Any white space, not only spaces: the tokenizer splits at all six.
    bool needsQuotes = text.empty();
    for (char c : text)
        if (isAsciiSpace(c) || c == Quote || c == '#') needsQuotes = true;
    if (!needsQuotes) return text;
    // Inner quotes are doubled, the form readWrittenQuotedWord undoes: say "hi" becomes "say
    // ""hi""". An empty text is written as two quotes, so it survives as a word of its own.
    return Quote + replaceString(text, "\"", "\"\"") + Quote;
}

namespace
{
// The escaped form of one character; nullptr when it is copied as it is.
const char *escapeFor(char c)
{
    switch (c)
    {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '\\':
        return "\\\\";
    default:
        // The empty string and nullptr differ here: the first makes escapeText drop the character,
        // the second makes it copy it. The control characters with a case above never get this
        // far.
        return isControlChar((unsigned char)c) ? "" : nullptr;
    }
}
} // namespace

std::string escapeText(const std::string &text)
{
    bool needsEscaping = false;
    // A first pass finds out whether anything changes, so ordinary text is returned without being
    // rebuilt.
    for (char c : text)
        if (escapeFor(c)) needsEscaping = true;
    if (!needsEscaping) return text;
    std::string result;
    // Only an estimate: an & grows to five characters, and the string then grows as needed.
    result.reserve(text.size() * 2 + 3);
    for (char c : text)
    {
        const char *escaped = escapeFor(c);
        if (escaped)
            result += escaped;
        else
            result += c;
    }
    return result;
}

bool isAllDigits(const std::string &text)
{
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // An empty text also gives true, so callers that need a digit must check for that themselves.
    return true;
}

bool isPrintable(S32 code)
{
    return code >= 32 && code <= 126;
}

bool isControlChar(S32 code)
{
    return code >= 1 && code <= 31;
}

std::string dropControlBytes(const std::string &text)
{
    std::string kept;
    kept.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        const size_t control = TNL::controlCharacterLength(text, at);
        // Stepping by whole characters keeps multi-byte ones together. The loop moves on by this
        // length alone, so it has to be at least 1.
        const size_t length = control ? control : TNL::characterLength(text, at);
        if (!control) kept.append(text, at, length);
        at += length;
    }
    return kept;
}

bool hasControlChars(const std::string &text)
{
    for (char c : text)
        if (isControlChar((unsigned char)c)) return true;
    return false;
}

bool allCharsSame(const std::string &text)
{
    // For an empty text the loop body never runs, so text[0] is not compared and the result is
    // true.
    for (char c : text)
        if (c != text[0]) return false;
    return true;
}

} // namespace Vyn
