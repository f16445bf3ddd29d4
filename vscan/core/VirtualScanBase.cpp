#include <algorithm>
#include <cstring>
#include <exception>
#include <future>

#include "Host.h"
#include "Trace.h"
#include "VirtualScan.h"
#include "Results.h"

namespace vscan {

namespace {

// The sense data that the driver hands over inside the device call running on this thread.
struct CallSense {
    CVlmRequestSenseData sense;
    bool received = false;
};
thread_local CallSense* t_callSense = nullptr;

}  // namespace

bool CVlmVSBase::SetSenseData(const std::uint8_t* bytes, std::uint32_t length) {
    if (bytes == nullptr || length == 0) return false;
    CVlmRequestSenseData sense;
    sense.Copy(bytes, length);
    {
        std::lock_guard lock(m_senseLock);
        m_RequestSense[kSenseScanner].Assign(sense);
    }
    if (t_callSense != nullptr) {
        t_callSense->sense.Assign(sense);
        t_callSense->received = true;
    }
    return true;
}

int CVlmVSBase::GetSenseData(std::uint8_t* buffer, std::uint32_t length) {
    if (buffer == nullptr) return 0;
    std::lock_guard lock(m_senseLock);
    const CVlmRequestSenseData& sense = m_RequestSense[kSenseDriver];
    if (sense.Empty()) return 0;
    const std::size_t n = std::min<std::size_t>(length, sense.GetSize());
    std::memcpy(buffer, sense.GetBuffer(), n);
    return n == length ? 0 : 1;
}

void CVlmVSBase::SetNotifyErrorInfo(NotifyErrorProc proc, std::uint32_t user) {
    m_notifyUser = user;
    m_notify.store(proc);
}

void CVlmVSBase::Notify(int error) {
    if (NotifyErrorProc proc = m_notify.load()) proc(error, m_notifyUser);
}

template <typename Call>
int CVlmVSBase::DeviceCall(const std::uint8_t* cdb, std::span<const std::uint8_t> data,
                           CVlmRequestSenseData* sense, Call call) {
    CVlmTraceLog::Instance()->DumpCommand("Exec(in)", cdb, data.data(),
                                          static_cast<std::uint32_t>(data.size()));
    CallSense captured;
    CallSense* outer = t_callSense;
    t_callSense = &captured;
    const int result = call();
    t_callSense = outer;
    CVlmTraceLog::Instance()->DumpCommand("Exec(out)", cdb, nullptr, 0);
    if (result != 0) {
        Trace("Exec(out): return value = %d", result);
        TraceHex("Exec(out): SenseData", captured.sense.Bytes());
        if (sense != nullptr) {
            if (captured.received) {
                sense->Assign(captured.sense);
            } else {
                // A failure without sense (time-out, unplugged) must not be judged by older sense.
                *sense = CVlmRequestSenseData();
                sense->SetUnKnownError();
            }
        }
    }
    return result;
}

int CVlmVSBase::ExecDeviceWrite(const std::uint8_t* cdb, const std::uint8_t* data,
                                std::uint32_t length, CVlmRequestSenseData* sense) {
    if (m_driver.lpfnExecWrite == nullptr) {
        Notify(-1);
        return -1;
    }
    if (cdb == nullptr || data == nullptr) {
        Notify(kNullPointer);
        return kNullPointer;
    }
    return DeviceCall(cdb, {data, length}, sense,
                      [&] { return m_driver.lpfnExecWrite(cdb, data, length, m_driver.lpDriver); });
}

int CVlmVSBase::ExecDeviceRead(const std::uint8_t* cdb, std::uint8_t* buffer, std::uint32_t length,
                               CVlmRequestSenseData* sense) {
    if (m_driver.lpfnExecRead == nullptr) {
        Notify(-1);
        return -1;
    }
    if (cdb == nullptr || buffer == nullptr) {
        Notify(kNullPointer);
        return kNullPointer;
    }
    // Markers that show in a dump which bytes the device left unwritten.
    if (length > 0) {
        buffer[0] = 0x6A;
        buffer[length - 1] = 0x6A;
        if (length > 256) {
            for (std::uint32_t o = 256; o < length - 256; o += 512) buffer[o] = 0x6A;
        }
    }
    return DeviceCall(cdb, {}, sense, [&] {
        return m_driver.lpfnExecRead(cdb, buffer, length, m_driver.lpDriver);
    });
}

int CVlmVSBase::ExecDeviceNone(const std::uint8_t* cdb, std::uint32_t cdbLength,
                               CVlmRequestSenseData* sense) {
    if (m_driver.lpfnExecNone == nullptr) {
        Notify(-1);
        return -1;
    }
    if (cdb == nullptr) {
        Notify(kNullPointer);
        return kNullPointer;
    }
    return DeviceCall(cdb, {}, sense,
                      [&] { return m_driver.lpfnExecNone(cdb, cdbLength, m_driver.lpDriver); });
}

FeedTallyLink::FeedTallyLink() : m_module(GetHost().OpenModule("FeedTally.dll")) {
    if (m_module == nullptr) return;
    m_setMaxCount = GetHost().ModuleEntry(m_module, "SetMaxCount");
    m_setEntranceId = GetHost().ModuleEntry(m_module, "SetEntranceId");
    m_setExitId = GetHost().ModuleEntry(m_module, "SetExitId");
    m_setTimeOut = GetHost().ModuleEntry(m_module, "SetTimeOut");
    m_enter = reinterpret_cast<StageProc>(GetHost().ModuleEntry(m_module, "EnterThread"));
    m_leave = reinterpret_cast<StageProc>(GetHost().ModuleEntry(m_module, "LeaveThread"));
}

FeedTallyLink::~FeedTallyLink() {
    if (m_module != nullptr) GetHost().ReleaseModule(m_module);
}

void FeedTallyLink::EnterThread(int times) const {
    for (int i = 0; m_enter != nullptr && i < times; ++i) m_enter(m_stageId);
}

void FeedTallyLink::LeaveThread(int times) const {
    for (int i = 0; m_leave != nullptr && i < times; ++i) m_leave(m_stageId);
}

CVlmVS::CVlmVS() = default;
CVlmVS::~CVlmVS() = default;

bool CVlmVS::Initialize() { return true; }

bool CVlmVS::BindDriver(const DriverInformation& record) {
    if (!Initialize()) return false;
    if (record.lpfnExecWrite == nullptr || record.lpfnExecRead == nullptr ||
        record.lpfnExecNone == nullptr || record.lpDriver == nullptr ||
        record.dwMaxTransferLength == 0) {
        return false;
    }
    m_driver = record;
    const std::uint8_t testUnitReady[6] = {};
    const CVlmObjectPositionCDB objectPosition(0);
    ExecDeviceNone(testUnitReady, 6);
    ExecDeviceNone(objectPosition.GetBuffer(), 10);
    return PrepareDevice();
}

int CVlmVS::ExecWrite(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t length) {
    if (cdb == nullptr || data == nullptr) {
        Notify(kNullPointer);
        return kNullPointer;
    }
    // The driver's data is its own and read-only: a data-in command must not write into it.
    if (const int refused = RefuseWrongTransfer(cdb, Transfer::kOut)) return refused;
    return OnCommand(cdb, 0, const_cast<std::uint8_t*>(data), length);
}

int CVlmVS::ExecRead(const std::uint8_t* cdb, std::uint8_t* buffer, std::uint32_t length) {
    if (cdb == nullptr || buffer == nullptr) {
        Notify(kNullPointer);
        return kNullPointer;
    }
    if (const int refused = RefuseWrongTransfer(cdb, Transfer::kIn)) return refused;
    return OnCommand(cdb, 0, buffer, length);
}

int CVlmVS::ExecNone(const std::uint8_t* cdb, std::uint32_t cdbLength) {
    // No buffer comes with this entry: a command that moves data has nowhere to put it.
    if (const int refused = RefuseWrongTransfer(cdb, Transfer::kNone)) return refused;
    return OnCommand(cdb, cdbLength, nullptr, 0);
}

namespace {

constexpr int kIllegalRequest = 5;
constexpr int kInvalidFieldInCommand = 0x24;

// Service commands (operation code 0xFF) by their byte 2.
constexpr std::uint8_t kServiceIn[] = {0x29, 0x47, 0x49, 0x4D, 0x52, 0x55, 0xCF};
constexpr std::uint8_t kServiceOut[] = {0x48, 0x4A, 0x4E, 0x50, 0x53, 0x5E, 0x5F};
constexpr std::uint8_t kServiceNone[] = {0x65, 0xC3, 0xC4, 0xC5, 0xC7, 0xFC};
constexpr std::uint8_t kServiceOperation = 0xFF;

bool Holds(std::span<const std::uint8_t> set, std::uint8_t sub) {
    return std::find(set.begin(), set.end(), sub) != set.end();
}

}  // namespace

CVlmVS::Transfer CVlmVS::TransferOf(const std::uint8_t* cdb) {
    if (cdb[0] == kServiceOperation) {
        if (Holds(kServiceIn, cdb[2])) return Transfer::kIn;
        if (Holds(kServiceOut, cdb[2])) return Transfer::kOut;
        return Transfer::kNone;
    }
    const Handler* handler = FindHandler(cdb[0]);
    return handler != nullptr ? handler->transfer : Transfer::kNone;
}

int CVlmVS::RefuseWrongTransfer(const std::uint8_t* cdb, Transfer entry) {
    if (cdb == nullptr) return 0;  // the dispatcher answers it
    // A command without data goes through any entry; it ignores what comes with it.
    const Transfer transfer = TransferOf(cdb);
    if (transfer == Transfer::kNone || transfer == entry) return 0;
    std::lock_guard commandLock(m_commandLock);
    Trace("CVlmVS::OnCommand command 0x%02X through the entry of another data direction",
          static_cast<unsigned>(cdb[0]));
    std::lock_guard senseLock(m_senseLock);
    m_RequestSense[kSenseDriver].SetSense(kIllegalRequest, kInvalidFieldInCommand, 0);
    return kCheckCondition;
}

namespace {
constexpr std::uint8_t kReadOperation = 0x28;
}  // namespace

int CVlmVS::OnCommand(const std::uint8_t* cdb, std::uint32_t cdbLength, std::uint8_t* data,
                      std::uint32_t length) {
    std::lock_guard lock(m_commandLock);
    if (cdb == nullptr) {
        Trace("CVlmVS::OnCommand lpCDB == NULL");
        return kNotHandled;
    }
    CVlmTraceLog::Instance()->DumpCommand("OnCommand(driver in)", cdb, data, length);
    // The driver's READs come many times a page and change nothing of the setup.
    if (cdb[0] != kReadOperation) GetHost().RefreshSwitches();
    int result;
    try {
        result = Dispatch(cdb, cdbLength, data, length);
    } catch (...) {
        CVlmTraceLog::Instance()->DumpCommand("unKnown throw error", cdb, nullptr, 0);
        return kInternalError;
    }
    CVlmTraceLog::Instance()->DumpCommand("OnCommand(driver out)", cdb, nullptr, 0);
    if (result != 0) {
        Trace("OnCommand(driver out): return value = %d", result);
        std::lock_guard senseLock(m_senseLock);
        TraceHex("OnCommand(driver out): SenseData(scanner)",
                 m_RequestSense[kSenseScanner].Bytes());
        TraceHex("OnCommand(driver out): SenseData(driver)", m_RequestSense[kSenseDriver].Bytes());
    }
    return result;
}

const CVlmVS::Handler* CVlmVS::FindHandler(std::uint8_t opcode) {
    using T = Transfer;
    static const Handler kHandlers[] = {
        {0x00, T::kNone, nullptr, &CVlmVS::OnTestUnitReady},
        {0x03, T::kIn, &CVlmVS::OnRequestSense, nullptr},
        {0x12, T::kIn, &CVlmVS::OnInquiry, nullptr},
        {0x15, T::kOut, &CVlmVS::OnModeSelect, nullptr},
        {0x16, T::kNone, nullptr, &CVlmVS::OnReserveUnit},
        {0x17, T::kNone, nullptr, &CVlmVS::OnReleaseUnit},
        {0x1A, T::kIn, &CVlmVS::OnModeSense, nullptr},
        {0x1B, T::kOut, &CVlmVS::OnScan, nullptr},
        {0x1C, T::kIn, &CVlmVS::OnReceiveDiagnostic, nullptr},
        {0x1D, T::kNone, nullptr, &CVlmVS::OnSendDiagnostic},
        {0x24, T::kOut, &CVlmVS::OnSetWindow, nullptr},
        {0x25, T::kIn, &CVlmVS::OnGetWindow, nullptr},
        {0x28, T::kIn, &CVlmVS::OnRead, nullptr},
        {0x2A, T::kOut, &CVlmVS::OnSend, nullptr},
        {0x31, T::kNone, nullptr, &CVlmVS::OnObjectPosition},
        {0xC3, T::kOut, &CVlmVS::OnRescan, nullptr},
        {0xC4, T::kOut, &CVlmVS::OnDiscard, nullptr},
        {0xD5, T::kIn, &CVlmVS::OnGetScanMode, nullptr},
        {0xD6, T::kOut, &CVlmVS::OnDefineScanMode, nullptr},
        {0xD8, T::kNone, nullptr, &CVlmVS::OnStopBatch},
        {0xD9, T::kNone, nullptr, &CVlmVS::OnSleepControl},
        {0xE0, T::kIn, &CVlmVS::OnGetAdjustData, nullptr},
        {0xE1, T::kOut, &CVlmVS::OnSetAdjustData, nullptr},
    };
    for (const Handler& h : kHandlers) {
        if (h.opcode == opcode) return &h;
    }
    return nullptr;
}

int CVlmVS::Dispatch(const std::uint8_t* cdb, std::uint32_t cdbLength, std::uint8_t* data,
                     std::uint32_t length) {
    if (cdb[0] == kServiceOperation) return OnService(cdb, cdbLength, data, length);
    if (const Handler* h = FindHandler(cdb[0])) {
        if (h->none != nullptr) return (this->*h->none)(cdb, cdbLength);
        return (this->*h->data)(cdb, data, length);
    }
    Trace("OnCommand:not support command");
    return kNotHandled;
}

int CVlmVS::OnService(const std::uint8_t* cdb, std::uint32_t cdbLength, std::uint8_t* data,
                      std::uint32_t length) {
    const std::uint8_t sub = cdb[2];
    if (Holds(kServiceIn, sub)) return ExecDeviceRead(cdb, data, length);
    if (Holds(kServiceOut, sub)) return ExecDeviceWrite(cdb, data, length);
    if (Holds(kServiceNone, sub)) return ExecDeviceNone(cdb, cdbLength);
    return -1;
}

int CVlmVS::OnRead(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    CVlmReadCDB read;
    if (!read.Copy(cdb, 10)) {
        Trace("CVlmVS::OnRead readCdb.Copy(lpCDB,readCdb.GetCDBLen() failed");
        return kNotHandled;
    }
    const int type = read.GetField(CVlmReadCDB::DataTypeCode);
    const int qualifier = read.GetField(CVlmReadCDB::DataTypeQualifier);
    switch (type) {
    case kReadImage:
        return OnReadImage(cdb, data, length);
    case kReadResults:
        if (qualifier == 0) return OnReadAutoSizeResult(cdb, data, length);
        if (qualifier == 1) return OnReadMarginResult(cdb, data, length);
        if (qualifier == 100) return OnReadSlantResult(cdb, data, length);
        return -1;
    case kReadPanel:
        return OnReadPanel(cdb, data, length);
    case 0x86:
        return OnReadType86(cdb, data, length);
    case kReadServiceData:
        return OnReadServiceData(cdb, data, length);
    case kReadColorOrGray:
        return OnReadColorOrGrayResult(cdb, data, length);
    default:
        return ExecDeviceRead(cdb, data, length);
    }
}

int CVlmVS::OnSend(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    CVlmSendCDB send;
    if (!send.Copy(cdb, 10)) {
        Trace("CVlmVS::OnSend SendCdb.Copy(lpCDB,SendCdb.GetCDBLen() failed");
        return kNotHandled;
    }
    if (send.GetField(CVlmReadCDB::DataTypeCode) == 3) return OnSendGammaData(cdb, data, length);
    return ExecDeviceWrite(cdb, data, length);
}

int CVlmVS::OnDefineScanMode(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    CVlmDefineScanModeData page;
    if (!page.Copy(data, length)) {
        Trace("CVlmVS::OnDefineScanMode tmpDefineScanMode.Copy(lpData,dwDataLen) failed");
        return kNotHandled;
    }
    switch (page.Get(CVlmDefineScanModeData::PageCode)) {
    case 0x30:
        return OnDefineAddon(cdb, page, length);
    case 0x32:
        return OnDefineReadControl(cdb, page, length);
    case 0x36:
        return OnDefineFilterControl(cdb, page, length);
    case 0x3A:
        return OnDefinePage3A(cdb, page);
    default:
        return ExecDeviceWrite(cdb, data, length);
    }
}

int CVlmVS::OnObjectPosition(const std::uint8_t* cdb, std::uint32_t cdbLength) {
    switch (cdb[1] & 0x07) {
    case 0:
        return OnDischarge(cdb, cdbLength);
    case 1:
        return OnFeed(cdb, cdbLength);
    case 2:
        return OnPositionOther(cdb, cdbLength);
    default:
        return ExecDeviceNone(cdb, cdbLength);
    }
}

bool CVlmVS::StartThread() {
    m_qDriver.Drain();
    m_qScanImage.Drain();
    // The scan thread reads the device at the highest priority or not at all: when the system
    // refuses it, the thread ends at once and the scan fails.
    std::promise<bool> raised;
    std::future<bool> priority = raised.get_future();
    try {
        m_scanThread = std::thread([this, raised = std::move(raised)]() mutable {
            SetThreadTraceName("TORVA");
            const bool high = GetHost().RaiseThreadPriority();
            raised.set_value(high);
            if (high) {
                try {
                    ScanImageThread();
                } catch (...) {
                    Trace("unKnown throw error");
                }
            }
            ClearThreadTraceName();
        });
    } catch (...) {
        return false;
    }
    if (!priority.get()) return false;  // the caller joins the thread, which has ended
    try {
        m_editThread = std::thread([this] {
            SetThreadTraceName("MELDANOR");
            try {
                EditImageThread();
            } catch (...) {
                Trace("unKnown throw error");
            }
            ClearThreadTraceName();
        });
    } catch (...) {
        return false;  // the caller stops and joins the scan thread
    }
    return true;
}

}  // namespace vscan
