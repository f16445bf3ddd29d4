// The driver object: construction, destruction and the list of open drivers.

#include <algorithm>
#include <vector>

#include "VlmClassLib/Platform.h"
#include "common/SharedFiles.h"
#include "model/DriverLog.h"
#include "model/PageImageBuffer.h"
#include "model/SDKDriverC.h"
#include "tags/ModelTags.h"

namespace model {
namespace {

/// Every open model driver of the process, in the order they were made. Drivers are made and
/// deleted on the host thread; the timer procedure reads the list on that thread too.
std::vector<SDKDriverC*>& Drivers() {
    static std::vector<SDKDriverC*> drivers;
    return drivers;
}

}  // namespace

void DriverList::Add(SDKDriverC* driver) { Drivers().push_back(driver); }

bool DriverList::Remove(SDKDriverC* driver) {
    auto& drivers = Drivers();
    const auto found = std::find(drivers.begin(), drivers.end(), driver);
    if (found == drivers.end()) return false;
    WriteDriverLogF("drvrlst.cpp(63) : delete temp 0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(driver)));
    drivers.erase(found);
    return true;
}

bool DriverList::Contains(SDKDriverC* driver) {
    const auto& drivers = Drivers();
    return std::find(drivers.begin(), drivers.end(), driver) != drivers.end();
}

SDKDriverC* DriverList::FindByTimer(UINT_PTR timer) {
    for (SDKDriverC* driver : Drivers()) {
        if (driver->pM && driver->pM->m_uKeepAliveTimer == timer) return driver;
    }
    return nullptr;
}

SDKDriverC* DriverList::Newest() { return Drivers().empty() ? nullptr : Drivers().back(); }

std::int32_t DriverList::Count() { return static_cast<std::int32_t>(Drivers().size()); }

void DriverList::Clear() {
    for (SDKDriverC* driver : Drivers())
        WriteDriverLogF("drvrlst.cpp(27) : delete temp 0x%08x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(driver)));
    Drivers().clear();
}

SDKDriverC::SDKDriverC() {
    m_pTags = std::make_unique<tags::DriverTags>(*this);
    ::InitializeCriticalSection(&PanelRecordLock);
    ::InitializeCriticalSection(&m_FilterThreadLock);
    m_OpenDialogs.driver = this;
    SetThreadLogName("APPLI   ");
    pM = new DriverMembersC;
    DriverList::Add(this);
    pM->m_hVlmCtrl = vlm::LoadSharedLibrary("vlmctrl.dll", nullptr, 0);
    InstallExceptionHandler();
}

namespace {

/// Deletes a page buffer of the data block with its trace line, and forgets it.
void DeletePageBuffer(PageImageBufferC*& buffer, const char* trace) {
    if (!buffer) return;
    WriteDriverLogF(trace, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer)));
    delete buffer;
    buffer = nullptr;
}

}  // namespace

SDKDriverC::~SDKDriverC() {
    if (pM) {
        DeletePageBuffer(pM->m_pPageFrontImageBuffer,
                         "sdkdriverc.cpp(58) : delete pM->m_pPageFrontImageBuffer 0x%08x");
        DeletePageBuffer(pM->m_pPageBackImageBuffer,
                         "sdkdriverc.cpp(59) : delete pM->m_pPageBackImageBuffer 0x%08x");
    }
    DriverList::Remove(this);
    if (pM && pM->m_hVlmCtrl) ::FreeLibrary(pM->m_hVlmCtrl);
    ClearThreadLogName();
    if (pM) {
        WriteDriverLogF("sdkdriverc.cpp(67) : delete pM 0x%08x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pM)));
        delete pM;
        pM = nullptr;
    }
    if (m_hFilterThreadDup) ::CloseHandle(m_hFilterThreadDup);
    // Tag messages the filter thread parked for a window that never ended are ours to free: the
    // queue does not delete what is still linked in it.
    while (!m_qExtInfo.IsEmpty()) delete m_qExtInfo.GetBuffer(sdk::kWaitForever, nullptr, 0);
    ::DeleteCriticalSection(&m_FilterThreadLock);
    ::DeleteCriticalSection(&PanelRecordLock);
    m_pTags.reset();
    // The page buffers and the model's block gave their images back to the kept store only now:
    // the store goes after them, so that a host that unloads the driver gets that memory back.
    vlm::ReleaseKeptPages();
}

std::uint32_t SDKDriverC::GetSpreadSizeMode(bool& feeder, bool& flatbed, bool checkSpread) {
    const std::uint32_t bits = m_Caps.m_dwFeederCaps;
    feeder = (bits & 0x4) != 0;
    flatbed = (bits & 0x1) != 0;
    if (checkSpread && m_bStarted && m_bDeviceInit && m_pTags &&
        m_pTags->m_TagSpreadSize.GetLong(0) != 0)
        flatbed = false;
    return bits;
}

}  // namespace model
