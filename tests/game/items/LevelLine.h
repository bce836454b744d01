// One level line read by the class its keyword names, as the level reader
// makes objects, for the tables of line forms.
#pragma once

#include "game/objects/LevelObjectClasses.h"
#include "game/objects/VtObject.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Vyn
{

inline std::vector<std::string> splitWords(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The object's processArguments over the line's words (no keyword).
template <class T, class Host> bool processWords(T &object, const std::string &line, Host *game)
{
    const std::vector<std::string> words = splitWords(line);
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    return object.processArguments(S32(argv.size()), argv.data(), game);
}

// The object of class T the line makes, or null when the keyword names no
// such class or the object refuses the words.
template <class T> std::unique_ptr<T> readLevelLine(const std::string &line, ObjectHost *game)
{
    const std::vector<std::string> words = splitWords(line);
    TNL::NetClassRep *classRep = words.empty() ? nullptr : LevelObjectClasses::find(words[0].c_str());
    if (!classRep) return nullptr;
    TNL::Object *made = classRep->create();
    std::unique_ptr<T> object(dynamic_cast<T *>(made));
    if (!object) delete made;
    std::vector<const char *> argv;
    for (size_t i = 1; i < words.size(); i++)
        argv.push_back(words[i].c_str());
    if (!object || !object->processArguments(S32(argv.size()), argv.data(), game)) return nullptr;
    return object;
}

} // namespace Vyn
