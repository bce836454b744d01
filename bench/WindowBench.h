// What benchmarks that draw share: they start again under an Xvfb of their
// own (run-in-xvfb.sh, Mesa's software renderer), never on the user's
// display, run their repetitions interleaved so that a change in the
// machine's load falls on every figure alike (a later flag can turn that
// off), and open one window. The program defines VANTREL_XVFB_RUN.
#pragma once

#include "MedianTable.h"
#include "TestWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace Vyn
{

using TNL::S32;

// Returns once running under the Xvfb; the first call execs the script,
// with the screen option (--screen=WIDTHxHEIGHTxDEPTH) when one is given.
inline void restartUnderXvfb(char **argv, const char *screenOption = nullptr)
{
    if (std::getenv("VANTREL_BENCH_XVFB")) return;
    setenv("VANTREL_BENCH_XVFB", "1", 1);
    std::vector<char *> args = {const_cast<char *>(VANTREL_XVFB_RUN)};
    if (screenOption) args.push_back(const_cast<char *>(screenOption));
    for (char **a = argv; *a; a++)
        args.push_back(*a);
    args.push_back(nullptr);
    execv(VANTREL_XVFB_RUN, args.data());
    std::perror("cannot start " VANTREL_XVFB_RUN);
    std::exit(1);
}

// Under the Xvfb, with the benchmark library initialised: the window, or
// null (the reason printed) when none could be opened.
inline std::unique_ptr<TestSupport::TestWindow> startWindowBenchmarks(int argc, char **argv, S32 width,
                                                                      S32 height)
{
    restartUnderXvfb(argv);
    initializeInterleaved(argc, argv);
    auto window = std::make_unique<TestSupport::TestWindow>(width, height);
    if (window->isOpen()) return window;
    std::fprintf(stderr, "no OpenGL window: %s\n", window->error().c_str());
    return nullptr;
}

} // namespace Vyn
