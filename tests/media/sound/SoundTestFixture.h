// A sound system on a loopback device, started from the generated effects,
// with a folder of the test's own, the error and warning lines it logs, and
// frames of a clock the test runs: each frame mixes its own length, so the
// mix at a moment holds what had been asked for by then.
#pragma once

#include "LoopbackOutput.h"
#include "media/sound/SoundSystem.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Vyn
{

constexpr U32 FrameMs = 10;
constexpr double Silence = 1e-4;   // RMS of a mix with nothing playing: exact zeros
constexpr double Audible = 0.02;   // RMS of a generated effect or track at full volume
constexpr double WindowSeconds = 0.05;

class SoundSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-sound-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        std::filesystem::create_directory(path("nomusic"));
    }

    void TearDown() override
    {
        SoundSystem::setSampleSource(nullptr);
        SoundSystem::shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    std::string path(const std::string &name) const { return mFolder + "/" + name; }

    // Starts sound with the generated effects; the mix starts with it.
    void start(const std::string &musicFolder = "", const std::string &sfxFolder = VANTREL_SFX_DIR,
               bool modernSet = true)
    {
        SoundSystem::init(modernSet, sfxFolder, musicFolder.empty() ? path("nomusic") : musicFolder, 1.0f);
    }

    double secondsSinceStart() const { return output.seconds(); }

    // Frames of FrameMs for durationMs.
    void runFrames(U32 durationMs, S32 musicLocation = MusicLocationNone, F32 volume = 1.0f)
    {
        for (U32 ran = 0; ran < durationMs; ran += FrameMs)
            SoundSystem::processAudio(FrameMs, volume, volume, volume, musicLocation);
    }

    // Frames until done() holds or limitMs of them ran.
    bool runFramesUntil(U32 limitMs, const std::function<bool()> &done, S32 musicLocation = MusicLocationNone)
    {
        for (U32 ran = 0; ran < limitMs; ran += FrameMs)
        {
            SoundSystem::processAudio(FrameMs, 1, 1, 1, musicLocation);
            if (done()) return true;
        }
        return false;
    }

    // Ends sound and gives the whole mix.
    WaveData finishOutput()
    {
        SoundSystem::shutdown();
        return output.mix();
    }

    // Effects started since the last call.
    S32 effectsStartedSinceLastCall()
    {
        const S32 listed = SoundSystem::getListedEffectCount();
        const S32 count = listed - mListedEffects;
        mListedEffects = listed;
        return count;
    }

    LoopbackOutput output;
    LogCapture log{TNL::LogError | TNL::LogWarning};

  private:
    S32 mListedEffects = 0;
    std::string mFolder;
};

// 16-bit samples of a sine tone at the voice rate.
inline RefPtr<ByteBuffer> makeTone(U32 sampleCount, double frequency, double amplitude = 0.5)
{
    RefPtr<ByteBuffer> buffer = new ByteBuffer(sampleCount * sizeof(S16));
    S16 *samples = reinterpret_cast<S16 *>(buffer->getBuffer());
    for (U32 i = 0; i < sampleCount; i++)
        samples[i] = S16(amplitude * 32767 * std::sin(2 * M_PI * frequency * i / VoiceSampleRate));
    return buffer;
}

} // namespace Vyn
