// Mixed sound for tests to analyse, and OpenAL Soft's wave back end for a
// program a test starts: that device writes what it mixes to a WAVE file in
// real time instead of reaching a sound card. The file is
// WAVE_FORMAT_EXTENSIBLE (16-bit integer or 32-bit float samples); its size
// fields are only right once the device has closed, so the reader takes
// the data chunk to the end of the file. Analysis works on the mono mix in
// the range -1..1.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vyn
{

// An OpenAL Soft configuration that sends the default device to a file.
inline void writeWaveConfig(const std::string &configPath, const std::string &outputFile)
{
    std::ofstream out(configPath);
    out << "[general]\ndrivers=wave\n[wave]\nfile=" << outputFile << "\n";
}

struct WaveData
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> mono; // the channels' average

    double seconds() const { return sampleRate ? double(mono.size()) / sampleRate : 0; }

    // Root mean square over [start, start + length) seconds, clipped to the data.
    double rms(double start, double length) const
    {
        const size_t from = std::min(mono.size(), size_t(std::max(0.0, start) * sampleRate));
        const size_t to = std::min(mono.size(), size_t(std::max(0.0, start + length) * sampleRate));
        if (to <= from) return 0;
        double sum = 0;
        for (size_t i = from; i < to; i++)
            sum += double(mono[i]) * mono[i];
        return std::sqrt(sum / double(to - from));
    }

    // The loudest window of the given length that starts at or after start.
    double maxRms(double start, double window, double end = 1e9) const
    {
        double best = 0;
        for (double t = start; t + window <= std::min(end, seconds()); t += window / 2)
            best = std::max(best, rms(t, window));
        return best;
    }

    // Start of the first window at or after start whose RMS passes the
    // threshold; negative when none does.
    double firstLoud(double start, double window, double threshold) const
    {
        for (double t = start; t + window <= seconds(); t += window / 4)
            if (rms(t, window) > threshold) return t;
        return -1;
    }

    // Frequency estimated from zero crossings over [start, start + length).
    double crossingFrequency(double start, double length) const
    {
        const size_t from = size_t(start * sampleRate);
        const size_t to = std::min(mono.size(), size_t((start + length) * sampleRate));
        size_t crossings = 0;
        for (size_t i = from + 1; i < to; i++)
            if ((mono[i - 1] < 0) != (mono[i] < 0)) crossings++;
        return to > from ? double(crossings) / 2 / (double(to - from) / sampleRate) : 0;
    }
};

inline uint32_t readLittle(const unsigned char *bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = (value << 8) | bytes[i];
    return value;
}

inline WaveData readWave(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WaveData wave;
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return wave;

    int bits = 0;
    bool isFloat = false;
    size_t offset = 12;
    while (offset + 8 <= file.size())
    {
        const unsigned char *chunk = file.data() + offset;
        const size_t size = readLittle(chunk + 4, 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && offset + 8 + 16 <= file.size())
        {
            uint32_t tag = readLittle(chunk + 8, 2);
            wave.channels = int(readLittle(chunk + 10, 2));
            wave.sampleRate = int(readLittle(chunk + 12, 4));
            bits = int(readLittle(chunk + 22, 2));
            if (tag == 0xFFFE && size >= 40) tag = readLittle(chunk + 32, 2); // the sub-format's first word
            isFloat = tag == 3;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            const size_t frameBytes = size_t(wave.channels) * size_t(bits / 8);
            if (frameBytes == 0) return wave;
            for (size_t at = offset + 8; at + frameBytes <= file.size(); at += frameBytes)
            {
                float sum = 0;
                for (int c = 0; c < wave.channels; c++)
                {
                    const unsigned char *sample = file.data() + at + size_t(c) * size_t(bits / 8);
                    if (isFloat)
                    {
                        float value;
                        std::memcpy(&value, sample, sizeof value);
                        sum += value;
                    }
                    else
                        sum += float(int16_t(readLittle(sample, 2))) / 32768.0f;
                }
                wave.mono.push_back(sum / float(wave.channels));
            }
            return wave;
        }
        offset += 8 + size + (size & 1);
    }
    return wave;
}

} // namespace Vyn
