// The driver object's construction, destruction and the services that other parts call.

#include "sdk/Driver.h"

#include <vector>

#include "sdk/Errors.h"
#include "sdk/Trace.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace sdk {

SDKDriverBaseC::SDKDriverBaseC() {
    SDK_TRACE(kTraceDefault, "SDKDriverBaseC init");
    SDKDevC::SetDriver(this);
    m_szModule = GetModuleBaseName();
    for (char& c : m_szModule) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

SDKDriverBaseC::~SDKDriverBaseC() {
    // A message still held for the host, and anything left in the queues, goes with the driver.
    delete m_Scan.m_pCurMsg;
    for (SDKQueueC* queue :
         {static_cast<SDKQueueC*>(&m_DriverQueue), static_cast<SDKQueueC*>(&m_FilterOutQueue),
          static_cast<SDKQueueC*>(&m_CustomOutQueue), &m_ExtraQueue}) {
        while (!queue->IsEmpty()) delete queue->GetBuffer(kWaitForever, nullptr, 0);
    }
    SDK_TRACE(kTraceDefault, "SDKDriverBaseC destroyed");
}

std::string SDKDriverBaseC::GetModuleBaseName() {
    char path[MAX_PATH + 1] = {};
    const DWORD length =
        ::GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) throw PIX_ERR_SOFTWARE;
    // Backwards to the folder; every dot met on the way ends the name there.
    std::size_t end = length;
    std::size_t start = length;
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' &&
           path[start - 1] != ':') {
        --start;
        if (path[start] == '.') end = start;
    }
    return std::string(path + start, path + end);
}

std::string SDKDriverBaseC::GetSettingsSection() {
    std::string section = GetModuleBaseName() + "-";
    if (SDKTagBaseC* id = FindTagByID(kTagScannerID); id && id->HasValues())
        section += id->GetAscii();
    return section;
}

SDKDriverBaseC::SDKLocaleScopeC::SDKLocaleScopeC(SDKDriverBaseC& driver) : m_driver(driver) {
    if (m_driver.m_nLocaleDepth++ == 0) QdSelectContext(m_driver.m_szModule.c_str());
}

SDKDriverBaseC::SDKLocaleScopeC::~SDKLocaleScopeC() {
    if (--m_driver.m_nLocaleDepth == 0) QdSelectContext(nullptr);
}

std::string SDKDriverBaseC::Localize(const std::string& text) {
    SDKLocaleScopeC scope(*this);
    std::int32_t size = 0;
    void* handle = QdFindTranslation(text.c_str(), &size);
    if (!handle || size <= 0) {
        const std::size_t shown = size > 0 ? static_cast<std::size_t>(size) : text.size();
        return text.substr(0, std::min(shown, text.size()));
    }
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    QdCopyTranslation(handle, buffer.data(), size);
    buffer.back() = '\0';
    return buffer.data();
}

bool SDKDriverBaseC::IsPaletteImage() {
    const SDKFormatCapabilities& f = m_Caps.m_Format;
    if (!(f.m_bPalette4 || f.m_bPalette8) || !(f.m_dwPaletteFlags & 0x1)) return false;
    return m_Std.pPhotoMetric && m_Std.pPhotoMetric->GetLong(0) == 3;
}

bool SDKDriverBaseC::IsImageType(std::int32_t kind) {
    const std::int32_t spp = m_Std.pSamplesPerPixel ? m_Std.pSamplesPerPixel->GetLong(0) : 1;
    const std::int32_t bps = m_Std.pBitsPerSample ? m_Std.pBitsPerSample->GetLong(0) : 1;
    switch (kind) {
    case 0:
        return spp == 1 && bps == 1;
    case 1:
        return spp == 1 && bps >= 1 && !IsPaletteImage();
    case 2:
        return spp == 3 || (spp == 1 && IsPaletteImage());
    default:
        return false;
    }
}

std::int32_t SDKDriverBaseC::GetImageType() {
    const std::int32_t spp = m_Std.pSamplesPerPixel ? m_Std.pSamplesPerPixel->GetLong(0) : 1;
    const std::int32_t bps = m_Std.pBitsPerSample ? m_Std.pBitsPerSample->GetLong(0) : 1;
    if (spp == 3) return 2;
    if (bps < 2) return 0;
    return IsPaletteImage() ? 2 : 1;
}

std::int32_t SDKDriverBaseC::GetRotationCode() {
    const std::int32_t s = m_Std.pScanOrientation ? m_Std.pScanOrientation->GetLong(0) : 1;
    const std::int32_t d = m_Std.pDataOrientation ? m_Std.pDataOrientation->GetLong(0) : 1;
    return ((d - s) & 3) + 1;
}

void SDKDriverBaseC::ResetScanArea() {
    for (SDKTagBaseC* tag : {m_Std.pXPositionInch, m_Std.pYPositionInch, m_Std.pImageWidthInch,
                             m_Std.pImageLengthInch}) {
        if (tag) tag->SetDefault();
    }
}

void SDKDriverBaseC::ResetWindow() {
    if (m_pWindow && m_pWindow->HasValues() && m_pWindow->GetTagID() == kTagWindow) {
        m_pWindow->SetLong(0, 0);
    }
}

void SDKDriverBaseC::SetScanCancel() {
    m_bCancel = true;
    SDK_TRACE(kTraceScanApp, "SetScanCancel called");
}

void SDKDriverBaseC::SetScanStop() {
    m_bStop = true;
    SDK_TRACE(kTraceScanApp, "SetScanStop called with current state == %d", m_Scan.m_iScanState);
}

void SDKDriverBaseC::OnScanThreadStart() {
    if (m_Scan.m_hScanStarted) ::SetEvent(m_Scan.m_hScanStarted);
}

SDKModelEntry* SDKDriverBaseC::GetModelTable() {
    // Every driver that runs a scanner brings its own table; the bare framework has none.
    throw PIX_ERR_SOFTWARE;
}

// The parts below arrive with the settings dialogs and the model driver.

}  // namespace sdk
