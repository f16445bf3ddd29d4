// The virtual scanner library's entries and their forwarding calls.

#include "Mirva/VirtualScanLibrary.h"

namespace mirva {
namespace {

// Wraps the library's exported functions so that callers never handle a null function pointer.
// BindExports looks the entries up by name, and each forwarding call tests its own pointer before
// using it. Without an entry the three command calls answer -4523, because 0 would read as success
// there, while the other calls with a result answer 0 and the setters without one do nothing.
constexpr int kUnknown = -4523;

}  // namespace

// Looks the names up only while no entry is set, so a repeated call merely reports the present
// state. The result is true only when all entries are there: if a single name is not found the
// answer is false, although the found ones stay set.
bool CVirtualScanLibrary::BindExports() {
    if (!m_pExecWrite && !m_pExecRead && !m_pExecNone && !m_pCreateVirtualScan &&
        !m_pSetDriverInformation && !m_pDestroyVirtualScan && !m_pSetSenseData &&
        !m_pGetSenseData && !m_pSetNotifyErrorInfo && !m_pSetSimulationMode &&
        !m_pIsSimulationMode) {
        m_pExecWrite = Bind<decltype(m_pExecWrite)>("ExecWrite");
        m_pExecRead = Bind<decltype(m_pExecRead)>("ExecRead");
        m_pExecNone = Bind<decltype(m_pExecNone)>("ExecNone");
        m_pCreateVirtualScan = Bind<decltype(m_pCreateVirtualScan)>("CreateVirtualScan");
        m_pSetDriverInformation = Bind<decltype(m_pSetDriverInformation)>("SetDriverInformation");
        m_pDestroyVirtualScan = Bind<decltype(m_pDestroyVirtualScan)>("DestroyVirtualScan");
        m_pSetSenseData = Bind<decltype(m_pSetSenseData)>("SetSenseData");
        m_pGetSenseData = Bind<decltype(m_pGetSenseData)>("GetSenseData");
        m_pSetNotifyErrorInfo = Bind<decltype(m_pSetNotifyErrorInfo)>("SetNotifyErrorInfo");
        m_pSetSimulationMode = Bind<decltype(m_pSetSimulationMode)>("SetSimulationMode");
        m_pIsSimulationMode = Bind<decltype(m_pIsSimulationMode)>("IsSimulationMode");
    }
    return m_pExecWrite && m_pExecRead && m_pExecNone && m_pCreateVirtualScan &&
           m_pSetDriverInformation && m_pDestroyVirtualScan && m_pSetSenseData && m_pGetSenseData &&
           m_pSetNotifyErrorInfo && m_pSetSimulationMode && m_pIsSimulationMode;
}

int CVirtualScanLibrary::ExecWrite(const BYTE* cdb, const void* data, DWORD length) {
    return m_pExecWrite ? m_pExecWrite(cdb, data, length) : kUnknown;
}

int CVirtualScanLibrary::ExecRead(const BYTE* cdb, void* buffer, DWORD length) {
    return m_pExecRead ? m_pExecRead(cdb, buffer, length) : kUnknown;
}

int CVirtualScanLibrary::ExecNone(const BYTE* cdb, int length) {
    return m_pExecNone ? m_pExecNone(cdb, length) : kUnknown;
}

int CVirtualScanLibrary::SetSenseData(const BYTE* sense, int length) {
    return m_pSetSenseData ? m_pSetSenseData(sense, length) : 0;
}

int CVirtualScanLibrary::GetSenseData(BYTE* sense, int length) {
    return m_pGetSenseData ? m_pGetSenseData(sense, length) : 0;
}

// An unbound entry gives 0, which LoadVirtualScanner treats as a failed creation.
int CVirtualScanLibrary::CreateVirtualScan() {
    return m_pCreateVirtualScan ? m_pCreateVirtualScan() : 0;
}

int CVirtualScanLibrary::DestroyVirtualScan() {
    return m_pDestroyVirtualScan ? m_pDestroyVirtualScan() : 0;
}

// A null record is refused here with 0, the same answer as for an unbound entry, and never reaches
// the library.
int CVirtualScanLibrary::SetDriverInformation(const DriverInformation* record) {
    if (!record || !m_pSetDriverInformation) return 0;
    return m_pSetDriverInformation(record);
}

void CVirtualScanLibrary::SetNotifyErrorInfo(ErrorProc proc, void* user) {
    if (m_pSetNotifyErrorInfo) m_pSetNotifyErrorInfo(proc, user);
}

void CVirtualScanLibrary::SetSimulationMode(int mode) {
    if (m_pSetSimulationMode) m_pSetSimulationMode(mode);
}

int CVirtualScanLibrary::IsSimulationMode() {
    return m_pIsSimulationMode ? m_pIsSimulationMode() : 0;
}

}  // namespace mirva
