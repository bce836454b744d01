// A fresh temporary folder per test for INI files, removed afterwards.
#pragma once

#include "tests/core/TempFolder.h"

namespace Vyn
{
using IniTestFolder = TempFolder;
} // namespace Vyn
