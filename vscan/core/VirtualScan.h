#pragma once
// The library object: one per loaded library. It answers the driver's commands as a full-featured
// scanner would and reaches the physical scanner through the driver's three callbacks.
//   CVlmVSBase   driver record, command lock, sense buffers, device calls
//   CVlmVS       dispatcher, pass-through handlers, queues, scan threads
//   CVlmVSDessa  emulation: kept settings, reader process, OBJECT POSITION, SCAN
//   CVlmVSMirva  this model: raw-scan translation, calibration, model READ types

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "Blocks.h"
#include "Pipeline.h"
#include "Queue.h"
#include "Setting.h"

#if defined(_WIN32) && !defined(_WIN64)
#define VLM_STDCALL __attribute__((stdcall))
#else
#define VLM_STDCALL
#endif

namespace vscan {

using ExecWriteProc = int(VLM_STDCALL*)(const std::uint8_t* cdb, const std::uint8_t* data,
                                        std::uint32_t length, void* driver);
using ExecReadProc = int(VLM_STDCALL*)(const std::uint8_t* cdb, std::uint8_t* buffer,
                                       std::uint32_t length, void* driver);
using ExecNoneProc = int(VLM_STDCALL*)(const std::uint8_t* cdb, std::uint32_t cdbLength,
                                       void* driver);
using NotifyErrorProc = void(VLM_STDCALL*)(int error, std::uint32_t user);

/// The record through which the driver binds the library: five 32-bit values on the product.
struct DriverInformation {
    ExecWriteProc lpfnExecWrite;
    ExecReadProc lpfnExecRead;
    ExecNoneProc lpfnExecNone;
    void* lpDriver;
    std::uint32_t dwMaxTransferLength;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DriverInformation) == 20);
#endif

/// The optional stage counter FeedTally.dll: told when a page enters and leaves the scan stage.
/// Each link takes its own reference to the library; a missing library or entry does nothing.
class FeedTallyLink {
public:
    FeedTallyLink();
    ~FeedTallyLink();
    FeedTallyLink(const FeedTallyLink&) = delete;
    FeedTallyLink& operator=(const FeedTallyLink&) = delete;
    bool Loaded() const { return m_module != nullptr; }
    void EnterThread(int times) const;
    void LeaveThread(int times) const;
    std::uint32_t m_stageId = 0;

private:
    using StageProc = int(VLM_STDCALL*)(std::uint32_t);
    void* m_module = nullptr;
    // Bound as the library offers them; only entering and leaving are ever called.
    void* m_setMaxCount = nullptr;
    void* m_setEntranceId = nullptr;
    void* m_setExitId = nullptr;
    void* m_setTimeOut = nullptr;
    StageProc m_enter = nullptr;
    StageProc m_leave = nullptr;
};

enum SenseIndex : int { kSenseDriver = 0, kSenseScanner = 1 };

class CVlmVSBase {
public:
    CVlmVSBase() = default;
    virtual ~CVlmVSBase() = default;
    virtual bool SetSenseData(const std::uint8_t* bytes, std::uint32_t length);
    /// 0 full copy, 1 fewer bytes held than asked (also 0 for a null buffer or nothing held).
    int GetSenseData(std::uint8_t* buffer, std::uint32_t length);
    void SetNotifyErrorInfo(NotifyErrorProc proc, std::uint32_t user);
    void Notify(int error);
    void SetSimulationMode(std::uint32_t mode) { m_simulationMode = mode; }
    std::uint32_t IsSimulationMode() const { return m_simulationMode; }

    /// Device calls. `sense`, when given, receives the sense data that the driver handed over
    /// during this very call, or the unknown error (7/01/00) when it handed over none.
    int ExecDeviceWrite(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t length,
                        CVlmRequestSenseData* sense = nullptr);
    int ExecDeviceRead(const std::uint8_t* cdb, std::uint8_t* buffer, std::uint32_t length,
                       CVlmRequestSenseData* sense = nullptr);
    int ExecDeviceNone(const std::uint8_t* cdb, std::uint32_t cdbLength,
                       CVlmRequestSenseData* sense = nullptr);

    CVlmRequestSenseData m_RequestSense[2];

protected:
    template <typename Call>
    int DeviceCall(const std::uint8_t* cdb, std::span<const std::uint8_t> data,
                   CVlmRequestSenseData* sense, Call call);

    std::recursive_mutex m_commandLock;
    std::mutex m_senseLock;  // guards m_RequestSense against the scan thread's device calls
    DriverInformation m_driver{};
    std::atomic<NotifyErrorProc> m_notify{nullptr};
    std::uint32_t m_notifyUser = 0;
    std::uint32_t m_simulationMode = 0;
};

class CVlmVS : public CVlmVSBase {
public:
    CVlmVS();
    ~CVlmVS() override;
    virtual bool Initialize();
    bool BindDriver(const DriverInformation& record);
    int ExecWrite(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t length);
    int ExecRead(const std::uint8_t* cdb, std::uint8_t* buffer, std::uint32_t length);
    int ExecNone(const std::uint8_t* cdb, std::uint32_t cdbLength);
    virtual bool PrepareDevice() { return true; }
    /// Which way a command moves its data, from its operation code (and a service command's
    /// byte 2); kNone also for a command that the library does not know.
    enum class Transfer { kNone, kIn, kOut };
    static Transfer TransferOf(const std::uint8_t* cdb);
    /// Serialises, traces and dispatches one command by its operation code.
    int OnCommand(const std::uint8_t* cdb, std::uint32_t cdbLength, std::uint8_t* data,
                  std::uint32_t length);

protected:
    using DataHandler = int (CVlmVS::*)(const std::uint8_t*, std::uint8_t*, std::uint32_t);
    using NoDataHandler = int (CVlmVS::*)(const std::uint8_t*, std::uint32_t);
    /// The handler of an operation code: a data handler and its direction, or a no-data one.
    struct Handler {
        std::uint8_t opcode;
        Transfer transfer;
        DataHandler data;
        NoDataHandler none;
    };
    /// Null for the service command and for a code without a handler.
    static const Handler* FindHandler(std::uint8_t opcode);
    int Dispatch(const std::uint8_t* cdb, std::uint32_t cdbLength, std::uint8_t* data,
                 std::uint32_t length);
    /// A command that moves data the other way than `entry` (or none), which a device refuses
    /// before its data phase: check condition with an invalid field in the command, nothing sent
    /// and the caller's memory untouched. 0 when the command may go on.
    int RefuseWrongTransfer(const std::uint8_t* cdb, Transfer entry);
    int PassRead(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return ExecDeviceRead(cdb, data, length);
    }
    int PassWrite(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return ExecDeviceWrite(cdb, data, length);
    }
    int PassNone(const std::uint8_t* cdb, std::uint32_t cdbLength) {
        return ExecDeviceNone(cdb, cdbLength);
    }

    // Commands that are always passed through to the device.
    int OnTestUnitReady(const std::uint8_t* cdb, std::uint32_t n) { return PassNone(cdb, n); }
    int OnRequestSense(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassRead(cdb, d, n);
    }
    int OnReserveUnit(const std::uint8_t* cdb, std::uint32_t n) { return PassNone(cdb, n); }
    int OnReleaseUnit(const std::uint8_t* cdb, std::uint32_t n) { return PassNone(cdb, n); }
    int OnModeSense(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassRead(cdb, d, n);
    }
    int OnReceiveDiagnostic(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassRead(cdb, d, n);
    }
    int OnSendDiagnostic(const std::uint8_t* cdb, std::uint32_t n) { return PassNone(cdb, n); }
    int OnGetWindow(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassRead(cdb, d, n);
    }
    int OnGetScanMode(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassRead(cdb, d, n);
    }
    int OnStopBatch(const std::uint8_t* cdb, std::uint32_t n) { return PassNone(cdb, n); }
    int OnSleepControl(const std::uint8_t* cdb, std::uint32_t n) { return PassNone(cdb, n); }
    int OnGetAdjustData(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassRead(cdb, d, n);
    }
    int OnSetAdjustData(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassWrite(cdb, d, n);
    }
    int OnPositionOther(const std::uint8_t* cdb, std::uint32_t n) { return PassNone(cdb, n); }
    int OnReadType86(const std::uint8_t* cdb, std::uint8_t* d, std::uint32_t n) {
        return PassRead(cdb, d, n);
    }
    int OnDefinePage3A(const std::uint8_t* cdb, CVlmDefineScanModeData& page) {
        return ExecDeviceWrite(cdb, page.GetBuffer(), static_cast<std::uint32_t>(page.GetSize()));
    }

    // Handlers that the emulation layer replaces; here each is a pass-through.
    virtual int OnInquiry(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassRead(cdb, data, length);
    }
    virtual int OnModeSelect(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassWrite(cdb, data, length);
    }
    virtual int OnScan(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassWrite(cdb, data, length);
    }
    virtual int OnSetWindow(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassWrite(cdb, data, length);
    }
    virtual int OnRescan(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassWrite(cdb, data, length);
    }
    virtual int OnDiscard(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassWrite(cdb, data, length);
    }
    virtual int OnRead(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length);
    virtual int OnSend(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length);
    virtual int OnSendGammaData(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassWrite(cdb, data, length);
    }
    virtual int OnDefineScanMode(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length);
    virtual int OnDefineReadControl(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                                    std::uint32_t) {
        return ExecDeviceWrite(cdb, page.GetBuffer(), static_cast<std::uint32_t>(page.GetSize()));
    }
    virtual int OnDefineFilterControl(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                                      std::uint32_t) {
        return ExecDeviceWrite(cdb, page.GetBuffer(), static_cast<std::uint32_t>(page.GetSize()));
    }
    virtual int OnDefineAddon(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                              std::uint32_t) {
        return ExecDeviceWrite(cdb, page.GetBuffer(), static_cast<std::uint32_t>(page.GetSize()));
    }
    virtual int OnReadImage(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassRead(cdb, data, length);
    }
    virtual int OnReadServiceData(const std::uint8_t* cdb, std::uint8_t* data,
                                  std::uint32_t length) {
        return PassRead(cdb, data, length);
    }
    virtual int OnReadAutoSizeResult(const std::uint8_t* cdb, std::uint8_t* data,
                                     std::uint32_t length) {
        return PassRead(cdb, data, length);
    }
    virtual int OnReadMarginResult(const std::uint8_t* cdb, std::uint8_t* data,
                                   std::uint32_t length) {
        return PassRead(cdb, data, length);
    }
    virtual int OnReadSlantResult(const std::uint8_t*, std::uint8_t*, std::uint32_t) { return -1; }
    virtual int OnReadPaperSizeResult(const std::uint8_t*, std::uint8_t*, std::uint32_t) {
        return -1;
    }
    virtual int OnReadColorOrGrayResult(const std::uint8_t* cdb, std::uint8_t* data,
                                        std::uint32_t length) {
        return PassRead(cdb, data, length);
    }
    virtual int OnReadPanel(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
        return PassRead(cdb, data, length);
    }
    virtual int OnObjectPosition(const std::uint8_t* cdb, std::uint32_t cdbLength);
    virtual int OnDischarge(const std::uint8_t* cdb, std::uint32_t cdbLength) {
        return PassNone(cdb, cdbLength);
    }
    virtual int OnFeed(const std::uint8_t* cdb, std::uint32_t cdbLength) {
        return PassNone(cdb, cdbLength);
    }
    int OnService(const std::uint8_t* cdb, std::uint32_t cdbLength, std::uint8_t* data,
                  std::uint32_t length);

    // The scan threads.
    bool StartThread();
    virtual void ScanImageThread() {}
    virtual void EditImageThread() {}
    bool ThreadsRunning() const { return m_scanThread.joinable() || m_editThread.joinable(); }

    FeedTallyLink m_feedTally[3];
    CVlmMsgQueue m_qScanImage{20};
    CVlmMsgQueue m_qDriver{40};
    std::thread m_scanThread;
    std::thread m_editThread;
};

class CVlmVSDessa : public CVlmVS, public CVlmSetting {
public:
    CVlmVSDessa();
    ~CVlmVSDessa() override;
    bool PrepareDevice() override;
    /// Stops the scan threads of an earlier batch and joins them, sending nothing to the device.
    void StopScanThreads();

protected:
    virtual bool ReadInquiryEx();
    bool ReadScanModes();
    virtual std::unique_ptr<CVlmFilter> CreateFilterObject();
    virtual std::unique_ptr<CVlmFilter> CreateReaderFilterObject();
    virtual int PrepareScanSettings();
    virtual int PrepareReaderProcess();
    virtual bool ChangeSetWindow(CVlmWindowData& window);
    /// False when the window is wider than the device's widest one, or longer than its longest by
    /// more than an inch; a re-sampling window may reach twice as far.
    bool WithinDevice(const CVlmWindowData& window) const;
    virtual bool ChangeReadControlData(CVlmDefineScanModeData&) { return true; }
    virtual bool ChangeFilterControlData(CVlmDefineScanModeData&) { return true; }
    virtual bool ChangeAddon(CVlmDefineScanModeData& page);
    virtual int GetPageSemaphoreCount();
    virtual bool IsLastPage();
    virtual std::unique_ptr<CVlmImageRaster> CreateImageRasterObject();
    virtual int PushDetectResults();
    int CheckScanSettings();
    /// The trace lines of a result producer for each step that can fail.
    struct ResultTraces {
        const char* noRecord;
        const char* noSize;
        const char* noMessage;
        const char* noPush;
    };
    /// A zeroed result record of `size` bytes; null, after its trace, when memory runs out.
    static std::unique_ptr<CVlmReadData> NewResult(std::size_t size, const ResultTraces& traces);
    /// Hands the record to the edit stage under `tagId`: 0, or kNotHandled after its trace.
    int PushResult(int tagId, std::unique_ptr<CVlmReadData> record, const ResultTraces& traces);
    /// Reads result `qualifier` of the page from the device (its sense kept apart from the
    /// page's) and hands it on under `tagId`; the device's failure is answered as it is.
    int PushDeviceResult(int qualifier, int tagId, const ResultTraces& traces);
    int PushAutoSizeResult();
    int PushMarginResult();
    std::unique_ptr<CVlmDriverProcess> MakeReader(std::unique_ptr<CVlmFilter> filter);

    int OnInquiry(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnModeSelect(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnSetWindow(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnDefineReadControl(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                            std::uint32_t) override;
    int OnDefineFilterControl(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                              std::uint32_t) override;
    int OnDefineAddon(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                      std::uint32_t) override;
    int OnSendGammaData(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnReadImage(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnReadServiceData(const std::uint8_t* cdb, std::uint8_t* data,
                          std::uint32_t length) override;
    int OnReadAutoSizeResult(const std::uint8_t* cdb, std::uint8_t* data,
                             std::uint32_t length) override;
    int OnReadMarginResult(const std::uint8_t* cdb, std::uint8_t* data,
                           std::uint32_t length) override;
    int OnReadColorOrGrayResult(const std::uint8_t* cdb, std::uint8_t* data,
                                std::uint32_t length) override;
    int OnScan(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnRescan(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnDiscard(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnDischarge(const std::uint8_t* cdb, std::uint32_t cdbLength) override;
    int OnFeed(const std::uint8_t* cdb, std::uint32_t cdbLength) override;

    void ScanImageThread() override;
    void EditImageThread() override;
    void ControlScanPages();
    bool ReadImageProcess();
    int ExecReadImage(CVlmImageRaster& image, CVlmRequestSenseData& sense);
    bool ImageDataStart();
    bool ImageData(std::unique_ptr<CVlmImageRaster> block);
    bool ImageDataEnd(std::unique_ptr<CVlmImageRaster> block, const CVlmRequestSenseData& sense);
    bool ScannerError(const CVlmRequestSenseData& sense);
    bool SendMemoryError();
    bool AbortScan();
    bool PushPageResults();
    bool PushScan(MsgPtr message);

    std::unique_ptr<CVlmDriverProcess> m_reader;
    std::atomic<bool> m_bAbort{false};
    std::atomic<bool> m_bDischarging{false};
    std::atomic<bool> m_bReading{false};
    int m_pageCounter = 1;
    bool m_imageStartPending = false;
    bool m_rawDump = false;  // "RawScanImage", read at each page start
    int m_currentSide = 0;
    /// The scan thread's: what the result reads after a page failed with (unknown until one does).
    CVlmRequestSenseData m_resultSense;
};

}  // namespace vscan
