// The custom page size dialog and its buttons; see PageSizeDialog.h.

#include "tags/PageSizeDialog.h"

#include <new>
#include <string>
#include <utility>

#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

constexpr std::size_t kNameLimit = 32;
constexpr std::uint32_t kModalFlag = 0x80;

/// A box with the translated caption; a null caption is the system's own.
int Ask(sdk::SDKDriverBaseC& driver, HWND owner, const std::string& text, const char* caption,
        UINT type) {
    return ShowBox(owner, text, caption ? driver.Localize(caption).c_str() : nullptr, type);
}

/// Deletes an entry and lets its other orientation forget it first; failures do not matter.
void DeleteWithCounterpart(PageSizeC& sizes, const std::string& name) {
    const std::string counterpart = sizes.GetCounterpartName(name.c_str());
    if (!counterpart.empty()) sizes.SetCounterpartName(counterpart.c_str(), nullptr);
    sizes.DeletePageSize(name.c_str());
}

}  // namespace

void ModelTagDriverI::GetPageSizeLimits(PageSizeLimits& width, PageSizeLimits& length) {
    const sdk::SDKPageGeometry& g = TagBase().m_Caps.m_Geometry;
    width = {g.m_MinWidth, g.m_MaxWidth};
    length = {g.m_MinLength, g.m_MaxLength};
}

std::int32_t PageSizeDialogStart(ModelTagDriverI& model, HWND dialog) {
    model.OnDialogStart(dialog, 0);
    sdk::SDKDriverBaseC& driver = model.TagBase();
    DriverTags& t = model.ModelTags();
    driver.TagSaveValue(0);
    t.m_TagRotationPage.SetLongAll(0);
    t.m_PageSize.SelectRotation(false);
    PageSizeLimits width, length;
    model.GetPageSizeLimits(width, length);
    t.m_CustomPageWidthInch.SetLimits(width.minimum, width.maximum);
    t.m_CustomPageLengthInch.SetLimits(length.minimum, length.maximum);
    sdk::SDKRatC w = t.m_ImageWidthInch.GetRational(0);
    sdk::SDKRatC l = t.m_ImageLengthInch.GetRational(0);
    if (t.m_TagRotationPage.GetLong(0) != 0) std::swap(w, l);
    t.m_CustomPageWidthInch.SetRationalAll(w);
    t.m_CustomPageLengthInch.SetRationalAll(l);
    return 0;
}

namespace {

/// Back to the values before the dialog, in the orientation that TagRotationPage names.
void RestoreBeforeDialog(ModelTagDriverI& model) {
    DriverTags& t = model.ModelTags();
    model.TagBase().TagRestoreValue(0);
    t.m_PageSize.SelectRotation(t.m_TagRotationPage.GetLong(0) != 0);
}

/// Asks to overwrite an existing entry of the name or of its rotated form; false when the user
/// declines.
bool MayOverwrite(ModelTagDriverI& model, HWND owner, const std::string& name) {
    sdk::SDKDriverBaseC& driver = model.TagBase();
    PageSizeC& sizes = model.ModelTags().m_PageSize;
    const char* kQuestion = "The '%s' page size already exists.\n\nDo you want to overwrite it?";
    const UINT kStyle = MB_YESNO | MB_ICONEXCLAMATION;
    bool asked = false, yes = false;
    if (sizes.QueryPageSize(name.c_str(), nullptr, nullptr)) {
        asked = true;
        yes = Ask(driver, owner, LocalFormat(sizes, kQuestion, name.c_str()), "Custom Page Size",
                  kStyle) == IDYES;
        if (!yes) return false;
    }
    const std::string rotated = sizes.MakeRotatedName(name.c_str());
    if (!asked && sizes.QueryPageSize(rotated.c_str(), nullptr, nullptr)) {
        yes = Ask(driver, owner, LocalFormat(sizes, kQuestion, rotated.c_str()), "Custom Page Size",
                  kStyle) == IDYES;
        if (!yes) return false;
    }
    if (yes) {
        DeleteWithCounterpart(sizes, name);
        DeleteWithCounterpart(sizes, rotated);
    }
    return true;
}

}  // namespace

std::int32_t PageSizeDialogExit(ModelTagDriverI& model, HWND dialog) {
    model.OnDialogExit(dialog);
    sdk::SDKDriverBaseC& driver = model.TagBase();
    DriverTags& t = model.ModelTags();
    PageSizeC& sizes = t.m_PageSize;
    const HWND owner = ::GetActiveWindow();
    const std::string name =
        TrimLeftSpaces(TrimRightSpaces(t.m_CustomPageSize.GetAscii().substr(0, kNameLimit)));
    if (name.empty() || name.find('\\') != std::string::npos ||
        sizes.IsReservedName(name.c_str())) {
        Ask(driver, owner, driver.Localize("Invalid name."), "Custom Page Size",
            MB_ICONEXCLAMATION);
        return sdk::PIX_ERR_CANCEL;
    }
    if (!MayOverwrite(model, owner, name)) return sdk::PIX_ERR_CANCEL;
    sdk::SDKRatC width = t.m_CustomPageWidthInch.GetRational(0);
    sdk::SDKRatC length = t.m_CustomPageLengthInch.GetRational(0);
    model.AdjustCustomPageSize(width, length);
    PageSizeC::InfoEx info;
    info.units = t.m_Units.GetLong(0);
    info.custom = true;
    const std::int32_t error = sizes.WritePageSize(name.c_str(), nullptr, sdk::PackInches(width),
                                                   sdk::PackInches(length), info, -1);
    RestoreBeforeDialog(model);
    if (error != 0) {
        Ask(driver, owner, LocalFormat(sizes, "Could not save custom page size. (Code %d)", error),
            "Custom Page Size", MB_ICONWARNING);
        return 0;
    }
    t.m_PageSizeEx.RebuildPageSizeExList();
    sizes.SetAscii(name.c_str());
    return 0;
}

std::int32_t PageSizeDialogCancel(ModelTagDriverI& model, HWND dialog) {
    model.OnDialogExit(dialog);
    RestoreBeforeDialog(model);
    return 0;
}

std::int32_t AddPageSize(ModelTagDriverI& model, HWND button) {
    sdk::SDKDriverBaseC& driver = model.TagBase();
    // Owned by the driver's open dialog, the one whose button asks for it.
    driver.ShowDialog(driver.m_Dialog.m_hDialogWnd, "PAGESIZEDIALOG",
                      driver.m_Dialog.m_dwDialogFlags & ~kModalFlag);
    if (model.ModelTags().m_AddPageSizeEnabled.IsEnabled()) return 0;
    driver.UpdateControls(1);
    if (HWND next = button ? ::GetWindow(button, GW_HWNDNEXT) : nullptr) ::SetFocus(next);
    return 0;
}

std::int32_t DeletePageSize(ModelTagDriverI& model, HWND button) {
    sdk::SDKDriverBaseC& driver = model.TagBase();
    DriverTags& t = model.ModelTags();
    if (!t.m_DeletePageSizeEnabled.IsEnabled()) return 0;
    PageSizeC& sizes = t.m_PageSize;
    const HWND owner = button;  // the command's boxes belong to its button
    const char* kCaption = "Confirm Page Size Deletion";
    if (qx::KeyState(VK_SHIFT) < 0) {
        if (Ask(driver, owner, driver.Localize("Are you sure you want to reset all page sizes?"),
                kCaption, MB_YESNO | MB_ICONWARNING) == IDYES) {
            if (const std::int32_t error = sizes.ResetPageSizes(); error != 0)
                Ask(driver, owner,
                    LocalFormat(sizes, "Could not reset page sizes. (Code %d)", error), nullptr,
                    MB_ICONWARNING);
            t.m_PageSizeEx.RebuildPageSizeExList();
        }
    } else {
        const std::string name = TrimLeftSpaces(TrimRightSpaces(sizes.GetAscii().substr(0, 255)));
        if (Ask(driver, owner,
                LocalFormat(sizes, "Are you sure you want to delete '%s'?", name.c_str()), kCaption,
                MB_YESNO | MB_ICONWARNING) == IDYES) {
            if (const std::int32_t error = sizes.DeletePageSize(name.c_str()); error != 0)
                Ask(driver, owner,
                    LocalFormat(sizes, "Could not delete the specified page size. (Code %d)",
                                error),
                    nullptr, MB_ICONWARNING);
            t.m_PageSizeEx.RebuildPageSizeExList();
        }
    }
    if (!t.m_DeletePageSizeEnabled.IsEnabled()) {
        driver.UpdateControls(1);
        if (HWND previous = button ? ::GetWindow(button, GW_HWNDPREV) : nullptr)
            ::SetFocus(previous);
    }
    return 0;
}

namespace {

/// The smallest value that a resolution tag offers.
sdk::SDKRatC SmallestRational(const sdk::SDKTagBaseC& tag) {
    const sdk::SDKChoicePtrC choice = tag.GetChoice();
    const std::int32_t count = choice->GetCount();
    sdk::SDKRatC smallest = choice->GetRational(0);
    // A range rises from its first item; only a list needs the search.
    constexpr std::int32_t kListLimit = 4096;
    for (std::int32_t i = 1; i < count && count <= kListLimit; ++i)
        if (choice->GetRational(i) < smallest) smallest = choice->GetRational(i);
    return smallest;
}

/// Settings for a quick look at the document: the first sample layout, the lowest resolution,
/// one side, no scanning ahead, its size detected.
void SetMeasuringScan(DriverTags& t) {
    t.m_SamplesPerPixel.SetLongAll(t.m_SamplesPerPixel.GetChoice()->GetLong(0));
    t.m_BitsPerSample.SetLongAll(t.m_BitsPerSample.GetChoice()->GetLong(0));
    t.m_XResolution.SetRationalAll(SmallestRational(t.m_XResolution));
    t.m_YResolution.SetRationalAll(SmallestRational(t.m_YResolution));
    t.m_ScanAhead.SetLongAll(0);
    t.m_TagAutoSize.SetLongAll(1);
    t.m_ScanType.SetLongAll(0);
}

sdk::SDKRatC PixelsToInches(std::int32_t pixels, const sdk::SDKTagBaseC& resolution) {
    const std::int32_t dpi = resolution.GetRational(0).ToLong();
    if (dpi <= 0) throw sdk::PIX_ERR_PARAM;
    return sdk::SDKRatC(pixels, dpi);
}

}  // namespace

std::int32_t MeasureCustomPageSize(ModelTagDriverI& model) {
    sdk::SDKDriverBaseC& driver = model.TagBase();
    DriverTags& t = model.ModelTags();
    std::int32_t result = 0;
    sdk::SDKRatC width, length;
    driver.TagSaveValue(0);
    {
        auto restore = qx::ScopeExit([&driver] { driver.TagRestoreValue(0); });
        try {
            SetMeasuringScan(t);
            std::int32_t pixelsWide = 0, pixelsLong = 0;
            result = model.MeasureDocumentPixels(pixelsWide, pixelsLong);
            if (result == 0) {
                width = PixelsToInches(pixelsWide, t.m_XResolution);
                length = PixelsToInches(pixelsLong, t.m_YResolution);
            }
        } catch (int code) {
            result = code;
        } catch (const std::bad_alloc&) {
            result = sdk::PIX_ERR_NOMEM;
        }
    }
    if (result != 0) return result;
    t.m_CustomPageWidthInch.SetRationalAll(width);
    t.m_CustomPageLengthInch.SetRationalAll(length);
    return 0;
}

}  // namespace tags

extern "C" {

std::int32_t __stdcall PAGESIZEDIALOG_start(sdk::SDKDriverBaseC* driver, HWND dialog) {
    return tags::PageSizeDialogStart(tags::ModelOf(driver), dialog);
}

std::int32_t __stdcall PAGESIZEDIALOG_exit(sdk::SDKDriverBaseC* driver, HWND dialog) {
    return tags::PageSizeDialogExit(tags::ModelOf(driver), dialog);
}

std::int32_t __stdcall PAGESIZEDIALOG_exitcancel(sdk::SDKDriverBaseC* driver, HWND dialog) {
    return tags::PageSizeDialogCancel(tags::ModelOf(driver), dialog);
}

std::int32_t __stdcall SDKAddPageSize(sdk::SDKDriverBaseC* driver, HWND button) {
    return tags::AddPageSize(tags::ModelOf(driver), button);
}

std::int32_t __stdcall SDKDeletePageSize(sdk::SDKDriverBaseC* driver, HWND button) {
    return tags::DeletePageSize(tags::ModelOf(driver), button);
}

std::int32_t __stdcall SDKCustomAutoSize(sdk::SDKDriverBaseC* driver, HWND) {
    try {
        return tags::MeasureCustomPageSize(tags::ModelOf(driver));
    } catch (int code) {
        return code;
    }
}

}  // extern "C"
