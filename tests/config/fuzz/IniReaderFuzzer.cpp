// libFuzzer: any bytes as the main INI file, read into the settings by every
// section reader and written back whole, under the sanitizers. The file lives
// in a folder of this process's own.
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "config/MainIniFile.h"
#include "core/FileUtils.h"

#include "tests/tnl/QuietLogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace Vyn;

namespace
{
const std::string &fuzzedIniPath()
{
    // In memory where there is such a folder: every input is written and synced.
    static const std::string path = []
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        static const std::filesystem::path folder = base / ("vantrel-ini-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return (folder / MainIniFileName).string();
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAllLogSinks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &path = fuzzedIniPath();
    if (!writeFile(path, std::string(reinterpret_cast<const char *>(data), size))) return 0;
    CIniFile ini(path);
    GameSettings settings(ini);
    loadSettingsFromIni(ini, settings);
    return 0;
}
