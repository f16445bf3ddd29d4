#pragma once
// The page-rotation library PageTurn.dll: straightens a sheet by the four corners that the scanner
// measured and cuts it to the paper. Loaded when the object is made, freed when it goes.

#include "FilterProcess/FltPara.h"

#include "VlmClassLib/ImageInfo.h"
#include "pageturn/PageTurn.h"

#include <windows.h>

#include <memory>

namespace vlm::filter {

class FilterProcess;

class CImageRotate {
public:
    /// Loads the library; -4505 when it or one of its entries is missing.
    CImageRotate();
    ~CImageRotate();
    CImageRotate(const CImageRotate&) = delete;
    CImageRotate& operator=(const CImageRotate&) = delete;

    void Load();
    /// Takes the corners, the slant vector and the precision word, scaled from the record's
    /// resolution to `resolution`; `spread` 1 for the front side of a spread.
    bool SetInfo(const DeskewInfo& info, int resolution, int spread);
    /// The driver whose General key switches the dumps; null: no dumps.
    void SetDebugKey(FilterProcess* driver) { m_debug = driver; }

    /// Turns `image` into an image of its own size. 0: `image` is deleted and `result` holds the
    /// new one; otherwise `image` is untouched and `result` not written.
    int IpFunc(CImageInfo*& image, CImageInfo*& result);
    /// The same into an image of the paper's size.
    int IpFuncEx(CImageInfo*& image, CImageInfo*& result);

    /// The page-rotation library while it is loaded.
    HMODULE GetHandle() const { return m_hModule; }

private:
    int Rotate(CImageInfo*& image, CImageInfo*& result, bool paperSized);

    HMODULE m_hModule = nullptr;
    decltype(&fnPageTurn2) fnPageTurn2 = nullptr;
    decltype(&fnPageTurn3) fnPageTurn3 = nullptr;
    decltype(&fnGetPaperSize) fnGetPaperSize = nullptr;
    PageTurnRecord m_record{};
    FilterProcess* m_debug = nullptr;
    int m_spread = 0;
};

}  // namespace vlm::filter
