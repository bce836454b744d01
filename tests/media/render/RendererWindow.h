// An 800 by 600 canvas window with the build's fonts, for the renderer
// tests: canvas units are pixels, y down, the default screen geometry, and
// the teleporter particles set to a fixed pattern so images repeat.
#pragma once

#include "CanvasFonts.h"
#include "GoldenImage.h"
#include "TestWindow.h"

#include "media/render/TeleporterRenderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace Vyn::TestSupport
{

constexpr S32 RendererCanvasWidth = 800;
constexpr S32 RendererCanvasHeight = 600;

// A repeatable stand-in for the random particles.
inline void useFixedTeleporterParticles()
{
    TeleporterParticle particles[TeleporterParticleCount];
    U32 state = 12345;
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return F32(state >> 8) / F32(1u << 24);
    };
    for (TeleporterParticle &p : particles)
    {
        p.startAngle = next() * 6.2831855f;
        p.angularSpeed = next() * 2 + 0.5f;
        p.cycle = next() * 5 + 2.5f;
        p.phase = next() * p.cycle;
        p.paletteIndex = S32(next() * TeleporterPaletteSize) % TeleporterPaletteSize;
    }
    setTeleporterParticles(particles);
}

class RendererWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mWindow = std::make_unique<TestWindow>(RendererCanvasWidth, RendererCanvasHeight);
        ASSERT_TRUE(mWindow->isOpen()) << mWindow->error();
        mFonts = std::make_unique<CanvasFonts>();
        useFixedTeleporterParticles();
    }

    void TearDown() override { mFonts.reset(); }

    TestWindow &window() { return *mWindow; }
    Image pixels() const { return mWindow->readPixels(); }

  private:
    std::unique_ptr<TestWindow> mWindow;
    std::unique_ptr<CanvasFonts> mFonts;
};

} // namespace Vyn::TestSupport
