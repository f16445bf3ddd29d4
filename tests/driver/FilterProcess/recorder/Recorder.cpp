// A stand-in for every image library that records each call. The test loads it under the names of
// the real libraries through the shared-files registry values.

#include "Recorder.h"

#include "advbin/advbin32.h"
#include "bmpops/BmpOps.h"
#include "jpgdc/VlmJpgDC.h"
#include "pgturn/pgturn.h"
#include "tonemap/ToneMap_Ex.h"
#include "txo/txo20.h"
#include "unskew/unskew.h"
#include "vlmip/vlmip.h"

#include <cstring>

namespace {

RecorderState g_state;

/// A null pointer that the compiler cannot see through.
void* Nowhere() {
    static void* volatile nowhere = nullptr;
    return nowhere;
}

std::uint32_t SizeWord(const void* record) {
    std::uint32_t size = 0;
    if (record) std::memcpy(&size, record, sizeof size);
    return size;
}

int Log(const char* name, const void* first = nullptr, const void* second = nullptr,
        const void* third = nullptr, std::int32_t value = 0) {
    if (g_state.count < 256) {
        RecordedCall& call = g_state.calls[g_state.count++];
        std::strncpy(call.name, name, sizeof call.name - 1);
        call.first = first;
        call.second = second;
        call.third = third;
        call.firstSize = SizeWord(first);
        call.secondSize = SizeWord(second);
        call.value = value;
    }
    return g_state.result;
}

// The decoder object: on each piece it reports the image, the output record and the piece itself.
class Decoder final : public IJpgDecoder {
public:
    int QX_STDCALL Release() override {
        Log("Decoder::Release");
        delete this;
        return 0;
    }
    int QX_STDCALL SetCallback(const JpgDCCallback* callback) override {
        m_callback = *callback;
        return Log("Decoder::SetCallback", nullptr, nullptr, nullptr, callback->mode);
    }
    int QX_STDCALL Reserved3() override { return 0; }
    int QX_STDCALL Reserved4() override { return 0; }
    int QX_STDCALL PutData(const void* data, std::uint32_t length) override {
        Log("Decoder::PutData", data, nullptr, nullptr, static_cast<std::int32_t>(length));
        IMGINFO info{};
        info.lSize = 52;
        info.lWidth = 8;
        info.lHeight = 8;
        if (int stop = m_callback.callback(m_callback.context, jpgdc::kEventImageInfo, &info, 52))
            return stop;
        m_output = info;
        if (int stop =
                m_callback.callback(m_callback.context, jpgdc::kEventOutputInfo, &m_output, 52))
            return stop;
        return m_callback.callback(m_callback.context, jpgdc::kEventData, const_cast<void*>(data),
                                   length);
    }
    IMGINFO m_output{};

private:
    JpgDCCallback m_callback{};
};

}  // namespace

extern "C" {

RecorderState* RecorderStateOf() { return &g_state; }

std::uint32_t QX_CDECL IpGetLastError() { return g_state.lastError; }

#define BAND_ENTRY(Name, Record)                                         \
    int QX_CDECL Name(IMGINFO* dst, const IMGINFO* src, Record* param) { \
        return Log(#Name, dst, src, param);                              \
    }
#define RELEASE_ENTRY(Name, Record) \
    int QX_CDECL Name(Record* param) { return Log(#Name, param); }

BAND_ENTRY(EdgeFuncStartEx, EdgeParam)
BAND_ENTRY(EdgeFuncContEx, EdgeParam)
BAND_ENTRY(EdgeFuncFinishEx, EdgeParam)
BAND_ENTRY(EdgeFuncEx, EdgeParam)
RELEASE_ENTRY(CreateEdgeFuncHandle, EdgeParam)
RELEASE_ENTRY(ReleaseEdgeFuncHandle, EdgeParam)
BAND_ENTRY(MedianFuncStart, MedianParam)
BAND_ENTRY(MedianFuncCont, MedianParam)
BAND_ENTRY(MedianFuncFinish, MedianParam)
BAND_ENTRY(MedianFunc, MedianParam)
RELEASE_ENTRY(CreateMedianFuncHandle, MedianParam)
RELEASE_ENTRY(ReleaseMedianFuncHandle, MedianParam)
BAND_ENTRY(AvgFilterStart, AvgFilterParam)
BAND_ENTRY(AvgFilterCont, AvgFilterParam)
BAND_ENTRY(AvgFilterEnd, AvgFilterParam)
BAND_ENTRY(AvgFilter, AvgFilterParam)
RELEASE_ENTRY(ReleaseAvgFilterHandle, AvgFilterParam)
BAND_ENTRY(BinFilterStart, BinFilterParam)
BAND_ENTRY(BinFilterCont, BinFilterParam)
BAND_ENTRY(BinFilterEnd, BinFilterParam)
BAND_ENTRY(BinFilter, BinFilterParam)
RELEASE_ENTRY(ReleaseBinFilterHandle, BinFilterParam)
BAND_ENTRY(EraseDotStart, EraseDotParam)
BAND_ENTRY(EraseDotCont, EraseDotParam)
BAND_ENTRY(EraseDotEnd, EraseDotParam)
BAND_ENTRY(EraseDot, EraseDotParam)
RELEASE_ENTRY(ReleaseEraseDotHandle, EraseDotParam)
BAND_ENTRY(BinalizeRectEx, BinalizeParam)
RELEASE_ENTRY(CreateBinalizeHandle, BinalizeParam)
RELEASE_ENTRY(ReleaseBinalizeHandle, BinalizeParam)
BAND_ENTRY(GammaFuncEx, const GammaParam)
BAND_ENTRY(GammaFunc16Ex, const GammaParam)
BAND_ENTRY(ClipView, ClipParam)
BAND_ENTRY(ToGrayRect, ToGrayParam)
RELEASE_ENTRY(NegaPosiJudge, NegaPosiParam)
RELEASE_ENTRY(Hist2Brightness, AutoExposureParam)
RELEASE_ENTRY(ReleaseOutline, OutlineParam)

int QX_CDECL BrightnessToSlicelevel(int brightness) {
    Log("BrightnessToSlicelevel", nullptr, nullptr, nullptr, brightness);
    return brightness / 2 + 1;
}

int QX_CDECL GetGammaData(std::uint8_t* table, int entries, int, int, int brightness, int) {
    return Log("GetGammaData", table, nullptr, nullptr, brightness + 0 * entries);
}

std::int32_t* QX_CDECL DetectWidth(const IMGINFO* image, DetectWidthParam* param) {
    Log("DetectWidth", image, param);
    if (g_state.detectFaults > 0) {
        --g_state.detectFaults;
        *static_cast<volatile std::int32_t*>(Nowhere()) = 1;
    }
    std::memcpy(&param->x, g_state.rect, sizeof g_state.rect);
    return &param->x;
}

std::int32_t* QX_CDECL DetectWaku(const IMGINFO* image, DetectWidthParam* param) {
    Log("DetectWaku", image, param);
    return nullptr;
}

int QX_CDECL DetectOutline(const IMGINFO* image, OutlineParam* param) {
    return Log("DetectOutline", image, param);
}
int QX_CDECL ImageMask(IMGINFO* image, OutlineParam* param) {
    return Log("ImageMask", image, param);
}
int QX_CDECL IsBlankPageEx2(const IMGINFO* image, BlankPageParam* param) {
    return Log("IsBlankPageEx2", image, param, nullptr, param->polarity);
}

int QX_CDECL OcrRecognizeDirection(const DirectionImage* image, std::int32_t* direction) {
    return Log("OcrRecognizeDirection", image, direction, nullptr, image->lineBytes);
}

int QX_CDECL ImgDeleteHole1(BmpImage* image, BmpImage*, const HoleOptions1* options) {
    return Log("ImgDeleteHole1", image, nullptr, options, options->whiteFill);
}

int QX_CDECL ImgDeleteHole2(BmpImage* image, BmpImage*, const BmpImage* reference,
                            const HoleOptions2* options) {
    return Log("ImgDeleteHole2", image, reference, options, image->width);
}

std::int32_t QX_CDECL StartADVBJOB32() {
    Log("StartADVBJOB32");
    // A positive answer asked of the stand-in means no job; a negative one, a failed binarisation.
    return g_state.result > 0 ? 0 : 77;
}
int QX_CDECL SetADVBParameter32(std::int32_t job, const AdvbParameters* parameters) {
    Log("SetADVBParameter32", parameters, nullptr, nullptr, job);
    return 0;
}
int QX_CDECL ADVBBinarize32(std::int32_t job, const AdvbImagePair* images) {
    Log("ADVBBinarize32", images, nullptr, nullptr, job);
    return g_state.result < 0 ? g_state.result : 0;
}
int QX_CDECL EndADVBJOB32(std::int32_t job) {
    Log("EndADVBJOB32", nullptr, nullptr, nullptr, job);
    return 0;
}
int QX_CDECL ADVBVersion32() { return 1; }

int QX_CDECL Table_Bina_Ex(TableBinaSource source, TableBinaDestination destination, int level) {
    return Log("Table_Bina_Ex", source.pAddr, destination.pAddr, nullptr, level);
}

int QX_CDECL usk_modeset(int mode) { return Log("usk_modeset", nullptr, nullptr, nullptr, mode); }
int QX_CDECL usk_remove(const std::uint8_t* src, std::uint8_t* dst, int, int, int, int depth, int) {
    return Log("usk_remove", dst, src, nullptr, depth);
}
int QX_CDECL usk_getinfo(UnskewInfo* info) { return Log("usk_getinfo", info); }
int QX_CDECL usk_getwidth() { return 11; }
int QX_CDECL usk_getheight() { return 12; }
double QX_CDECL get_slant() { return 1.5; }

int QX_CDECL free_rotate1s(const RotateImageRecord* src, RotateImageRecord* dst,
                           const RotateCentre*, const RotateCentre* dstCentre, double) {
    return Log("free_rotate1s", dst, src, nullptr, dstCentre->x);
}
int QX_CDECL free_rotate8s(const RotateImageRecord* src, RotateImageRecord* dst,
                           const RotateCentre*, const RotateCentre* dstCentre, double) {
    return Log("free_rotate8s", dst, src, nullptr, dstCentre->x);
}
int QX_CDECL free_rotate24s(const RotateImageRecord* src, RotateImageRecord* dst,
                            const RotateCentre*, const RotateCentre* dstCentre, double) {
    return Log("free_rotate24s", dst, src, nullptr, dstCentre->x);
}

IJpgDecoder* QX_CDECL CreateJpgDCClassObject() {
    Log("CreateJpgDCClassObject");
    return g_state.result == 0 ? new Decoder : nullptr;
}

}  // extern "C"
