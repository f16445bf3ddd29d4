#pragma once
// A small driver with a few tags for the dialog tests, and a way to act inside a modal loop.

#include <windows.h>

#include <deque>
#include <functional>
#include <vector>

#include "TestTags.h"
#include "dialogs/Engine.h"
#include "sdk/Choices.h"
#include "sdk/Driver.h"
#include "testsupport/DialogScript.h"

namespace dialogtest {

/// A text tag whose items name the on/off tags of a check list.
class RowsTag : public sdk::SDKTagAsciiC {
public:
    explicit RowsTag(sdk::SDKTagModelC& model) : SDKTagAsciiC(model) {}
    const char* GetName() const override { return "Rows"; }
    std::uint16_t GetTagID() const override { return 2010; }
    sdk::SDKChoicePtrC GetChoice() const override {
        static const char* const kNames[] = {"Check", "NoSuchTag", "Single", "Bits"};
        std::vector<sdk::SDKAsciiChoiceItemC> items;
        for (const char* name : kNames)
            items.emplace_back(name, 0, static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(name)));
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListAsciiC(items, items.front()));
    }
};

/// A tag that asks for a text colour of its own.
class TintedTag : public sdktest::LongTag {
public:
    explicit TintedTag(sdk::SDKTagModelC& model)
        : LongTag(model, "Tinted", 2006, sdktest::Range(0, 1, 1, 0)) {}
    std::uint32_t GetTextColor() const override { return RGB(0, 128, 0); }
};

/// A tag with one linked control, 804, that its controls show and hide with themselves.
class LinkedTag : public sdktest::LongTag {
public:
    explicit LinkedTag(sdk::SDKTagModelC& model)
        : LongTag(model, "Linked", 2008, sdktest::Range(0, 1, 1, 0)) {}
    std::int32_t GetLinkedControlID(std::int32_t i) const override { return i == 0 ? 804 : 0; }
};

class DialogDriver : public sdk::SDKDriverBaseC {
public:
    DialogDriver()
        : check(*this, "Check", 2001, sdktest::Range(0, 1, 1, 0)),
          mode(*this, "Mode", 2002, sdktest::Range(1, 3, 1, 1)),
          bits(*this, "Bits", 2003, sdktest::Range(0, 15, 1, 0)),
          single(*this, "Single", 2004, sdktest::Range(1, 1, 1, 1)),
          resolution(*this, "Resolution", 2005, sdktest::Range(50, 600, 1, 300)),
          wide(*this, "Wide", 2007, sdktest::Range(0, 40000, 1, 0)),
          rows(*this),
          tinted(*this),
          linked(*this) {
        sdk::InstallDialogEngine();
        for (auto& entry : m_Tags) {
            entry.tag->Initialize();
            entry.id = entry.tag->GetTagID();
        }
        for (auto& entry : m_Tags) entry.tag->SetDefault();
    }
    void ScanReadPanel() override { ++panelReads; }
    void SetScanActive(bool on) { m_bScanActive = on; }
    sdktest::LongTag check, mode, bits, single, resolution;
    sdktest::LongTag wide;  // more items than a signed 16-bit scroll position holds
    RowsTag rows;
    TintedTag tinted;
    LinkedTag linked;
    int panelReads = 0;
};

/// The dialog driver with the two window tags that a plain dialog moves to window 0, and a tag
/// without a numeric id.
class WindowDriver : public DialogDriver {
public:
    WindowDriver()
        : window(*this, "Window", sdk::kTagWindow, sdktest::Range(-1, 2, 1, 0)),
          subWindow(*this, "SubWindow", 2030, sdktest::Range(0, 3, 1, 0)),
          named(*this, "Named", 0, sdktest::Range(0, 1, 1, 1)) {
        for (auto& entry : m_Tags) {
            if (entry.tag != &window && entry.tag != &subWindow && entry.tag != &named) continue;
            entry.tag->Initialize();
            entry.id = entry.tag->GetTagID();
            entry.tag->SetDefault();
        }
    }
    sdktest::LongTag window, subWindow, named;
};

/// The answer of page PAGE_B's "killactive" callback: nonzero keeps that page in front.
inline std::int32_t g_pageBKeepsFocus = 0;

/// One step of a script: it runs once a top-level window captioned `caption` exists.
struct Step {
    const char* caption;
    std::function<void()> action;
};

/// Steps run one after the other from a timer while a modal dialog or sheet runs on this thread.
/// A step that opens another modal window posts its click, so that the next step can run in it.
class Script {
public:
    Script(const char* caption, std::deque<std::function<void()>> steps);
    explicit Script(std::deque<Step> steps);
    ~Script();

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    UINT_PTR m_timer;
};

/// The visible top-level window of this thread whose caption begins with `caption`.
using testsupport::FindDialog;
/// Clicks the dialog item `id`: the button's own click, as a user's would be.
void Click(HWND dialog, int id);
/// The same click, posted: it runs when the loop of the dialog takes it.
void PostClick(HWND dialog, int id);
std::string ItemText(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);

}  // namespace dialogtest
