// Reading level text into a game, and writing a level file's header.
#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/GameTypeFace.h"
#include "game/LevelLoadException.h"
#include "game/LogConsumers.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/VtObject.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetBase.h"

#include <cstring>
#include <strings.h>

namespace Vyn
{

namespace
{
// A level that names its game type before any LevelFormat line is of the
// first format, whose coordinates are scaled by this grid size.
constexpr S32 LegacyLevelFormat = 1;
constexpr F32 LegacyFormatGridSize = 255;
constexpr size_t GameTypeSuffixLength = 8; // "GameType"

// Compares whole words without regard to case, so "levelname" reads as LevelName.
bool isKeyword(const char *word, const char *keyword)
{
    return strcasecmp(word, keyword) == 0;
}

// True for any word that ends in "GameType" in exactly this case, including the bare word. The
// length test keeps the comparison from starting before the word: "SoccerGameType" has 14
// characters and is compared from index 6, while a word shorter than 8 is turned down at once.
bool isGameTypeWord(const char *word)
{
    const size_t length = std::strlen(word);
    return length >= GameTypeSuffixLength &&
           std::strcmp(word + length - GameTypeSuffixLength, "GameType") == 0;
}

// A new game type of the registered class; null (nothing kept) when the
// class is missing or is no game type.
GameTypeFace *createGameType(const char *className)
{
    TNL::Object *object = TNL::NetClassRep::createByName(className);
    GameTypeFace *gameType = dynamic_cast<GameTypeFace *>(object);
    // The cast gives null both for no object and for an object of another class; deleting null
    // does nothing, so one line serves both cases.
    if (!gameType) delete object;
    return gameType;
}

// Words from index first on, joined by single blanks.
std::string joinWords(S32 argc, const char **argv, S32 first)
{
    std::string text;
    for (S32 i = first; i < argc; i++)
    {
        // No blank goes before the first word, and with first at or past argc the result is empty.
        if (i > first) text += " ";
        text += argv[i];
    }
    return text;
}

// Old class words of level files and the classes that read them now.
const char *levelObjectClassName(const char *word)
{
    // The result is either a literal or the word passed in, so it stays valid only as long as the
    // caller's argv.
    if (isKeyword(word, "HuntersFlagItem") || isKeyword(word, "NexusFlagItem")) return "FlagItem";
    if (isKeyword(word, "HuntersNexusObject") || isKeyword(word, "NexusObject")) return "NexusZone";
    return word;
}

// A new object of the level-object class of that name; null for any other
// name, without constructing anything.
VtObject *createLevelObject(const char *className)
{
    TNL::NetClassRep *classRep = LevelObjectClasses::find(className);
    TNL::Object *object = classRep ? classRep->create() : nullptr;
    VtObject *levelObject = dynamic_cast<VtObject *>(object);
    if (!levelObject) delete object;
    return levelObject;
}

// Takes the words after the keyword, so "LevelName My Level" gives "My Level". Control bytes go
// first, then the outer blanks, then the cut to maxLength bytes; trimming before the cut keeps
// leading blanks from using up the allowed length.
std::string levelTextValue(S32 argc, const char **argv, size_t maxLength, bool trimBlanks)
{
    // Shown on every player's screen.
    std::string text = dropControlBytes(joinWords(argc, argv, 1));
    if (trimBlanks) text = trim(text, " ");
    return text.substr(0, maxLength);
}
} // namespace

// True says only that there was text to read. Lines that fail to parse are logged and skipped
// without changing the result, and an empty file counts as a failure just like an empty read.
bool Game::loadLevelFromFile(const std::string &fileName, GridDatabase *database)
{
    const std::string text = readFile(fileName);
    if (text.empty()) return false;
    parseLevelText(text, database, fileName);
    return true;
}

void Game::parseLevelText(const std::string &text, GridDatabase *database, const std::string &fileName)
{
    // A bad level is read at every turn of the rotation.
    TNL::LogLineLimit limit(LogLevelError, MaxLevelErrorLines,
                            "errors in level \"" + TNL::escapeControlBytes(fileName) + "\"");
    size_t start = 0;
    for (S32 lineNumber = 1; start <= text.size(); lineNumber++)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A line of exactly MaxLevelLineBytes is still parsed. A longer one is skipped whole
        // rather than cut, and its number still counts, so later messages keep the right line
        // numbers.
        if (end - start > MaxLevelLineBytes)
            TNL::logTyped(LogLevelError, "Line %d of level \"%s\" is longer than %d bytes; skipped",
                          lineNumber, TNL::escapeControlBytes(fileName).c_str(), S32(MaxLevelLineBytes));
        else
            parseLevelLine(text.substr(start, end - start), database, fileName);
        start = end + 1;
    }
}

void Game::parseLevelLine(const std::string &line, GridDatabase *database, const std::string &fileName)
{
    Words words = parseString(line);
    if (words.empty()) return;

    // "Class!17": the object's id in the level file.
    S32 id = 0;
    const size_t bang = words[0].find('!');
    if (bang != std::string::npos)
    {
        // The number is read before the mark and all behind it are erased, leaving only the class
        // name as the first word. A line without the mark keeps id 0.
        id = Vyn::stoi(words[0].substr(bang + 1));
        words[0].erase(bang);
    }

    // These pointers refer into words, which must stay unchanged from here until the line is
    // processed; that is why the id was cut off first.
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());

    // An exception gives up this one line only; parseLevelText goes on with the next.
    try
    {
        processLevelLoadLine(S32(argv.size()), id, argv.data(), database, fileName);
    }
    catch (const LevelLoadException &e)
    {
        TNL::logAnyType("Level Error: Can't parse %s: %s", TNL::escapeControlBytes(line).c_str(),
                        TNL::escapeControlBytes(e.what()).c_str());
    }
}

// The order of the tests matters. Lines that stand on their own come first, then the game type,
// then parameters and pseudo items, which need a game type, and last the level objects. A line is
// used up by the first test that claims it.
void Game::processLevelLoadLine(S32 argc, S32 id, const char **argv, GridDatabase *database,
                                const std::string &fileName)
{
    // Only a first word that is exactly "#" makes a comment here; "#text" goes on to the later
    // tests. BotsPerTeam lines are accepted and have no effect.
    if (argc == 0 || std::strcmp(argv[0], "#") == 0 || isKeyword(argv[0], "BotsPerTeam")) return;

    if (isKeyword(argv[0], "LevelFormat"))
    {
        if (argc < 2)
            TNL::logTyped(LogLevelError, "Invalid LevelFormat provided");
        else
            mLevelFormat = Vyn::stoi(argv[1]);
        // Set even when the number is missing, so the game type line that follows does not put the
        // level back to the first format.
        mLevelFormatSeen = true;
        return;
    }

    if (isKeyword(argv[0], "GridSize"))
    {
        if (mLevelFormat != LegacyLevelFormat)
            TNL::logTyped(LogLevelError, "GridSize can no longer be used in level files");
        else if (argc < 2)
            TNL::logTyped(LogLevelError, "Improperly formed GridSize parameter");
        else
            mLegacyGridSize = Vyn::stof(argv[1]);
        return;
    }

    if (isKeyword(argv[0], "LevelDatabaseId"))
    {
        // A missing number is treated as 0, and 0 means no id, so both are reported and any id set
        // before stays.
        const U32 levelDatabaseId = argc < 2 ? 0 : U32(Vyn::stoi(argv[1]));
        if (levelDatabaseId == 0)
            TNL::logTyped(LogLevelError, "Invalid LevelDatabaseId specified");
        else
            setLevelDatabaseId(levelDatabaseId);
        return;
    }

    if (isGameTypeWord(argv[0]))
    {
        // Without a LevelFormat line, this overwrites any grid size read earlier, so in such a
        // level a GridSize line has effect only after the game type line.
        if (!mLevelFormatSeen)
        {
            mLevelFormat = LegacyLevelFormat;
            mLegacyGridSize = LegacyFormatGridSize;
        }
        // The first game type stays, and the arguments of the second are not read.
        if (getGameType())
        {
            TNL::logTyped(LogLevelError, "Duplicate GameType is not allowed");
            return;
        }

        GameTypeFace *gameType = createGameType(canonicalGameTypeName(argv[0]));
        if (!gameType)
        {
            TNL::logTyped(LogLevelError, "Could not create a GameType");
            return;
        }
        // Wrong arguments are only logged; the game type is added all the same, so that the lines
        // after it have one to work on.
        if (!gameType->processArguments(argc - 1, argv + 1, this))
            TNL::logTyped(LogLevelError, "GameType have incorrect parameters");
        gameType->addToGame(this, database);
        return;
    }

    // processLevelParam uses the game type without testing it, so the test here must come first.
    if (getGameType() && processLevelParam(argc, argv)) return;
    if (getGameType() && processPseudoItem(argc, argv, fileName, database, id)) return;

    const char *className = levelObjectClassName(argv[0]);
    // The level is not given up: a default game type is added and the current line is still read,
    // first as a pseudo item and then as an object.
    if (!getGameType())
    {
        TNL::logTyped(LogLevelError, "First line of level is missing GameType in level \"%s\"",
                      TNL::escapeControlBytes(fileName).c_str());
        // The registry's base game type has the default winning score.
        if (GameTypeFace *gameType = createGameType("GameType")) gameType->addToGame(this, database);
        // A wall line before the game type line is still a wall: read as an
        // object of its class it would lose its first coordinate.
        if (processPseudoItem(argc, argv, fileName, database, id)) return;
    }

    VtObject *object = createLevelObject(className);
    if (!object)
    {
        TNL::logTyped(LogLevelError, "Unknown object type \"%s\" in level \"%s\"",
                      TNL::escapeControlBytes(className).c_str(), TNL::escapeControlBytes(fileName).c_str());
        return;
    }
    // A line may fold itself into an object read before it (teleporter
    // lines sharing an origin): it is then gone, and nothing is added.
    TNL::SafePtr<VtObject> held = object;
    // The class word is left out of the arguments, so index 0 is the first word after it.
    if (!object->processArguments(argc - 1, argv + 1, this))
    {
        TNL::logTyped(LogLevelError, "Invalid arguments in object \"%s\" in level \"%s\"", className,
                      TNL::escapeControlBytes(fileName).c_str());
        // Deleted through held and not object, because reading the arguments may already have
        // destroyed it; held is then null and the delete does nothing.
        delete held.getPointer();
        return;
    }
    // The arguments were good but the object no longer exists, so object must not be used below
    // this line.
    if (!held) return;

    object->setUserAssignedId(id, false);
    object->addToGame(this, database);
    // Worked out again after each added object, so the extents already cover it when the next line
    // is read.
    computeWorldObjectExtents();
    if (!isServer()) object->markAsGhost();
}

// Needs a game type to be set. True means the keyword belongs here, even if its value was missing
// or wrong, so the caller does not go on to try the line as an object.
bool Game::processLevelParam(S32 argc, const char **argv)
{
    GameTypeFace *gameType = getGameType();
    const char *keyword = argv[0];

    if (isKeyword(keyword, "Team"))
        onReadTeamParam(argc, argv);
    else if (isKeyword(keyword, "TeamChange"))
        onReadTeamChangeParam(argc, argv);
    else if (isKeyword(keyword, "Specials"))
    {
        // Each word is judged alone: a bad one is logged and the others still take effect.
        for (S32 i = 1; i < argc; i++)
            if (!gameType->processSpecialsWord(argv[i]))
                TNL::logTyped(LogLevelError, "Invalid specials parameter: %s",
                              TNL::escapeControlBytes(argv[i]).c_str());
    }
    else if (std::strcmp(keyword, "Script") == 0)
    {
        // This keyword, unlike the others here, must match in case. The words are handed on
        // separately, script name and arguments alike, not joined into one text.
        TNL::Vector<std::string> words;
        for (S32 i = 1; i < argc; i++)
            words.push_back(argv[i]);
        gameType->setScript(words);
    }
    else if (isKeyword(keyword, "LevelName"))
        gameType->setLevelName(levelTextValue(argc, argv, MaxLevelNameLength, true).c_str());
    else if (isKeyword(keyword, "LevelDescription"))
        gameType->setLevelDescription(levelTextValue(argc, argv, MaxLevelDescriptionLength, false).c_str());
    else if (isKeyword(keyword, "LevelCredits"))
        gameType->setLevelCredits(levelTextValue(argc, argv, MaxLevelCreditsLength, false).c_str());
    else if (isKeyword(keyword, "MinPlayers"))
    {
        // A bare "MinPlayers" is valid and leaves the value as it was; toLevelCode writes it that
        // way when no number is set.
        if (argc > 1) gameType->setMinRecPlayers(Vyn::stoi(argv[1]));
    }
    else if (isKeyword(keyword, "MaxPlayers"))
    {
        if (argc > 1) gameType->setMaxRecPlayers(Vyn::stoi(argv[1]));
    }
    else
        return false;

    return true;
}

// Needs a game type. The order follows what the reader expects: LevelFormat first, since a game
// type line without it is read as the first format, and the game type before the parameters, which
// are only recognised once there is one.
std::string Game::toLevelCode() const
{
    const GameTypeFace *gameType = getGameType();
    std::string code = "LevelFormat " + itos(CurrentLevelFormat) + "\n";
    code += gameType->toLevelCode() + "\n";
    // The texts may hold blanks, so they are quoted where needed to be read back as they were.
    code += std::string("LevelName ") + quoteIfNeeded(gameType->getLevelName().getString()) + "\n";
    code +=
        std::string("LevelDescription ") + quoteIfNeeded(gameType->getLevelDescription().getString()) + "\n";
    code += std::string("LevelCredits ") + quoteIfNeeded(gameType->getLevelCredits().getString()) + "\n";
    // Left out when 0, because the reader reports an id of 0 as an error.
    if (mLevelDatabaseId != 0) code += "LevelDatabaseId " + itos(mLevelDatabaseId) + "\n";
    for (S32 i = 0; i < getTeamCount(); i++)
        code += getTeam(i)->toLevelCode() + "\n";
    code += gameType->toSpecialsLine() + "\n";
    if (!gameType->getScriptName().empty()) code += "Script " + gameType->getScriptLine() + "\n";

    code += "MinPlayers";
    // Numbers below 1 mean no recommendation: the keyword then stands alone, and reading it back
    // sets nothing.
    if (gameType->getMinRecPlayers() >= 1) code += " " + itos(gameType->getMinRecPlayers());
    code += "\nMaxPlayers";
    if (gameType->getMaxRecPlayers() >= 1) code += " " + itos(gameType->getMaxRecPlayers());
    code += "\n";
    return code;
}

} // namespace Vyn
