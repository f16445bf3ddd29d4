#pragma once
// The "Maintenance" page of the scanner's properties: the two counters, the roller reset, and the
// maximum paper length of size detection.

#include <windows.h>
#include <sti.h>
#include <wrl/client.h>

#include <cstdint>

#include "common/ui/DialogBase.h"

namespace cpl {

class CMaintenancePage final : public qx::DialogBase {
public:
    /// The device information the control panel hands over; it outlives the page.
    void SetDeviceInformation(STI_DEVICE_INFORMATIONW* information) { m_information = information; }

private:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnDestroy() override;

    bool OpenDevice();
    void DisableMaintenanceControls();
    void ShowCounters();
    void ShowMaxDocumentLength();
    void ResetRollerCounter();
    LRESULT OnApplyMaintenancePage();
    HRESULT WriteMaxDocumentLength(std::uint32_t length, std::uint32_t sleepTime);
    void SetNotesEnabled(bool enabled);
    void SetTextFromStrings(int control, UINT first);
    int MessageBoxFromStrings(UINT text, UINT type);

    STI_DEVICE_INFORMATIONW* m_information = nullptr;
    Microsoft::WRL::ComPtr<IStillImageW> m_stillImage;
    Microsoft::WRL::ComPtr<IStiDevice> m_device;
    bool m_changed = false;
};

}  // namespace cpl
