#pragma once
// The device connection through which the driver sends every SCSI command: request blocks to the
// scanner's still-image minidriver, or, when the connection opened is an ASPI one ("SCSI ..."),
// everything through the ASPI part it derives from.

#include <cstdint>
#include <memory>
#include <string>

#include "transport/SDKScsiC.h"
#include "transport/ScsiIoTypeSTI.h"
#include "transport/StiRequest.h"

namespace transport {

class SDKSTIPassthroughC : public virtual SDKScsiC {
public:
    SDKSTIPassthroughC();
    ~SDKSTIPassthroughC() override;

    void ExecuteLimited(const std::uint8_t* cdb, void* buffer, std::uint32_t length,
                        std::uint8_t flags) override;
    /// One command between LockDeviceThrow and UnlockDeviceThrow; a failed one is followed by one
    /// REQUEST SENSE into the status block and ends in CheckStatus.
    void ExecuteCommand(const std::uint8_t* cdb, int cdbLength, void* data,
                        std::uint32_t dataLength, std::uint8_t flags) override;

    void Init(std::int32_t flags) override;
    void Term() override;
    void Open(const char* name) override;
    void Close() override;
    std::int32_t SetTimeout(std::int32_t milliseconds) override;
    void IterateBegin() override;
    bool IterateNext(std::string& name, std::string& description) override;
    bool Match(const char* hex, const char* mask, std::int32_t length) override;
    std::int32_t ReadData(void* buffer, std::int32_t length) override;
    void SendData(const void* data, std::int32_t length) override;
    void CheckStatus(std::int32_t code, void* status) override;
    void LockDevice() override;
    void UnlockDevice() override;
    bool AllocateTransferBuffer(std::int32_t size) override;
    void RequestSense(sdk::SDKCmdC& layout) override;
    void Inquiry(int length) override;

    void SetLockTimeout(DWORD milliseconds);
    /// The connection object, for the driver's own escapes; null until first needed.
    ScsiIoTypeSTI* GetIoType() { return m_pIo.get(); }
    bool IsAspiMode() const { return m_bAspiMode; }
    const STI_SCSI_STATUS& Status() const { return m_status; }

protected:
    /// True while the driver builds its list of connections: devices are then offered without
    /// being opened or probed. The driver overrides it.
    virtual bool IsListingConnections() const { return false; }

private:
    ScsiIoTypeSTI& Io();
    void RunOnDevice(const std::uint8_t* cdb, int cdbLength, void* data, std::uint32_t dataLength,
                     std::uint8_t flags);
    void FetchSense();
    bool ProbeDevice(const std::string& name);

    std::uint8_t m_inquiry[112] = {};
    int m_nInquiryBytes = 0;
    bool m_bFirstCall = false;
    bool m_bReturned = false;
    bool m_bInInit = false;
    bool m_bInScsiInit = false;
    std::unique_ptr<ScsiIoTypeSTI> m_pIo;
    STI_SCSI_REQUEST m_request{};
    STI_SCSI_STATUS m_status{};
    bool m_bAspiMode = false;
    int m_nDevices = 0;
    int m_nNext = 0;
    bool m_bAspiStarted = false;
    bool m_bAspiFinished = false;
    std::uint32_t m_dwRequestTimeout = 0;
    DWORD m_dwLockTimeout = 1000;
    bool m_bProbe = false;
    std::int32_t m_lInitFlags = 0;
};

}  // namespace transport
