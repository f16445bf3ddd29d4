#include "CFilter/VlmipFilters.h"
#include "Rig.h"
#include "VlmClassLib/DriverLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using namespace vlm;
using rig::ThrownBy;

namespace {

std::vector<std::string> Strings(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

}  // namespace

TEST(BandFilters, GetTheirRecordsDestinationFirstAndAreReleasedLast) {
    const struct {
        std::function<CFilter*()> make;
        std::uint32_t recordSize;
        std::vector<std::string> calls;
    } cases[] = {
        {[] { return new CEdge(3); }, 16,
         Strings({"EdgeFuncStartEx", "EdgeFuncContEx", "EdgeFuncFinishEx", "EdgeFuncEx",
                  "ReleaseEdgeFuncHandle"})},
        {[] { return new CMedian; }, 16,
         Strings({"MedianFuncStart", "MedianFuncCont", "MedianFuncFinish", "MedianFunc",
                  "ReleaseMedianFuncHandle"})},
        {[] { return new CAvgFilter(2); }, 16,
         Strings({"AvgFilterStart", "AvgFilterCont", "AvgFilterEnd", "AvgFilter",
                  "ReleaseAvgFilterHandle"})},
        {[] { return new CBinFilter(12); }, 20,
         Strings({"BinFilterStart", "BinFilterCont", "BinFilterEnd", "BinFilter",
                  "ReleaseBinFilterHandle"})},
        {[] { return new CIsolateEraseEx; }, 12,
         Strings({"EraseDotStart", "EraseDotCont", "EraseDotEnd", "EraseDot",
                  "ReleaseEraseDotHandle"})},
    };
    rig::Recorder recorder;
    CImageInfo source(16, 4, 8, 1, 0);
    CImageInfo destination(16, 4, 8, 1, 0);
    for (const auto& c : cases) {
        recorder.Clear();
        std::unique_ptr<CFilter> filter(c.make());
        filter->Start(&destination, &source);
        filter->Cont(&destination, &source);
        filter->Finish(&destination, &source);
        filter->Run(&destination, &source);
        for (int i = 0; i < 4; ++i) {
            const RecordedCall& call = recorder.State().calls[i];
            EXPECT_EQ(call.first, destination.GetInfo()) << call.name;
            EXPECT_EQ(call.second, source.GetInfo()) << call.name;
            EXPECT_EQ(call.firstSize, 52u) << call.name;
            EXPECT_EQ(call.secondSize, 52u) << call.name;
            EXPECT_EQ(*static_cast<const std::uint32_t*>(call.third), c.recordSize) << call.name;
        }
        filter.reset();
        EXPECT_EQ(recorder.Names(), c.calls);
    }
}

TEST(BandFilters, TheLibrarysErrorCodeBecomesADriverError) {
    const struct {
        std::uint32_t code;
        int thrown;
    } cases[] = {{0, 0}, {8, -4500}, {87, -4433}, {1000, -4433}};
    rig::Recorder recorder;
    CImageInfo image(8, 2, 8, 1, 0);
    for (const auto& c : cases) {
        CEdge edge(1);
        recorder.State().lastError = c.code;
        EXPECT_EQ(ThrownBy([&] { edge.Run(&image, &image); }), c.thrown) << c.code;
        recorder.State().lastError = 0;
    }
    // The gamma wrapper answers the library's result without asking for an error.
    CGamma gamma(8, nullptr, nullptr, nullptr, 256);
    recorder.State().lastError = 8;
    recorder.State().result = 5;
    EXPECT_EQ(gamma.Run(&image, &image), 5);
    recorder.State().lastError = 0;
}

TEST(BandFilters, EdgeStartResetsItsPositionWord) {
    rig::Recorder recorder;
    CImageInfo image(8, 2, 8, 1, 0);
    CEdge edge(4);
    EXPECT_EQ(edge.GetRecord().level, 4);
    edge.SetPosition(99);
    EXPECT_EQ(edge.GetRecord().handle, 99);
    edge.AddPosition(1);
    EXPECT_EQ(edge.GetPosition(), 100);
    edge.Start(&image, &image);
    EXPECT_EQ(edge.GetPosition(), 0);
}

TEST(BandFilters, StartBeginsThePositionAnewWhereTheEdgeFilterDoes) {
    const struct {
        std::function<CFilter*()> make;
        bool resets;
    } cases[] = {
        {[] { return new CMedian; }, true},
        {[] { return new CAvgFilter(2); }, true},
        {[] { return new CBinFilter(12); }, true},
        {[] { return new CIsolateEraseEx; }, false},
    };
    rig::Recorder recorder;
    CImageInfo image(8, 2, 8, 1, 0);
    for (const auto& c : cases) {
        std::unique_ptr<CFilter> filter(c.make());
        filter->SetPosition(7);
        filter->Start(&image, &image);
        EXPECT_EQ(filter->GetPosition(), c.resets ? 0 : 7) << filter->GetClassName();
    }
}

namespace {

// The driver log's lines, each with the number of library calls made before it.
struct LoggedLine {
    std::string text;
    int callsBefore;
};
std::vector<LoggedLine>* g_logged = nullptr;
rig::Recorder* g_recorder = nullptr;

}  // namespace

TEST(BandFilters, ReleaseTheirHandleBeforeTracingTheirEnd) {
    rig::Recorder recorder;
    std::vector<LoggedLine> logged;
    g_logged = &logged;
    g_recorder = &recorder;
    const volatile std::uint16_t logOn = 1;
    SetDriverLog(&logOn, [](const char* text) {
        g_logged->push_back({text, g_recorder->State().count});
        return 0;
    });
    const struct {
        std::function<CFilter*()> make;
        const char* release;
    } cases[] = {
        {[] { return new CEdge(1); }, "ReleaseEdgeFuncHandle"},
        {[] { return new CMedian; }, "ReleaseMedianFuncHandle"},
        {[] { return new CAvgFilter(2); }, "ReleaseAvgFilterHandle"},
        {[] { return new CBinFilter(12); }, "ReleaseBinFilterHandle"},
        {[] { return new CIsolateEraseEx; }, "ReleaseEraseDotHandle"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CFilter> filter(c.make());
        const std::string traced = std::string(filter->GetClassName()) + "::destructor";
        recorder.Clear();
        logged.clear();
        filter.reset();
        ASSERT_EQ(recorder.Names(), Strings({c.release})) << traced;
        const auto line = std::find_if(logged.begin(), logged.end(),
                                       [&](const LoggedLine& l) { return l.text == traced; });
        ASSERT_NE(line, logged.end()) << traced;
        EXPECT_EQ(line->callsBefore, 1) << traced;
    }
    SetDriverLog(nullptr, nullptr);
}

TEST(BandFilters, DotEraseTellsTheSenseAndSkipsAnEmptyDestination) {
    rig::Recorder recorder;
    CImageInfo source(16, 2, 1, 1, 0);
    source.SetInvertedFlag(true);
    CImageInfo empty;
    CIsolateEraseEx erase;
    erase.Start(&empty, &source);
    EXPECT_EQ(recorder.Last().first, nullptr);
    EXPECT_EQ(erase.GetRecord().inverted, 1);
    source.SetInvertedFlag(false);
    erase.Cont(&source, &source);
    EXPECT_EQ(recorder.Last().first, source.GetInfo());
    EXPECT_EQ(erase.GetRecord().inverted, 0);
}

TEST(Binalise, HandlesAndSliceLevels) {
    rig::Recorder recorder;
    {
        CBinalise noHandle(-1, 100, -1);
        EXPECT_EQ(noHandle.GetRecord().sliceLevel, 51);
        EXPECT_EQ(noHandle.GetRecord().sliceLevel2, 51);
    }
    EXPECT_EQ(recorder.Names(), Strings({"BrightnessToSlicelevel", "ReleaseBinalizeHandle"}));

    recorder.Clear();
    CBinalise binalise(1, 100, 7);
    EXPECT_EQ(recorder.Names(),
              Strings({"ReleaseBinalizeHandle", "CreateBinalizeHandle", "BrightnessToSlicelevel"}));
    EXPECT_EQ(binalise.GetRecord().mode, 1);
    EXPECT_EQ(binalise.GetRecord().sliceLevel, 51);
    EXPECT_EQ(binalise.GetRecord().sliceLevel2, 7);
    CImageInfo image(8, 2, 8, 1, 0);
    binalise.Start(&image, &image);
    binalise.Finish(&image, &image);
    EXPECT_EQ(recorder.Last().name, std::string("BinalizeRectEx"));
    EXPECT_EQ(binalise.SetMode(-1), 1);
}

TEST(Gamma, TablesForEveryDepth) {
    rig::Recorder recorder;
    std::uint8_t ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<std::uint8_t>(255 - i);

    CGamma twelve(12, ramp, ramp, ramp, 256);
    EXPECT_EQ(twelve.GetEntryCount(), 4096);
    EXPECT_EQ(twelve.GetTable(2)[15], 255);
    EXPECT_EQ(twelve.GetTable(2)[16], 254);
    CGamma sixteen(16, ramp, nullptr, nullptr, 256);
    EXPECT_EQ(sixteen.GetTable(0)[255], 255);
    EXPECT_EQ(sixteen.GetTable(0)[256], 254);
    EXPECT_EQ(sixteen.GetTable(1)[65535], 255);  // not given: linear

    CGamma odd(8, ramp, nullptr, nullptr, 300);  // a length that fits no rule: linear
    EXPECT_EQ(odd.GetTable(0)[0], 0);
    EXPECT_EQ(odd.GetTable(0)[128], 128);
    EXPECT_EQ(odd.GetTable(0)[255], 255);
    odd.AddLevel(200);
    EXPECT_EQ(odd.GetTable(0)[100], 255);
    odd.Complement();
    EXPECT_EQ(odd.GetTable(1)[0], 255 - 200);

    recorder.Clear();
    odd.ComputeTables(8, 0, 5, 128, true);
    ASSERT_EQ(recorder.State().count, 3);
    EXPECT_EQ(recorder.State().calls[0].value, 5 + 0x10000);
    CImageInfo image(8, 2, 8, 1, 0);
    odd.Run(&image, &image);
    EXPECT_EQ(recorder.Last().name, std::string("GammaFuncEx"));
    EXPECT_EQ(static_cast<const GammaParam*>(recorder.Last().third)->table0, odd.GetTable(0));
}

TEST(HistogramJudges, ReceiveTheCountsAndTheirNumber) {
    rig::Recorder recorder;
    CImageInfo image(4, 2, 8, 1, 0);
    CHistogram histogram;
    histogram.Compute(image, 0);
    CNPJudge judge;
    recorder.State().result = 1;
    EXPECT_FALSE(judge.Judge(histogram));
    const auto* record = static_cast<const NegaPosiParam*>(recorder.Last().first);
    EXPECT_EQ(record->counts, histogram.GetTable());
    EXPECT_EQ(record->bins, 256);
    recorder.State().result = 2;
    EXPECT_TRUE(judge.Judge(histogram));

    CAutoExposure exposure;
    exposure.SetPolarity(true);
    exposure.SetFineAdjustment(-2);
    recorder.State().result = 140;
    EXPECT_EQ(exposure.Compute(histogram), 140);
    const auto* ae = static_cast<const AutoExposureParam*>(recorder.Last().first);
    EXPECT_EQ(ae->polarity, 2);
    EXPECT_EQ(ae->fineAdjustment, -2);
}

namespace {

class OneImageList : public FilterParamSource {
public:
    CImageInfo* FindFilterImage(std::int32_t key, int index) override {
        asked = key;
        return index == 0 && key == 1403 ? &image : nullptr;
    }
    void ReleaseFilterImage(std::int32_t key) override { released.push_back(key); }
    CImageInfo image{8, 2, 8, 1, 0};
    std::int32_t asked = -1;
    std::vector<std::int32_t> released;
};

class KeyedFilter : public CFilter {
public:
    std::int32_t GetParamKey() const override { return m_key; }
    std::int32_t m_key = 1403;
};

}  // namespace

TEST(FilterBase, BorrowsItsPageImageAndGivesItBack) {
    rig::Recorder recorder;
    OneImageList list;
    {
        KeyedFilter filter;
        EXPECT_STREQ(filter.GetLibraryName(), "VLMIP.DLL");
        EXPECT_FALSE(filter.IsNotLoaded());
        EXPECT_EQ(filter.AttachFilterImage(&list), &list.image);
        EXPECT_EQ(list.asked, 1403);
    }
    EXPECT_EQ(list.released, std::vector<std::int32_t>{1403});
    {
        KeyedFilter other;
        other.m_key = 7;
        EXPECT_EQ(other.AttachFilterImage(&list), nullptr);
        EXPECT_EQ(other.AttachFilterImage(nullptr), nullptr);
    }
    EXPECT_EQ(list.released.size(), 1u);

    DefaultParamBlock* block = KeyedFilter().DefaultParams();
    for (int offset = 0; offset < 88; offset += 4) {
        const bool notSet = (offset >= 8 && offset <= 36) || offset >= 72;
        EXPECT_EQ(block->At(offset), notSet ? -1 : 0) << offset;
    }
}

TEST(FilterBase, AMissingLibraryIsToldAndThrown) {
    rig::Boxes boxes;
    EXPECT_EQ(ThrownBy([] { CFilter filter("no-such-library.dll"); }), -4702);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].rfind(L"A required .DLL file, no-such-library.dll, was not found.", 0),
              0u);
}
