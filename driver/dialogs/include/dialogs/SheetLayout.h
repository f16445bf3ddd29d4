#pragma once
// The layout of a driver sheet: tab control, current page, the button row from the driver's
// button list and the sheet's own size, with an optional XML log of the sheet's window tree.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sdk/DialogEngine.h"

namespace sdk {

class SDKDriverBaseC;

inline constexpr std::uint32_t kButtonSeparator = 0x2112;

/// The panel descriptions registered for the next sheet: identifiers are position * 10 + n + 11.
class SDKPanelListC {
public:
    /// Assigns the identifier and keeps the record; 0 when its position already has ten.
    std::int32_t Add(SDKPanelRecord record);
    void Clear();
    std::size_t Count() const { return m_Panels.size(); }
    const std::vector<SDKPanelRecord>& Panels() const { return m_Panels; }

private:
    std::vector<SDKPanelRecord> m_Panels;
    std::int32_t m_Counts[4] = {};
};

class CSheetLayout {
public:
    ~CSheetLayout();

    void StartLog(SDKDriverBaseC& driver);
    void Init(HWND sheet);
    void SizeLeftButtons();
    void SetButtonList(const std::uint32_t* list);
    void FitSheetToPage(HWND page);
    void RecalcLayout();
    void LayoutButtons();
    bool IsInitialised() const { return m_bInitialised; }
    bool IsReady() const { return m_bReady; }
    /// Creates the panel windows of the registered descriptions and grows the sheet for them.
    void AddPanels(SDKDriverBaseC& driver, const SDKPanelListC& list);
    int PanelCount() const { return m_nPanels; }

private:
    HWND TabControl() const;
    void CreatePanel(SDKDriverBaseC& driver, const SDKPanelRecord& record);
    /// Places the shown panels of one position from `x`, `y`; answers where the next one would go.
    int PlacePanels(int firstId, int x, int y, bool horizontal, int tabHeight);
    int PlacePanelsRight(int x, int top, int tabHeight);
    void AlignPanelRow(HWND panel, int width);
    void StretchPanels();
    void LogWindow(HWND window, int level);
    void LogRecord(HWND window, const char* title, const char* kind, int level, const RECT& rect);
    void LogTree(HWND window, int level);

    bool m_bInitialised = false;
    bool m_bReady = false;
    HWND m_hSheet = nullptr;
    int m_nTabLeft = 0, m_nTabTop = 0;
    int m_nButtonGap = 0;
    int m_nButtonStrip = 0;
    int m_nBelowTab = 0;
    std::FILE* m_pLog = nullptr;
    int m_nPanels = 0;
    std::vector<std::uint32_t> m_Buttons;
};

SDKPanelListC& SDKPanelList();

}  // namespace sdk
