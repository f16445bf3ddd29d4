#pragma once
// The driver's way to the scanner through ASPI (wnaspi32.dll): host adapters, connections named
// after adapter, target and LUN, the scanner recognised by its INQUIRY data, and the commands.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/Command.h"
#include "sdk/Device.h"
#include "sdk/Messages.h"
#include "transport/Aspi.h"

namespace transport {

inline constexpr int kMaxAdapters = 8;
inline constexpr std::uint32_t kNoTransferLimit = 0xFFFFFFFF;

/// Direction bytes of a command, as ASPI takes them.
inline constexpr std::uint8_t kDataIn = aspi::SRB_DIR_IN;
inline constexpr std::uint8_t kDataOut = aspi::SRB_DIR_OUT;
inline constexpr std::uint8_t kNoData = 0;

class SDKScsiC : public virtual sdk::SDKDevC {
public:
    SDKScsiC();
    ~SDKScsiC() override;

    /// Asks the library for a transfer buffer of at most 512 KiB and the maximum transfer,
    /// 8 KiB less on each refusal.
    virtual bool AllocateTransferBuffer(std::int32_t size);

    void Init(std::int32_t flags) override;
    void Term() override;
    void RescanBus() override;
    void Open(const char* name) override;
    void Close() override {}
    std::int32_t SetTimeout(std::int32_t milliseconds) override;
    void IterateBegin() override;
    bool IterateNext(std::string& name, std::string& description) override;
    bool Match(const char* hex, const char* mask, std::int32_t length) override;
    std::int32_t ReadData(void* buffer, std::int32_t length) override;
    void SendData(const void* data, std::int32_t length) override;
    /// Maps an ASPI request block's outcome to a driver error; a non-zero code is thrown as it is.
    void CheckStatus(std::int32_t code, void* request) override;
    std::uint32_t GetAspiVersion() override { return m_dwFileVersion; }
    void StoreID() override;
    void RestoreID() override;

    /// One command: `flags` is kDataIn, kDataOut or kNoData; a `cdbLength` of 0 takes the length
    /// of the opcode's group. Throws the driver's error for a failed command.
    virtual void ExecuteCommand(const std::uint8_t* cdb, int cdbLength, void* data,
                                std::uint32_t dataLength, std::uint8_t flags);
    /// The same, with the length limited to the maximum transfer.
    virtual void ExecuteLimited(const std::uint8_t* cdb, void* buffer, std::uint32_t length,
                                std::uint8_t flags);
    /// Copies the failed command's sense bytes into `layout` (no command is sent).
    virtual void RequestSense(sdk::SDKCmdC& layout);
    /// INQUIRY of `length` bytes into the held INQUIRY buffer.
    virtual void Inquiry(int length);

    // The execution front-ends of the driver's command layer.
    void ExecNoneRaw(const std::uint8_t* cdb, int length);
    void ExecNone(sdk::SDKCmdC& command);
    void ExecReadRaw(const std::uint8_t* cdb, void* buffer, std::uint32_t length);
    void ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length = 0);
    void ExecReadBytes(sdk::SDKCmdC& command, void* buffer, std::uint32_t length);
    void ExecReadBuffer(sdk::SDKCmdC& command, sdk::SDKMsgDataBaseC& message,
                        std::uint32_t length = 0);
    void ExecWriteRaw(const std::uint8_t* cdb, const void* data, std::uint32_t length);
    void ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length = 0);
    void ExecWriteBytes(sdk::SDKCmdC& command, const void* data, std::uint32_t length);

    void SetSenseLength(int length) { m_nSenseLength = length; }
    int GetSenseLength() const { return m_nSenseLength; }
    std::uint32_t GetMaxTransfer() const { return m_dwMaxTransfer; }
    std::uint32_t GetAlignment() const { return m_dwAlignment; }
    std::int32_t GetTimeout() const { return m_lTimeout; }
    bool IsAspiAvailable() const { return !m_bAspiUnavailable; }
    const std::uint8_t* HeldInquiry() const { return m_pInquiry; }
    std::uint8_t GetAdapter() const { return m_adapter; }
    std::uint8_t GetTarget() const { return m_target; }
    std::uint8_t GetLun() const { return m_lun; }
    int HeldInquiryLength() const { return m_nInquiryLength; }

protected:
    /// Whether the read front-ends dump what they got when a read fails.
    static bool FullDump();
    bool m_bProbing = false;
    std::uint8_t* m_pInquiry = nullptr;  // aligned, inside m_inquiryRoom
    int m_nInquiryLength = 0;
    bool m_bFirstCallDone = false;  // of IterateNext: the simulated entry was offered or not

private:
    struct Request;
    bool LibraryLoaded() const { return m_hLibrary != nullptr; }
    void InquireAdapter(int adapter, aspi::SRB_HAInquiry& inquiry);
    void RaiseAlignment(const aspi::SRB_HAInquiry& inquiry);
    void SendTimeoutIfChanged();
    Request& FreshRequest();
    void WaitForHungCommand(Request& request);
    std::string ConnectionName() const;
    bool StepAddress();
    bool CompareInquiry(const char* hex, const char* mask, std::int32_t length) const;

    aspi::ASPI32BUFF m_buffer{};
    bool m_bPolling = false;
    std::int32_t m_lFlags = 0;
    std::int32_t m_lTimeout = 5000;
    std::int32_t m_lTimeoutSent = 0;
    int m_nSenseLength = 14;
    std::uint32_t m_dwAlignment = 1;
    bool m_present[kMaxAdapters] = {};
    int m_nAdapters = 0;
    std::uint8_t m_adapter = 0, m_target = 0, m_lun = 0;
    std::vector<std::uint8_t> m_inquiryRoom;
    std::unique_ptr<Request> m_request;                 // the last command's, reused
    std::vector<std::unique_ptr<Request>> m_abandoned;  // still pending in ASPI after a cancel
    aspi::SendFn m_pSend = nullptr;
    aspi::SupportInfoFn m_pSupportInfo = nullptr;
    aspi::BufferFn m_pGetBuffer = nullptr;
    aspi::BufferFn m_pFreeBuffer = nullptr;
    HMODULE m_hLibrary = nullptr;
    bool m_bAspi45 = false;
    std::uint32_t m_dwMaxTransfer = kNoTransferLimit;
    bool m_bAspiUnavailable = false;
    bool m_bAspiFailed = false;
    std::uint32_t m_dwFileVersion = 0;
    std::uint32_t m_dwStoredId = 0;
};

}  // namespace transport
