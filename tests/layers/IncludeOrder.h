// The include-order check: reads the layer list (cmake/layers.txt) and every
// #include "..." of a source tree, and reports each include that points to a
// higher layer, with its file and line. The rules are those the list's own
// header states: a file includes its own layer and the layers below it;
// tests/X may include X and below, and test helpers of those layers; bench/
// may include anything. Sources never include tests.
#pragma once

#include <filesystem>
#include <istream>
#include <set>
#include <string>
#include <vector>

namespace Vyn::IncludeOrder
{

// One line of the list: a folder, or one floor of a folder with its units.
struct Layer
{
    std::string folder;           // "game/objects"
    std::string floor;            // "stream", or empty for a whole folder
    std::set<std::string> units;  // file names without extension
    bool takesOtherUnits = false; // "*": every unit no other floor names
    std::string name() const { return floor.empty() ? folder : folder + ":" + floor; }
};

// Where a file stands: the rank of its layer (its line in the list), or
// Unplaced; Anything for files that may include anything (bench/).
struct Place
{
    static constexpr int Unplaced = -1;
    static constexpr int Anything = 1 << 30;
    int rank = Unplaced;
    bool isTest = false;
};

class LayerOrder
{
  public:
    // Throws std::runtime_error naming the line of a malformed list.
    static LayerOrder parse(std::istream &in);

    const std::vector<Layer> &layers() const { return mLayers; }
    // path is relative to the tree's root, with '/' separators.
    Place placeOf(const std::string &path) const;
    // The layer's name, "bench" for Anything, "no layer" for Unplaced.
    std::string nameOf(int rank) const;

  private:
    int rankOfSource(const std::string &folder, const std::string &unit) const;
    int rankOfTestFolder(const std::string &folder) const;
    // The longest listed folder that is folder or one of its parents; "" for none.
    std::string listedFolderOf(const std::string &folder) const;
    int highestRankIn(const std::string &folder, bool insideToo) const;

    std::vector<Layer> mLayers;
};

struct Violation
{
    std::string file; // relative to the root
    int line = 0;     // 0: the file itself is out of place
    std::string message;
};

// Every .h, .hpp, .c, .cc and .cpp file under root, skipping hidden entries
// and top-level entries whose names start with "build".
std::vector<Violation> checkTree(const std::filesystem::path &root, const LayerOrder &order);

// "file:line: message", as compilers print them.
std::string format(const Violation &violation);

} // namespace Vyn::IncludeOrder
