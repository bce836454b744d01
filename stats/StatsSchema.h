// The statistics database's schema: nine tables with their indices. Other
// tools read the file, so names, declared types and constraints are fixed.
// The script drops each table before making it: run it on an empty file only.
#pragma once

namespace Vyn
{

extern const char *const StatsSchemaScript;
// Makes the foreign keys of the script's connection count.
extern const char *const StatsForeignKeysOn;

} // namespace Vyn
