// Text drawing: glyphs per second served from the glyph atlas's cache and
// drawn in the "Roman" stroke font; the first draw of glyphs (rasterising,
// packing and caching each) at 20, 50 and 152 pixels beside stb_truetype's
// own bitmap rendering of the same glyphs, the floor under it; and the atlas
// pages in use once every text context has measured and drawn the ASCII set.
//
// The atlas figures run against a texture sink that keeps nothing, so they
// time the atlas and the rasteriser rather than texture uploads; the stroke
// figure and the pages use a real OpenGL context (Mesa's software renderer
// under an Xvfb of the benchmark's own: the program restarts itself through
// run-in-xvfb.sh). Every repetition is printed with the median of each
// figure; the repetitions run interleaved; the ratios are of the medians.
#include "MedianTable.h"
#include "TestWindow.h"
#include "WindowBench.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/GlyphAtlas.h"
#include "media/GlyphTextureSink.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

// The floor is compiled here with the same flags as the atlas's own copy.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 Repetitions = 9;
constexpr S32 AtlasPageSize = 512;
constexpr F32 CachedSize = 20; // pixels
constexpr F32 StrokeSize = 20; // canvas units
constexpr S32 WindowWidth = 800;
constexpr S32 WindowHeight = 600;
constexpr F32 ContextTextSizes[] = {10, 15, 20, 30, 40}; // the sizes the screens use most
const char *const GlyphsPerSecond = "glyphs/s";
const char *const Pages = "pages";

const std::string FontsDir = VANTREL_FONTS_DIR;
const std::string PlayRegularPath = FontsDir + "/Play-Regular-hinting.ttf";

std::string asciiSet()
{
    std::string text;
    for (char c = 33; c < 127; c++)
        text += c;
    return text;
}

std::vector<U8> readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes texture work and keeps none of it.
class NullTextureSink : public GlyphTextureSink
{
  public:
    U32 createAlphaTexture(S32, S32, const U8 *) override { return ++mLastId; }
    void uploadAlpha(U32, S32, S32, S32, S32, const U8 *pixels) override { benchmark::DoNotOptimize(pixels); }
    void drawTriangles(U32, const F32 *vertices, S32) override { benchmark::DoNotOptimize(vertices); }
    void deleteTexture(U32) override {}

  private:
    U32 mLastId = 0;
};

void setGlyphRate(benchmark::State &state, size_t glyphsPerIteration)
{
    state.counters[GlyphsPerSecond] =
        benchmark::Counter(F64(state.iterations()) * F64(glyphsPerIteration), benchmark::Counter::kIsRate);
}

void atlasCachedGlyphs(benchmark::State &state)
{
    NullTextureSink sink;
    GlyphAtlas *atlas = GlyphAtlas::create(AtlasPageSize, AtlasPageSize, &sink);
    const S32 font = GlyphAtlas::addFont(atlas, PlayRegularPath);
    const std::string text = asciiSet();
    GlyphAtlas::drawText(atlas, font, CachedSize, 0, 0, text.c_str()); // every glyph cached
    for (auto _ : state)
    {
        GlyphAtlas::beginDraw(atlas);
        GlyphAtlas::drawText(atlas, font, CachedSize, 0, 0, text.c_str());
        GlyphAtlas::endDraw(atlas);
    }
    setGlyphRate(state, text.size());
    GlyphAtlas::destroy(atlas);
}

void atlasFirstDraw(benchmark::State &state)
{
    const F32 size = F32(state.range(0));
    const std::vector<U8> data = readFileBytes(PlayRegularPath);
    const std::string text = asciiSet();
    NullTextureSink sink;
    for (auto _ : state)
    {
        state.PauseTiming();
        GlyphAtlas *atlas = GlyphAtlas::create(AtlasPageSize, AtlasPageSize, &sink);
        const S32 font = GlyphAtlas::addFontFromMemory(atlas, data.data(), data.size());
        state.ResumeTiming();
        GlyphAtlas::drawText(atlas, font, size, 0, 0, text.c_str());
        state.PauseTiming();
        GlyphAtlas::destroy(atlas);
        state.ResumeTiming();
    }
    setGlyphRate(state, text.size());
}

// The floor: stb_truetype rendering each glyph's bitmap, nothing around it.
void stbBitmaps(benchmark::State &state)
{
    const F32 size = F32(state.range(0));
    const std::vector<U8> data = readFileBytes(PlayRegularPath);
    stbtt_fontinfo font;
    stbtt_InitFont(&font, data.data(), 0);
    const F32 scale = stbtt_ScaleForPixelHeight(&font, size);
    const std::string text = asciiSet();
    for (auto _ : state)
        for (char c : text)
        {
            S32 w, h, xOffset, yOffset;
            U8 *bitmap = stbtt_GetCodepointBitmap(&font, scale, scale, c, &w, &h, &xOffset, &yOffset);
            benchmark::DoNotOptimize(bitmap);
            stbtt_FreeBitmap(bitmap, nullptr);
        }
    setGlyphRate(state, text.size());
}

// ---- With OpenGL ----

TestSupport::TestWindow *gWindow = nullptr;
ScreenInfo gScreen;

void useFonts()
{
    *GameSettings::getFolderManager() = FolderManager("", "", "", "", "", "", "", "", "", "", FontsDir);
    FontManager::setScreenInfo(&gScreen);
    FontManager::initialize(nullptr, true);
}

void romanStrokeGlyphs(benchmark::State &state)
{
    gScreen.setWindowSize(WindowWidth, WindowHeight);
    useFonts();
    FontManager::setFont(FontRoman);
    const std::string text = asciiSet();
    for (auto _ : state)
    {
        gWindow->clear();
        glPushMatrix();
        glTranslatef(0, 100, 0);
        FontManager::renderString(StrokeSize, text.c_str());
        glPopMatrix();
        glFinish();
    }
    setGlyphRate(state, text.size());
    FontManager::cleanup();
}

// Every context measures the ASCII set (at the measuring size) and draws it
// at the common sizes, in a window of height canvas height * scaling ratio.
void pagesAfterEveryContext(benchmark::State &state)
{
    const std::string text = asciiSet();
    S32 pages = 0;
    for (auto _ : state)
    {
        gScreen.setWindowSize(WindowWidth * S32(state.range(0)), WindowHeight * S32(state.range(0)));
        useFonts();
        for (U32 context = 0; context < FontContextCount; context++)
        {
            FontManager::pushFontContext(context);
            benchmark::DoNotOptimize(FontManager::measureString(text.c_str()));
            for (F32 size : ContextTextSizes)
            {
                glPushMatrix();
                FontManager::renderString(size, text.c_str());
                glPopMatrix();
            }
            FontManager::popFontContext();
        }
        pages = GlyphAtlas::getPageCount(FontManager::getAtlas());
        FontManager::cleanup();
    }
    state.counters[Pages] = pages;
}

// Every repetition of each figure with its median, then the ratios of the medians.
void printSummary(const MedianTable &table)
{
    std::printf("\nPer repetition, then the median of %d:\n", Repetitions);
    for (const char *name : {"AtlasCachedGlyphs", "RomanStrokeGlyphs", "AtlasFirstDraw/20", "StbBitmap/20",
                             "AtlasFirstDraw/50", "StbBitmap/50", "AtlasFirstDraw/152", "StbBitmap/152"})
        table.printSamples(name, std::string(name) + " " + GlyphsPerSecond, 1, GlyphsPerSecond);
    for (const char *name : {"PagesAfterEveryContext/1", "PagesAfterEveryContext/2"})
        table.printSamples(name, std::string(name) + " " + Pages, 1, Pages);
    for (const char *size : {"20", "50", "152"})
    {
        const std::string ours = "AtlasFirstDraw/" + std::string(size) + " " + GlyphsPerSecond;
        const std::string floor = "StbBitmap/" + std::string(size) + " " + GlyphsPerSecond;
        if (table.count(ours) && table.count(floor))
            std::printf("first draw at %s px: glyphs/s of the atlas / of stb_truetype bitmaps alone = "
                        "%.2f (1: nothing beyond the rasteriser)\n",
                        size, table.ratio(ours, floor));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const auto window = startWindowBenchmarks(argc, argv, WindowWidth, WindowHeight);
    if (!window) return 1;
    gWindow = window.get();

    auto repeated = [](benchmark::internal::Benchmark *b)
    { b->Repetitions(Repetitions)->Unit(benchmark::kMicrosecond); };
    repeated(benchmark::RegisterBenchmark("AtlasCachedGlyphs", atlasCachedGlyphs));
    repeated(benchmark::RegisterBenchmark("RomanStrokeGlyphs", romanStrokeGlyphs));
    for (S32 size : {20, 50, 152})
    {
        repeated(benchmark::RegisterBenchmark("AtlasFirstDraw", atlasFirstDraw)->Arg(size));
        repeated(benchmark::RegisterBenchmark("StbBitmap", stbBitmaps)->Arg(size));
    }
    repeated(benchmark::RegisterBenchmark("PagesAfterEveryContext", pagesAfterEveryContext)
                 ->Arg(1)
                 ->Arg(2)
                 ->Iterations(1));

    return runBenchmarks(printSummary);
}
