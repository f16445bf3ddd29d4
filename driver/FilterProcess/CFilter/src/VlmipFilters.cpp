#include "CFilter/VlmipFilters.h"

#include <algorithm>
#include <cstring>

namespace vlm {
namespace {

constexpr int kMinLevel = 0;
constexpr int kMaxLevel = 255;

template <typename Record>
Record Sized() {
    Record record{};
    record.size = sizeof(Record);
    return record;
}

}  // namespace

// --- Band filters -----------------------------------------------------------------------------

template <typename Record>
CBandFilter<Record>::CBandFilter(const BandEntryNames& names, std::int32_t Record::*position,
                                 bool startResets)
    : m_record(Sized<Record>()), m_position(position), m_startResets(startResets) {
    m_start = Bind<Entry>(names.start);
    m_cont = Bind<Entry>(names.cont);
    m_finish = Bind<Entry>(names.finish);
    m_run = Bind<Entry>(names.run);
    if (names.create) GetProc(names.create, true);
    m_release = Bind<Release>(names.release);
}

template <typename Record>
CBandFilter<Record>::~CBandFilter() {
    if (m_release) m_release(&m_record);
    TraceDestroyed();
}

template <typename Record>
IMGINFO* CBandFilter<Record>::Prepare(Band, CImageInfo* destination, CImageInfo*) {
    return destination ? destination->GetInfo() : nullptr;
}

template <typename Record>
int CBandFilter<Record>::Call(Band band, Entry entry, CImageInfo* destination, CImageInfo* source) {
    IMGINFO* to = Prepare(band, destination, source);
    const int result = entry(to, source ? source->GetInfo() : nullptr, &m_record);
    CheckError();
    return result;
}

template <typename Record>
int CBandFilter<Record>::Start(CImageInfo* destination, CImageInfo* source) {
    if (m_startResets) SetPosition(0);
    return Call(Band::kStart, m_start, destination, source);
}

template <typename Record>
int CBandFilter<Record>::Cont(CImageInfo* destination, CImageInfo* source) {
    return Call(Band::kCont, m_cont, destination, source);
}

template <typename Record>
int CBandFilter<Record>::Finish(CImageInfo* destination, CImageInfo* source) {
    return Call(Band::kFinish, m_finish, destination, source);
}

template <typename Record>
int CBandFilter<Record>::Run(CImageInfo* destination, CImageInfo* source) {
    return Call(Band::kRun, m_run, destination, source);
}

template <typename Record>
std::int32_t CBandFilter<Record>::SetPosition(std::int32_t position) {
    if (!m_position) return CFilter::SetPosition(position);
    m_record.*m_position = position;
    return GetPosition();
}

template <typename Record>
std::int32_t CBandFilter<Record>::GetPosition() const {
    return m_position ? m_record.*m_position : CFilter::GetPosition();
}

template class CBandFilter<EdgeParam>;
template class CBandFilter<MedianParam>;
template class CBandFilter<AvgFilterParam>;
template class CBandFilter<BinFilterParam>;
template class CBandFilter<EraseDotParam>;

CEdge::CEdge(int level)
    : CBandFilter({"EdgeFuncStartEx", "EdgeFuncContEx", "EdgeFuncFinishEx", "EdgeFuncEx",
                   "CreateEdgeFuncHandle", "ReleaseEdgeFuncHandle"},
                  &EdgeParam::handle, true) {
    m_record.level = level;
    TraceConstructed();
}

CMedian::CMedian()
    : CBandFilter({"MedianFuncStart", "MedianFuncCont", "MedianFuncFinish", "MedianFunc",
                   "CreateMedianFuncHandle", "ReleaseMedianFuncHandle"},
                  &MedianParam::handle, true) {
    TraceConstructed();
}

CAvgFilter::CAvgFilter(int level)
    : CBandFilter({"AvgFilterStart", "AvgFilterCont", "AvgFilterEnd", "AvgFilter", nullptr,
                   "ReleaseAvgFilterHandle"},
                  nullptr, true) {
    m_record.level = level;
    TraceConstructed();
}

CBinFilter::CBinFilter(int level)
    : CBandFilter({"BinFilterStart", "BinFilterCont", "BinFilterEnd", "BinFilter", nullptr,
                   "ReleaseBinFilterHandle"},
                  nullptr, true) {
    m_record.flags = level;
    TraceConstructed();
}

CIsolateEraseEx::CIsolateEraseEx()
    : CBandFilter({"EraseDotStart", "EraseDotCont", "EraseDotEnd", "EraseDot", nullptr,
                   "ReleaseEraseDotHandle"},
                  nullptr, false) {
    TraceConstructed();
}

IMGINFO* CIsolateEraseEx::Prepare(Band band, CImageInfo* destination, CImageInfo* source) {
    m_record.inverted = source && source->IsInverted() ? 1 : 0;
    if (!destination) return nullptr;
    const bool noBuffer = !destination->GetInfo() || !destination->Buffer();
    return band != Band::kRun && noBuffer ? nullptr : destination->GetInfo();
}

// --- Binarisation -----------------------------------------------------------------------------

CBinalise::CBinalise(int mode, int brightness, int sliceLevel) : m_record(Sized<BinalizeParam>()) {
    TraceConstructed();
    m_binalize = Bind<decltype(m_binalize)>("BinalizeRectEx");
    m_create = Bind<decltype(m_create)>("CreateBinalizeHandle");
    m_release = Bind<decltype(m_release)>("ReleaseBinalizeHandle");
    m_slice = Bind<decltype(m_slice)>("BrightnessToSlicelevel");
    SetMode(mode);
    SetBrightness(brightness);
    if (sliceLevel >= 0) m_record.sliceLevel2 = sliceLevel;
}

CBinalise::~CBinalise() {
    if (m_release) m_release(&m_record);
    TraceDestroyed();
}

int CBinalise::SetMode(int mode) {
    if (mode != -1) {
        m_release(&m_record);
        m_record.mode = mode;
        m_create(&m_record);
    }
    return m_record.mode;
}

int CBinalise::SetBrightness(int brightness) {
    const int slice = m_slice(brightness);
    m_record.sliceLevel2 = slice;
    m_record.sliceLevel = slice;
    return m_record.sliceLevel;
}

std::int32_t CBinalise::SetPosition(std::int32_t position) {
    m_record.position = position;
    return GetPosition();
}

int CBinalise::Binalize(CImageInfo* destination, CImageInfo* source) {
    const int result = m_binalize(destination ? destination->GetInfo() : nullptr,
                                  source ? source->GetInfo() : nullptr, &m_record);
    CheckError();
    return result;
}

// --- Gamma ------------------------------------------------------------------------------------

CGamma::CGamma(int bps, const std::uint8_t* table0, const std::uint8_t* table1,
               const std::uint8_t* table2, int length0)
    : m_record(Sized<GammaParam>()) {
    TraceConstructed();
    m_entries = bps == 12 ? 4096 : bps == 16 ? 65536 : 256;
    m_gamma = Bind<decltype(m_gamma)>(bps == 12 || bps == 16 ? "GammaFunc16Ex" : "GammaFuncEx");
    m_getGammaData = Bind<decltype(m_getGammaData)>("GetGammaData");
    SetTable0(table0 ? table0 : kLinear, length0);
    SetTable1(table1 ? table1 : kLinear, 256);
    SetTable2(table2 ? table2 : kLinear, 256);
}

void CGamma::SetTable(int index, const std::uint8_t* data, int length) {
    if (!data) return;
    auto& table = m_tables[index];
    if (!table) table.reset(new std::uint8_t[m_entries]);
    const auto entries = static_cast<std::size_t>(m_entries);
    if (data != kLinear && length == m_entries) {
        std::memcpy(table.get(), data, entries);
    } else if (data != kLinear && length == 256 && m_entries > 256) {
        // Each value of a 256-entry table stands for entries / 256 values in a row.
        const std::size_t repeat = entries / 256;
        for (std::size_t i = 0; i < entries; ++i) table[i] = data[i / repeat];
    } else {
        for (std::size_t i = 0; i < entries; ++i) {
            table[i] = static_cast<std::uint8_t>((2 * i * (kMaxLevel - kMinLevel) + entries - 1) /
                                                 (2 * entries - 2));
        }
    }
    const std::uint8_t* tables[3] = {m_tables[0].get(), m_tables[1].get(), m_tables[2].get()};
    m_record.table0 = tables[0];
    m_record.table1 = tables[1];
    m_record.table2 = tables[2];
}

const std::uint8_t* CGamma::SetGammaTable(const std::uint8_t* data) {
    SetTable0(data, 256);
    return m_tables[0].get();
}

void CGamma::AddLevel(int n) {
    for (auto& table : m_tables) {
        for (int i = 0; table && i < m_entries; ++i) {
            table[i] = static_cast<std::uint8_t>(std::clamp(table[i] + n, kMinLevel, kMaxLevel));
        }
    }
}

void CGamma::Complement() {
    for (auto& table : m_tables) {
        for (int i = 0; table && i < m_entries; ++i)
            table[i] = static_cast<std::uint8_t>(~table[i]);
    }
}

void CGamma::ComputeTables(int bitsPerPixel, int mode, int brightness, int contrast,
                           bool negative) {
    constexpr int kNegative = 0x10000;  // above the brightness's low 16 bits
    for (auto& table : m_tables) {
        if (table)
            m_getGammaData(table.get(), m_entries, bitsPerPixel, mode,
                           negative ? brightness + kNegative : brightness, contrast);
    }
}

int CGamma::Run(CImageInfo* destination, CImageInfo* source) {
    return m_gamma(destination ? destination->GetInfo() : nullptr,
                   source ? source->GetInfo() : nullptr, &m_record);
}

// --- Single functions -------------------------------------------------------------------------

CClipImage::CClipImage() : m_record(Sized<ClipParam>()) {
    TraceConstructed();
    m_clip = Bind<decltype(m_clip)>("ClipView");
}

void CClipImage::SetOrigin(int x, int y) {
    m_record.dstX = x;
    m_record.dstY = y;
}

std::int32_t* CClipImage::SetRect(int x, int y, int width, int height) {
    m_record.srcX = x;
    m_record.srcY = y;
    m_record.srcWidth = width;
    m_record.srcHeight = height;
    return &m_record.srcX;
}

int CClipImage::Run(CImageInfo* destination, CImageInfo* source) {
    const int result = m_clip(destination ? destination->GetInfo() : nullptr,
                              source ? source->GetInfo() : nullptr, &m_record);
    CheckError();
    return result;
}

CToGrayFilter::CToGrayFilter(int) : m_record(Sized<ToGrayParam>()) {
    TraceConstructed();
    m_toGray = Bind<decltype(m_toGray)>("ToGrayRect");
}

int CToGrayFilter::Run(CImageInfo* destination, CImageInfo* source) {
    const int result = m_toGray(destination ? destination->GetInfo() : nullptr,
                                source ? source->GetInfo() : nullptr, &m_record);
    CheckError();
    return result;
}

CNPJudge::CNPJudge() : m_record(Sized<NegaPosiParam>()) {
    TraceConstructed();
    m_judge = Bind<decltype(m_judge)>("NegaPosiJudge");
}

bool CNPJudge::Judge(const CHistogram& histogram) {
    m_record.counts = histogram.GetTable();
    m_record.bins = static_cast<std::int32_t>(histogram.GetCount());
    return m_judge(&m_record) != 1;
}

CAutoExposure::CAutoExposure() : m_record(Sized<AutoExposureParam>()) {
    TraceConstructed();
    m_compute = Bind<decltype(m_compute)>("Hist2Brightness");
}

int CAutoExposure::Compute(const CHistogram& histogram) {
    m_record.counts = histogram.GetTable();
    m_record.bins = static_cast<std::int32_t>(histogram.GetCount());
    return m_compute(&m_record);
}

}  // namespace vlm
