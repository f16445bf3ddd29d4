#include <gtest/gtest.h>

#include "Images.h"

using namespace qx::test;

TEST(Records, WrongSizeDepthOrNullBufferGiveTheErrorResult) {
    Page grey(16, 4, 1, 128);
    Page bits = Bits(16, 4);
    const IMGINFO good = Info(grey);
    IMGINFO small = good, deep = good, noBuffer = good, shortLines = good, tooLittle = good;
    small.lSize = 40;
    deep.lBps = 4;
    noBuffer.lpBuffer = nullptr;
    shortLines.lSync = 8;
    tooLittle.lBufferSize = 10;
    IMGINFO bitsInfo = Info(bits, 1);
    for (const IMGINFO* bad : {&small, &deep, &noBuffer, &shortLines, &tooLittle}) {
        IMGINFO dst = bitsInfo;
        BinalizeParam bin{sizeof(BinalizeParam), 0, 128, 128, 0, 0};
        EXPECT_EQ(BinalizeRectEx(&dst, bad, &bin), -1);
        EXPECT_EQ(IpGetLastError(), vlmip::kErrorBadImage);
        IMGINFO out = good;
        EdgeParam edge{sizeof(EdgeParam), 4, 0, 0};
        EXPECT_EQ(EdgeFuncEx(&out, bad, &edge), -1);
        BlankPageParam blank{};
        blank.size = sizeof(blank);
        EXPECT_EQ(IsBlankPageEx2(bad, &blank), -1);
        DetectWidthParam width{};
        width.size = sizeof(width);
        EXPECT_EQ(DetectWidth(bad, &width), nullptr);
    }
    IMGINFO in = good, out = good;
    EXPECT_EQ(EdgeFuncEx(&out, &in, nullptr), -1);
    EdgeParam shortRecord{8, 4, 0, 0};
    EXPECT_EQ(EdgeFuncEx(&out, &in, &shortRecord), -1);
    EXPECT_EQ(IpGetLastError(), vlmip::kErrorBadParameter);
    EdgeParam edge{sizeof(EdgeParam), 4, 0, 0};
    EXPECT_EQ(EdgeFuncEx(&out, &in, &edge), 0);
    EXPECT_EQ(IpGetLastError(), vlmip::kErrorNone);
}

TEST(Records, ReleaseWithoutHandleOrTwiceIsHarmless) {
    EdgeParam edge{sizeof(EdgeParam), 4, 0, 0};
    EXPECT_EQ(ReleaseEdgeFuncHandle(&edge), 0);
    EXPECT_NE(CreateEdgeFuncHandle(&edge), 0);
    EXPECT_EQ(ReleaseEdgeFuncHandle(&edge), 0);
    EXPECT_EQ(edge.handle, 0);
    EXPECT_EQ(ReleaseEdgeFuncHandle(&edge), 0);
    EdgeParam stale{sizeof(EdgeParam), 4, 12345, 0};  // a word that names nothing
    EXPECT_EQ(ReleaseEdgeFuncHandle(&stale), 0);
    BinalizeParam bin{sizeof(BinalizeParam), 1, 128, 128, 0, 0};
    EXPECT_EQ(ReleaseBinalizeHandle(&bin), 0);
    EXPECT_EQ(ReleaseBinalizeHandle(nullptr), 0);
}
