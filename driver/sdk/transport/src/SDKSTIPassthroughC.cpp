#include "transport/SDKSTIPassthroughC.h"

#include <algorithm>
#include <cstring>

#include "Layouts.h"
#include "common/Interaction.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace transport {

using sdk::kTraceScsiCmd;
using sdk::kTraceScsiData;

namespace {

constexpr char kStiPrefix[] = "STI - ";
constexpr std::size_t kStiPrefixLength = sizeof kStiPrefix - 1;
constexpr std::size_t kSuffixLength = 4;
constexpr int kProbeInquiry = 36;

// Keeps a failed REQUEST SENSE from asking for sense again. Commands are serialised by the
// driver's SCSI lock, so one flag for the process serves.
bool g_bSensePending = false;

std::string Ansi(const std::wstring& wide) {
    char text[257] = {};
    ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text - 1, nullptr, nullptr);
    return text;
}

std::string LastFour(const std::string& text) {
    return text.size() < kSuffixLength ? std::string() : text.substr(text.size() - kSuffixLength);
}

bool ShiftAndCtrlHeld() { return qx::KeyState(VK_SHIFT) < 0 && qx::KeyState(VK_CONTROL) < 0; }

std::uint32_t Direction(std::uint8_t flags) {
    if (flags & kDataIn) return STI_CMD_IN;
    if (flags & kDataOut) return STI_CMD_OUT;
    return STI_CMD_NONE;
}

std::uint32_t Address(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

SDKSTIPassthroughC::SDKSTIPassthroughC() = default;
SDKSTIPassthroughC::~SDKSTIPassthroughC() = default;

ScsiIoTypeSTI& SDKSTIPassthroughC::Io() {
    if (!m_pIo) {
        m_pIo = std::make_unique<ScsiIoTypeSTI>();
        m_pIo->SetLockTimeout(m_dwLockTimeout);
    }
    return *m_pIo;
}

void SDKSTIPassthroughC::SetLockTimeout(DWORD milliseconds) {
    m_dwLockTimeout = milliseconds;
    if (m_pIo) m_pIo->SetLockTimeout(milliseconds);
}

void SDKSTIPassthroughC::Init(std::int32_t flags) {
    m_bInInit = true;
    Term();  // the still-image connection only
    m_bInInit = false;
    m_lInitFlags = flags;
    SetSenseLength(14);
    m_bInScsiInit = true;
    try {
        SDKScsiC::Init(flags);
    } catch (int) {
        // Without ASPI the still-image path still serves.
    }
    m_bInScsiInit = false;
}

void SDKSTIPassthroughC::Term() {
    if (!m_bInScsiInit) m_pIo.reset();
    if (!m_bInInit) {
        try {
            SDKScsiC::Term();
        } catch (int) {
        }
    }
}

void SDKSTIPassthroughC::Open(const char* name) {
    if (name && ::_stricmp(name, "None") == 0) {
        m_bNoDevice = true;
        return;
    }
    m_bNoDevice = false;
    if (!name || ::_strnicmp(name, kStiPrefix, kStiPrefixLength) != 0) {
        m_bAspiMode = true;
        SDKScsiC::Open(name);
        return;
    }
    m_bAspiMode = false;
    ScsiIoTypeSTI& io = Io();
    const char* suffix = name + kStiPrefixLength;
    bool selected = false;
    for (int i = 0; i < io.GetDeviceCount() && !selected; ++i) {
        if (!MatchSTI(io.GetDeviceName(i).c_str())) continue;
        const std::string internal = Ansi(io.GetInternalName(i));
        const std::string last = LastFour(internal);
        if (!last.empty() && ::_stricmp(last.c_str(), suffix) == 0) {
            io.SelectDevice(io.GetInternalName(i));
            selected = true;
        }
    }
    if (!selected) throw sdk::PIX_ERR_PARAM;
    io.OpenDevice();
    if (!io.IsOpen()) throw sdk::PIX_ERR_DEVICEBUSY;
}

void SDKSTIPassthroughC::Close() {
    if (m_bAspiMode) SDKScsiC::Close();
}

std::int32_t SDKSTIPassthroughC::SetTimeout(std::int32_t milliseconds) {
    SDKScsiC::SetTimeout(milliseconds);
    return milliseconds;
}

void SDKSTIPassthroughC::IterateBegin() {
    m_bFirstCall = false;
    if (!IsListingConnections()) m_bNoDevice = true;
    m_bReturned = false;
    m_nDevices = Io().GetDeviceCount();
    m_nNext = 0;
    m_bAspiStarted = m_bAspiFinished = false;
}

bool SDKSTIPassthroughC::ProbeDevice(const std::string& name) {
    m_bProbe = true;
    bool ok = true;
    try {
        Open(name.c_str());
        try {
            LockDeviceThrow();
        } catch (int) {
            UnlockDeviceThrow();
            throw;
        }
        int failure = 0;
        try {
            if (!Io().IsCdb10Forced()) Inquiry(kProbeInquiry);
        } catch (int code) {
            failure = code;
        }
        UnlockDeviceThrow();
        Close();
        if (failure) throw failure;
    } catch (int) {
        ok = false;
    }
    m_bProbe = false;
    return ok;
}

bool SDKSTIPassthroughC::IterateNext(std::string& name, std::string& description) {
    if (!m_bFirstCall) {
        m_bFirstCall = true;
        if (ShiftAndCtrlHeld()) {
            name = "None";
            description = "Simulated Connection";
            return true;
        }
    }
    ScsiIoTypeSTI& io = Io();
    while (m_nNext < m_nDevices) {
        const int index = m_nNext++;
        if (!MatchSTI(io.GetDeviceName(index).c_str())) continue;
        io.SelectDevice(io.GetInternalName(index));
        name = kStiPrefix + LastFour(Ansi(io.GetInternalName(index)));
        if (IsListingConnections() || ProbeDevice(name)) {
            m_bReturned = true;
            return true;
        }
    }
    if (!m_bReturned && !io.HasSelection() && !m_bAspiStarted) {
        m_bAspiStarted = true;
        SDKScsiC::IterateBegin();
        m_bFirstCallDone = true;  // the simulated entry is not offered twice
    }
    description.clear();
    if (m_bReturned || io.HasSelection() || m_bAspiFinished) return false;
    // The ASPI part probes its addresses through ASPI, whatever connection is open.
    const bool wasAspi = m_bAspiMode;
    m_bAspiMode = true;
    bool more = false;
    try {
        more = SDKScsiC::IterateNext(name, description);
    } catch (...) {
        m_bAspiMode = wasAspi;
        throw;
    }
    m_bAspiMode = wasAspi;
    if (!more) m_bAspiFinished = true;
    return more;
}

bool SDKSTIPassthroughC::Match(const char* hex, const char* mask, std::int32_t length) {
    if (IsNoDevice()) return true;
    if (Io().HasSelection()) return true;  // still-image devices are matched by name
    return SDKScsiC::Match(hex, mask, length);
}

std::int32_t SDKSTIPassthroughC::ReadData(void* buffer, std::int32_t length) {
    return m_bAspiMode ? SDKScsiC::ReadData(buffer, length) : 0;
}

void SDKSTIPassthroughC::SendData(const void* data, std::int32_t length) {
    if (m_bAspiMode) SDKScsiC::SendData(data, length);
}

bool SDKSTIPassthroughC::AllocateTransferBuffer(std::int32_t size) {
    return m_bAspiMode && SDKScsiC::AllocateTransferBuffer(size);
}

void SDKSTIPassthroughC::CheckStatus(std::int32_t code, void* status) {
    if (m_bAspiMode) {
        SDKScsiC::CheckStatus(code, status);
        return;
    }
    if (code != 0) throw static_cast<int>(code);
    if (!status) return;
    switch (static_cast<const STI_SCSI_STATUS*>(status)->completion) {
    case kStatusDone:
    case kStatusAbortFailed:
    case kStatusBadRequest:
    case kStatusInitFailed:
    case kStatusBufferTooBig:
        return;
    case kStatusPending:
        throw sdk::PIX_ERR_ASPIPENDING;
    case kStatusAborted:
        throw sdk::PIX_ERR_ASPIABORTED;
    case kStatusBadCommand:
        throw sdk::PIX_ERR_ASPIBADCMD;
    case kStatusBadAdapter:
        throw sdk::PIX_ERR_ASPIBADHA;
    case kStatusNoDevice:
        throw sdk::PIX_ERR_ASPINODEVICE;
    default:
        throw sdk::PIX_ERR_SCSISTATUS;
    }
}

void SDKSTIPassthroughC::LockDevice() {
    if (m_bAspiMode || !m_pIo) return;
    if (!m_pIo->LockDevice(m_dwLockTimeout)) {
        SDK_TRACE(kTraceScsiCmd, "Lock failed!  Returning error.\n");
        throw sdk::PIX_ERR_LOCKTIMEOUT;
    }
    SDK_TRACE(kTraceScsiCmd, "Lock succeeded!\n");
}

void SDKSTIPassthroughC::UnlockDevice() {
    if (m_bAspiMode) return;
    if (m_pIo) m_pIo->UnlockDevice();
    SDK_TRACE(kTraceScsiCmd, "Unlock succeeded!\n");
}

void SDKSTIPassthroughC::ExecuteLimited(const std::uint8_t* cdb, void* buffer, std::uint32_t length,
                                        std::uint8_t flags) {
    if (m_bAspiMode) {
        SDKScsiC::ExecuteLimited(cdb, buffer, length, flags);
        return;
    }
    ExecuteCommand(cdb, 0, buffer, length, flags);
}

void SDKSTIPassthroughC::ExecuteCommand(const std::uint8_t* cdb, int cdbLength, void* data,
                                        std::uint32_t dataLength, std::uint8_t flags) {
    if (m_bAspiMode) {
        SDKScsiC::ExecuteCommand(cdb, cdbLength, data, dataLength, flags);
        return;
    }
    try {
        LockDeviceThrow();
    } catch (int) {
        // The lock raised its count before it failed; nobody else lowers it.
        UnlockDeviceThrow();
        throw;
    }
    try {
        RunOnDevice(cdb, cdbLength, data, dataLength, flags);
    } catch (...) {
        try {
            UnlockDeviceThrow();
        } catch (int) {
        }
        throw;
    }
    UnlockDeviceThrow();
}

void SDKSTIPassthroughC::RunOnDevice(const std::uint8_t* cdb, int cdbLength, void* data,
                                     std::uint32_t dataLength, std::uint8_t flags) {
    if (IsNoDevice()) {
        if ((flags & kDataIn) && data) std::memset(data, 0, dataLength);
        return;
    }
    const int size = cdbLength ? cdbLength : CdbLengthOfGroup(cdb[0]);
    if (size == 0) {
        SDK_TRACE(kTraceScsiCmd,
                  "throwing PIX_ERR_PARAM.  Couldn't calculate CDB Length.  must specify");
        CheckStatus(sdk::PIX_ERR_PARAM, nullptr);
        throw sdk::PIX_ERR_PARAM;
    }
    if (size < 0 || static_cast<std::size_t>(size) > kStiCdbRoom) {
        throw sdk::PIX_ERR_PARAM;  // the request has room for 10 command bytes only
    }
    m_request = {};
    m_request.direction = Direction(flags);
    std::memcpy(m_request.cdb, cdb, static_cast<std::size_t>(size));
    m_request.cdbLength = static_cast<std::uint16_t>(size);
    m_request.dataLength = dataLength;
    m_request.dataAddress = Address(data);
    m_request.statusAddress = Address(&m_status);
    m_request.timeout = m_dwRequestTimeout;
    Io().SendCommand(m_request);
    SDK_TRACE(kTraceScsiCmd, "Command done; status == 0x%x\n",
              static_cast<unsigned>(m_status.completion));
    if (m_status.completion != kStatusDone) {
        SDK_TRACE(kTraceScsiCmd, "SCSI command did NOT complete successfully\n");
        if (!g_bSensePending) FetchSense();
    }
    CheckStatus(0, &m_status);
}

void SDKSTIPassthroughC::FetchSense() {
    SenseCDB cdb;
    const auto length = static_cast<std::uint32_t>(std::min<int>(GetSenseLength(), kStiSenseRoom));
    cdb.length.SetByte(length);
    // The sense bytes come into a buffer of their own: the status block is the sense command's
    // own status block while it runs.
    std::uint8_t sense[kStiSenseRoom] = {};
    g_bSensePending = true;
    try {
        ExecReadBytes(cdb, sense, length);
    } catch (...) {
        g_bSensePending = false;
        throw;
    }
    g_bSensePending = false;
    std::memcpy(m_status.sense, sense, length);
    m_status.completion = kStatusError;
}

void SDKSTIPassthroughC::RequestSense(sdk::SDKCmdC& layout) {
    if (m_bAspiMode) {
        SDKScsiC::RequestSense(layout);
        return;
    }
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(layout.GetSize()), sizeof m_status.sense);
    std::memcpy(layout.GetBuffer(), m_status.sense, count);
    SDK_TRACE(kTraceScsiCmd, "Got Sense Data:\n");
    layout.Dump(kTraceScsiData);
}

void SDKSTIPassthroughC::Inquiry(int length) {
    if (m_bAspiMode) {
        SDKScsiC::Inquiry(length);
        return;
    }
    m_nInquiryBytes = 0;
    length = std::clamp(length, 0, static_cast<int>(sizeof m_inquiry));
    InquiryCDB cdb;
    cdb.allocationLength.SetByte(static_cast<std::uint32_t>(length));
    ExecReadBytes(cdb, m_inquiry, static_cast<std::uint32_t>(length));
    m_nInquiryBytes = length;
    InquiryData data;
    std::memcpy(data.GetBuffer(), m_inquiry,
                static_cast<std::size_t>(std::min(length, data.GetSize())));
    data.Dump(kTraceScsiData);
}

}  // namespace transport
