// The edit stage over pieces that hold both sides of a sheet: the back is filtered beside the
// front, yet the trace log and the dumps show the front's work first, then the back's, and
// nothing of a back whose front failed. Its own program, since it keeps the trace log open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "Filter.h"
#include "Host.h"
#include "Pipeline.h"
#include "Trace.h"

namespace {

using namespace vscan;

constexpr int kWidth = 16, kLines = 4, kPieces = 3;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The log and its older generations, oldest first.
std::string WholeLog(const std::string& log) {
    std::string text;
    for (int k = 9; k >= 0; --k) {
        std::string older = log;
        older.insert(older.rfind('.'), std::to_string(k));
        text += ReadAll(older);
    }
    return text + ReadAll(log);
}

std::uint32_t Le32(const std::string& b, std::size_t o) {
    return static_cast<std::uint8_t>(b[o]) | static_cast<std::uint8_t>(b[o + 1]) << 8 |
           static_cast<std::uint8_t>(b[o + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[o + 3])) << 24;
}

/// Samples of the sheets: each side's line y of piece p of a sheet has its own value.
std::uint8_t Sample(int sheet, int piece, int y, int side) {
    return static_cast<std::uint8_t>(side * 128 + sheet * 40 + piece * 10 + y);
}

/// A filter whose model steps leave the pieces as they are. Its front fails the tone step on
/// the pieces named, and waits until the back of the same piece has begun, so that the two sides
/// surely run at the same time.
class TwoSidedFilter : public CVlmFilter {
public:
    TwoSidedFilter(CVlmSetting& setting, std::set<int> failingFronts)
        : CVlmFilter(setting), m_failingFronts(std::move(failingFronts)) {}

    bool SpecialFilter(CVlmImageRaster& image, int, int side) override {
        if (image.Empty()) {
            Trace("two-sided end of a side");
            return true;
        }
        if (side == BACK) {
            Trace("two-sided piece (BACK)");
            m_backBegun = true;
            return true;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_backBegun.exchange(false) && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        Trace("two-sided piece (FRONT)");
        return true;
    }

protected:
    bool InternalGamma(CVlmImageRaster& image, int, int, int, int side) override {
        if (side != FRONT || image.Empty()) return true;
        return m_failingFronts.count(m_frontPieces++) == 0;
    }

private:
    std::set<int> m_failingFronts;  // counted over the batch's pieces
    int m_frontPieces = 0;
    std::atomic<bool> m_backBegun{false};
};

/// A piece of both sides, their bytes interleaved: even bytes front, odd bytes back.
std::unique_ptr<CVlmImageRaster> CombinedPiece(int sheet, int piece) {
    ImageInfo info;
    info.width = kWidth;
    info.height = kLines;
    info.bps = 8;
    info.spp = 1;
    info.sync = 2 * kWidth;
    info.xres = info.yres = 300;
    auto image = std::make_unique<CVlmImageRaster>();
    EXPECT_TRUE(image->CreateImageEx(info));
    for (int y = 0; y < kLines; ++y)
        for (int x = 0; x < 2 * kWidth; ++x) image->Line(y)[x] = Sample(sheet, piece, y, x % 2);
    return image;
}

/// Grey windows at one resolution for both sides, so that the window steps change nothing.
void GreyWindows(CVlmSetting& setting) {
    rig::Bytes units(20, 0);
    units[8] = 1200 >> 8;
    units[9] = 1200 & 0xFF;
    setting.m_ModeSelect.Copy(units.data(), units.size());
    const rig::Bytes window = rig::WindowBytes({});
    for (int copy : {DRIVER, SCANNER})
        for (int side : {FRONT, BACK})
            setting.m_WindowData[copy][side].Copy(window.data(), window.size());
}

/// Runs a batch of `sheets` two-sided sheets of three pieces each through the edit stage.
void RunBatch(CVlmSetting& setting, int sheets, std::set<int> failingFronts) {
    CVlmMsgQueue in(128), out(128);
    in.Push(std::make_unique<CVlmMsg>(VLM_MSG_BATCH_START));
    in.Push(std::make_unique<CVlmTagPtrMsg<CVlmFilter>>(
        VLM_FILTER_OBJECT, std::make_unique<TwoSidedFilter>(setting, std::move(failingFronts))));
    for (int sheet = 0; sheet < sheets; ++sheet) {
        in.Push(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE_START));
        in.Push(std::make_unique<CVlmTagLongMsg>(VLM_TAG_SCAN_SIDE, 0));
        for (int piece = 0; piece < kPieces; ++piece)
            in.Push(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE, CombinedPiece(sheet, piece)));
        in.Push(std::make_unique<CVlmMsg>(VLM_MSG_IMAGE_DONE));
        in.Push(std::make_unique<CVlmMsg>(VLM_MSG_NEXT_INFORMATION));
        in.Push(std::make_unique<CVlmMsg>(VLM_MSG_NEXT_PAGE));
    }
    in.Push(std::make_unique<CVlmMsg>(VLM_MSG_BATCH_DONE));
    CVlmEditComplexedImageProcess stage(&out, &in);
    EXPECT_EQ(stage.ExecuteProcess(), VLM_MSG_BATCH_DONE);
    EXPECT_EQ(in.Count(), 0u);
}

class EditStage : public testing::Test {
protected:
    void SetUp() override {
        DefaultHost().Reset();
        if (!TraceOn()) {
            ASSERT_TRUE(CVlmTraceLog::Instance()->Open("EditStage.log"));
        }
        GreyWindows(m_setting);
    }
    CVlmSetting m_setting;
};

// Each piece's lines of the filter, front as '0' and back as '1', in the order of the log,
// after the line `marker`; the image's end is not a piece.
std::vector<std::string> SidesOfEachPiece(const std::string& marker) {
    const std::string text = WholeLog(CVlmTraceLog::Instance()->Folder() + "EditStage.log");
    const auto from = text.rfind(marker);
    EXPECT_NE(from, std::string::npos);
    std::vector<std::string> pieces;
    bool inPiece = false;
    std::istringstream lines(from == std::string::npos ? std::string() : text.substr(from));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("CVlmEditComplexedImageProcess::EditImage(") != std::string::npos) {
            pieces.emplace_back();
            inPiece = true;
        } else if (line.find("two-sided end of a side") != std::string::npos) {
            inPiece = false;
        } else if (!inPiece) {
            continue;
        } else if (line.find("(FRONT)") != std::string::npos ||
                   line.find("]FrontImage") != std::string::npos) {
            pieces.back() += '0';
        } else if (line.find("(BACK)") != std::string::npos ||
                   line.find("]BackImage") != std::string::npos) {
            pieces.back() += '1';
        }
    }
    return pieces;
}

TEST_F(EditStage, TracesTheBacksLinesAfterItsFrontsAndNoneWhereTheFrontFailed) {
    // Pieces 1 and 4 fail their front: the middle piece of the first and of the second sheet.
    for (int run = 0; run < 3; ++run) {
        const std::string marker = "two-sided batch " + std::to_string(run);
        Trace("%s", marker.c_str());
        RunBatch(m_setting, 2, {1, 4});
        const std::vector<std::string> pieces = SidesOfEachPiece(marker);
        ASSERT_EQ(pieces.size(), 2u * kPieces) << run;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const std::string& sides = pieces[p];
            SCOPED_TRACE(testing::Message() << "run " << run << ", piece " << p << ": " << sides);
            const auto back = std::count(sides.begin(), sides.end(), '1');
            EXPECT_TRUE(std::is_sorted(sides.begin(), sides.end())) << "front first, then back";
            EXPECT_GT(sides.size(), 1u);
            if (p == 1 || p == 4) {
                EXPECT_EQ(back, 0) << "no back after a failed front";
            } else {
                EXPECT_EQ(back, static_cast<long>(sides.size()) - back) << "as many as the front";
            }
        }
    }
}

TEST_F(EditStage, RawDumpsAreNumberedInSideOrderAndHoldNoBackWhoseFrontFailed) {
    const std::string folder = DefaultHost().TempFolder();
    auto name = [](const char* side, int n) {
        char text[64];
        std::snprintf(text, sizeof text, "rawImage%s[%02d].bmp", side, n);
        return std::string(text);
    };
    // Sheet 0: the middle front fails; sheet 1: none; sheet 2: every front fails.
    const struct {
        const char* side;
        int number, sheet;
        std::vector<int> pieces;  // whose lines the dump holds, in order; none: no file
    } dumps[] = {
        {"Front", 5, 0, {0, 1, 2}},
        {"Back", 6, 0, {0, 2}},
        {"Front", 7, 1, {0, 1, 2}},
        // A failed piece is not followed by a middle one: each starts the dump afresh.
        {"Back", 8, 1, {0, 1, 2}},
        {"Front", 9, 2, {2}},
        {"Back", 10, 2, {}},
    };
    for (int run = 0; run < 3; ++run) {
        for (const auto& d : dumps) std::remove((folder + name(d.side, d.number)).c_str());
        DefaultHost().WriteSwitch(Key::Filter, "RawImage", 5);
        RunBatch(m_setting, 3, {1, 6, 7, 8});
        EXPECT_EQ(DefaultHost().ReadSwitch(Key::Filter, "RawImage", 0), 11u) << run;
        for (const auto& d : dumps) {
            SCOPED_TRACE(testing::Message() << "run " << run << ", " << name(d.side, d.number));
            const std::string bmp = ReadAll(folder + name(d.side, d.number));
            if (d.pieces.empty()) {
                EXPECT_TRUE(bmp.empty()) << "a back whose front failed leaves no dump";
                continue;
            }
            const int lines = static_cast<int>(d.pieces.size()) * kLines;
            ASSERT_EQ(bmp.size(), 54u + 1024 + static_cast<std::size_t>(lines) * kWidth);
            EXPECT_EQ(Le32(bmp, 22), static_cast<std::uint32_t>(lines));
            const int side = std::string(d.side) == "Back" ? BACK : FRONT;
            std::vector<int> got, want;
            for (int row = 0; row < lines; ++row) {
                // Rows are stored bottom-up.
                got.push_back(
                    static_cast<std::uint8_t>(bmp[54 + 1024 + (lines - 1 - row) * kWidth]));
                want.push_back(Sample(d.sheet, d.pieces[row / kLines], row % kLines, side));
            }
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
