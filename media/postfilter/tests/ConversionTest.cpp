#include "PostFilterFixture.h"
#include "Yuy2ToPlanar.h"

#include <gtest/gtest.h>

namespace {

TEST(Yuy2ToPlanarTest, VectorMatchesScalarAndLibswscaleAtEveryWidth)
{
    for (int w : {2, 14, 16, 18, 30, 32, 34, 64, 720, 722}) {
        const int h = 6;
        const Bytes frame = NoisePicture(static_cast<size_t>(w) * h * 2, static_cast<unsigned>(w));
        Bytes vector(w * h * 3 / 2), scalar(w * h * 3 / 2);
        Yuy2ToPlanar(frame.data(), 2 * w, w, h, vector.data(), w, vector.data() + w * h, vector.data() + w * h * 5 / 4,
                     w / 2);
        Yuy2ToPlanarScalar(frame.data(), 2 * w, w, h, scalar.data(), w, scalar.data() + w * h,
                           scalar.data() + w * h * 5 / 4, w / 2);
        EXPECT_EQ(vector, scalar) << w;
        // libswscale rounds the chroma mean in its vector code only, which covers 16-pixel steps.
        if (w % 16 == 0)
            EXPECT_EQ(vector, SwsConvert(frame, Layout::Yuy2, Layout::I420, w, h)) << w;
    }
}

TEST(Yuy2ToPlanarTest, ChromaIsTheRoundedUpMeanOfTwoLines)
{
    // One pixel pair on two lines: U 10 and 13, V 200 and 255.
    const Bytes frame = {1, 10, 2, 200, 3, 13, 4, 255};
    Bytes planes(6);
    Yuy2ToPlanar(frame.data(), 4, 2, 2, planes.data(), 2, planes.data() + 4, planes.data() + 5, 1);
    EXPECT_EQ(planes, (Bytes{1, 2, 3, 4, 12, 228}));
}

} // namespace
