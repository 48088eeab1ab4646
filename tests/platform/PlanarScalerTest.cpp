// The planar stretch: exact halving (vector steps and the rest of a row alike) and the other ratios.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/render/PlanarScaler.h"

using platform::PlanarScaler;

TEST(PlanarScaler, HalvingGivesTheRoundedMeanOfEachBlock) {
    std::mt19937 rng(7);
    for (int columns : {1, 15, 16, 17, 40}) {
        const int rows = 3, fromStride = 2 * columns + 5, toStride = columns + 3;
        std::vector<uint8_t> from(size_t(fromStride) * 2 * rows);
        for (auto& b : from) b = uint8_t(rng());
        for (int i = 0; i < 8; ++i) from[size_t(i)] = 255;  // sums that would overflow a byte
        std::vector<uint8_t> to(size_t(toStride) * rows, 0xA5);
        PlanarScaler::HalvePlane(to.data(), toStride, from.data(), fromStride, columns, rows);
        for (int r = 0; r < rows; ++r) {
            for (int x = 0; x < columns; ++x) {
                const uint8_t* a = &from[size_t(2 * r) * fromStride + 2 * x];
                const uint8_t* b = a + fromStride;
                ASSERT_EQ(to[size_t(r) * toStride + x], (a[0] + a[1] + b[0] + b[1] + 2) / 4)
                    << columns << " columns, at " << x << "," << r;
            }
            for (int x = columns; x < toStride; ++x) ASSERT_EQ(to[size_t(r) * toStride + x], 0xA5);
        }
    }
}

TEST(PlanarScaler, EveryRatioFillsTheTargetWithTheFlatColour) {
    struct Case {
        int width, height, outWidth, outHeight;
        bool smooth;
    };
    for (const Case& c : {Case{64, 48, 32, 24, true}, Case{64, 48, 16, 12, true}, Case{64, 48, 40, 30, true},
                          Case{32, 24, 50, 37, true}, Case{32, 24, 33, 24, false}, Case{60, 46, 30, 23, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.outWidth << "x"
                                        << c.outHeight);
        const int cw = (c.width + 1) / 2, ch = (c.height + 1) / 2;
        std::vector<uint8_t> y(size_t(c.width) * c.height, 90), u(size_t(cw) * ch, 40), v(size_t(cw) * ch, 200);
        const int ocw = (c.outWidth + 1) / 2, och = (c.outHeight + 1) / 2;
        std::vector<uint8_t> oy(size_t(c.outWidth) * c.outHeight), ou(size_t(ocw) * och), ov(size_t(ocw) * och);
        platform::PlanarImage from;
        from.plane[0] = y.data();
        from.plane[1] = u.data();
        from.plane[2] = v.data();
        from.stride[0] = c.width;
        from.stride[1] = from.stride[2] = cw;
        platform::PlanarTarget to;
        to.plane[0] = oy.data();
        to.plane[1] = ou.data();
        to.plane[2] = ov.data();
        to.stride[0] = c.outWidth;
        to.stride[1] = to.stride[2] = ocw;
        PlanarScaler scaler;
        ASSERT_TRUE(scaler.Scale(from, c.width, c.height, to, c.outWidth, c.outHeight, c.smooth));
        EXPECT_EQ(oy, std::vector<uint8_t>(oy.size(), 90));
        EXPECT_EQ(ou, std::vector<uint8_t>(ou.size(), 40));
        EXPECT_EQ(ov, std::vector<uint8_t>(ov.size(), 200));
        EXPECT_FALSE(scaler.Scale(from, 0, c.height, to, c.outWidth, c.outHeight, c.smooth));
    }
}
