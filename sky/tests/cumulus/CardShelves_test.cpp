// Regions of the texture cloud cards share: none overlapping (a texel apart),
// a region freed serving the next card, and no room reported as such.
#include "clouds/cumulus/CardShelves.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Welkara::CardShelves;
using Region = CardShelves::Region;

// Whether the regions, each with the texel to its right and above, lie in
// the square apart.
bool ApartInside(const std::vector<Region>& regions, int side)
{
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Region& a = regions[i];
        if (a.x < 0 || a.y < 0 || a.x + a.width + 1 > side || a.y + a.height + 1 > side) return false;
        for (std::size_t j = 0; j < i; ++j) {
            const Region& b = regions[j];
            const bool apart = a.x + a.width + 1 <= b.x || b.x + b.width + 1 <= a.x || a.y + a.height + 1 <= b.y ||
                               b.y + b.height + 1 <= a.y;
            if (!apart) return false;
        }
    }
    return true;
}

TEST(CardShelvesTest, CardsOfMixedSizesFillTheSquareApartUntilThereIsNoRoom)
{
    // Card sizes as the flight frames them: multiples of eight, 8 to 120.
    CardShelves shelves(512);
    std::vector<Region> regions;
    Region region;
    int texels = 0;
    for (int i = 0; i < 1000; ++i) {
        const int width = 8 * (1 + (i * 7) % 15), height = 8 * (1 + (i * 11) % 13);
        if (!shelves.Allocate(width, height, &region)) break;
        regions.push_back(region);
        texels += (width + 1) * (height + 1);
    }
    ASSERT_LT(regions.size(), 1000u) << "the square never filled";
    // Shelves by height lose little of the square.
    EXPECT_GT(texels, 512 * 512 * 6 / 10);
    // The smallest cards fill what is left, then find no room.
    for (int i = 0; i < 4000 && shelves.Allocate(8, 8, &region); ++i) regions.push_back(region);
    EXPECT_FALSE(shelves.Allocate(8, 8, &region)) << "still room after 4000 of the smallest cards";
    EXPECT_TRUE(ApartInside(regions, 512));
    EXPECT_FALSE(CardShelves(512).Allocate(512, 8, &region)) << "wider than the square with its free texel";
}

TEST(CardShelvesTest, ARegionFreedServesTheNextCardNoLarger)
{
    CardShelves shelves(195);
    std::vector<Region> regions;
    Region region;
    while (shelves.Allocate(64, 64, &region)) regions.push_back(region);
    ASSERT_EQ(regions.size(), 9u);  // 65 texels each way: three by three

    // The middle one freed: a card as tall or a little less takes its
    // place; one taller does not fit anywhere.
    shelves.Free(regions[4]);
    EXPECT_FALSE(shelves.Allocate(64, 72, &region));
    ASSERT_TRUE(shelves.Allocate(56, 56, &region));
    EXPECT_EQ(region.x, regions[4].x);
    EXPECT_EQ(region.y, regions[4].y);
    regions[4] = region;
    EXPECT_TRUE(ApartInside(regions, 195));

    // Two neighbours freed join: a card as wide as both fits there.
    shelves.Free(regions[4]);
    shelves.Free(regions[3]);
    ASSERT_TRUE(shelves.Allocate(128, 64, &region));
    EXPECT_EQ(region.x, regions[3].x);
    EXPECT_EQ(region.y, regions[3].y);

    // Every region freed: the shelves go, and a card as tall as the
    // square's side but for its free texel fits.
    shelves.Free(region);
    for (int i : {0, 1, 2, 5, 6, 7, 8}) shelves.Free(regions[i]);
    ASSERT_TRUE(shelves.Allocate(194, 194, &region));
    EXPECT_EQ(region.x, 0);
    EXPECT_EQ(region.y, 0);
}

} // namespace
