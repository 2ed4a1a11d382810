// The icon drawing every window icon and installed icon comes from.
#include "config/app_description.h"
#include "config/app_icon.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Rgba = std::array<int, 4>;

Rgba pixel(std::vector<unsigned char> const& pixels, int size, double fx, double fy)
{
    int const x = int(fx * size), y = int(fy * size);
    unsigned char const* p = &pixels[(size_t(y) * size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// At every size: the corner outside the rounded tile is clear, the tile is
// the page's primary colour, the letter white, and the size is the one asked.
TEST(AppIcon, OneDrawingAtEverySize)
{
    for (int size : {16, 32, 128, 256}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> pixels = draw_app_icon(size);
        ASSERT_EQ(pixels.size(), size_t(size) * size * 4);
        EXPECT_EQ(pixel(pixels, size, 0, 0)[3], 0) << "outside the rounded corner";
        EXPECT_EQ(pixel(pixels, size, 0.5, 0.1), (Rgba{0x08, 0x7a, 0x50, 255})) << "the tile above the letter";
        EXPECT_EQ(pixel(pixels, size, 0.5, 0.68), (Rgba{255, 255, 255, 255})) << "the letter's point";
        EXPECT_EQ(pixel(pixels, size, 0.5, 0.3), (Rgba{0x08, 0x7a, 0x50, 255})) << "between the letter's strokes";
    }
    EXPECT_EQ(bundle_icon_sizes, (std::array<int, 3>{32, 128, 256}));
}

TEST(AppIcon, TheDescriptionsDefaultIsTheDrawingAtSixteen)
{
    AppDescription d = build_app_context({});
    std::vector<unsigned char> drawn = draw_app_icon(window_icon_size);
    EXPECT_TRUE(std::equal(d.window_icon.begin(), d.window_icon.end(), drawn.begin(), drawn.end()));
}

TEST(AppIcon, TheSvgIsTheSameDrawing)
{
    EXPECT_EQ(app_icon_svg(),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <rect width=\"256\" height=\"256\" rx=\"56\" fill=\"#087a50\"/>\n"
        "  <path d=\"M64 64 100 64 128 150 156 64 192 64 146 192 110 192Z\" fill=\"#ffffff\"/>\n"
        "</svg>\n");
}

}
