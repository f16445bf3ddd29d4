#include "CFilter/Engines.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/Platform.h"
#include "common/Interaction.h"

#include <string>

namespace vlm {
namespace {

// Whether `bytes` bytes from `address` can be read (or written) in this process.
bool Accessible(const void* address, std::size_t bytes, bool write) {
    const auto* p = static_cast<const std::uint8_t*>(address);
    const std::uint8_t* end = p + bytes;
    while (p < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (!::VirtualQuery(p, &info, sizeof info) || info.State != MEM_COMMIT) return false;
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        const DWORD writable =
            PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(info.Protect & (write ? writable : readable)) || (info.Protect & PAGE_GUARD))
            return false;
        p = static_cast<const std::uint8_t*>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

unsigned Address(const void* p) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

// --- Advanced binarisation --------------------------------------------------------------------

CAdvBinarize::CAdvBinarize() : CFilter("advbin32.dll") {
    TraceConstructed();
    m_startJob = Bind<decltype(m_startJob)>("StartADVBJOB32");
    m_setParameters = Bind<decltype(m_setParameters)>("SetADVBParameter32");
    m_binarize = Bind<decltype(m_binarize)>("ADVBBinarize32");
    m_endJob = Bind<decltype(m_endJob)>("EndADVBJOB32");
    GetProc("ADVBVersion32", true);

    // The engine shows an icon window of its own, which the driver keeps out of sight.
    if (HWND icon = ::FindWindowW(advbin::kWindowClass, advbin::kWindowTitle)) {
        ::ShowWindow(icon, SW_HIDE);
    } else {
        char reason[512];
        SystemErrorText(::GetLastError(), reason, sizeof reason);
        const std::wstring text(reason, reason + std::char_traits<char>::length(reason));
        qx::ShowMessageBox(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONINFORMATION);
    }
    m_parameters = AdvbParameters{8, {1, 1, 1, 1}, 0, 0.1f, 1.5f, 21.0f, 245, 25, {64, 64}};
}

CAdvBinarize::~CAdvBinarize() {
    EndJob();
    TraceDestroyed();
}

std::int32_t CAdvBinarize::StartJob() {
    if (!m_bStarted) {
        const std::int32_t job = m_startJob();
        if (job == 0) return 0;
        m_job = job;
        m_bStarted = 1;
        m_setParameters(m_job, &m_parameters);
    }
    return m_job;
}

int CAdvBinarize::Binarize(CImageInfo* destination, CImageInfo* source) {
    // Without a job the engine would leave the page unfilled.
    if (!m_bStarted || !destination || !source) throw kErrSoftware;
    const AdvbImagePair images{source->Buffer(), destination->Buffer(), source->Width(),
                               source->Height()};
    return m_binarize(m_job, &images);
}

void CAdvBinarize::EndJob() {
    if (!m_bStarted) return;
    m_endJob(m_job);
    m_job = 0;
    m_bStarted = 0;
}

int CAdvBinarize::BinarizeInverted(CImageInfo* destination, CImageInfo* source) {
    const int result = Binarize(destination, source);
    destination->InvertBuffer();
    return result;
}

int CAdvBinarize::Start(CImageInfo* destination, CImageInfo* source) {
    StartJob();
    return BinarizeInverted(destination, source);
}

int CAdvBinarize::Cont(CImageInfo* destination, CImageInfo* source) {
    return BinarizeInverted(destination, source);
}

int CAdvBinarize::Finish(CImageInfo* destination, CImageInfo* source) {
    const int result = BinarizeInverted(destination, source);
    EndJob();
    return result;
}

int CAdvBinarize::Run(CImageInfo* destination, CImageInfo* source) {
    StartJob();
    const int result = BinarizeInverted(destination, source);
    EndJob();
    return result;
}

// --- Table binarisation -----------------------------------------------------------------------

CTableOutEx::CTableOutEx() : CEveryBandFilter("ToneMap_Ex.dll") {
    TraceConstructed();
    m_table = Bind<decltype(m_table)>("Table_Bina_Ex");
}

int CTableOutEx::TableOut(CImageInfo* destination, CImageInfo* source) {
    if (!destination || !source) return 0;
    const TableBinaSource from{source->Buffer(), source->Sync(),  source->Height(), 0, 0,
                               source->Width(),  source->Height()};
    const TableBinaDestination to{destination->Buffer(),
                                  static_cast<std::int32_t>(destination->BufferSize()),
                                  destination->LineBytes()};
    DebugAssert(from.pAddr != nullptr, "src.pAddr != NULL");
    DebugAssert(from.nScanWidth % 4 == 0, "(src.nScanWidth % 4) == 0");
    DebugAssert(to.pAddr != nullptr, "dst.pAddr != NULL");
    if (DriverLogOn()) {
        const std::size_t sourceBytes =
            static_cast<std::size_t>(from.nScanWidth) * static_cast<std::size_t>(from.nLines);
        DriverLogLine("CTableOutEx parameters:");
        DriverLogF("Source address=0x%08x", Address(from.pAddr));
        DriverLogF("  width=%d  sync=%d  length=%d", from.nWidth, from.nScanWidth, from.nLines);
        DriverLogF("  IsBadReadPtr()=%d", Accessible(from.pAddr, sourceBytes, false) ? 0 : 1);
        DriverLogF("Destination address=0x%08x", Address(to.pAddr));
        DriverLogF("  sync=%d  size=%d", to.nScanWidth, to.nSize);
        DriverLogF("  IsBadWritePtr()=%d",
                   Accessible(to.pAddr, static_cast<std::size_t>(to.nSize), true) ? 0 : 1);
        DriverLogF("Brightness=%d", m_brightness);
    }
    const int result = m_table(from, to, m_brightness);
    DriverLogF("CTableOutEx return %d", result);
    if (result == 1) {
        destination->SetInvert(1);
        DriverLogLine("CTableOutEx Reverse() complete.");
    }
    return result;
}

// --- Slant removal ----------------------------------------------------------------------------

CRemSlant::CRemSlant() : CFilter("unskew.dll") {
    TraceConstructed();
    m_remove = Bind<decltype(m_remove)>("usk_remove");
    m_getSlant = Bind<decltype(m_getSlant)>("get_slant");
    m_getWidth = Bind<decltype(m_getWidth)>("usk_getwidth");
    m_getHeight = Bind<decltype(m_getHeight)>("usk_getheight");
    m_modeset = Bind<decltype(m_modeset)>("usk_modeset");
    m_getInfo = Bind<decltype(m_getInfo)>("usk_getinfo");
}

int CRemSlant::SetMode(const CImageInfo& image, bool flag) {
    m_modeResult = m_modeset(-1);
    int mode = image.Spp() == 1 && image.Bps() == 1 ? unskew::kModeBinary : unskew::kModeMulti;
    if (flag) mode += unskew::kModeOption;
    m_modeResult = m_modeset(mode);
    return m_modeResult;
}

int CRemSlant::Remove(CImageInfo* destination, CImageInfo* source) {
    if (!destination || !source) return 0;
    int depth = source->BitsPerPixel();
    if (depth == 24 && source->RGBOrder() == static_cast<int>(LINE_ORDER))
        depth = unskew::kDepthPlanar24;
    const int result = m_remove(source->Buffer(), destination->Buffer(), source->LineBytes(),
                                source->Width(), source->Height(), depth, kLevel);
    m_getInfo(&m_info);
    return result;
}

// --- Free rotation ----------------------------------------------------------------------------

CImgRot::CImgRot() : CFilter("pgturn.dll") {
    TraceConstructed();
    m_rotate1 = Bind<decltype(m_rotate1)>("free_rotate1s");
    m_rotate8 = Bind<decltype(m_rotate8)>("free_rotate8s");
    m_rotate24 = Bind<decltype(m_rotate24)>("free_rotate24s");
}

double CImgRot::SetAngle(double angle) {
    if (angle != 0.0) m_angle = angle;
    return m_angle;
}

int CImgRot::Rotate(CImageInfo* destination, CImageInfo* source) {
    if (!destination || !source) return 0;
    decltype(m_rotate1) rotate = nullptr;
    switch (source->BitsPerPixel()) {
    case 1:
        rotate = m_rotate1;
        break;
    case 8:
        rotate = m_rotate8;
        break;
    case 24:
        rotate = m_rotate24;
        break;
    default:
        return 0;
    }
    auto record = [](CImageInfo& image) {
        return RotateImageRecord{image.Buffer(), image.LineBytes(), image.Width(), image.X(),
                                 image.Y(),      image.Width(),     image.Height()};
    };
    const RotateImageRecord from = record(*source);
    RotateImageRecord to = record(*destination);
    const RotateCentre fromCentre{source->Width() / 2, source->Height() / 2};
    const RotateCentre toCentre{destination->Width() / 2, destination->Height() / 2};
    return rotate(&from, &to, &fromCentre, &toCentre, m_angle);
}

}  // namespace vlm
