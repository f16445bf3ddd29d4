// The route of every command through the virtual scanner library: loading and binding it, the
// routed forms of the command layer, the callbacks through which the library reaches the device,
// and the mapping of its results to driver error codes.

#include <windows.h>

#include <string>

#include "Mirva/MirvaDriverC.h"
#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/SenseData.h"
#include "model/SharedFolder.h"

namespace mirva {
namespace {

// Carries the model's commands into the virtual scanner library and turns the library's answers
// into thrown driver codes. LoadVirtualScanner binds the library and hands it this driver with
// three callbacks; a routed Exec call goes into the library, and the callbacks run the library's
// own commands through the common raw forms. CheckError gives the library the sense data of a
// failed device command, and CheckVirtualScanResult asks the library for sense data when it
// reports a check condition. Whether commands are routed at all depends on the flag that
// UsedVirtualScanner sets.
constexpr int kNoMemory = -4500;
constexpr int kUnknown = -4523;
constexpr int kHardwareError = -4431;
constexpr int kShortRead = -4700;
constexpr int kLibraryMissing = -4702;
constexpr int kCheckCondition = -4561;

using model::SenseData;

/// Set while the diagnostic read of a hardware error runs, so that its own failure does not read
/// again; one for each path that can start it.
bool g_inSenseDiagnostic = false;
bool g_inResultDiagnostic = false;

// Runs the callable and turns a thrown int into a return value; a run that throws nothing gives 0.
// Only int is caught, so an exception of another type passes through.
template <typename Run>
int CatchCode(Run&& run) {
    try {
        run();
    } catch (int code) {
        return code;
    }
    return 0;
}

}  // namespace

bool MirvaDriverC::IsRouted() const { return pM->m_bUsedVirtualScanner && !IsNoDevice(); }

// The order matters: the entries must be bound before CreateVirtualScan can reach the library, and
// the driver record follows once the scan exists. A step that fails throws and leaves the later
// ones undone.
void MirvaDriverC::LoadVirtualScanner() {
    std::string folder;
    if (!model::GetSharedFolder(model::SharedFolder::Maker, folder)) {
        model::WriteDriverLog("ProgramFilesDir cannot be read: no virtual scanner");
        MODEL_THROW(kLibraryMissing);
    }
    // No separator is put between the folder and the module name, so the folder has to end with
    // one.
    const std::string path = folder + GetModuleBaseName() + "\\VlmVSMirva.dll";
    m_VirtualScan.Load(path.c_str());
    if (!m_VirtualScan.BindExports()) {
        model::WriteDriverLog("MVVirtualScan : PIX_ERR_UNKNOWN");
        MODEL_THROW(kUnknown);
    }
    // Here 0 means failure, the reverse of the Exec entries, whose 0 CheckVirtualScanResult takes
    // as success. An unbound entry gives 0 as well.
    if (m_VirtualScan.CreateVirtualScan() == 0) {
        model::WriteDriverLog("MVVirtualScan : PIX_ERR_UNKNOWN");
        MODEL_THROW(kUnknown);
    }
    DriverInformation record{};
    record.pExecWrite = reinterpret_cast<void*>(&VirtualScanExecWriteProc);
    record.pExecRead = reinterpret_cast<void*>(&VirtualScanExecReadProc);
    record.pExecNone = reinterpret_cast<void*>(&VirtualScanExecNoneProc);
    // The callbacks cast their void pointer straight to MirvaDriverC, so the pointer has to be
    // handed over as exactly that type and not as one of its base classes.
    record.pDriver = this;
    record.dwMaxTransfer = static_cast<std::uint32_t>(pM->m_MaxTransferBytes);
    if (m_VirtualScan.SetDriverInformation(&record) == 0) {
        model::WriteDriverLog("MVVirtualScan : PIX_ERR_UNKNOWN");
        MODEL_THROW(kUnknown);
    }
    m_VirtualScan.SetNotifyErrorInfo(&VirtualScanErrorProc, this);
    m_VirtualScan.SetSimulationMode(IsNoDevice() ? 1 : 0);
}

void MirvaDriverC::UnloadVirtualScanner() { m_VirtualScan.DestroyVirtualScan(); }

// Switches the library path on rather than reporting it. IsRouted also wants a device, but
// CheckError looks at this flag alone.
bool MirvaDriverC::UsedVirtualScanner() {
    pM->m_bUsedVirtualScanner = true;
    return true;
}

// Returns normally only for 0; the other results end in a throw, so a caller needs no check of its
// own after a routed command.
void MirvaDriverC::CheckVirtualScanResult(int result) {
    if (result == 0) return;
    if (result == kVsException) MODEL_THROW(kNoMemory);
    if (result == kVsCheckCondition) {
        SenseData sense;
        m_VirtualScan.GetSenseData(sense.GetBuffer(), sense.GetSize());
        // A short read is told apart before the sense key is analysed. The residue is stored for
        // the caller, and the re-sampling switch keeps its state, unlike on the error paths below.
        if (sense.ILI.GetBits() != 0) {
            pM->m_lResidue = static_cast<std::int32_t>(sense.dwInformationBytes.GetDword());
            MODEL_THROW(kShortRead);
        }
        int code = CatchCode([&] {
            AnalyzeSenseKey(static_cast<std::int32_t>(sense.SenseKey.GetBits()),
                            static_cast<std::uint16_t>(sense.wSenseCodeQualifier.GetWord()));
        });
        pM->m_ReSamplingSwitch.Clear();
        // The answer of ErrExeProc replaces the analysed code, so both the hardware error test and
        // the throw work on that answer.
        code = ErrExeProc(code);
        if (code == kHardwareError) ReadDiagnosticsOnce(g_inSenseDiagnostic);
        MODEL_THROW(code);
    }
    pM->m_ReSamplingSwitch.Clear();
    if (result == kHardwareError) ReadDiagnosticsOnce(g_inResultDiagnostic);
    // A remaining result is taken as a driver code already and leaves unchanged; -4431, for
    // instance, runs the diagnostic read first and is then thrown as -4431.
    throw result;
}

void MirvaDriverC::CheckError(std::int32_t error, const std::uint8_t* requestStatus) {
    if (!pM->m_bUsedVirtualScanner) {
        model::SDKDriverC::CheckError(error, requestStatus);
        return;
    }
    if (requestStatus)
        model::WriteDriverLogF(
            "CheckError: iError = %d, SRB_Cmd = %d, SRB_Status = %d, SRB_HaId = %d", error,
            requestStatus[0], requestStatus[1], requestStatus[2]);
    const int code = CatchCode([&] {
        transport::SDKSTIPassthroughC::CheckStatus(error, const_cast<std::uint8_t*>(requestStatus));
    });
    if (code == 0) return;
    // Only a check condition has sense data worth fetching; another code goes to the caller as it
    // is.
    if (code != kCheckCondition) throw code;
    SenseData sense;
    RequestSense(sense);
    // Both ways out below throw, so the library must receive the sense bytes before them.
    m_VirtualScan.SetSenseData(sense.GetBuffer(), sense.GetSize());
    if (sense.ILI.GetBits() != 0) MODEL_THROW(kShortRead);
    const int mapped = CatchCode([&] {
        AnalyzeSenseKey(static_cast<std::int32_t>(sense.SenseKey.GetBits()),
                        static_cast<std::uint16_t>(sense.wSenseCodeQualifier.GetWord()));
    });
    MODEL_THROW(mapped);
}

// The routed commands: with a device, the library answers; without one (the connection "None"),
// the common command layer does, whose transport simulates the scanner.

void MirvaDriverC::ExecNone(sdk::SDKCmdC& command) {
    if (!IsRouted()) return model::SDKDriverC::ExecNone(command);
    CheckVirtualScanResult(m_VirtualScan.ExecNone(command.GetBuffer(), command.GetSize()));
}

void MirvaDriverC::ExecNoneRaw(const std::uint8_t* cdb, int length) {
    if (!IsRouted()) return model::SDKDriverC::ExecNoneRaw(cdb, length);
    CheckVirtualScanResult(m_VirtualScan.ExecNone(cdb, length));
}

void MirvaDriverC::ExecReadBuffer(sdk::SDKCmdC& command, sdk::SDKMsgDataBaseC& message,
                                  std::uint32_t length) {
    if (!IsRouted()) return model::SDKDriverC::ExecReadBuffer(command, message, length);
    CheckVirtualScanResult(m_VirtualScan.ExecRead(command.GetBuffer(), message.GetData(), length));
}

void MirvaDriverC::ExecReadBytes(sdk::SDKCmdC& command, void* buffer, std::uint32_t length) {
    if (!IsRouted()) return model::SDKDriverC::ExecReadBytes(command, buffer, length);
    CheckVirtualScanResult(m_VirtualScan.ExecRead(command.GetBuffer(), buffer, length));
}

void MirvaDriverC::ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) {
    if (!IsRouted()) return model::SDKDriverC::ExecRead(command, data, length);
    // Length 0 stands for the whole data block: for a block of 20 bytes, 0 gives 20 and 8 gives 8.
    // The common form above gets the length untouched, 0 included.
    const DWORD size = length != 0 ? length : static_cast<DWORD>(data.GetSize());
    CheckVirtualScanResult(m_VirtualScan.ExecRead(command.GetBuffer(), data.GetBuffer(), size));
}

void MirvaDriverC::ExecReadRaw(const std::uint8_t* cdb, void* buffer, std::uint32_t length) {
    if (!IsRouted()) return model::SDKDriverC::ExecReadRaw(cdb, buffer, length);
    CheckVirtualScanResult(m_VirtualScan.ExecRead(cdb, buffer, length));
}

void MirvaDriverC::ExecWriteBytes(sdk::SDKCmdC& command, const void* data, std::uint32_t length) {
    if (!IsRouted()) return model::SDKDriverC::ExecWriteBytes(command, data, length);
    CheckVirtualScanResult(m_VirtualScan.ExecWrite(command.GetBuffer(), data, length));
}

void MirvaDriverC::ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) {
    if (!IsRouted()) return model::SDKDriverC::ExecWrite(command, data, length);
    const DWORD size = length != 0 ? length : static_cast<DWORD>(data.GetSize());
    CheckVirtualScanResult(m_VirtualScan.ExecWrite(command.GetBuffer(), data.GetBuffer(), size));
}

void MirvaDriverC::ExecWriteRaw(const std::uint8_t* cdb, const void* data, std::uint32_t length) {
    if (!IsRouted()) return model::SDKDriverC::ExecWriteRaw(cdb, data, length);
    CheckVirtualScanResult(m_VirtualScan.ExecWrite(cdb, data, length));
}

// The callbacks run the library's commands on the device through the common raw forms.

int __stdcall MirvaDriverC::VirtualScanExecWriteProc(const BYTE* cdb, BYTE* data, DWORD length,
                                                     void* driver) {
    auto* self = static_cast<MirvaDriverC*>(driver);
    // The base class is named to bypass virtual dispatch: the routed override would send the
    // command back into the library, which would call this again without end. A thrown int becomes
    // the value the library gets back.
    return CatchCode([&] { self->model::SDKDriverC::ExecWriteRaw(cdb, data, length); });
}

int __stdcall MirvaDriverC::VirtualScanExecReadProc(const BYTE* cdb, BYTE* buffer, DWORD length,
                                                    void* driver) {
    auto* self = static_cast<MirvaDriverC*>(driver);
    return CatchCode([&] { self->model::SDKDriverC::ExecReadRaw(cdb, buffer, length); });
}

int __stdcall MirvaDriverC::VirtualScanExecNoneProc(const BYTE* cdb, int cdbLength, void* driver) {
    auto* self = static_cast<MirvaDriverC*>(driver);
    return CatchCode([&] { self->model::SDKDriverC::ExecNoneRaw(cdb, cdbLength); });
}

int __stdcall MirvaDriverC::VirtualScanErrorProc(int code, void* driver) {
    model::WriteDriverLogF("Error %d occurred in VirtualScanner", code);
    auto* self = static_cast<MirvaDriverC*>(driver);
    // Only the exception code touches the message log, and the driver pointer and the log are each
    // tested for null first.
    if (code == kVsException && self && self->pM->m_pMessageLog)
        self->pM->m_pMessageLog->VMMap(nullptr, 0, 0);
    return code;
}

}  // namespace mirva
