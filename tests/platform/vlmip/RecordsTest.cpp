/*
 * Checks the rules that the library's entries share for their records, not the quality of the
 * pictures. A bad image or parameter record must give the entry's error result and set the last
 * error, and a good call must clear it. Handles are created, released and released again through
 * the same record. The last test passes very small images through a long row of entries, reusing
 * the same few buffers, so the height and handle fields that one call changes matter to the next.
 */
#include <gtest/gtest.h>

#include "Images.h"

using namespace qx::test;

TEST(Records, WrongSizeDepthOrNullBufferGiveTheErrorResult) {
    Page grey(16, 4, 1, 128);
    Page bits = Bits(16, 4);
    const IMGINFO good = Info(grey);
    // Each copy breaks one field of a good record. The line length of 8 is too short for 16
    // pixels, and a buffer of 10 bytes cannot hold four such lines.
    IMGINFO small = good, deep = good, noBuffer = good, shortLines = good, tooLittle = good;
    small.lSize = 40;
    deep.lBps = 4;
    noBuffer.lpBuffer = nullptr;
    shortLines.lSync = 8;
    tooLittle.lBufferSize = 10;
    IMGINFO bitsInfo = Info(bits, 1);
    for (const IMGINFO* bad : {&small, &deep, &noBuffer, &shortLines, &tooLittle}) {
        // The destination is copied anew for each bad source, so that it stays valid and only the
        // source can cause the refusal.
        IMGINFO dst = bitsInfo;
        BinalizeParam bin{sizeof(BinalizeParam), 0, 128, 128, 0, 0};
        EXPECT_EQ(BinalizeRectEx(&dst, bad, &bin), -1);
        // Read straight after the call it belongs to, because later calls replace the last error.
        EXPECT_EQ(IpGetLastError(), vlmip::kErrorBadImage);
        IMGINFO out = good;
        EdgeParam edge{sizeof(EdgeParam), 4, 0, 0};
        EXPECT_EQ(EdgeFuncEx(&out, bad, &edge), -1);
        BlankPageParam blank{};
        blank.size = sizeof(blank);
        EXPECT_EQ(IsBlankPageEx2(bad, &blank), -1);
        DetectWidthParam width{};
        width.size = sizeof(width);
        // This entry returns a pointer, so its error result is null instead of -1.
        EXPECT_EQ(DetectWidth(bad, &width), nullptr);
    }
    IMGINFO in = good, out = good;
    EXPECT_EQ(EdgeFuncEx(&out, &in, nullptr), -1);
    // The first field states the record's size, and 8 bytes are too few for the fields that the
    // filter reads.
    EdgeParam shortRecord{8, 4, 0, 0};
    EXPECT_EQ(EdgeFuncEx(&out, &in, &shortRecord), -1);
    EXPECT_EQ(IpGetLastError(), vlmip::kErrorBadParameter);
    EdgeParam edge{sizeof(EdgeParam), 4, 0, 0};
    EXPECT_EQ(EdgeFuncEx(&out, &in, &edge), 0);
    // A successful call resets the last error, so the bad parameter reported above does not
    // linger.
    EXPECT_EQ(IpGetLastError(), vlmip::kErrorNone);
}

TEST(Records, ReleaseWithoutHandleOrTwiceIsHarmless) {
    EdgeParam edge{sizeof(EdgeParam), 4, 0, 0};
    EXPECT_EQ(ReleaseEdgeFuncHandle(&edge), 0);
    EXPECT_NE(CreateEdgeFuncHandle(&edge), 0);
    EXPECT_EQ(ReleaseEdgeFuncHandle(&edge), 0);
    // Release sets the handle in the record back to 0, so the second release below is the same
    // case as a record that never had one.
    EXPECT_EQ(edge.handle, 0);
    EXPECT_EQ(ReleaseEdgeFuncHandle(&edge), 0);
    EdgeParam stale{sizeof(EdgeParam), 4, 12345, 0};  // a word that names nothing
    EXPECT_EQ(ReleaseEdgeFuncHandle(&stale), 0);
    BinalizeParam bin{sizeof(BinalizeParam), 1, 128, 128, 0, 0};
    EXPECT_EQ(ReleaseBinalizeHandle(&bin), 0);
    EXPECT_EQ(ReleaseBinalizeHandle(nullptr), 0);
}

TEST(Records, EveryEntryTakesTinyAndOddSizedImages) {
    // None of these widths is a multiple of 8, so the lines of the 1-bit pages end inside a byte.
    // With a height of 1 the start call holds back the only line it gets.
    for (int width : {1, 3, 13}) {
        for (int height : {1, 2}) {
            Page grey(width, height, 1, 90), colour(width, height, 3, 140);
            Page bits = Bits(width, height, 0x5A), bits2 = Bits(width, height + 1);
            grey.dpi = colour.dpi = 300;
            IMGINFO g = Info(grey), c = Info(colour), b = Info(bits, 1), b2 = Info(bits2, 1);
            BinalizeParam bin{sizeof(BinalizeParam), 0, 128, 4, 0, 0};
            // The modes run one after another on the same record, so a handle left by one mode is
            // handed to the next.
            for (int mode : {0, 1, 8}) {
                bin.mode = mode;
                // Each call gets its own copy of the description with the full height, whatever an
                // earlier call wrote into its copy.
                IMGINFO out = b2;
                EXPECT_EQ(BinalizeRectEx(&out, &c, &bin), 0);
            }
            ReleaseBinalizeHandle(&bin);
            Page work = grey;
            IMGINFO w = Info(work);
            w.lHeight = height + 1;  // room for the line that finish gives back
            // Resizing can move the pixels, so the buffer pointer that Info took before is set
            // again on the next line. The old size no longer fits either and is cleared.
            work.pixels.resize(work.stride * (height + 1) + 1);
            w.lpBuffer = work.pixels.data();
            w.lBufferSize = 0;
            EdgeParam edge{sizeof(EdgeParam), 5, 0, 0};
            IMGINFO in = w;
            in.lHeight = height;
            EXPECT_EQ(EdgeFuncStartEx(&w, &in, &edge), 0);
            // The start call replaced lHeight with the number of lines it produced, so the full
            // room has to be stated again before finish.
            w.lHeight = height + 1;
            EXPECT_EQ(EdgeFuncFinishEx(&w, &in, &edge), 0);
            EXPECT_EQ(static_cast<int>(w.lHeight), height + 1);
            MedianParam med{sizeof(MedianParam), 0, 0, 0};
            // The copy shares its pixels with g, so the median and average filters below work in
            // place.
            IMGINFO gc = g;
            EXPECT_EQ(MedianFunc(&gc, &g, &med), 0);
            AvgFilterParam avg{sizeof(AvgFilterParam), 1, 0, 0};
            EXPECT_EQ(AvgFilter(&gc, &g, &avg), 0);
            BinFilterParam bf{sizeof(BinFilterParam), 0x30F, 0, {0, 0}};
            IMGINFO bo = b2;
            EXPECT_EQ(BinFilter(&bo, &b, &bf), 0);
            ToGrayParam tg{sizeof(ToGrayParam), 0};
            EXPECT_EQ(ToGrayRect(&gc, &b, &tg), 0);
            ClipParam clip{sizeof(ClipParam), 0, 0, 0, 0, width, height};
            IMGINFO bc = b2;
            EXPECT_EQ(ClipView(&bc, &b, &clip), 0);
            BlankPageParam blank{};
            blank.size = sizeof(blank);
            // Both answers, blank or not, are accepted here, and only the error result -1 would
            // fail.
            EXPECT_GE(IsBlankPageEx2(&c, &blank), 0);
            DetectWidthParam dw{};
            dw.size = sizeof(dw);
            EXPECT_NE(DetectWidth(&b, &dw), nullptr);
            // The three outline calls belong together: DetectOutline fills the record, ImageMask
            // uses it on the same image, and ReleaseOutline ends it.
            OutlineParam outline{};
            outline.size = sizeof(outline);
            EXPECT_EQ(DetectOutline(&b, &outline), 0);
            EXPECT_EQ(ImageMask(&b, &outline), 0);
            EXPECT_EQ(ReleaseOutline(&outline), 0);
            ColorOrGrayParam cg{};
            cg.size = sizeof(cg);
            cg.mode = vlmip::kModeWhole;
            EXPECT_EQ(IsColorImage(&c, &cg), 0);
            cg.mode = vlmip::kModeRelease;
            IsColorImage(nullptr, &cg);
            EraseBackPageParam ebp{sizeof(EraseBackPageParam), 4, 30};
            IMGINFO cc = c;
            EXPECT_EQ(EraseBackPage(&cc, &c, &ebp), 0);
            ReduceMoireParam moire{};
            moire.size = sizeof(moire);
            moire.mode = vlmip::kModeWhole;
            moire.inWidth = moire.outWidth = width;
            moire.inLength = moire.outLength = height;
            // The destination has two lines more than the page, while the record asks for an
            // output of the same size as the input.
            Page moired(width, height + 2, 1, 0);
            IMGINFO mo = Info(moired);
            EXPECT_EQ(ReduceMoire(&mo, &g, &moire), 0);
            // The drop record keeps only the address of this colour, so the variable has to
            // outlive the call.
            const std::uint32_t red = 0xFF0000;
            FullColorDropParam drop{sizeof(FullColorDropParam), 0, &red, 0, 1, 1, 40};
            EXPECT_EQ(FullColorDropFilterImage(&gc, &c, &drop), 0);
            // Here kModeWhole with a null image asks for the result of the pieces already fed,
            // whereas IsColorImage above took a whole image in that mode. The release comes last
            // and uses the same record.
            SlantSizeParam slant{};
            slant.size = sizeof(slant);
            slant.mode = vlmip::kModeFirst;
            EXPECT_EQ(DetectSlantAndSize(&g, &slant), 0);
            slant.mode = vlmip::kModeWhole;
            EXPECT_EQ(DetectSlantAndSize(nullptr, &slant), 0);
            slant.mode = vlmip::kModeRelease;
            EXPECT_EQ(DetectSlantAndSize(nullptr, &slant), 0);
        }
    }
}
