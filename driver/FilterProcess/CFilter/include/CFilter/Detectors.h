#pragma once
// Single questions about a whole page, asked of the maker's libraries: blank page, paper width,
// outline, text direction, and the removal of punch holes. None of them runs the library's error
// query; each answers what the library answered.

#include "CFilter/Filter.h"

#include "bmpops/BmpOps.h"
#include "txo/txo20.h"
#include "vlmip/vlmip.h"

#include <cstdint>

namespace vlm {

/// vlmip.dll, loaded when the object is made.
class CIpLibrary : public CLibraryLoader, public CFilterParamClient {
public:
    CIpLibrary();
    const char* GetLibraryName() const override { return "VLMIP.DLL"; }
};

class CIsBlankPage : public CIpLibrary {
public:
    CIsBlankPage(int level, int value, int polarity);
    bool UsesParamSet() const override { return true; }
    DefaultParamBlock* DefaultParams() override;
    std::int32_t GetParamKey() const override { return 5440; }
    /// The library's answer; its measure is then DarkPixels().
    int IsBlank(IMGINFO* image);
    std::int32_t DarkPixels() const { return m_record.darkPixels; }

private:
    BlankPageParam m_record{};
    decltype(&IsBlankPageEx2) m_isBlank = nullptr;
};

class CDetectWidth : public CIpLibrary {
public:
    /// `useWidth` chooses the width detection, else the frame detection.
    explicit CDetectWidth(bool useWidth);
    bool UsesParamSet() const override { return true; }
    DefaultParamBlock* DefaultParams() override;
    std::int32_t GetParamKey() const override { return 1403; }
    void SetDefaultRect(int x, int y, int width, int height) { m_default = {x, y, width, height}; }
    void SetMargins(int a, int b);
    void SetThreshold(int n) { m_record.threshold = n; }
    /// The library's rectangle pointer; the result takes the default where the library found no
    /// width or no height.
    std::int32_t* Detect(IMGINFO* image);
    void Inflate(int dx, int dy);
    void ClipTo(const ImageRect& bounds);
    const ImageRect& GetResult() const { return m_result; }

private:
    DetectWidthParam m_record{};
    ImageRect m_result{};
    ImageRect m_default{};
    decltype(&DetectWidth) m_detect = nullptr;
};

class CDetectOutline : public CIpLibrary {
public:
    CDetectOutline();
    ~CDetectOutline() override;
    void SetMargins(int a, int b);
    void SetLevelA(int n) { m_record.maskThreshold = n; }
    void SetLevelB(int n) { m_record.maskOffset = n; }
    /// True when the library answers 0.
    bool Detect(IMGINFO* image);
    /// Masks the page outside the found outline; only after a successful Detect.
    bool Mask(IMGINFO* image);

private:
    OutlineParam m_record{};
    decltype(&DetectOutline) m_detect = nullptr;
    decltype(&ImageMask) m_mask = nullptr;
    decltype(&ReleaseOutline) m_release = nullptr;
};

class CRecognizeDirection : public CLibraryLoader, public CFilterParamClient {
public:
    CRecognizeDirection();
    const char* GetLibraryName() const override { return "txo20.dll"; }
    bool UsesParamSet() const override { return true; }
    DefaultParamBlock* DefaultParams() override;
    std::int32_t GetParamKey() const override { return 1840; }
    /// A 1-bit page; `direction` is set to 0 before the call.
    int Recognize(const IMGINFO* image, std::int32_t* direction);

private:
    decltype(&OcrRecognizeDirection) m_recognize = nullptr;
};

class CDeleteHole : public CFilter {
public:
    CDeleteHole();
    CDeleteHole(int xResolution, int yResolution);
    ~CDeleteHole() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CDeleteHole"; }
    bool UsesParamSet() const override { return true; }
    DefaultParamBlock* DefaultParams() override;
    std::int32_t GetParamKey() const override { return 1891; }

    /// 0, or -1 when the reference is not 1-bit or the library failed.
    int DeleteHole2(CImageInfo* destination, CImageInfo* reference);
    int DeleteHole2Diffusion(CImageInfo* image, CImageInfo* second, CImageInfo* reference);
    int DeleteHole1(CImageInfo* image);
    int DeleteHole1Alt(CImageInfo* image);
    int Run(CImageInfo* destination, CImageInfo* source) override {
        return DeleteHole2(destination, source);
    }

    void SetParameter(std::int32_t value) { m_parameter = value; }

private:
    void BindEntries();
    BmpImage Describe(CImageInfo& image) const;
    int DeleteHole1With(CImageInfo* image, std::int32_t whiteFill);

    std::int32_t m_parameter = -1;
    int m_xResolution = 0;
    int m_yResolution = 0;
    decltype(&ImgDeleteHole1) m_hole1 = nullptr;
    decltype(&ImgDeleteHole2) m_hole2 = nullptr;
};

}  // namespace vlm
