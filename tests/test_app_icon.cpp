// The game's icon: one drawing at every size the desktop asks for, shaped by its alpha.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "desktop/app_icon.h"

namespace {

// Channels are widened to int so that a failed check prints them as numbers; streamed as bytes
// they would come out as characters.
struct Pixel {
    int r, g, b, a;
};

// Both coordinates are fractions of the side and must stay below 1, as nothing checks the index.
// They are cut down to a whole pixel: at size 16, (0.5, 0.11) is column 8, row 1, so its four
// bytes start at (1 * 16 + 8) * 4 = 96.
Pixel at(const std::vector<std::uint8_t>& icon, int size, float x, float y) {
    const int px = static_cast<int>(x * size), py = static_cast<int>(y * size);
    const std::uint8_t* p = &icon[(static_cast<std::size_t>(py) * size + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(AppIcon, EverySizeIsTheSameDrawing) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> icon = desktop::drawAppIcon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size * 4);
        // Points of the drawing, in the unit square: where each part is whole at 16 pixels.
        const struct {
            const char* what;
            float x, y;
            // A plain function pointer is enough here because the lambdas in the table capture
            // nothing.
            bool (*holds)(Pixel);
        } points[] = {
            {"a transparent corner", 0.01f, 0.01f, [](Pixel p) { return p.a == 0; }},
            {"the blue frame", 0.5f, 0.11f,
             [](Pixel p) { return p.a == 255 && p.b > 150 && p.r < 90; }},
            {"the light board", 0.3f, 0.2f, [](Pixel p) { return p.a == 255 && p.r > 200; }},
            {"a black tile", 0.25f, 0.41f,
             [](Pixel p) { return p.a == 255 && p.r < 40 && p.g < 40 && p.b < 40; }},
            {"the blue start tile", 0.42f, 0.77f,
             [](Pixel p) { return p.a == 255 && p.b > 200 && p.r < 90; }},
        };
        for (const auto& point : points) {
            const Pixel p = at(icon, size, point.x, point.y);
            EXPECT_TRUE(point.holds(p))
                << point.what << ": " << p.r << "," << p.g << "," << p.b << " alpha " << p.a;
        }
    }
}

// Sizes of zero, below zero and 4097 give an empty vector. A size of 1 is still drawn, as one
// pixel of four bytes.
TEST(AppIcon, NoPictureOutsideTheSizesItDraws) {
    EXPECT_TRUE(desktop::drawAppIcon(0).empty());
    EXPECT_TRUE(desktop::drawAppIcon(-16).empty());
    EXPECT_TRUE(desktop::drawAppIcon(4097).empty());
    EXPECT_EQ(desktop::drawAppIcon(1).size(), 4u);
}

}  // namespace
