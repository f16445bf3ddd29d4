// The texts the dialog callbacks compose for the user: the warning when the settings forbid a
// scan, and the About dialog's notice and device information.

#include <cstdio>
#include <cstring>
#include <string>

#include "DialogFinish.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr int kProductText = 1242;
constexpr int kRevisionText = 1110;
constexpr int kTotalCountText = 1113;
constexpr int kCertifiedText = 1274;
constexpr int kNoticeEdit = 1276;

// A missing or empty tag counts as 0. In the conflict text that adds the item where a non-zero
// value is required, as with BitsPerSample, and leaves it out where 0 is the accepted value.
std::int32_t First(SDKDriverC& driver, const char* name) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag && tag->HasValues() ? tag->GetLong(0) : 0;
}

// The fraction is cut off, not rounded: 201/2 gives 100. A missing tag, an empty one and a zero
// denominator give 0, so no division by zero can occur.
std::int32_t WholeRational(SDKDriverC& driver, const char* name) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    if (!tag || !tag->HasValues()) return 0;
    const sdk::SDKRatC value = tag->GetRational(0);
    return value.Denominator() ? value.Numerator() / value.Denominator() : 0;
}

void SetItemText(HWND dialog, int id, const std::string& text) {
    if (HWND item = ::GetDlgItem(dialog, id)) ::SetWindowTextA(item, text.c_str());
}

/// The product line: the device's names, the model's name, or the driver's own name.
std::string ProductText(SDKDriverC& driver) {
    // Device names are asked for only when the driver is started and has a device. A started
    // driver without one shows its model's name, and a driver not yet started falls through to its
    // own.
    if (driver.m_bStarted && !driver.IsNoDevice()) {
        char vendor[SDKDriverC::kInquiryTextSize] = {}, product[SDKDriverC::kInquiryTextSize] = {};
        driver.GetInquiryStrings(vendor, product, nullptr);
        return std::string(vendor) + " " + product;
    }
    if (driver.m_bStarted) {
        // The model's string-table entry, as the driver's text look-up gives it: translated.
        char name[260] = {};
        driver.GetString(-driver.m_iModel, name);
        return name;
    }
    const std::string given(
        driver.pM->m_szDriverPerms,
        strnlen(driver.pM->m_szDriverPerms, sizeof driver.pM->m_szDriverPerms - 1));
    return given.empty() ? sdk::SDKDriverBaseC::GetModuleBaseName() : given;
}

// The buffer starts zeroed, so an inquiry that fills in nothing ends up as "Unknown" and not as a
// blank line.
std::string RevisionText(SDKDriverC& driver) {
    char revision[SDKDriverC::kInquiryTextSize] = {};
    driver.GetInquiryStrings(nullptr, nullptr, revision);
    return revision[0] ? std::string(revision) : std::string("Unknown");
}

std::string TotalCountText(SDKDriverC& driver) {
    // Tested before the started flag, so simulation is reported even when the driver has not been
    // started; the device is read only after both tests.
    if (driver.IsNoDevice()) return "Simulation Mode";
    if (!driver.m_bStarted) return "Unknown";
    ServiceDataValues values;
    if (!driver.ReadServiceData(&values)) return "Unknown";
    return std::to_string(values.paperSupply);
}

/// `make` gives the text; an error leaves "Unknown".
template <typename Make>
void FillOne(HWND dialog, int id, Make make) {
    std::string text = "Unknown";
    try {
        text = make();
    } catch (int) {
    }
    SetItemText(dialog, id, text);
}

void FillCertification(SDKDriverC& driver, HWND dialog) {
    HWND item = ::GetDlgItem(dialog, kCertifiedText);
    if (!item) return;
    // The host's file name is compared without regard to case. In that program the item is removed
    // altogether; elsewhere it remains as a hidden window of zero size that still receives its
    // text.
    if (::lstrcmpiA(driver.pM->m_AppInfo.FileName(), "drvrtest.exe") == 0) {
        ::DestroyWindow(item);
        return;
    }
    ::ShowWindow(item, SW_HIDE);
    ::MoveWindow(item, 0, 0, 0, 0, FALSE);
    ::SetWindowTextA(item,
                     Translate(driver, "This driver has been certified by ZuvudUzidir.").c_str());
}

}  // namespace

// Appends to the buffer without clearing it, so the caller passes an empty one for a fresh text;
// the returned reference is that same buffer. Each test adds its own line, so several can appear
// together. One sample of 1 bit, 100 dpi and an image of 64 by 64 add no line for mode, resolution
// or size.
std::string& BuildSettingsConflictText(std::string& buffer, SDKDriverC& driver) {
    // Held over the whole composition, since both helpers below translate through the driver, line
    // breaks included.
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    const auto append = [&](const char* text) { buffer += driver.Localize(text); };
    const auto item = [&](const char* text) {
        append(text);
        append("\r\n");
    };
    append(
        "With the present setting, it is not possible to scan.\r\nPlease change the following "
        "item.");
    append("\r\n\r\n");
    // Both values must be 1; one line covers either of them being different.
    if (First(driver, "SamplesPerPixel") != 1 || First(driver, "BitsPerSample") != 1)
        item("Please change the mode.");
    if (First(driver, "ScanSide") == 2) item("Please change scanning side.");
    if (First(driver, "TagDeleteHole") != 0) item("Please change Punch Hole Removal setting.");
    if (First(driver, "TransparentAndGroundColorRemoveEnable") != 0)
        item("Please change prevent bleed through and remove background.");
    if (First(driver, "TagImageQuality") == 1)
        item("Please set the image quality from the image quality priority to the speed priority.");
    if (WholeRational(driver, "XResolution") != 100) item("Please reduce the dots per inch.");
    if (First(driver, "ImageWidth") != 64 || First(driver, "ImageLength") != 64)
        item("Please reduce the size or the scanning area.");
    return buffer;
}

// True means the scan is locked and the user has been shown why; false returns at once without
// composing or showing anything.
bool SDKDriverC::CheckSettingsConflict() {
    if (!IsScanLocked(0)) return false;
    // The text is held whole: all items and long translations go well past 260 bytes.
    std::string text;
    BuildSettingsConflictText(text, *this);
    const std::string caption = Translate(*this, "ATTENTION");
    ShowMessageBoxText(text.c_str(), caption.c_str(), MB_ICONWARNING);
    return true;
}

// The product, revision and count lines go through FillOne and show "Unknown" on an error. The
// certification item does not, so an error from its translation reaches the caller.
void FillAboutTexts(SDKDriverC& driver, HWND dialog) {
    if (!dialog) return;
    FillOne(dialog, kProductText, [&] { return ProductText(driver); });
    FillOne(dialog, kRevisionText, [&] { return RevisionText(driver); });
    FillOne(dialog, kTotalCountText, [&] { return TotalCountText(driver); });
    FillCertification(driver, dialog);
}

}  // namespace model

// Fills the About dialog and returns 0 in every case, also when the base pointer is not one of the
// model's drivers.
extern "C" std::int32_t __stdcall ABOUTDIALOG_start(sdk::SDKDriverBaseC* base, HWND dialog) {
    model::SDKDriverC* driver = model::ModelOf(base);
    if (!driver) return 0;
    // Integer errors are shown to the user here so that they do not leave through the exported C
    // function.
    try {
        // Stays open for the direct Localize call below, which, unlike Translate, opens no scope
        // of its own.
        sdk::SDKDriverBaseC::SDKLocaleScopeC scope(*driver);
        // Four paragraphs: attribution, copyright, reserved rights, trademarks.
        const std::string notice =
            "This software is based in part on the work of the authors of its JPEG library."
            "\r\n\r\n" +
            driver->Localize("Copyright (C) ZuvudUzidir. ") +
            "\r\n\r\nAll rights reserved.\r\n\r\n"
            "ISIS and ZuvudUzidir are trademarks of their owner.";
        if (HWND edit = ::GetDlgItem(dialog, 1276)) ::SetWindowTextA(edit, notice.c_str());
        model::FillAboutTexts(*driver, dialog);
    } catch (int code) {
        sdk::SDKShowError(driver, code);
    }
    return 0;
}
