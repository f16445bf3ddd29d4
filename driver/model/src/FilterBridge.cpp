// What the filter pipeline asks of the driver: its thread, its General key, its folders, its tag
// messages.

#include <windows.h>

#include <atomic>

#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "sdk/Errors.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/SharedFolder.h"

namespace model {

bool SDKDriverC::IsFilterThread() const {
    return m_dwCustomFilterThreadId != 0 && ::GetCurrentThreadId() == m_dwCustomFilterThreadId;
}

std::uint32_t SDKDriverC::GetGeneralDword(const char* name, std::uint32_t fallback) {
    return m_lpregGeneral ? m_lpregGeneral->GetDWORD(name, fallback) : fallback;
}

void SDKDriverC::SetGeneralDword(const char* name, std::uint32_t value) {
    if (m_lpregGeneral) m_lpregGeneral->SetDWORD(value, name);
}

std::string SDKDriverC::GetGeneralString(const char* name) {
    if (!m_lpregGeneral) return {};
    char text[MAX_PATH] = {};
    return m_lpregGeneral->GetString(name, text, sizeof text) ? text : "";
}

bool SDKDriverC::HasGeneralKey() { return m_lpregGeneral && m_lpregGeneral->GetHandle(); }

std::string SDKDriverC::GetTempFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(folder);
}

void SDKDriverC::WriteMemoryMap() {
    if (pM->m_pMessageLog) pM->m_pMessageLog->VMMap(nullptr, 0, 0);
}

int SDKDriverC::GetGomiEraseMode() {
    // The filters ask for every band: the setting is read once in the process, by its first asker.
    static std::atomic<bool> s_read{false};
    if (!s_read.exchange(true))
        pM->m_lGomiEraseModeDefault = PixProfileC::GetPixProfileInt(
            GetModuleBaseName().c_str(), "GomiEraseMode", pM->m_lGomiEraseModeDefault);
    return pM->m_lGomiEraseModeDefault;
}

std::int32_t SDKDriverC::GetTagValue(const char* name) {
    // The filter steps ask only for tags this driver has; another name is a fault in the caller.
    sdk::SDKTagBaseC* tag = name ? FindTagByName(name) : nullptr;
    if (!tag) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    return tag->GetLong(0);
}

std::string SDKDriverC::GetModelDataFolder() {
    std::string folder;
    if (!GetSharedFolder(SharedFolder::Maker, folder)) return {};
    return folder + GetModuleBaseName() + "\\";
}

}  // namespace model
