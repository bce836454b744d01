// Runs the sqlite3 command-line tool on a database file and returns what it
// prints, as a user of the statistics file would read it.
#pragma once

#include <cstdio>
#include <string>

namespace Vyn
{

// The text in single quotes for the shell.
inline std::string shellQuoted(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string runSqliteTool(const std::string &dbPath, const std::string &command)
{
    const std::string line = "sqlite3 " + shellQuoted(dbPath) + " " + shellQuoted(command) + " 2>/dev/null";
    std::FILE *pipe = ::popen(line.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    if (pipe) ::pclose(pipe);
    return output;
}

} // namespace Vyn
