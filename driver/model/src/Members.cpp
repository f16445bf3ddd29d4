// The model data block and the host program's record.

#include <cstring>
#include <memory>

#include "common/SharedFiles.h"
#include "VlmClassLib/VlmPanel.h"
#include "model/DriverMembers.h"
#include "model/PageImageBuffer.h"

namespace model {

DriverMembersC::DriverMembersC() {
    m_NoPageTimer.TimerSet(10000);
    m_ManualFeedPanelWait.TimerSet(10000);
    m_AppInfo.Load();
    auto front = std::make_unique<PageImageBufferC>();  // not lost if the second one fails
    m_pPageBackImageBuffer = new PageImageBufferC;
    m_pPageFrontImageBuffer = front.release();
}

DriverMembersC::~DriverMembersC() {
    if (m_pMessageLog) m_pMessageLog->Terminate();
    delete m_pPageFrontImageBuffer;
    delete m_pPageBackImageBuffer;
}

void HostAppInfo::Load() {
    std::memset(&record, 0, sizeof record);
    record.dwSize = sizeof record;
    record.dwReserved = 0;
    lResult = -1;
    HMODULE library = vlm::LoadSharedLibrary("vlmchkap.dll", nullptr, 0);
    if (!library) return;
    using GetInfoFn = std::int32_t(__stdcall*)(ApplicationInformation*);
    auto get = reinterpret_cast<GetInfoFn>(
        reinterpret_cast<void*>(::GetProcAddress(library, "GetApplicationInformationA")));
    if (get) lResult = get(&record);
    ::FreeLibrary(library);
}

const char* HostAppInfo::FileName() const {
    const char* slash = std::strrchr(record.szPath, '\\');
    return slash ? slash + 1 : record.szPath;
}

}  // namespace model
