#pragma once
// Wrappers of the maker's engines outside vlmip.dll: advanced binarisation, table binarisation,
// slant removal and free rotation. None runs an error query after its calls.

#include "CFilter/Filter.h"

#include "advbin/advbin32.h"
#include "pgturn/pgturn.h"
#include "tonemap/ToneMap_Ex.h"
#include "unskew/unskew.h"

#include <cstdint>

namespace vlm {

class CAdvBinarize : public CFilter {
public:
    CAdvBinarize();
    ~CAdvBinarize() override;
    const char* GetClassName() const override { return "CAdvBinarize"; }

    /// The engine's job for this page; 0 when the engine gives none.
    std::int32_t StartJob();
    /// Binarises into the destination; -4433 without a job.
    int Binarize(CImageInfo* destination, CImageInfo* source);
    void EndJob();
    int Start(CImageInfo* destination, CImageInfo* source) override;
    int Cont(CImageInfo* destination, CImageInfo* source) override;
    int Finish(CImageInfo* destination, CImageInfo* source) override;
    int Run(CImageInfo* destination, CImageInfo* source) override;
    /// The engine answers a negative number when it could not binarise.
    bool MadeNoImage(int answer) const override { return answer < 0; }

    /// Filled for the page by the model driver before the first call; passed on unchanged.
    AdvbParameters& GetParameters() { return m_parameters; }

private:
    int BinarizeInverted(CImageInfo* destination, CImageInfo* source);

    std::int32_t m_job = 0;
    std::uint8_t m_bStarted = 0;
    AdvbParameters m_parameters{};
    decltype(&StartADVBJOB32) m_startJob = nullptr;
    decltype(&SetADVBParameter32) m_setParameters = nullptr;
    decltype(&ADVBBinarize32) m_binarize = nullptr;
    decltype(&EndADVBJOB32) m_endJob = nullptr;
};

class CTableOutEx : public CEveryBandFilter {
public:
    CTableOutEx();
    ~CTableOutEx() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CTableOutEx"; }
    void SetBrightness(int n) { m_brightness = n; }
    /// The library's answer; 1 leaves the destination in the inverted sense.
    int TableOut(CImageInfo* destination, CImageInfo* source);
    /// The table output answers 0 when it wrote no page.
    bool MadeNoImage(int answer) const override { return answer == 0; }

private:
    int EachBand(CImageInfo* destination, CImageInfo* source) override {
        return TableOut(destination, source);
    }

    std::int32_t m_brightness = 0;
    decltype(&Table_Bina_Ex) m_table = nullptr;
};

class CRemSlant : public CFilter {
public:
    CRemSlant();
    ~CRemSlant() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CRemSlant"; }
    /// `flag` is the model driver's slant option.
    int SetMode(const CImageInfo& image, bool flag);
    int Remove(CImageInfo* destination, CImageInfo* source);
    int GetWidth() { return m_getWidth(); }
    int GetHeight() { return m_getHeight(); }
    double GetSlant() { return m_getSlant(); }
    const UnskewInfo& GetInfo() const { return m_info; }

private:
    static constexpr int kLevel = 128;
    int m_modeResult = 0;
    UnskewInfo m_info{};
    decltype(&usk_remove) m_remove = nullptr;
    decltype(&get_slant) m_getSlant = nullptr;
    decltype(&usk_getwidth) m_getWidth = nullptr;
    decltype(&usk_getheight) m_getHeight = nullptr;
    decltype(&usk_modeset) m_modeset = nullptr;
    decltype(&usk_getinfo) m_getInfo = nullptr;
};

class CImgRot : public CFilter {
public:
    CImgRot();
    ~CImgRot() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CImgRot"; }
    /// Keeps `angle` (degrees) unless it is 0.0; answers the kept angle.
    double SetAngle(double angle);
    /// 0 without a call for depths other than 1, 8 and 24 bits per pixel.
    int Rotate(CImageInfo* destination, CImageInfo* source);

private:
    double m_angle = 0.0;
    decltype(&free_rotate1s) m_rotate1 = nullptr;
    decltype(&free_rotate8s) m_rotate8 = nullptr;
    decltype(&free_rotate24s) m_rotate24 = nullptr;
};

}  // namespace vlm
