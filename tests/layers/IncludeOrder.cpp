/*
 * Checks that the quoted includes of a source tree respect an ordered list of layers.
 * LayerOrder::parse reads the list, lowest layer first, so a layer's index is its rank, and it
 * rejects a list that contradicts itself. TreeChecker then collects the sources, asks placeOf for
 * the rank of each file and of the includes it can resolve within the tree, and records a
 * violation where the target ranks higher or a source includes a test. Malformed lists throw,
 * while findings in the tree are returned as data.
 */
#include "IncludeOrder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace Vyn::IncludeOrder
{

namespace
{
namespace fs = std::filesystem;

const std::set<std::string> SourceExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
constexpr char AllOtherUnits[] = "*";

std::string parentOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Only the last extension goes, so a header and its source share one unit: Ship.h and Ship.cpp are
// both "Ship".
std::string unitOf(const std::string &path)
{
    return fs::path(path).stem().string();
}

// The slash test keeps apart folders whose names start the same: "game2/A.h" is not inside "game".
// A folder is not inside itself.
bool isInside(const std::string &path, const std::string &folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

[[noreturn]] void fail(const std::string &why)
{
    throw std::runtime_error("layer list: " + why);
}

[[noreturn]] void fail(int lineNumber, const std::string &why)
{
    fail("line " + std::to_string(lineNumber) + ": " + why);
}

// Runs again for each continued line, so a repeat is caught across all the lines of one floor;
// repeats between floors are left to checkConsistent.
void addUnits(Layer &layer, const std::vector<std::string> &units, int lineNumber)
{
    for (const std::string &unit : units)
    {
        if (unit == AllOtherUnits)
            layer.takesOtherUnits = true;
        else if (!layer.units.insert(unit).second)
            fail(lineNumber, "unit " + unit + " named twice");
    }
}

// The layers of one top-level folder stand together in the list, so that
// the tree read top to bottom is the layer order.
void checkTopFoldersTogether(const std::vector<Layer> &layers)
{
    // Top folders already passed. With game/a, ui, game/b, "game" goes in when ui starts, and
    // meeting it again fails.
    std::set<std::string> left;
    std::string current;
    for (const Layer &layer : layers)
    {
        const std::string top = layer.folder.substr(0, layer.folder.find('/'));
        if (top == current) continue;
        if (left.count(top)) fail(top + "/ holds layers on both sides of " + current + "/");
        if (!current.empty()) left.insert(current);
        current = top;
    }
}

// Every layer name once, a folder either whole or in floors, every unit in
// one floor, at most one "*" floor per folder, and every floor with units.
void checkConsistent(const std::vector<Layer> &layers)
{
    checkTopFoldersTogether(layers);
    std::set<std::string> names;
    std::map<std::string, std::string> floorOfUnit;
    std::set<std::string> foldersWithRest;
    std::map<std::string, bool> floored; // folder: listed in floors
    for (const Layer &layer : layers)
    {
        if (!names.insert(layer.name()).second) fail(layer.name() + " listed twice");
        // emplace keeps the first line's value, so a later line fails if either it or the first
        // one lists the folder whole.
        auto [folder, first] = floored.emplace(layer.folder, !layer.floor.empty());
        if (!first && (!folder->second || layer.floor.empty()))
            fail(layer.folder + " is listed both whole and in floors");
        if (!layer.floor.empty() && layer.units.empty() && !layer.takesOtherUnits)
            fail(layer.name() + " has no units");
        if (layer.takesOtherUnits && !foldersWithRest.insert(layer.folder).second)
            fail(layer.folder + " has two \"*\" floors");
        for (const std::string &unit : layer.units)
        {
            // The key holds the folder, so different folders may have units of the same name.
            auto [where, fresh] = floorOfUnit.emplace(layer.folder + "/" + unit, layer.name());
            if (!fresh) fail(unit + " is in " + where->second + " and " + layer.name());
        }
    }
}

std::vector<std::string> listSources(const fs::path &root)
{
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string name = it->path().filename().string();
        const bool topLevelBuild = it.depth() == 0 && name.rfind("build", 0) == 0;
        if (name.empty() || name[0] == '.' || topLevelBuild)
        {
            // Skipping the entry alone would still descend into it.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && SourceExtensions.count(it->path().extension().string()))
            files.push_back(fs::relative(it->path(), root).generic_string());
    }
    // Directory iteration has no specified order; sorting gives the violations a stable one.
    std::sort(files.begin(), files.end());
    return files;
}

class TreeChecker
{
  public:
    // The order is held by reference and must outlive the checker. mFiles must stay declared
    // before mFileSet, because members are initialised in declaration order and the set is filled
    // from the list.
    TreeChecker(const fs::path &root, const LayerOrder &order)
        : mRoot(root), mOrder(order), mFiles(listSources(root)), mFileSet(mFiles.begin(), mFiles.end())
    {
    }

    std::vector<Violation> run()
    {
        for (const std::string &file : mFiles)
            checkFile(file);
        return mViolations;
    }

  private:
    void checkFile(const std::string &file)
    {
        const Place place = mOrder.placeOf(file);
        if (place.rank == Place::Unplaced)
        {
            mViolations.push_back({file, 0, "its folder or unit has no place in the layer list"});
            return;
        }
        if (place.rank == Place::Anything && !place.isTest) return;

        // Takes quoted includes only. The text is not preprocessed, so an include in an inactive
        // #if block counts too.
        static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
        std::ifstream in(mRoot / file);
        std::string text;
        for (int lineNumber = 1; std::getline(in, text); lineNumber++)
        {
            std::smatch match;
            if (std::regex_search(text, match, includeLine))
                checkInclude(file, place, lineNumber, match[1].str());
        }
    }

    void checkInclude(const std::string &file, const Place &place, int lineNumber, const std::string &include)
    {
        const std::string target = resolve(file, place, include);
        if (target.empty()) return; // not ours: a system or third-party header
        const Place targetPlace = mOrder.placeOf(target);
        if (targetPlace.rank == Place::Unplaced) return; // reported as a file of its own
        std::string why;
        // Asked first, because a source may not include a test helper even if the helper's rank is
        // low enough. Equal ranks pass the second test.
        if (targetPlace.isTest && !place.isTest)
            why = "includes the test helper \"" + include + "\"";
        else if (targetPlace.rank > place.rank)
            why = "includes \"" + include + "\" of layer " + mOrder.nameOf(targetPlace.rank) +
                  ", above its own layer " + mOrder.nameOf(place.rank);
        if (!why.empty()) mViolations.push_back({file, lineNumber, why});
    }

    // The file an include names: beside the including file, from the root,
    // or (for tests) a test helper that a test library exports by its name.
    std::string resolve(const std::string &file, const Place &place, const std::string &include) const
    {
        // lexically_normal folds "..", so "../Game.h" in game/objects/Ship.cpp becomes game/Game.h
        // and can match the listed paths.
        for (const fs::path &candidate : {fs::path(parentOf(file)) / include, fs::path(include)})
        {
            const std::string path = candidate.lexically_normal().generic_string();
            if (mFileSet.count(path)) return path;
        }
        if (!place.isTest) return "";
        std::string found;
        // Matches by the end of the path: "TestControlObject.h" finds
        // tests/game/support/TestControlObject.h from any test folder. The added slash stops a
        // match in the middle of a file name.
        for (const std::string &path : mFiles)
        {
            if (!isInside(path, "tests") || !(path.size() > include.size() && path.ends_with("/" + include)))
                continue;
            if (!found.empty()) return ""; // ambiguous: leave it to the compiler
            found = path;
        }
        return found;
    }

    fs::path mRoot;
    const LayerOrder &mOrder;
    std::vector<std::string> mFiles;
    std::set<std::string> mFileSet;
    std::vector<Violation> mViolations;
};
} // namespace

LayerOrder LayerOrder::parse(std::istream &in)
{
    LayerOrder order;
    std::string text;
    for (int lineNumber = 1; std::getline(in, text); lineNumber++)
    {
        const std::string content = text.substr(0, text.find('#'));
        const std::vector<std::string> parts = words(content);
        if (parts.empty()) continue;

        if (content[0] == ' ' || content[0] == '\t')
        {
            if (order.mLayers.empty() || order.mLayers.back().floor.empty())
                fail(lineNumber, "a continued line without a floor before it");
            addUnits(order.mLayers.back(), parts, lineNumber);
            continue;
        }

        // "game/objects:stream Ship Move" gives folder game/objects, floor stream and two units.
        // Without a colon the whole folder is one layer.
        Layer layer;
        const size_t colon = parts[0].find(':');
        layer.folder = parts[0].substr(0, colon);
        if (colon != std::string::npos) layer.floor = parts[0].substr(colon + 1);
        if (layer.folder.empty() || (colon != std::string::npos && layer.floor.empty()))
            fail(lineNumber, "an empty folder or floor name");
        if (layer.floor.empty() && parts.size() > 1) fail(lineNumber, "units given to a whole folder");
        addUnits(layer, std::vector<std::string>(parts.begin() + 1, parts.end()), lineNumber);
        order.mLayers.push_back(layer);
    }
    // Has to wait for the last line, since a floor may start without units and get them from
    // continued lines.
    checkConsistent(order.mLayers);
    return order;
}

Place LayerOrder::placeOf(const std::string &path) const
{
    if (isInside(path, "bench")) return {Place::Anything, false};
    // tests/game/objects/X.cpp is ranked by "game/objects"; a file directly in tests/ by the empty
    // folder.
    if (isInside(path, "tests"))
        return {rankOfTestFolder(parentOf(path.substr(std::string("tests/").size()))), true};
    return {rankOfSource(parentOf(path), unitOf(path)), false};
}

std::string LayerOrder::nameOf(int rank) const
{
    if (rank == Place::Anything) return "the top";
    if (rank < 0 || rank >= int(mLayers.size())) return "no layer";
    return mLayers[size_t(rank)].name();
}

// A floor that names the unit wins wherever it stands, so the "*" floor is only remembered until
// the loop ends. With "*" at rank 3 and Ship named at rank 5, Ship gets 5 and unnamed units get 3.
int LayerOrder::rankOfSource(const std::string &folder, const std::string &unit) const
{
    const std::string listed = listedFolderOf(folder);
    int rest = Place::Unplaced;
    for (size_t rank = 0; rank < mLayers.size(); rank++)
    {
        const Layer &layer = mLayers[rank];
        if (layer.folder != listed) continue;
        if (layer.floor.empty() || layer.units.count(unit)) return int(rank);
        if (layer.takesOtherUnits) rest = int(rank);
    }
    return rest;
}

// A test may reach all floors of its folder, so the highest one counts. If neither the folder nor
// a parent is listed, the highest layer beneath it is used: with only game/objects and game/ui
// listed, tests/game gets the higher of the two. With no layer beneath it either, the rank is
// Anything.
int LayerOrder::rankOfTestFolder(const std::string &folder) const
{
    const std::string listed = listedFolderOf(folder);
    if (!listed.empty()) return highestRankIn(listed, false);
    const int inside = highestRankIn(folder, true);
    return inside == Place::Unplaced ? Place::Anything : inside;
}

std::string LayerOrder::listedFolderOf(const std::string &folder) const
{
    // Walks upwards, so the nearest listed folder wins: game/objects/sub falls back to
    // game/objects before game.
    for (std::string candidate = folder; !candidate.empty(); candidate = parentOf(candidate))
        for (const Layer &layer : mLayers)
            if (layer.folder == candidate) return candidate;
    return "";
}

int LayerOrder::highestRankIn(const std::string &folder, bool insideToo) const
{
    // Ranks rise through the loop, so the last match is the highest. An empty folder with
    // insideToo matches every layer.
    int highest = Place::Unplaced;
    for (size_t rank = 0; rank < mLayers.size(); rank++)
    {
        const std::string &listed = mLayers[rank].folder;
        if (listed == folder || (insideToo && (folder.empty() || isInside(listed, folder))))
            highest = int(rank);
    }
    return highest;
}

std::vector<Violation> checkTree(const std::filesystem::path &root, const LayerOrder &order)
{
    // A new checker for each call, as run() adds to its list and a second run would report
    // everything twice.
    return TreeChecker(root, order).run();
}

std::string format(const Violation &violation)
{
    if (violation.line == 0) return violation.file + ": " + violation.message;
    return violation.file + ":" + std::to_string(violation.line) + ": " + violation.message;
}

} // namespace Vyn::IncludeOrder
