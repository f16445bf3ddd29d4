#pragma once
// The driver's handle on the virtual scanner library: its eleven entries, bound once, and one
// forwarding call per entry that answers a harmless value while the entry is not bound.

#include <windows.h>

#include <cstdint>

#include "VlmClassLib/LibraryLoader.h"

namespace mirva {

/// The record that hands the library its way to the device (copied by the library).
struct DriverInformation {
    void* pExecWrite;
    void* pExecRead;
    void* pExecNone;
    void* pDriver;
    std::uint32_t dwMaxTransfer;
};
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(DriverInformation) == 20);
#endif

using ExecWriteProc = int(__stdcall*)(const BYTE* cdb, BYTE* data, DWORD length, void* driver);
using ExecReadProc = int(__stdcall*)(const BYTE* cdb, BYTE* buffer, DWORD length, void* driver);
using ExecNoneProc = int(__stdcall*)(const BYTE* cdb, int cdbLength, void* driver);
using ErrorProc = int(__stdcall*)(int code, void* user);

/// Results of the library.
inline constexpr int kVsUnsupported = -4996;
inline constexpr int kVsException = -4997;
inline constexpr int kVsNoBuffer = -4998;
inline constexpr int kVsCheckCondition = -4999;

class CVirtualScanLibrary : public vlm::CLibraryLoader {
public:
    /// The name shown in a complaint about a missing entry; the library is loaded by path.
    const char* GetLibraryName() const override { return "VlmVSTovik.dll"; }
    /// Binds the entries unless one is bound already; true when all eleven are.
    virtual bool BindExports();

    int ExecWrite(const BYTE* cdb, const void* data, DWORD length);
    int ExecRead(const BYTE* cdb, void* buffer, DWORD length);
    int ExecNone(const BYTE* cdb, int length);
    int SetSenseData(const BYTE* sense, int length);
    int GetSenseData(BYTE* sense, int length);
    int CreateVirtualScan();
    int DestroyVirtualScan();
    int SetDriverInformation(const DriverInformation* record);
    void SetNotifyErrorInfo(ErrorProc proc, void* user);
    void SetSimulationMode(int mode);
    int IsSimulationMode();

private:
    int(__stdcall* m_pExecWrite)(const BYTE*, const void*, DWORD) = nullptr;
    int(__stdcall* m_pExecRead)(const BYTE*, void*, DWORD) = nullptr;
    int(__stdcall* m_pExecNone)(const BYTE*, int) = nullptr;
    int(__stdcall* m_pSetSenseData)(const BYTE*, int) = nullptr;
    int(__stdcall* m_pGetSenseData)(BYTE*, int) = nullptr;
    int(__stdcall* m_pCreateVirtualScan)() = nullptr;
    int(__stdcall* m_pDestroyVirtualScan)() = nullptr;
    int(__stdcall* m_pSetDriverInformation)(const DriverInformation*) = nullptr;
    void(__stdcall* m_pSetNotifyErrorInfo)(ErrorProc, void*) = nullptr;
    void(__stdcall* m_pSetSimulationMode)(int) = nullptr;
    int(__stdcall* m_pIsSimulationMode)() = nullptr;
};

}  // namespace mirva
