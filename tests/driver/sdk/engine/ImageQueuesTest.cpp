// The page queue's layers, fed through the put side and read back as a consumer reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/Errors.h"
#include "sdk/engine/ImageQueues.h"

using namespace sdk;

namespace {

using Bytes = std::vector<std::uint8_t>;

/// One message as the consumer saw it.
struct Seen {
    std::int32_t type;
    std::int32_t id = 0;     // tag id or error code
    std::int32_t value = 0;  // tag value
    Bytes bytes;
};

SDKMsgC* Data(const Bytes& bytes, std::int32_t plane = 0) {
    auto* message = SDKMsgDataVarC::Create(static_cast<std::int32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(message->GetData(), bytes.data(), bytes.size());
    // The line-order layer reads the colour plane from this argument: 1 red, 2 green, 3 blue; 0
    // marks data without a plane.
    message->m_lArgument = plane;
    return message;
}
SDKMsgC* Tag(std::uint16_t id, std::int32_t value) { return new SDKMsgTagLongC(id, value); }
SDKMsgC* Error(std::int32_t code) { return new SDKMsgErrorC(code); }

/// A page queue with room for many pages ahead, fed and read on one thread.
struct Chain {
    SDKWriteDataQueueC queue;
    Chain() {
        // Feeding and reading share one thread, so a put that waited for the reader would never
        // return. Both limits are therefore set far above what a test queues.
        queue.SetScanAheadPages(100);
        queue.SetMaxBytes(0xFFFFFFFF);
    }

    void Put(std::initializer_list<SDKMsgC*> messages) {
        for (SDKMsgC* m : messages) queue.PutBuffer(m);
    }
    /// Everything the consumer reads up to and including the scan's end, which is put last.
    std::vector<Seen> ReadAll() {
        // The end message stops the loop; without it the last GetBuffer, which waits forever,
        // would hang the test. It is left out of the result.
        queue.PutBuffer(new SDKMsgScanDoneC);
        std::vector<Seen> seen;
        for (;;) {
            // The reader owns each message it takes, so the pointer frees it once its fields are
            // copied.
            std::unique_ptr<SDKMsgC> m(queue.GetBuffer(kWaitForever, nullptr, 0));
            // A type without a branch below keeps id and value 0 and no bytes; its type alone
            // still reaches Shape.
            Seen s{m->GetType(), 0, 0, {}};
            if (s.type == SDK_MSG_TAG_LONG) {
                s.id = static_cast<SDKMsgTagLongC*>(m.get())->wTag;
                s.value = static_cast<SDKMsgTagLongC*>(m.get())->lValue;
            } else if (s.type == SDK_MSG_ERROR) {
                s.id = static_cast<SDKMsgErrorC*>(m.get())->m_lError;
            } else if (s.type == SDK_MSG_DATA) {
                auto* d = static_cast<SDKMsgDataBaseC*>(m.get());
                s.bytes.assign(d->GetData(), d->GetData() + d->GetSize());
            }
            if (s.type == SDK_MSG_SCAN_DONE) return seen;
            seen.push_back(std::move(s));
        }
    }
};

/// The kinds in order, with tag ids and error codes: "S", "D", "T256", "E-4464", "W", "N".
std::string Shape(const std::vector<Seen>& seen) {
    std::string text;
    for (const Seen& s : seen) {
        if (!text.empty()) text += ' ';
        switch (s.type) {
        case SDK_MSG_WINDOW_START:
            text += "S";
            break;
        case SDK_MSG_WINDOW_DONE:
            text += "W";
            break;
        case SDK_MSG_DATA:
            text += "D";
            break;
        case SDK_MSG_NEXTPAGE:
            text += "N";
            break;
        case SDK_MSG_TAG_LONG:
            // The value is part of the text, as in "T256=1700", so a tag that a layer sends again
            // with a new value shows up.
            text += "T" + std::to_string(s.id) + "=" + std::to_string(s.value);
            break;
        case SDK_MSG_ERROR:
            text += "E" + std::to_string(s.id);
            break;
        default:
            // A message of another type is made visible, so that it breaks the comparison instead
            // of passing unnoticed.
            text += "?" + std::to_string(s.type);
            break;
        }
    }
    return text;
}

/// All data bytes of the messages seen, in order.
Bytes AllData(const std::vector<Seen>& seen) {
    // Message borders are lost here on purpose: a layer may regroup the data, and the tests
    // compare the bytes alone.
    Bytes all;
    for (const Seen& s : seen) all.insert(all.end(), s.bytes.begin(), s.bytes.end());
    return all;
}

}  // namespace

TEST(WindowHolding, AWindowShowsOnlyWhatItsFirstDataProves) {
    // The feed holds functions, so each message is made just before it is put. The casts inside
    // give the lambdas the return type SDKMsgC*, without which they would not convert to the
    // function pointer type. A start and its tags are held back until something decides their
    // fate: the error -4426 drops them, while a batch separator or data lets them through.
    const struct {
        const char* what;
        std::vector<SDKMsgC* (*)()> feed;
        const char* expected;
    } cases[] = {
        {"an error before any data leaves only the error",
         {[] { return static_cast<SDKMsgC*>(new SDKMsgWindowStartC(1)); },
          [] { return Tag(300, 1); }, [] { return Error(-4426); }},
         "E-4426"},
        {"a batch separator right after the start keeps the start and its tags",
         {[] { return static_cast<SDKMsgC*>(new SDKMsgWindowStartC(1)); },
          [] { return Tag(300, 1); }, [] { return Error(PIX_ERR_BATCHSEP); }},
         "S T300=1 E-4464"},
        {"a page with data comes whole and in order",
         {[] { return static_cast<SDKMsgC*>(new SDKMsgWindowStartC(1)); },
          [] { return Tag(300, 1); }, [] { return Data({1}); },
          [] { return static_cast<SDKMsgC*>(new SDKMsgWindowDoneC); }},
         "S T300=1 D W"},
    };
    for (const auto& c : cases) {
        Chain chain;
        for (auto make : c.feed) chain.queue.PutBuffer(make());
        EXPECT_EQ(Shape(chain.ReadAll()), c.expected) << c.what;
    }
}

TEST(WindowHolding, ASkippedPageVanishesAndFreesItsScanAheadPlace) {
    Chain chain;
    // The discard tag removes the first window whole: its start, tag 300, its data, its end and
    // the page break after it. What remains is the second window with the byte 3.
    chain.Put({new SDKMsgWindowStartC(1), Tag(300, 1), Tag(kTagDiscardPage, 1), Data({1, 2}),
               new SDKMsgWindowDoneC, new SDKMsgNextPageC, new SDKMsgWindowStartC(1), Data({3}),
               new SDKMsgWindowDoneC});
    // Both starts have been counted by now, as the discarded page gives its place back only during
    // the reading.
    EXPECT_EQ(chain.queue.GetPagesScannedAhead(), 2);
    const auto seen = chain.ReadAll();
    EXPECT_EQ(Shape(seen), "S D W");
    EXPECT_EQ(AllData(seen), Bytes{3});
    EXPECT_EQ(chain.queue.GetPagesScannedAhead(), 1);  // only the page the consumer holds
}

TEST(WindowHolding, AnErrorEndsADiscardSoTheNextBatchKeepsItsFirstPage) {
    Chain chain;
    // If the discard outlived the error, the second window and its byte 7 would vanish as well.
    chain.Put({new SDKMsgWindowStartC(1), Tag(kTagDiscardPage, 1), Error(-4426),
               new SDKMsgWindowStartC(1), Data({7}), new SDKMsgWindowDoneC});
    EXPECT_EQ(Shape(chain.ReadAll()), "E-4426 S D W");
}

TEST(LineOrder, PlanesComeOutAsCompleteTriples) {
    Chain chain;
    // The second red line arrives before the first green one, so it has to wait: r, g and b leave
    // as one triple, then R, G and B. The red x finds no partners before the window ends.
    chain.Put({new SDKMsgWindowStartC(1), Data({'r'}, 1), Data({'R'}, 1), Data({'g'}, 2),
               Data({'b'}, 3), Data({'G'}, 2), Data({'B'}, 3), Data({'x'}, 1),
               new SDKMsgWindowDoneC});
    const auto seen = chain.ReadAll();
    EXPECT_EQ(Shape(seen), "S D D D D D D W");  // the lone red plane at the end is dropped
    EXPECT_EQ(AllData(seen), (Bytes{'r', 'g', 'b', 'R', 'G', 'B'}));
}

TEST(Photometric, TheHostGetsZeroForOneSampleAndTwoForColour) {
    // Long enough for whole blocks of sixteen and of eight bytes and a few single ones after them.
    constexpr std::size_t kLength = 16 * 2 + 8 + 3;
    // Whether to invert depends on samples, photometric and compression together, so the corrected
    // tag 262 follows them, directly before the data. The host expects 0 for one sample and 2 for
    // three; where the scanner's sense differs, the bytes are inverted, 0x0F to 0xF0. Compressed
    // bytes are no pixel values, so they pass as they are and no second tag 262 is sent.
    const struct {
        const char* what;
        std::int32_t samples, photometric, compression;
        const char* shape;
        std::uint8_t expected;
    } cases[] = {
        {"grey, black is zero: inverted", 1, 1, 1, "S T277=1 T262=1 T259=1 T262=0 D W", 0xF0},
        {"colour, white is zero: inverted", 3, 0, 1, "S T277=3 T262=0 T259=1 T262=2 D W", 0xF0},
        {"colour, black is zero: kept", 3, 2, 1, "S T277=3 T262=2 T259=1 T262=2 D W", 0x0F},
        {"compressed grey: untouched", 1, 1, 4, "S T277=1 T262=1 T259=4 D W", 0x0F},
    };
    for (const auto& c : cases) {
        Chain chain;
        chain.Put({new SDKMsgWindowStartC(1), Tag(277, c.samples), Tag(262, c.photometric),
                   Tag(259, c.compression), Data(Bytes(kLength, 0x0F)), new SDKMsgWindowDoneC});
        const auto seen = chain.ReadAll();
        EXPECT_EQ(Shape(seen), c.shape) << c.what;
        EXPECT_EQ(AllData(seen), Bytes(kLength, c.expected)) << c.what;
    }
}

TEST(Pack, LinePaddingIsStripped) {
    // 1-bit lines of 1700 pixels are 213 bytes, padded to 216 by the scanner.
    Bytes input;
    for (int line = 0; line < 5; ++line) {
        // The values depend on the line as well as the position, so a line taken from the wrong
        // offset is noticed.
        for (int i = 0; i < 213; ++i) input.push_back(static_cast<std::uint8_t>(line * 7 + i));
        input.insert(input.end(), {0xEE, 0xEE, 0xEE});
    }
    Chain chain;
    chain.Put({new SDKMsgWindowStartC(1), Tag(256, 1700), Tag(258, 1), Tag(kTagLineAlignment, 4)});
    // Split so that a message ends inside the padding and another inside a line.
    chain.Put({Data(Bytes(input.begin(), input.begin() + 214)),
               Data(Bytes(input.begin() + 214, input.begin() + 500)),
               Data(Bytes(input.begin() + 500, input.end())), new SDKMsgWindowDoneC});
    const auto seen = chain.ReadAll();
    EXPECT_EQ(Shape(seen), "S T256=1700 T258=1 D D D W");  // the alignment tag is consumed
    const Bytes out = AllData(seen);
    ASSERT_EQ(out.size(), 5u * 213);
    // The last byte of a line is the first to be wrong if padding slips in or a byte too many is
    // cut.
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(out[line * 213 + 212], static_cast<std::uint8_t>(line * 7 + 212));
}

TEST(Pack, PlanePerLineColourBecomesInterleaved) {
    Chain chain;
    // Each plane of a line is 3 bytes padded to 4, so one line of pixels takes 12 bytes: r s t, g
    // h i, b c d, each with a zero behind it. The data is split inside the green plane, and the
    // three planes must be complete before the first line can leave.
    chain.Put({new SDKMsgWindowStartC(1), Tag(256, 3), Tag(258, 8), Tag(277, 3), Tag(262, 2),
               Tag(284, kPlanarPlanePerLine), Tag(kTagLineAlignment, 4)});
    chain.Put({Data({'r', 's', 't', 0, 'g', 'h'}), Data({'i', 0, 'b', 'c', 'd', 0}),
               new SDKMsgWindowDoneC});
    const auto seen = chain.ReadAll();
    // The planar tag 284 reaches the consumer as 1, since the samples now lie pixel by pixel.
    EXPECT_NE(Shape(seen).find("T262=2 T284=1 D W"), std::string::npos) << Shape(seen);
    EXPECT_EQ(AllData(seen), (Bytes{'r', 'g', 'b', 's', 'h', 'c', 't', 'i', 'd'}));
}

TEST(Pack, AWindowWithoutBytesPerLineIsRefusedWithOneError) {
    // A line length of zero or less would never use up any input, and the last case would need
    // 2147483647 * 2 * 3 bytes, about 12.9 thousand million, which does not fit 32 bits.
    const struct {
        const char* what;
        std::int32_t width, bits, samples, planar;
    } cases[] = {
        {"plane-per-line colour of width 0", 0, 8, 3, kPlanarPlanePerLine},
        {"plane-per-line colour of 0 bits", 4, 0, 3, kPlanarPlanePerLine},
        {"grey of a negative width", -8, 8, 1, 1},
        {"colour lines of more bytes than memory holds", 0x7FFFFFFF, 16, 3, kPlanarPlanePerLine},
    };
    for (const auto& c : cases) {
        Chain chain;
        chain.Put({new SDKMsgWindowStartC(1), Tag(256, c.width), Tag(258, c.bits),
                   Tag(277, c.samples), Tag(284, c.planar), Tag(kTagLineAlignment, 4)});
        // Two data messages go in, so the second shows that the refusal lasts until the end of the
        // window.
        chain.Put({Data({1, 2, 3, 4}), Data({5, 6}), new SDKMsgWindowDoneC});
        const std::string shape = Shape(chain.ReadAll());
        EXPECT_NE(shape.find("E-4501 W"), std::string::npos) << c.what << ": " << shape;
        EXPECT_EQ(shape.find('D'), std::string::npos) << c.what << ": " << shape;
    }
}

TEST(Mirror, LinesAreMirroredAndWidenedWithZeros) {
    // For 1 bit, the ten pixels 1100000001 turn into 1000000011, which is 0x80 0xC0 with the six
    // padding bits still last; reversing whole bytes would have moved them to the front. For 4
    // bits, the pixels 1 2 3 become 3 2 1 and the spare half byte stays at the end. An outWidth of
    // 0 means that no output width is sent.
    const struct {
        const char* what;
        std::int32_t bits, width, outWidth;
        Bytes line, expected;
        const char* shape;
    } cases[] = {
        {"8 bits", 8, 3, 0, {1, 2, 3}, {3, 2, 1}, "S T256=3 T258=8 D W"},
        {"8 bits, wider", 8, 3, 5, {1, 2, 3}, {3, 2, 1, 0, 0}, "S T256=3 T258=8 T256=5 D W"},
        {"1 bit of an odd width keeps its padding at the end",
         1,
         10,
         0,
         {0xC0, 0x40},
         {0x80, 0xC0},
         "S T256=10 T258=1 D W"},
        {"4 bits", 4, 3, 0, {0x12, 0x30}, {0x32, 0x10}, "S T256=3 T258=4 D W"},
    };
    for (const auto& c : cases) {
        Chain chain;
        chain.Put(
            {new SDKMsgWindowStartC(1), Tag(256, c.width), Tag(258, c.bits), Tag(kTagMirror, 1)});
        // The wider line is announced by a second tag 256, which the consumer sees just before the
        // data.
        if (c.outWidth) chain.Put({Tag(kTagOutputWidth, c.outWidth)});
        chain.Put({Data(c.line), new SDKMsgWindowDoneC});
        const auto seen = chain.ReadAll();
        EXPECT_EQ(Shape(seen), c.shape) << c.what;
        EXPECT_EQ(AllData(seen), c.expected) << c.what;
    }
}

TEST(Mirror, ADepthWithoutATransformationPassesUnchanged) {
    Chain chain;
    // Two pixels of 12 bits fill 3 bytes. As the line is not mirrored, it is not widened either,
    // and tag 256 must keep the value 2: announcing 4 would not match the data.
    chain.Put({new SDKMsgWindowStartC(1), Tag(256, 2), Tag(258, 12), Tag(kTagMirror, 1),
               Tag(kTagOutputWidth, 4), Data({1, 2, 3}), new SDKMsgWindowDoneC});
    const auto seen = chain.ReadAll();
    EXPECT_EQ(Shape(seen), "S T256=2 T258=12 D W");
    EXPECT_EQ(AllData(seen), (Bytes{1, 2, 3}));
}

TEST(EightToFour, OddWidthsEndEachLineInItsOwnByte) {
    Chain chain;
    // The high half of each byte is kept, two to a byte: 1A 2B 3C 4D 5E gives 12 34 50. The first
    // message stops after three pixels, so a half-filled byte has to wait for the next one. The
    // fifth pixel leaves its low half 0, and the next line starts in a new byte.
    chain.Put({new SDKMsgWindowStartC(1), Tag(256, 5), Tag(258, 8), Tag(kTagConvert8to4, 1),
               Data({0x1A, 0x2B, 0x3C}), Data({0x4D, 0x5E, 0x60, 0x70, 0x80, 0x90, 0xA0}),
               new SDKMsgWindowDoneC});
    const auto seen = chain.ReadAll();
    EXPECT_EQ(Shape(seen), "S T256=5 T258=8 T258=4 D W");
    EXPECT_EQ(AllData(seen), (Bytes{0x12, 0x34, 0x50, 0x67, 0x89, 0xA0}));
}

TEST(Palette, ColourBecomesIndices) {
    // Each colour has six levels, weighted 36, 6 and 1: 198 is 5 * 36 + 3 * 6 + 0 and 11 is 0 * 36
    // + 1 * 6 + 5. The values 42 and 43 lie on either side of the border between levels 0 and 1.
    EXPECT_EQ(SDKFixPaletteQueueC::Index8(255, 128, 0), 198);
    EXPECT_EQ(SDKFixPaletteQueueC::Index8(42, 43, 255), 11);
    {
        Chain chain;  // 8 bits, a pixel split across two messages
        chain.Put({new SDKMsgWindowStartC(1), Tag(256, 2), Tag(258, 8), Tag(277, 3), Tag(262, 2),
                   Tag(4159, 3), Data({255, 128}), Data({0, 42, 43, 255}), new SDKMsgWindowDoneC});
        const auto seen = chain.ReadAll();
        // The second T262=2 is the photometric correction for colour; the four tags after it then
        // describe the data as one 8-bit sample with a palette.
        EXPECT_EQ(Shape(seen),
                  "S T256=2 T258=8 T277=3 T262=2 T262=2 T277=1 T258=8 T262=3 T320=0 D W");
        EXPECT_EQ(AllData(seen), (Bytes{198, 11}));
    }
    {
        Chain chain;  // 1 bit of width 3: two lines of 9 bits, each padded to 2 bytes
        // The first line's nine bits run one bit into its second byte. The 0x7F ends in seven set
        // padding bits, which would turn up as extra pixels if they were read. Each index takes
        // four bits, and the third one is padded to a full byte.
        chain.Put({new SDKMsgWindowStartC(1), Tag(256, 3), Tag(258, 1), Tag(277, 3), Tag(262, 2),
                   Tag(4159, 2), Data({0b10101100, 0b10000000, 0b11100000, 0x7F}),
                   new SDKMsgWindowDoneC});
        const auto seen = chain.ReadAll();
        // Pixels 101 011 001 and 111 000 000 (red highest): indices 5 3 1 and 7 0 0.
        EXPECT_EQ(AllData(seen), (Bytes{0x53, 0x10, 0x70, 0x00}));
    }
}

namespace {

Bytes Segment(std::uint8_t marker, const Bytes& body) {
    Bytes s(body.size() + 4);
    s[0] = 0xFF;
    s[1] = marker;
    // A JPEG segment length counts its own two bytes but not the marker, so a body of 65 bytes
    // gives 67 and takes 69 in the stream.
    s[2] = static_cast<std::uint8_t>((body.size() + 2) >> 8);
    s[3] = static_cast<std::uint8_t>(body.size() + 2);
    std::copy(body.begin(), body.end(), s.begin() + 4);
    return s;
}

Bytes Jpeg(const Bytes& app0) {
    Bytes j{0xFF, 0xD8};
    j.insert(j.end(), app0.begin(), app0.end());
    // The frame header deliberately says 10 lines of 20 pixels, a size that the test below expects
    // to be replaced.
    for (const Bytes& s :
         {Segment(0xDB, Bytes(65, 1)), Segment(0xC0, {8, 0, 10, 0, 20, 1, 1, 0x11, 0}),
          Segment(0xC4, Bytes(30, 2)), Segment(0xDA, {1, 1, 0, 0, 0x3F, 0})})
        j.insert(j.end(), s.begin(), s.end());
    // The values 0 to 39 contain no 0xFF, so nothing in the scan data looks like a marker.
    for (int i = 0; i < 40; ++i) j.push_back(static_cast<std::uint8_t>(i));
    j.insert(j.end(), {0xFF, 0xD9});
    return j;
}

// An 18-byte JFIF segment: version 1.2, unit 1 (dots per inch), a density of 200 both ways and no
// thumbnail.
const Bytes kJfif200{0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 200, 0, 200, 0, 0};

}  // namespace

TEST(Jpeg, TheHeaderGetsThePagesSizeAndAJfifDensity) {
    const Bytes thumbnail = [] {
        Bytes a = Segment(0xE0, Bytes(30, 9));
        return a;
    }();
    const struct {
        const char* what;
        Bytes app0;
    } cases[] = {{"no APP0: one is made", {}},
                 {"a long APP0: rewritten, its tail dropped", thumbnail}};
    for (const auto& c : cases) {
        Chain chain;
        const Bytes jpeg = Jpeg(c.app0);
        // Byte 50 lies inside the quantisation table in both cases, so the header must be gathered
        // from two messages before it can be rewritten. Resolution tag 282 alone is sent, and its
        // 200 is expected for both densities.
        chain.Put({new SDKMsgWindowStartC(1), Tag(259, 6), Tag(256, 640), Tag(257, 480),
                   Tag(kTagFixJpeg, 1), new SDKMsgTagRatC(282, 200, 1),
                   Data(Bytes(jpeg.begin(), jpeg.begin() + 50)),
                   Data(Bytes(jpeg.begin() + 50, jpeg.end())), new SDKMsgWindowDoneC});
        const Bytes out = AllData(chain.ReadAll());
        // Both inputs must end up as the same stream, because an existing APP0 is replaced and not
        // kept beside the new one.
        Bytes expected = Jpeg(kJfif200);
        // SOF0 of the expected stream: Y 480, X 640.
        const std::size_t sof = 2 + 18 + 69;
        ASSERT_EQ(expected[sof + 1], 0xC0);
        // After the marker, the length and the precision byte come the height and the width, high
        // byte first: 480 is 01 E0 and 640 is 02 80.
        expected[sof + 5] = 480 >> 8;
        expected[sof + 6] = 480 & 0xFF;
        expected[sof + 7] = 640 >> 8;
        expected[sof + 8] = 640 & 0xFF;
        EXPECT_EQ(out, expected) << c.what;
    }
}

TEST(Jpeg, DataPassesUntouchedUnlessJpegAndSwitchedOn) {
    const Bytes jpeg = Jpeg({});
    // The first pair has the fix switched on but compression 7, the second has compression 6 with
    // the fix off; neither condition is enough alone.
    for (auto [compression, fix] : {std::pair{7, 1}, std::pair{6, 0}}) {
        Chain chain;
        chain.Put({new SDKMsgWindowStartC(1), Tag(259, compression), Tag(256, 640),
                   Tag(kTagFixJpeg, fix), Data(jpeg), new SDKMsgWindowDoneC});
        EXPECT_EQ(AllData(chain.ReadAll()), jpeg) << compression << " " << fix;
    }
}

TEST(Dump, ATiffDumpCountsTheBytesAfterItsHeader) {
    const std::string name = testing::TempDir() + "qx_dump_test.tif";
    // A file left by an earlier run could otherwise be mistaken for this run's dump.
    std::remove(name.c_str());
    Chain chain;
    // The dump's name is put ahead of the window start, so the dump is already asked for when the
    // page begins.
    chain.Put({new SDKMsgTagAsciiC(kTagDumpTiff, name.c_str()), new SDKMsgWindowStartC(1),
               Tag(256, 1728), Tag(257, 100), Tag(258, 1), Tag(259, 4),
               new SDKMsgTagRatC(283, 300, 1), Data(Bytes(300, 0x55)), Data(Bytes(23, 0xAA)),
               new SDKMsgWindowDoneC});
    EXPECT_EQ(AllData(chain.ReadAll()).size(), 323u);  // the data still flows
    std::ifstream file(name, std::ios::binary);
    const Bytes dumped((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The header has a fixed 520 bytes, and the data follows it directly.
    ASSERT_EQ(dumped.size(), 520u + 323u);
    const auto le32 = [&](std::size_t at) {
        return dumped[at] | dumped[at + 1] << 8 | dumped[at + 2] << 16 | dumped[at + 3] << 24;
    };
    EXPECT_EQ(dumped[0], 'I');
    // The count covers both data messages, 300 + 23, so it cannot be known before the window's
    // data has ended.
    EXPECT_EQ(le32(150), 323);  // StripByteCounts
    EXPECT_EQ(le32(30), 1728);  // ImageWidth
    EXPECT_EQ(le32(102), 520);  // StripOffsets
    EXPECT_EQ(le32(174), 226);  // YResolution, at
    // Resolutions are fractions kept outside the directory, whose entry holds just their offset:
    // 300 at 226 comes from tag 283.
    EXPECT_EQ(le32(226), 300);
    EXPECT_EQ(le32(218), 200);  // XResolution before its tag arrives
    EXPECT_EQ(le32(222), 1);
    EXPECT_EQ(dumped[520], 0x55);
    // Windows does not delete a file that this stream still holds open, so it is closed first.
    file.close();
    std::remove(name.c_str());
}

TEST(Dump, ANameTooLongIsRefusedAndTheDataFlows) {
    // The 300 characters come on top of the folder's path. Refusing the name must cost the dump
    // alone, not the page.
    const std::string name = testing::TempDir() + std::string(300, 'x');
    Chain chain;
    chain.Put({new SDKMsgTagAsciiC(kTagDumpRaw, name.c_str()), new SDKMsgWindowStartC(1),
               Data({1, 2, 3}), new SDKMsgWindowDoneC});
    EXPECT_EQ(AllData(chain.ReadAll()), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::ifstream(name).good());
}
