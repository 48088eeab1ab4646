// The planar stretch: exact halving (vector steps and the rest of a row alike) and the other ratios.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "platform/render/PlanarScaler.h"

using platform::PlanarScaler;

TEST(PlanarScaler, HalvingGivesTheRoundedMeanOfEachBlock) {
    std::mt19937 rng(7);
    // The widths lie around multiples of 16: 1 and 15 fall short of it, 17 leaves one pixel over
    // and 40 leaves eight after two full groups.
    for (int columns : {1, 15, 16, 17, 40}) {
        // Both strides are wider than their rows and differ from each other, so stepping by the
        // width or by the wrong stride reads or writes misplaced pixels.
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
                // The sum is taken in int and rounds halves up: a sum of 6 gives (6 + 2) / 4 = 2,
                // and four bytes of 255 give 1022 / 4 = 255.
                ASSERT_EQ(to[size_t(r) * toStride + x], (a[0] + a[1] + b[0] + b[1] + 2) / 4)
                    << columns << " columns, at " << x << "," << r;
            }
            // The padding must keep its fill value, which shows that no wide store ran past the
            // row.
            for (int x = columns; x < toStride; ++x) ASSERT_EQ(to[size_t(r) * toStride + x], 0xA5);
        }
    }
}

// Three tight planes of a width x height picture, each filled with one value.
struct Planes {
    std::vector<uint8_t> plane[3];
    int stride[3];
    Planes(int width, int height, std::array<uint8_t, 3> fill) {
        // Odd sizes round up so that the last column and row still have chroma: 33 x 24 gives 17 x
        // 12.
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        stride[0] = width;
        stride[1] = stride[2] = cw;
        plane[0].assign(size_t(width) * height, fill[0]);
        for (int p = 1; p < 3; ++p) plane[p].assign(size_t(cw) * ch, fill[p]);
    }
    // The result only points into the vectors, so this object must outlive it.
    platform::PlanarImage Image() const {
        platform::PlanarImage image;
        for (int p = 0; p < 3; ++p) {
            image.plane[p] = plane[p].data();
            image.stride[p] = stride[p];
        }
        return image;
    }
    platform::PlanarTarget Target() {
        platform::PlanarTarget target;
        for (int p = 0; p < 3; ++p) {
            target.plane[p] = plane[p].data();
            target.stride[p] = stride[p];
        }
        return target;
    }
};

TEST(PlanarScaler, EveryRatioFillsTheTargetWithTheFlatColour) {
    struct Case {
        int width, height, outWidth, outHeight;
        bool smooth;
    };
    // The last case halves luma exactly, but its chroma goes from 30 x 23 to 15 x 12, which is not
    // an exact halving in height.
    for (const Case& c : {Case{64, 48, 32, 24, true}, Case{64, 48, 16, 12, true}, Case{64, 48, 40, 30, true},
                          Case{32, 24, 50, 37, true}, Case{32, 24, 33, 24, false}, Case{60, 46, 30, 23, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.outWidth << "x"
                                        << c.outHeight);
        Planes in(c.width, c.height, {90, 40, 200}), out(c.outWidth, c.outHeight, {0, 0, 0});
        PlanarScaler scaler;
        ASSERT_TRUE(scaler.Scale(in.Image(), c.width, c.height, out.Target(), c.outWidth, c.outHeight, c.smooth));
        const uint8_t flat[3] = {90, 40, 200};
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(out.plane[p], std::vector<uint8_t>(out.plane[p].size(), flat[p])) << "plane " << p;
        EXPECT_FALSE(scaler.Scale(in.Image(), 0, c.height, out.Target(), c.outWidth, c.outHeight, c.smooth));
    }
}
