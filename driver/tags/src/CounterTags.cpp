#include "tags/CounterTags.h"

#include <optional>
#include <string>

#include "common/ScopeGuard.h"
#include "tags/InternalTags.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

/// The panel setting that carries the panel counter.
constexpr std::uint32_t kPanelCounterItem = 0x1000000;

}  // namespace

// counters

std::int32_t ScannerPanelCounterC::GetLong(std::int32_t) const {
    try {
        model::PanelKeyState record;
        const model::PanelKeyState* panel = Model().GetReadPanel(&record);
        return panel ? panel->panelCounter : 0;
    } catch (int) {
        return 0;
    }
}

void ScannerPanelCounterC::WriteCounterToDevice(std::int32_t value) {
    Model().SendPanelSettings(kPanelCounterItem, 0, value);
}

std::int32_t ScannerTotalCounterC::GetLong(std::int32_t) const {
    try {
        model::ServiceDataValues data;
        if (Model().ReadServiceData(&data) == 0) return 0;
        return data.paperSupply;
    } catch (int) {
        return 0;
    }
}

void ScannerTotalCounterC::WriteCounterToDevice(std::int32_t value) {
    model::ServiceDataValues data;
    // The host hears the device's own refusal; -4431 stands only where none came back.
    std::int32_t error = kCounterWriteFailed;
    // An unread record would carry zeros over the lamp times.
    if (Model().ReadServiceData(&data, &error) == 0) throw error;
    data.paperSupply = value;
    if (Model().SendServiceData(&data, &error) == 0) throw error;
}

// JPEG

void TwainJpegQualityC::SetLong(std::int32_t element, std::int32_t value) {
    switch (value) {
    case -3:
        value = 10;
        break;
    case -2:
        value = 75;
        break;
    case -1:
        value = 90;
        break;
    default:
        break;
    }
    Tag(TagId::JpegCompressionFactor).SetLong(element, value);
}

// TWAIN side

void TwainBatchsepDlgC::SetLong(std::int32_t, std::int32_t value) {
    const auto* request = static_cast<const Request*>(AddressOf(value));
    if (!ReadableBytes(request, sizeof(Request)) || request->size != sizeof(Request)) return;
    m_pBatchSepRequest = request;
    // The caller's record is not ours to keep once the dialog is gone.
    auto forget = qx::ScopeExit([this] { m_pBatchSepRequest = nullptr; });
    HWND parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request->window));
    if (!::IsWindow(parent)) parent = ::GetActiveWindow();
    Driver().ShowDialog(parent, "EXTENDEDBATCHSEPDIALOG", Driver().m_Dialog.m_dwDialogFlags);
}

std::int32_t BatchSepDialogStart(ModelTagDriverI& model, HWND dialog) {
    constexpr std::size_t kCaptionLimit = 1024;
    const TwainBatchsepDlgC::Request* request =
        model.ModelTags().m_TwainBatchsepDlg.CurrentRequest();
    if (!request) return 0;
    if (const std::optional<std::string> caption =
            ReadableText(AddressOf(static_cast<std::int32_t>(request->caption)), kCaptionLimit))
        ::SetWindowTextA(dialog, caption->c_str());
    return 0;
}

bool TwainBrightnessC::IsEnabled() const {
    return Tag(TagId::Brightness).IsEnabled() && Driver().GetImageType() == 0;
}

sdk::SDKRatC TwainBrightnessC::GetRational(std::int32_t element) const {
    const sdk::SDKRatC stored = SDKTagRatC::GetRational(element);
    const std::int32_t manual = Tag(TagId::BrightnessManual).GetLong(element);
    if (stored.Numerator() == 0 && manual == 1) return stored;
    if (stored != sdk::SDKRatC(manual)) {
        const_cast<TwainBrightnessC*>(this)->SDKTagRatC::SetRational(element, manual);
        return manual;
    }
    return stored;
}

void TwainBrightnessC::SetRational(std::int32_t element, sdk::SDKRatC value) {
    sdk::SDKTagBaseC& manual = Tag(TagId::BrightnessManual);
    if (!manual.IsEnabled()) return;
    SDKTagRatC::SetRational(element, value);
    const std::int32_t level = value.ToLong();
    manual.SetLongAll(level == 0 ? 1 : level);
}

bool TwainYieldProcC::YieldSaysStop() const {
    const std::int32_t address = GetLong(0);
    if (address == 0) return false;
    using YieldProc = std::int32_t(__stdcall*)();
    const auto proc = reinterpret_cast<YieldProc>(AddressOf(address));
    return proc() != 0;
}

}  // namespace tags

extern "C" std::int32_t __stdcall EXTENDEDBATCHSEPDIALOG_start(sdk::SDKDriverBaseC* driver,
                                                               HWND dialog) {
    return tags::BatchSepDialogStart(tags::ModelOf(driver), dialog);
}
