// The banded filters of the library: edge emphasis, median, averaging, the 1-bit clean-ups,
// binarisation and gamma.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Records.h"
#include "imaging/BandFilter.h"
#include "imaging/Binarize.h"
#include "imaging/TextBinarize.h"

namespace vlmip {
namespace {

using qx::imaging::BandFilter;
using qx::imaging::ImageRef;
using qx::imaging::Neighbourhood;

enum class Phase { Start, Cont, Finish, Whole };

struct BandState : HandleState {
    BandState(Neighbourhood kind, int parameter) : filter(kind, parameter) {}
    BandFilter filter;
};

bool SameFormat(const ImageRef& a, const ImageRef& b) {
    return a.width == b.width && a.bps == b.bps && a.spp == b.spp && a.Planes() == b.Planes();
}

/// One band call of a neighbourhood filter whose record keeps its handle in `handle`. With no
/// destination (`allowQuery`), answers the lines the call would write.
template <typename Param>
int RunBand(Neighbourhood kind, int parameter, Phase phase, IMGINFO* dstInfo,
            const IMGINFO* srcInfo, Param* param, bool allowQuery = false) {
    if (!HasRecord(param, sizeof(Param))) return Fail(-1);
    const auto src = ReadImage(srcInfo);
    if (!src) return -1;
    auto& handles = Handles::Instance();
    BandState* state = handles.Find<BandState>(param->handle);
    if (phase == Phase::Cont && state == nullptr) phase = Phase::Start;
    if (phase == Phase::Finish && state == nullptr) phase = Phase::Whole;
    const bool first = phase == Phase::Start || phase == Phase::Whole;
    const bool last = phase == Phase::Finish || phase == Phase::Whole;

    BandState scratch(kind, parameter);
    BandState* use = first ? &scratch : state;
    const int lines = use->filter.OutputLines(src->height, first, last);
    if (dstInfo == nullptr) {
        return allowQuery ? lines : Fail(-1, kErrorBadImage);
    }
    const auto dst = ReadImage(dstInfo);
    if (!dst) return -1;
    if (src->height > 0 && (!SameFormat(*src, *dst) || dst->height < lines))
        return Fail(-1, kErrorBadImage);

    std::unique_ptr<BandState> fresh;
    if (phase == Phase::Start) {
        ReleaseHandle(param->handle);
        fresh = std::make_unique<BandState>(kind, parameter);
        use = fresh.get();
    }
    if (use->filter.Run(*src, *dst, first, last) < 0) return Fail(-1, kErrorBadImage);
    dstInfo->lHeight = static_cast<std::uint32_t>(lines);
    if (fresh) param->handle = handles.Add(std::move(fresh));
    if (phase == Phase::Finish) ReleaseHandle(param->handle);
    return 0;
}

int EdgeStrength(const EdgeParam* p) { return p ? (p->level & 0xFF) : 0; }

// --- binarisation ---

struct BinalizeState : HandleState {
    int width = -1;
    int planes = 0;
    std::vector<qx::imaging::ErrorDiffusion> diffusion;
    std::vector<qx::imaging::TextBinarizer> text;
};

int SliceOf(const BinalizeParam& p) { return p.sliceLevel > 0 ? std::min(p.sliceLevel, 255) : 128; }

/// The text options' slice for the text mode's level. The driver hands that mode its text
/// brightness unchanged, the control that the table output reads too: a higher level gives a
/// lighter page there, where a higher slice, of the text options as of the threshold, gives a
/// darker one.
int TextSliceOf(const BinalizeParam& p) { return 256 - SliceOf(p); }

/// The grey rows to binarise of line y: one per destination plane.
void GreyRows(const ImageRef& src, int y, int planes,
              std::vector<std::vector<std::uint8_t>>& rows) {
    rows.resize(planes);
    for (int p = 0; p < planes; ++p) {
        auto& row = rows[p];
        row.resize(src.width);
        if (src.spp == 1) {
            std::memcpy(row.data(), src.Row(y), src.width);
        } else if (src.order == qx::imaging::SampleOrder::Line) {
            if (planes == 3) {
                std::memcpy(row.data(), src.Row(y, p), src.width);
            } else {
                const std::uint8_t *r = src.Row(y, 0), *g = src.Row(y, 1), *b = src.Row(y, 2);
                for (int x = 0; x < src.width; ++x)
                    row[x] = static_cast<std::uint8_t>(qx::imaging::Luma(r[x], g[x], b[x]));
            }
        } else {
            const std::uint8_t* s = src.Row(y);
            for (int x = 0; x < src.width; ++x) {
                row[x] = planes == 3 ? s[3 * x + p]
                                     : static_cast<std::uint8_t>(
                                           qx::imaging::Luma(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
            }
        }
    }
}

BinalizeState& PageState(BinalizeParam& p, int width, int planes, int dpi) {
    auto& handles = Handles::Instance();
    auto* state = handles.Find<BinalizeState>(p.handle);
    if (state == nullptr) {
        p.handle = handles.Add(std::make_unique<BinalizeState>());
        state = handles.Find<BinalizeState>(p.handle);
    }
    if (state->width != width || state->planes != planes) {
        state->width = width;
        state->planes = planes;
        state->diffusion.assign(planes, qx::imaging::ErrorDiffusion(width));
        state->text.assign(planes,
                           qx::imaging::TextBinarizer(
                               width, qx::imaging::BinalizeTextOptions(TextSliceOf(p), dpi)));
    }
    return *state;
}

int Binalize(IMGINFO* dstInfo, const IMGINFO* srcInfo, BinalizeParam* param) {
    if (!HasRecord(param, sizeof(BinalizeParam))) return Fail(-1);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    if (src->bps != 8 || dst->bps != 1 || dst->width != src->width || dst->height < src->height ||
        (dst->spp == 3 && src->spp != 3)) {
        return Fail(-1, kErrorBadImage);
    }
    const int planes = dst->Planes();
    const int slice = SliceOf(*param);
    BinalizeState* state = nullptr;
    if (param->mode == kBinalizeDiffusion || param->mode == kBinalizeText) {
        state = &PageState(*param, src->width, planes, src->xResolution);
    }
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < src->height; ++y) {
        GreyRows(*src, y, planes, rows);
        for (int p = 0; p < planes; ++p) {
            std::uint8_t* out = dst->Row(y, p);
            if (param->mode == kBinalizeDiffusion) {
                state->diffusion[p].Row(rows[p].data(), slice, out);
            } else if (param->mode == kBinalizeText) {
                state->text[p].Row(rows[p].data(), out);
            } else {
                qx::imaging::ThresholdRow(rows[p].data(), src->width, slice, out);
            }
        }
    }
    param->position += src->height;
    dstInfo->lHeight = static_cast<std::uint32_t>(src->height);
    return 0;
}

// --- gamma ---

int ApplyGamma(IMGINFO* dstInfo, const IMGINFO* srcInfo, const GammaParam* param, bool wide) {
    if (!HasRecord(param, sizeof(GammaParam)) || param->table0 == nullptr) return Fail(-1);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    const bool depthOk = wide ? (src->bps == 12 || src->bps == 16) : src->bps == 8;
    if (!depthOk || dst->bps != 8 || dst->spp != src->spp || dst->Planes() != src->Planes() ||
        dst->width != src->width || dst->height < src->height) {
        return Fail(-1, kErrorBadImage);
    }
    const std::uint8_t* tables[3] = {param->table0, param->table1 ? param->table1 : param->table0,
                                     param->table2 ? param->table2 : param->table0};
    const int entries = src->bps == 16 ? 65536 : (src->bps == 12 ? 4096 : 256);
    std::vector<std::uint8_t> row;
    for (int y = 0; y < src->height; ++y) {
        for (int p = 0; p < src->Planes(); ++p) {
            const int channels = src->Channels();
            const int samples = src->width * channels;
            const std::uint8_t* in = src->Row(y, p);
            row.resize(samples);
            for (int i = 0; i < samples; ++i) {
                const int table = src->spp == 1 ? 0 : (src->Planes() == 3 ? p : i % 3);
                int value;
                if (wide) {
                    std::uint16_t v;
                    std::memcpy(&v, in + 2 * i, 2);
                    value = std::min<int>(v, entries - 1);
                } else {
                    value = in[i];
                }
                row[i] = tables[table][value];
            }
            std::memcpy(dst->Row(y, p), row.data(), samples);
        }
    }
    dstInfo->lHeight = static_cast<std::uint32_t>(src->height);
    return 0;
}

}  // namespace

}  // namespace vlmip

using namespace vlmip;

extern "C" {

std::uint32_t QX_CDECL IpGetLastError() { return LastError(); }

int QX_CDECL GammaFuncEx(IMGINFO* dst, const IMGINFO* src, const GammaParam* param) {
    return Entry(-1, [&] { return ApplyGamma(dst, src, param, false); });
}

int QX_CDECL GammaFunc16Ex(IMGINFO* dst, const IMGINFO* src, const GammaParam* param) {
    return Entry(-1, [&] { return ApplyGamma(dst, src, param, true); });
}

int QX_CDECL GetGammaData(std::uint8_t* table, int entries, int, int, int brightness,
                          int contrast) {
    return Entry(-1, [&] {
        if (table == nullptr || entries <= 0 || entries > 65536) return Fail(-1);
        const int offset = static_cast<std::int16_t>(brightness & 0xFFFF);
        const bool negative = ((static_cast<std::int64_t>(brightness) - offset) >> 16) != 0;
        // Callers pass a contrast level of 1 to 7 with 4 as neutral (0 means neutral as well);
        // each level doubles or halves the slope every second step.
        if (contrast <= 0) contrast = 4;
        const double slope = std::pow(2.0, (std::clamp(contrast, 1, 7) - 4) / 2.0);
        for (int i = 0; i < entries; ++i) {
            const double v = (table[i] - 128) * slope + 128 + offset;
            int level = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
            if (negative) level = 255 - level;
            table[i] = static_cast<std::uint8_t>(level);
        }
        return 0;
    });
}

#define QX_BAND_ENTRY(name, Param, kind, parameter, phase, query)                                  \
    int QX_CDECL name(IMGINFO* dst, const IMGINFO* src, Param* param) {                            \
        return Entry(-1, [&] { return RunBand(kind, parameter, phase, dst, src, param, query); }); \
    }

QX_BAND_ENTRY(EdgeFuncStartEx, EdgeParam, Neighbourhood::Sharpen, EdgeStrength(param), Phase::Start,
              false)
QX_BAND_ENTRY(EdgeFuncContEx, EdgeParam, Neighbourhood::Sharpen, EdgeStrength(param), Phase::Cont,
              false)
QX_BAND_ENTRY(EdgeFuncFinishEx, EdgeParam, Neighbourhood::Sharpen, EdgeStrength(param),
              Phase::Finish, false)
QX_BAND_ENTRY(EdgeFuncEx, EdgeParam, Neighbourhood::Sharpen, EdgeStrength(param), Phase::Whole,
              false)
QX_BAND_ENTRY(MedianFuncStart, MedianParam, Neighbourhood::Median, 0, Phase::Start, false)
QX_BAND_ENTRY(MedianFuncCont, MedianParam, Neighbourhood::Median, 0, Phase::Cont, false)
QX_BAND_ENTRY(MedianFuncFinish, MedianParam, Neighbourhood::Median, 0, Phase::Finish, false)
QX_BAND_ENTRY(MedianFunc, MedianParam, Neighbourhood::Median, 0, Phase::Whole, false)
QX_BAND_ENTRY(AvgFilterStart, AvgFilterParam,
              param && param->level ? Neighbourhood::Mean : Neighbourhood::Sharpen, 0, Phase::Start,
              false)
QX_BAND_ENTRY(AvgFilterCont, AvgFilterParam,
              param && param->level ? Neighbourhood::Mean : Neighbourhood::Sharpen, 0, Phase::Cont,
              false)
QX_BAND_ENTRY(AvgFilterEnd, AvgFilterParam,
              param && param->level ? Neighbourhood::Mean : Neighbourhood::Sharpen, 0,
              Phase::Finish, false)
QX_BAND_ENTRY(AvgFilter, AvgFilterParam,
              param && param->level ? Neighbourhood::Mean : Neighbourhood::Sharpen, 0, Phase::Whole,
              false)
QX_BAND_ENTRY(BinFilterStart, BinFilterParam, Neighbourhood::BinClean, param ? param->flags : 0,
              Phase::Start, false)
QX_BAND_ENTRY(BinFilterCont, BinFilterParam, Neighbourhood::BinClean, param ? param->flags : 0,
              Phase::Cont, false)
QX_BAND_ENTRY(BinFilterEnd, BinFilterParam, Neighbourhood::BinClean, param ? param->flags : 0,
              Phase::Finish, false)
QX_BAND_ENTRY(BinFilter, BinFilterParam, Neighbourhood::BinClean, param ? param->flags : 0,
              Phase::Whole, false)
QX_BAND_ENTRY(EraseDotStart, EraseDotParam, Neighbourhood::EraseDot, param ? param->inverted : 1,
              Phase::Start, true)
QX_BAND_ENTRY(EraseDotCont, EraseDotParam, Neighbourhood::EraseDot, param ? param->inverted : 1,
              Phase::Cont, true)
QX_BAND_ENTRY(EraseDotEnd, EraseDotParam, Neighbourhood::EraseDot, param ? param->inverted : 1,
              Phase::Finish, true)
QX_BAND_ENTRY(EraseDot, EraseDotParam, Neighbourhood::EraseDot, param ? param->inverted : 1,
              Phase::Whole, true)
#undef QX_BAND_ENTRY

#define QX_RELEASE_ENTRY(name, Param)                           \
    int QX_CDECL name(Param* param) {                           \
        return Entry(-1, [&] {                                  \
            if (param != nullptr) ReleaseHandle(param->handle); \
            return 0;                                           \
        });                                                     \
    }
QX_RELEASE_ENTRY(ReleaseEdgeFuncHandle, EdgeParam)
QX_RELEASE_ENTRY(ReleaseMedianFuncHandle, MedianParam)
QX_RELEASE_ENTRY(ReleaseAvgFilterHandle, AvgFilterParam)
QX_RELEASE_ENTRY(ReleaseBinFilterHandle, BinFilterParam)
QX_RELEASE_ENTRY(ReleaseEraseDotHandle, EraseDotParam)
#undef QX_RELEASE_ENTRY

int QX_CDECL CreateEdgeFuncHandle(EdgeParam* param) {
    return Entry(0, [&] {
        if (!HasRecord(param, sizeof(EdgeParam))) return Fail(0);
        ReleaseHandle(param->handle);
        param->handle = Handles::Instance().Add(
            std::make_unique<BandState>(Neighbourhood::Sharpen, EdgeStrength(param)));
        return static_cast<int>(param->handle);
    });
}

int QX_CDECL CreateMedianFuncHandle(MedianParam* param) {
    return Entry(0, [&] {
        if (!HasRecord(param, sizeof(MedianParam))) return Fail(0);
        ReleaseHandle(param->handle);
        param->handle =
            Handles::Instance().Add(std::make_unique<BandState>(Neighbourhood::Median, 0));
        return static_cast<int>(param->handle);
    });
}

int QX_CDECL BinalizeRectEx(IMGINFO* dst, const IMGINFO* src, BinalizeParam* param) {
    return Entry(-1, [&] { return Binalize(dst, src, param); });
}

int QX_CDECL CreateBinalizeHandle(BinalizeParam* param) {
    return Entry(0, [&] {
        if (!HasRecord(param, sizeof(BinalizeParam))) return Fail(0);
        ReleaseHandle(param->handle);
        param->handle = Handles::Instance().Add(std::make_unique<BinalizeState>());
        param->position = 0;
        return static_cast<int>(param->handle);
    });
}

int QX_CDECL ReleaseBinalizeHandle(BinalizeParam* param) {
    return Entry(-1, [&] {
        if (param == nullptr) return 0;
        ReleaseHandle(param->handle);
        param->position = 0;
        return 0;
    });
}

int QX_CDECL BrightnessToSlicelevel(int brightness) { return std::clamp(brightness, 1, 255); }

}  // extern "C"
