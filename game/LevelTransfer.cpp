#include "game/LevelTransfer.h"

#include "core/FileUtils.h"
#include "core/ReplacementFile.h"
#include "game/LevelHeader.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstring>

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::RefPtr;

namespace
{
constexpr const char ScriptKeyword[] = "Script ";
constexpr size_t ScriptKeywordLength = sizeof(ScriptKeyword) - 1;
// No Script line is looked for in the last bytes of a text.
constexpr size_t ScriptSearchTailBytes = 10;

bool isControl(char c)
{
    return static_cast<unsigned char>(c) < ' ';
}

// Parts of bytes [start, end) of text; endsShort: as reads until a short
// one would, an empty part follows when the bytes fill whole parts.
void appendParts(const std::string &text, size_t start, bool endsShort, TransferParts &parts, U32 &total)
{
    size_t at = start;
    for (;;)
    {
        const size_t length = std::min<size_t>(TransferPartBytes, text.size() - at);
        if (length == 0 && !endsShort) break;
        RefPtr<ByteBuffer> part = new ByteBuffer(U32(length));
        if (length > 0) std::memcpy(part->getBuffer(), text.data() + at, length);
        parts.push_back(part);
        total += U32(length);
        at += length;
        if (length < TransferPartBytes) break;
    }
}

// The generator a level's header names, from the level's first bytes.
std::optional<std::string> readNamedLevelgen(const std::string &head, const std::string &scriptFolder)
{
    const LevelHeader header = readLevelHeaderText(head.data(), U32(head.size()));
    // A header can name anything: only a bare file name is opened, and only in the folder.
    if (!header.scriptFileName || !isValidFileName(header.scriptFileName->c_str())) return std::nullopt;
    std::string levelgen;
    if (!readFile(joinPath(scriptFolder, *header.scriptFileName), levelgen)) return std::nullopt;
    return levelgen;
}

size_t findScriptLine(const std::string &text)
{
    if (text.size() <= ScriptSearchTailBytes) return std::string::npos;
    for (size_t at = 0; at < text.size() - ScriptSearchTailBytes; at++)
        if ((at == 0 || isControl(text[at - 1])) && text.compare(at, ScriptKeywordLength, ScriptKeyword) == 0)
            return at;
    return std::string::npos;
}

// Where the script name that starts at `at` ends.
size_t skipScriptName(const std::string &text, size_t at)
{
    bool quoted = false;
    for (; at < text.size() && !isControl(text[at]); at++)
    {
        if (text[at] == '"')
            quoted = !quoted;
        else if (text[at] == ' ' && !quoted)
            break;
    }
    return at;
}

bool openTransferFile(ReplacementFile &file, const std::string &path, const std::string &content)
{
    // A received file replaces whatever stands under its name in the folder.
    if (!file.open(path, FileAccess::Shared, ExistingFile::Superseded))
    {
        TNL::logTyped(TNL::LogError, "Could not write \"%s\": %s", path.c_str(),
                      file.getFailureText().c_str());
        return false;
    }
    file.write(content);
    return true;
}
} // namespace

std::optional<LevelFileParts> readLevelFileParts(const std::string &path, const std::string &scriptFolder)
{
    std::string level;
    if (!readFile(path, level) || level.empty()) return std::nullopt;

    LevelFileParts parts;
    const bool filledFirstRead = level.size() >= TransferFirstReadBytes;
    appendParts(level, 0, filledFirstRead, parts.levelParts, parts.totalBytes);
    if (const std::optional<std::string> levelgen =
            readNamedLevelgen(level.substr(0, TransferFirstReadBytes), scriptFolder))
        appendParts(*levelgen, 0, true, parts.levelgenParts, parts.totalBytes);
    return parts;
}

std::string makeTransferFileName(const char *prefix, const std::string &levelName, const char *extension)
{
    return prefix + makeFilenameFromString(levelName.c_str()) + extension;
}

std::string rewriteScriptLine(const std::string &levelText, const std::string &generatorFileName)
{
    const size_t keyword = findScriptLine(levelText);
    if (keyword == std::string::npos) return levelText;

    size_t name = keyword + ScriptKeywordLength;
    while (name < levelText.size() && levelText[name] == ' ')
        name++;
    const size_t rest = skipScriptName(levelText, name);
    return levelText.substr(0, keyword) + ScriptKeyword + generatorFileName + levelText.substr(rest);
}

SavedLevel saveTransferFiles(const std::string &folder, const std::string &levelFileName,
                             const std::string &levelText, const std::string &levelgenFileName,
                             const std::string *levelgen)
{
    ReplacementFile levelFile, levelgenFile;
    if (!openTransferFile(levelFile, joinPath(folder, levelFileName), levelText))
        return SavedLevel::LevelFailed;
    if (levelgen && !openTransferFile(levelgenFile, joinPath(folder, levelgenFileName), *levelgen))
        return SavedLevel::LevelgenFailed;

    // The generator goes first: a level must not name a generator that did not arrive.
    if (levelgen && !levelgenFile.commit()) return SavedLevel::LevelgenFailed;
    if (!levelFile.commit()) return SavedLevel::LevelFailed;
    return SavedLevel::Saved;
}

std::optional<TNL::F32> sendingProgress(const TNL::Vector<TNL::SafePtr<ByteBuffer>> &parts)
{
    if (parts.empty()) return std::nullopt;
    const auto delivered =
        std::count_if(parts.begin(), parts.end(), [](const TNL::SafePtr<ByteBuffer> &part) { return !part; });
    if (U32(delivered) >= U32(parts.size())) return std::nullopt;
    return TNL::F32(delivered + 1) / TNL::F32(parts.size() + 1);
}

} // namespace Vyn
