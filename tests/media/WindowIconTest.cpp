// The committed window icon is a bitmap SDL reads, with the transparent
// black around a ship that has no black of its own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

TEST(WindowIconTest, IsA32PixelShipOnTransparentBlack)
{
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    ASSERT_NE(resources, nullptr);
    SDL_Surface *loaded = SDL_LoadBMP((std::string(resources) + "/vticon.bmp").c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface *icon = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 32);
    EXPECT_EQ(icon->h, 32);
    auto pixel = [&](int x, int y)
    { return static_cast<const Uint32 *>(icon->pixels)[y * icon->pitch / 4 + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(31, 31), 0u);
    EXPECT_NE(pixel(16, 16), 0u); // the hull
    int shipPixels = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            shipPixels += pixel(x, y) != 0;
    EXPECT_GT(shipPixels, 200);
    SDL_FreeSurface(icon);
}

} // namespace
