#include "transport/SDKScsiC.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "Layouts.h"
#include "common/CodePage.h"
#include "common/Interaction.h"
#include "common/SharedFiles.h"
#include "sdk/TagModel.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace transport {

using namespace aspi;
using sdk::kTraceDefault;
using sdk::kTraceScsiCmd;
using sdk::kTraceScsiData;

namespace {

constexpr int kMaxTarget = 15;
constexpr int kMaxLun = 7;
constexpr std::uint32_t kHungGraceMs = 10000;
constexpr DWORD kRetryWaitMs = 5000;
constexpr std::uint32_t kTransferBufferMax = 0x80000;
constexpr std::uint32_t kTransferBufferStep = 0x2000;
constexpr std::uint32_t kAspiPage = 4096;
constexpr int kInquiryRoom = 112;
constexpr std::int32_t kWalkLuns = 1;

bool ShiftAndCtrlHeld() { return qx::KeyState(VK_SHIFT) < 0 && qx::KeyState(VK_CONTROL) < 0; }

/// The version of the loaded library's own file, not of one found by its name.
std::uint32_t ReadFileVersion(HMODULE library) {
    char file[MAX_PATH] = {};
    const DWORD got = ::GetModuleFileNameA(library, file, MAX_PATH);
    if (got == 0 || got >= MAX_PATH) return 0;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(file, &ignored);
    if (size == 0) return 0;
    std::vector<std::uint8_t> block(size);
    if (!::GetFileVersionInfoA(file, 0, size, block.data())) return 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info) {
        return 0;
    }
    return info->dwFileVersionMS;
}

/// Lower-case text of a fixed field that need not be terminated.
std::string LowerField(const char* field, std::size_t size) {
    std::string text(field, ::strnlen(field, size));
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

/// One command's request block, its completion event and an aligned copy of its data. ASPI may
/// write into all three until the request has ended, so a request that is still pending after a
/// cancel is kept, never reused, and the next command gets a new one.
struct SDKScsiC::Request {
    Request() : event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Request() {
        if (event) ::CloseHandle(event);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    std::uint8_t* Data(std::uint32_t length, std::uint32_t alignment) {
        if (room.size() < length + alignment) room.resize(length + alignment);
        const auto at = reinterpret_cast<std::uintptr_t>(room.data());
        return room.data() + ((alignment - at % alignment) % alignment);
    }

    SRB_ExecSCSICmd srb{};
    HANDLE event;
    std::vector<std::uint8_t> room;
};

SDKScsiC::SDKScsiC() : m_inquiryRoom(kInquiryRoom + 256) { m_pInquiry = m_inquiryRoom.data(); }

SDKScsiC::~SDKScsiC() {
    SDKScsiC::Term();
    // Requests still pending in ASPI are left to it: freeing them could let it write into freed
    // memory.
    for (auto& request : m_abandoned) {
        if (request->srb.h.status == SS_PENDING) (void)request.release();
    }
}

void SDKScsiC::Init(std::int32_t flags) {
    m_bProbing = false;
    Term();
    m_lFlags = flags;
    m_lTimeoutSent = 0;
    SetTimeout(5000);
    m_nSenseLength = 14;
    m_bAspiUnavailable = m_bAspiFailed = false;
    m_nAdapters = 0;
    std::fill(std::begin(m_present), std::end(m_present), false);

    // ASPI belongs in the system folder; a file of its name elsewhere is not taken for it.
    m_hLibrary = qx::LoadSystemLibrary("wnaspi32.dll");
    if (!m_hLibrary) {
        m_bAspiUnavailable = true;
    } else {
        const auto entry = [&](const char* name) {
            return reinterpret_cast<void*>(::GetProcAddress(m_hLibrary, name));
        };
        m_pSend = reinterpret_cast<SendFn>(entry("SendASPI32Command"));
        m_pSupportInfo = reinterpret_cast<SupportInfoFn>(entry("GetASPI32SupportInfo"));
        m_pGetBuffer = reinterpret_cast<BufferFn>(entry("GetASPI32Buffer"));
        m_pFreeBuffer = reinterpret_cast<BufferFn>(entry("FreeASPI32Buffer"));
        if (!m_pSend || !m_pSupportInfo) {
            m_bAspiUnavailable = m_bAspiFailed = true;
            Term();
        }
    }
    if (LibraryLoaded()) {
        const DWORD support = m_pSupportInfo();
        const int status = (support >> 8) & 0xFF;
        if (status == SS_COMP) {
            m_nAdapters = static_cast<int>(support & 0xFF);
        } else if (!ShiftAndCtrlHeld()) {
            m_bAspiFailed = m_bAspiUnavailable = true;
            Term();
        }
    }
    if (LibraryLoaded()) {
        m_dwFileVersion = ReadFileVersion(m_hLibrary);
        const std::uint32_t major = m_dwFileVersion >> 16, minor = m_dwFileVersion & 0xFFFF;
        m_bAspi45 = major > 4 || (major == 4 && minor >= 5);
        // The table has room for eight adapters; any beyond are not offered.
        for (int i = 0; i < std::min(m_nAdapters, kMaxAdapters); ++i) {
            SRB_HAInquiry inquiry{};
            InquireAdapter(i, inquiry);
            if (inquiry.h.status != SS_COMP) break;
            m_present[i] = inquiry.scsiId != 0xFF;
            if (m_present[i]) RaiseAlignment(inquiry);
        }
    }
    if (m_dwAlignment <= 1) m_dwAlignment = 16;
    m_request = std::make_unique<Request>();
    if (!m_request->event) throw sdk::PIX_ERR_NOMEM;
}

void SDKScsiC::Term() {
    m_request.reset();
    std::erase_if(m_abandoned, [](const auto& r) { return r->srb.h.status != SS_PENDING; });
    if (m_buffer.address && m_pFreeBuffer) m_pFreeBuffer(&m_buffer);
    m_buffer = {};
    if (m_hLibrary && m_abandoned.empty()) {
        ::FreeLibrary(m_hLibrary);
    }
    // With a request still pending the library stays mapped: it may yet complete into it.
    m_hLibrary = nullptr;
    m_pSend = nullptr;
    m_pSupportInfo = nullptr;
    m_pGetBuffer = nullptr;
    m_pFreeBuffer = nullptr;
}

void SDKScsiC::InquireAdapter(int adapter, SRB_HAInquiry& inquiry) {
    inquiry = {};
    inquiry.h.command = SC_HA_INQUIRY;
    inquiry.h.status = SS_ERR;
    inquiry.h.flags = SRB_DIR_IN;
    inquiry.h.adapter = static_cast<std::uint8_t>(adapter);
    m_pSend(&inquiry);
}

void SDKScsiC::RaiseAlignment(const SRB_HAInquiry& inquiry) {
    SDK_TRACE(kTraceScsiCmd, "Alignment: HA_Unique[0] = 0x%x, HA_Unique[1] = 0x%x\n",
              inquiry.unique[0], inquiry.unique[1]);
    const std::uint32_t mask = inquiry.unique[0] | (inquiry.unique[1] << 8);
    if (mask != 0 && mask <= 256 && mask >= m_dwAlignment) m_dwAlignment = mask + 1;
}

void SDKScsiC::RescanBus() {
    if (!LibraryLoaded()) return;
    const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    for (int i = 0; i < kMaxAdapters; ++i) {
        if (!m_present[i]) continue;
        SRB_Rescan rescan{};
        rescan.h.command = SC_RESCAN_SCSI_BUS;
        rescan.h.adapter = static_cast<std::uint8_t>(i);
        m_pSend(&rescan);
    }
    ::SetCursor(previous);
}

std::int32_t SDKScsiC::SetTimeout(std::int32_t milliseconds) {
    const std::int32_t previous = m_lTimeout;
    m_lTimeout = milliseconds;
    return previous;
}

void SDKScsiC::StoreID() {
    m_dwStoredId = (m_adapter << 16) | (m_target << 8) | m_lun;
    SDK_TRACE(kTraceScsiCmd, "Storing SCSI ID %d-%d.%d (0x%06x)", m_adapter, m_target, m_lun,
              static_cast<unsigned>(m_dwStoredId));
}

void SDKScsiC::RestoreID() {
    m_adapter = static_cast<std::uint8_t>(m_dwStoredId >> 16);
    m_target = static_cast<std::uint8_t>(m_dwStoredId >> 8);
    m_lun = static_cast<std::uint8_t>(m_dwStoredId);
    SDK_TRACE(kTraceScsiCmd, "Restoring SCSI ID to %d-%d.%d", m_adapter, m_target, m_lun);
}

void SDKScsiC::Open(const char* name) {
    if (name && ::_stricmp(name, "None") == 0) {
        m_bNoDevice = true;
        return;
    }
    m_bNoDevice = false;
    m_adapter = m_target = m_lun = 0;
    if (!name || std::strncmp(name, "SCSI ", 5) != 0) throw sdk::PIX_ERR_PARAM;
    const char* at = name + 5;
    const auto number = [&]() {
        if (!std::isdigit(static_cast<unsigned char>(*at))) throw sdk::PIX_ERR_PARAM;
        unsigned value = 0;
        while (std::isdigit(static_cast<unsigned char>(*at))) {
            value = value * 10 + static_cast<unsigned>(*at++ - '0');
            if (value > 255) throw sdk::PIX_ERR_PARAM;
        }
        return static_cast<std::uint8_t>(value);
    };
    m_target = number();
    if (*at == '-') {
        ++at;
        m_adapter = m_target;
        m_target = number();
    }
    if (*at == ':') {
        ++at;
        m_lun = number();
    }
    if (*at != '\0') throw sdk::PIX_ERR_PARAM;

    m_nInquiryLength = 0;
    if (!LibraryLoaded()) return;
    m_dwMaxTransfer = kNoTransferLimit;
    SRB_HAInquiry inquiry{};
    InquireAdapter(m_adapter, inquiry);
    RaiseAlignment(inquiry);
    const std::string identifier = LowerField(inquiry.identifier, sizeof inquiry.identifier);
    SDK_TRACE(kTraceScsiCmd, "Host Adapter ID is '%s'", identifier.c_str());
    if (m_bAspi45 && identifier.rfind("adpu160m", 0) != 0 && identifier.rfind("kf650", 0) != 0) {
        std::uint32_t pages = 0;
        std::memcpy(&pages, inquiry.unique + 8, sizeof pages);
        const std::int64_t limit = (static_cast<std::int64_t>(pages) - 1) * kAspiPage;
        if (limit > 0 && limit < kNoTransferLimit)
            m_dwMaxTransfer = static_cast<std::uint32_t>(limit);
    }
}

void SDKScsiC::IterateBegin() {
    StoreID();
    m_adapter = m_target = 0;
    if (m_lFlags & kWalkLuns) {
        m_lun = 255;
    } else {
        m_lun = 0;
        m_target = 255;
    }
    m_nInquiryLength = 0;
    m_bFirstCallDone = false;
    m_bNoDevice = true;
}

bool SDKScsiC::StepAddress() {
    // The address starts one short of the first (255 wraps to 0), so the first step yields it.
    if (m_lFlags & kWalkLuns) {
        const auto lun = static_cast<std::uint8_t>(m_lun + 1);
        if (lun <= kMaxLun) {
            m_lun = lun;
            return true;
        }
        m_lun = 0;
    }
    const auto target = static_cast<std::uint8_t>(m_target + 1);
    if (target <= kMaxTarget) {
        m_target = target;
        return true;
    }
    m_target = 0;
    for (int next = m_adapter + 1; next < kMaxAdapters; ++next) {
        if (m_present[next]) {
            m_adapter = static_cast<std::uint8_t>(next);
            return true;
        }
    }
    return false;
}

std::string SDKScsiC::ConnectionName() const {
    char name[32];
    const bool luns = (m_lFlags & kWalkLuns) != 0;
    if (m_adapter != 0 && luns) {
        std::snprintf(name, sizeof name, "SCSI %d-%d:%d", m_adapter, m_target, m_lun);
    } else if (m_adapter != 0) {
        std::snprintf(name, sizeof name, "SCSI %d-%d", m_adapter, m_target);
    } else if (luns) {
        std::snprintf(name, sizeof name, "SCSI %d:%d", m_target, m_lun);
    } else {
        std::snprintf(name, sizeof name, "SCSI %d", m_target);
    }
    return name;
}

bool SDKScsiC::IterateNext(std::string& name, std::string& description) {
    if (!m_bFirstCallDone) {
        m_bFirstCallDone = true;
        if (ShiftAndCtrlHeld()) {
            name = "None";
            description = "Simulated Connection";
            return true;
        }
    }
    m_bNoDevice = false;
    if (m_nAdapters == 0 || !LibraryLoaded()) return false;
    for (;;) {
        if (!StepAddress()) {
            RestoreID();
            return false;
        }
        m_bProbing = true;
        bool taken = false;
        try {
            Inquiry(36);
            taken = true;
        } catch (int) {
            // A partial transfer that changed the buffer still shows a device there.
            taken =
                std::any_of(m_pInquiry, m_pInquiry + 36, [](std::uint8_t b) { return b != 0xFF; });
        }
        m_bProbing = false;
        if (!taken) continue;
        name = ConnectionName();
        char text[32];
        std::snprintf(text, sizeof text, "%03d", m_pInquiry[0]);
        description = text;
        description.append(reinterpret_cast<const char*>(m_pInquiry + 8), 28);
        return true;
    }
}

void SDKScsiC::Inquiry(int length) {
    m_nInquiryLength = 0;
    SDK_TRACE(kTraceScsiCmd, "About to run Inquiry on %d-%d.%d", m_adapter, m_target, m_lun);
    InquiryData data;
    const auto base = reinterpret_cast<std::uintptr_t>(m_inquiryRoom.data());
    m_pInquiry = m_inquiryRoom.data() + (m_dwAlignment - base % m_dwAlignment) % m_dwAlignment;
    std::memset(m_pInquiry, 0xFF, static_cast<std::size_t>(data.GetSize()));
    InquiryCDB cdb;
    cdb.allocationLength.SetByte(static_cast<std::uint32_t>(length));
    ExecReadBytes(cdb, m_pInquiry, static_cast<std::uint32_t>(length));
    m_nInquiryLength = length;
    std::memcpy(data.GetBuffer(), m_pInquiry,
                static_cast<std::size_t>(std::min(length, data.GetSize())));
    data.Dump(kTraceScsiData);
}

bool SDKScsiC::CompareInquiry(const char* hex, const char* mask, std::int32_t length) const {
    for (int p = 0; p < m_nInquiryLength && p < length && mask && mask[p]; ++p) {
        if (mask[p] != '1') continue;
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", m_pInquiry[p]);
        if (!hex || std::strlen(hex) < static_cast<std::size_t>(2 * p + 2) ||
            hex[2 * p] != digits[0] || hex[2 * p + 1] != digits[1]) {
            return false;
        }
    }
    return true;
}

bool SDKScsiC::Match(const char* hex, const char* mask, std::int32_t length) {
    if (IsNoDevice()) return true;
    if (m_bAspiUnavailable) return false;
    if (!CompareInquiry(hex, mask, length)) return false;
    if (m_nInquiryLength >= length) return true;
    m_bProbing = true;
    try {
        Inquiry(length);
    } catch (int) {
        m_bProbing = false;
        return false;
    }
    m_bProbing = false;
    return CompareInquiry(hex, mask, length);
}

std::int32_t SDKScsiC::ReadData(void* buffer, std::int32_t length) {
    const std::uint32_t count =
        std::min(static_cast<std::uint32_t>(std::max(length, 0)), m_dwMaxTransfer);
    TransferCDB cdb("ReadCDB", kRead6);
    cdb.transferLength.Set3Bytes(count);
    ExecReadBytes(cdb, buffer, count);
    return static_cast<std::int32_t>(count);
}

void SDKScsiC::SendData(const void* data, std::int32_t length) {
    TransferCDB cdb("SendCDB", kSend6);
    const auto count = static_cast<std::uint32_t>(std::max(length, 0));
    cdb.transferLength.Set3Bytes(count);
    ExecWriteBytes(cdb, data, count);
}

bool SDKScsiC::AllocateTransferBuffer(std::int32_t size) {
    std::uint32_t want =
        size <= 0 ? kTransferBufferMax
                  : std::min<std::uint32_t>(static_cast<std::uint32_t>(size), kTransferBufferMax);
    want = std::min(want, m_dwMaxTransfer);
    if (!m_pGetBuffer || !m_pFreeBuffer) return false;
    for (; want > 0; want = want > kTransferBufferStep ? want - kTransferBufferStep : 0) {
        ASPI32BUFF buffer{};
        buffer.length = want;
        if (m_pGetBuffer(&buffer)) {
            m_buffer = buffer;
            return true;
        }
    }
    return false;
}

void SDKScsiC::SendTimeoutIfChanged() {
    if (m_lTimeout == m_lTimeoutSent) return;
    m_lTimeoutSent = m_lTimeout;
    const std::uint32_t seconds = (static_cast<std::uint32_t>(m_lTimeout) + 999) / 1000;
    SDK_TRACE(kTraceDefault,
              "About to set new timeout to %dms or %d seconds (why not half-seconds]\n",
              static_cast<int>(m_lTimeout), static_cast<int>(seconds));
    SRB_GetSetTimeouts request{};
    request.h.command = SC_GETSET_TIMEOUTS;
    request.h.adapter = m_adapter;
    request.h.flags = kSetTimeout;
    request.target = m_target;
    request.lun = m_lun;
    request.seconds = seconds;
    const DWORD result = m_pSend(&request);
    SDK_TRACE(kTraceDefault, "Timeout set; return code %d SRB_Status %d\n",
              static_cast<int>(result), request.h.status);
}

SDKScsiC::Request& SDKScsiC::FreshRequest() {
    if (!m_request) {
        m_request = std::make_unique<Request>();
        if (!m_request->event) throw sdk::PIX_ERR_NOMEM;
    }
    return *m_request;
}

void SDKScsiC::WaitForHungCommand(Request& request) {
    SDK_TRACE(kTraceScsiCmd, "timed out command; SHOULD NEVER HAPPEN.  about to abort\n");
    SRB_Abort abort{};
    abort.h.command = SC_ABORT_SRB;
    abort.h.adapter = m_adapter;
    abort.request = &request.srb;
    m_pSend(&abort);
    while (request.srb.h.status == SS_PENDING) {
        std::wstring caption = L"SCSI Command Hung";
        std::wstring text =
            L"Retry means wait for command to abort, Cancel means exit loop.  Note that "
            L"cancelling may cause unexpected results including crashing your computer";
        SDK_TRACE(kTraceScsiCmd, "Prompting user for abort/retry\n");
        // The model driver is this object too; its texts go through the driver's translations.
        if (auto* driver = dynamic_cast<sdk::SDKTagModelC*>(static_cast<sdk::SDKDevC*>(this))) {
            caption = qx::Widen(driver->Localize(qx::Narrow(caption)));
            text = qx::Widen(driver->Localize(qx::Narrow(text)));
        }
        const int answer = qx::ShowMessageBox(nullptr, text.c_str(), caption.c_str(),
                                              MB_RETRYCANCEL | MB_ICONWARNING);
        if (answer != IDRETRY) {
            SDK_TRACE(kTraceScsiCmd, "User answered cancel; this may not be safe.\n");
            break;
        }
        SDK_TRACE(kTraceScsiCmd, "User answered try again.\n");
        qx::Pause(kRetryWaitMs, request.event);
    }
}

void SDKScsiC::ExecuteCommand(const std::uint8_t* cdb, int cdbLength, void* data,
                              std::uint32_t dataLength, std::uint8_t flags) {
    if (IsNoDevice()) {
        if ((flags & kDataIn) && data) std::memset(data, 0, dataLength);
        return;
    }
    if (!LibraryLoaded()) CheckStatus(sdk::PIX_ERR_ASPINODEVICE, nullptr);
    const std::uint32_t length = std::min(dataLength, m_dwMaxTransfer);
    const int cdbSize = cdbLength ? cdbLength : CdbLengthOfGroup(cdb[0]);
    if (cdbSize == 0 || cdbSize > 16) {
        SDK_TRACE(kTraceScsiCmd,
                  "throwing PIX_ERR_PARAM.  Couldn't calculate CDB Length.  must specify");
        CheckStatus(sdk::PIX_ERR_PARAM, nullptr);
        throw sdk::PIX_ERR_PARAM;
    }
    SendTimeoutIfChanged();

    Request& request = FreshRequest();
    std::uint8_t* copy = request.Data(length, m_dwAlignment);
    if (data && length) std::memcpy(copy, data, length);  // also for data in: see the probe
    SRB_ExecSCSICmd& srb = request.srb;
    srb = {};
    srb.h.command = SC_EXEC_SCSI_CMD;
    srb.h.adapter = m_adapter;
    srb.h.flags = static_cast<std::uint8_t>((flags & (kDataIn | kDataOut)) | SRB_EVENT_NOTIFY);
    srb.target = m_target;
    srb.lun = m_lun;
    srb.bufferLength = length;
    srb.buffer = copy;
    srb.senseLength = static_cast<std::uint8_t>(std::min(m_nSenseLength, 32));
    srb.cdbLength = static_cast<std::uint8_t>(cdbSize);
    srb.post = request.event;
    std::memcpy(srb.cdb, cdb, static_cast<std::size_t>(cdbSize));
    ::ResetEvent(request.event);
    m_pSend(&srb);

    bool hung = false;
    if (srb.h.status == SS_PENDING) {
        const DWORD limit = static_cast<DWORD>(std::max(m_lTimeout, 0)) + kHungGraceMs;
        hung = !qx::Pause(limit, request.event) && srb.h.status == SS_PENDING;
    }
    if (hung) {
        WaitForHungCommand(request);
        if (srb.h.status == SS_PENDING) {
            m_abandoned.push_back(std::move(m_request));  // ASPI still owns it
        } else if ((flags & kDataIn) && data && length) {
            std::memcpy(data, copy, length);
        }
        if (m_bProbing) {
            SDKScsiC::CheckStatus(0, &srb);
            return;
        }
        CheckStatus(sdk::PIX_ERR_TIMEOUT, &srb);
        throw sdk::PIX_ERR_TIMEOUT;
    }
    SDK_TRACE(kTraceScsiCmd, "Command done; status == 0x%x(srb), 0x%x(ha), 0x%x(targ)\n",
              srb.h.status, srb.adapterStatus, srb.targetStatus);
    if (srb.h.status != SS_COMP) {
        SDK_TRACE(kTraceScsiCmd, "SCSI command did NOT complete successfully\n");
    }
    // A short read carries data too.
    if ((flags & kDataIn) && data && length) std::memcpy(data, copy, length);
    if (m_bProbing) {
        SDKScsiC::CheckStatus(0, &srb);
    } else {
        CheckStatus(0, &srb);
    }
}

void SDKScsiC::ExecuteLimited(const std::uint8_t* cdb, void* buffer, std::uint32_t length,
                              std::uint8_t flags) {
    ExecuteCommand(cdb, 0, buffer, std::min(length, m_dwMaxTransfer), flags);
}

void SDKScsiC::CheckStatus(std::int32_t code, void* request) {
    if (code != 0) throw static_cast<int>(code);
    if (!request) return;
    const auto& srb = *static_cast<const SRB_ExecSCSICmd*>(request);
    switch (srb.h.status) {
    case SS_PENDING:
        throw sdk::PIX_ERR_ASPIPENDING;
    case SS_COMP:
        if (srb.adapterStatus != 0) throw sdk::PIX_ERR_SCSISTATUS;
        switch (srb.targetStatus) {
        case kTargetGood:
            return;
        case kTargetBusy:
            throw sdk::PIX_ERR_DEVICEBUSY;
        case kTargetReservationConflict:
            throw sdk::PIX_ERR_RESERVATION;
        default:
            throw sdk::PIX_ERR_SCSISTATUS;
        }
    case SS_ABORTED:
        throw sdk::PIX_ERR_ASPIABORTED;
    case SS_INVALID_CMD:
        throw sdk::PIX_ERR_ASPIBADCMD;
    case SS_INVALID_HA:
        throw sdk::PIX_ERR_ASPIBADHA;
    case SS_NO_DEVICE:
        throw sdk::PIX_ERR_ASPINODEVICE;
    default:
        throw sdk::PIX_ERR_SCSISTATUS;
    }
}

void SDKScsiC::RequestSense(sdk::SDKCmdC& layout) {
    if (m_request) {
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(layout.GetSize()),
                                                 sizeof m_request->srb.sense);
        std::memcpy(layout.GetBuffer(), m_request->srb.sense, count);
    }
    SDK_TRACE(kTraceScsiCmd, "Got Sense Data:\n");
    layout.Dump(kTraceScsiData);
}

}  // namespace transport
