// Draws the window icon: a 32 by 32 arrowhead ship, blue with a light rim
// and a yellow cockpit, on pure black (the colour the window makes
// transparent). Writes an uncompressed 24-bit Windows bitmap.
//
//   make_icon OUTPUT.bmp
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

constexpr int Side = 32;
constexpr int BytesPerPixel = 3;
constexpr int FileHeaderBytes = 14;
constexpr int InfoHeaderBytes = 40;
constexpr int PixelsPerMetre = 2835; // 72 dots an inch

struct Rgb
{
    uint8_t r, g, b;
};

constexpr Rgb Black = {0, 0, 0};
constexpr Rgb Hull = {40, 110, 235};
constexpr Rgb Rim = {170, 225, 255};
constexpr Rgb Cockpit = {255, 220, 40};

// The hull outline: nose at the top, two swept wings and a notch at the tail.
constexpr float HullX[] = {16, 28, 16, 4};
constexpr float HullY[] = {1.5f, 28, 22, 28};
constexpr int HullCorners = 4;

bool insideHull(float x, float y)
{
    bool inside = false;
    for (int i = 0, j = HullCorners - 1; i < HullCorners; j = i++)
        if ((HullY[i] > y) != (HullY[j] > y) &&
            x < (HullX[j] - HullX[i]) * (y - HullY[i]) / (HullY[j] - HullY[i]) + HullX[i])
            inside = !inside;
    return inside;
}

bool insideHullPixel(int x, int y)
{
    return x >= 0 && y >= 0 && x < Side && y < Side && insideHull(float(x) + 0.5f, float(y) + 0.5f);
}

Rgb pixelAt(int x, int y)
{
    if (!insideHullPixel(x, y)) return Black;
    const float dx = float(x) + 0.5f - 16, dy = float(y) + 0.5f - 14;
    if (dx * dx + dy * dy <= 5.0f) return Cockpit;
    const bool edge = !insideHullPixel(x - 1, y) || !insideHullPixel(x + 1, y) ||
                      !insideHullPixel(x, y - 1) || !insideHullPixel(x, y + 1);
    return edge ? Rim : Hull;
}

void put16(std::vector<uint8_t> &out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::vector<uint8_t> makeBitmap()
{
    const uint32_t imageBytes = Side * Side * BytesPerPixel; // rows of 96 bytes need no padding
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, FileHeaderBytes + InfoHeaderBytes + imageBytes);
    put32(out, 0);
    put32(out, FileHeaderBytes + InfoHeaderBytes);
    put32(out, InfoHeaderBytes);
    put32(out, Side);
    put32(out, Side); // positive: rows bottom to top
    put16(out, 1);
    put16(out, BytesPerPixel * 8);
    put32(out, 0); // no compression
    put32(out, imageBytes);
    put32(out, PixelsPerMetre);
    put32(out, PixelsPerMetre);
    put32(out, 0);
    put32(out, 0);
    for (int y = Side - 1; y >= 0; y--)
        for (int x = 0; x < Side; x++)
        {
            const Rgb p = pixelAt(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    const std::vector<uint8_t> bitmap = makeBitmap();
    std::FILE *file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(bitmap.data(), 1, bitmap.size(), file) != bitmap.size() ||
        std::fclose(file) != 0)
    {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
