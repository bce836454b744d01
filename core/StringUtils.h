// Free string functions shared by every subsystem: the word tokenizer of level
// lines and chat commands, splitting, trimming, case, replacing, joining, fixed
// number formats and the quoting of words written into level lines.
//
// None keeps state; all return new strings and leave their inputs unchanged.
// Characters are single bytes; case mapping and white space are those of the
// classic locale (ASCII letters; space, tab, LF, VT, FF, CR) whatever the
// process locale is. Everything here may be fed text from a level file or the
// network: no input makes these read out of bounds, loop forever or fail.
#pragma once

#include "tnl/tnlTypes.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Vyn
{

using Words = std::vector<std::string>;

// ---- Tokenizing and splitting ----

// Splits a level line or command line into words at ASCII white space.
// A word that begins with a double quote is a quoted phrase:
//  - written the way quoteIfNeeded writes it (opening quote, text in which every
//    double quote is doubled, closing quote, then white space or the end), it
//    gives that text back with the doubled quotes undone;
//  - otherwise, when it does not end in a double quote, everything up to the
//    next double quote (white space included) is appended to it and that quote
//    dropped (the rest of the line when none follows); then every double quote
//    at its start and its end is removed.
// Words that end up empty ("" or a lone ") are kept. A double quote inside a
// word that does not begin with one stays, and '#' means nothing here.
Words parseString(const std::string &line);

// parseString's words; a leading "/" of the first word is removed.
Words parseCommandWords(const std::string &line);

// Clears items, then fills it with the pieces of text between separators, each
// cut to its first SeparatorItemMaxChars characters and then trimmed of spaces.
// Always one more item than separators: "" gives one empty item.
void parseString(const std::string &text, Words &items, char separator);
// The same for NUL-terminated text; null counts as the empty text.
void parseString(const char *text, Words &items, char separator);

constexpr std::size_t SeparatorItemMaxChars = 126;

// Cuts text at any character of pairSeparators, then each piece at any
// character of keyValueSeparators (empty pieces and tokens are dropped). The
// first token is the key, the second the value (empty when missing or equal to
// the key). Keys already in the map keep their value: the first one wins.
void parseKeyValueList(const std::string &text, std::map<std::string, std::string> &pairs,
                       const std::string &pairSeparators, const std::string &keyValueSeparators);

// ---- Trimming, case and comparison ----

// Copies without the trailing / leading / both characters that are in the set.
std::string trimRight(const std::string &text, const std::string &characterSet);
std::string trimLeft(const std::string &text, const std::string &characterSet);
std::string trim(const std::string &text, const std::string &characterSet);

// ASCII letters only; every other byte is copied unchanged.
char lowerChar(char c);
char upperChar(char c);
std::string lcase(const std::string &text);
std::string ucase(const std::string &text);

// Same length and the same characters after ASCII lower-casing.
bool caseInsensitiveStringCompare(const std::string &a, const std::string &b);
// Ascending order after ASCII lower-casing; texts equal that way are put in
// byte order, so that a sort by it gives one result whatever the input order.
bool lessIgnoringCase(const std::string &a, const std::string &b);

// ---- Search, replace and joining ----

// Replaces every occurrence of search; the search resumes after each inserted
// replacement, so inserted text is never searched again. An empty search text
// matches nothing (the text is returned unchanged).
std::string replaceString(const std::string &text, const std::string &search, const std::string &replacement);

// The same result by a left-to-right scan that copies one character where the
// search text does not match. An empty search text matches nothing.
std::string replaceAll(const std::string &text, const std::string &search, const std::string &replacement);

// words[start..] joined by single spaces; "" when start is at or past the end.
std::string concatenate(const Words &words, std::size_t start);

// All words joined by delimiter, none after the last.
std::string listToString(const Words &words, char delimiter);

// Position just after the first space of the count-th run of spaces (a run of
// consecutive spaces counts once); the terminating NUL when there are fewer
// runs; text itself when count is 0. Null gives null.
const char *skipWords(const char *text, TNL::U32 count);

std::size_t countCharInString(const std::string &text, char c);

// ---- Numbers and text (classic locale, never cut) ----

std::string itos(TNL::S32 value); // "%d"
std::string itos(TNL::U32 value); // "%u"
std::string itos(TNL::U64 value);
std::string itos(TNL::S64 value);

// "%2.<decimals>f" of the value, then stripTrailingZeros. decimals is clamped
// to 1..FtosMaxDecimals so the text always fits its buffer.
std::string ftos(TNL::F32 value, TNL::S32 decimals);
// "%f" of the value, then stripTrailingZeros.
std::string ftos(TNL::F32 value);

constexpr TNL::S32 FtosMaxDecimals = 50;

// For a text holding a decimal point: removes every trailing "0", then one
// trailing ".". Texts without a point (whole numbers) are returned unchanged.
std::string stripTrailingZeros(const std::string &text);

// Level lines tell option words from numbers by this: a first character
// of a to z or A to Z.
bool startsWithAsciiLetter(const char *word);
// Numbers that must not be read from a word that is none: a first
// character of 0 to 9.
bool startsWithDigit(const std::string &word);

// atoi / atof in the classic locale: leading white space skipped, then as much
// of a number as there is; 0 when the text does not begin with one. Values
// beyond the S32 range saturate; beyond the F32 range give +-infinity.
// Call them qualified (Vyn::stoi): argument-dependent lookup also finds
// std::stoi / std::stof for a std::string argument.
TNL::S32 stoi(const std::string &text);
TNL::F32 stof(const std::string &text);

// The one-character text; "" for character 0.
std::string charToString(char c);

// ---- Setting values as INI text ----
// The typed setting values (display mode, yes/no, relative/absolute) are
// defined with the settings; these take their integer or flag value.

std::string toString(TNL::S32 value);
std::string toString(const std::string &text);
std::string displayModeToString(TNL::S32 mode); // 1 stretched, 2 fullscreen, else window
std::string yesNoToString(TNL::S32 value);      // 1 "Yes", else "No"
std::string relAbsToString(bool absolute);

// ---- Quoting, escaping and character tests ----

// A word for a level line that parseString reads back as exactly this text:
// texts that are empty or hold white space, a double quote or '#' are written
// between double quotes with every double quote doubled; others unchanged.
std::string quoteIfNeeded(const std::string &text);

// Backslash escapes for backspace, tab, LF, FF, CR, double quote and backslash,
// entities for & < >; other control characters (1..31) are dropped.
std::string escapeText(const std::string &text);

bool isAllDigits(const std::string &text); // true for ""
bool isPrintable(TNL::S32 code);           // 32..126
bool isControlChar(TNL::S32 code);         // 1..31
bool hasControlChars(const std::string &text);
// The text without its control characters (TNL::controlCharacterLength:
// control bytes, C1 controls, the line and paragraph separators): what a
// server relays of a player's or a script's text, so that no player's screen
// gets raw line feeds, separators or terminal escapes.
std::string dropControlBytes(const std::string &text);
bool allCharsSame(const std::string &text); // true for "" and one character

} // namespace Vyn
