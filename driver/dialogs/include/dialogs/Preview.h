#pragma once
// The scan-area preview of the area dialogs: the host control "SDKPreview", which sizes itself and
// its dialog to the page's aspect and holds the image window "SDKPrevImg" and two rulers
// "SDKRuler"; and its twin "SDKUpdate" with the zoomable image window "SDKUpdateImg". The image
// window draws every scan area ("window") of the driver over the host application's preview
// picture, and edits them with the mouse and the keyboard straight into the geometry tags.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/CustCtrl.h"
#include "dialogs/PreviewGeometry.h"

namespace sdk {

extern const SDKControlClass kPreviewClass;
extern const SDKControlClass kUpdateClass;
extern const SDKControlClass kPrevImgClass;
extern const SDKControlClass kUpdateImgClass;
extern const SDKControlClass kRulerClass;

class SDKPreviewC;
class SDKRulerC;

/// What the preview shows, compared at each refresh so that only a change redraws it.
struct PreviewView {
    std::vector<PixelRect> front, back;  // entry i is window i (front) or -i (back); 0 unused
    RECT dialog{};
    std::int32_t countFront = 0, countBack = 0;
    std::int32_t window = 0, subWindow = 0;
    std::int32_t units = 0, snap = 0;
    SDKRatC xr, yr;
    std::int32_t maxWidth = 0, maxLength = 0;
    std::int32_t paintData = 0;
    bool operator==(const PreviewView& other) const;
};

/// The image window of the preview: the reference page at the client's scale, every area's
/// outline, and the mouse and key edits of the areas.
class SDKPrevImgC {
public:
    explicit SDKPrevImgC(SDKPreviewC& host) : m_host(host) {}
    virtual ~SDKPrevImgC();
    SDKPrevImgC(const SDKPrevImgC&) = delete;
    SDKPrevImgC& operator=(const SDKPrevImgC&) = delete;

    virtual void Refresh();
    virtual void UpdateZoom();

    // The operations behind the host's keys.
    void SelectNeighbour(bool forward, int kind);
    virtual void AddWindow();
    virtual void AddSubWindow();
    void DeleteArea(std::int32_t window, bool useCurrent);
    /// Escape, Ctrl+Z and Alt+Backspace. No edit step of this window keeps tag values to put back,
    /// so there is nothing to undo: nothing changes.
    void CancelEdit() {}

    PixelRect GetAreaRect(std::int32_t window, std::int32_t sub);
    void SetAreaRect(PixelRect rect, std::int32_t window, std::int32_t sub, bool keepLeftRounding);
    std::optional<PixelRect> ToClient(const PixelRect& image) const;
    PreviewScale Scale() const;

    struct Hit {
        static constexpr std::int32_t kNone = 999;  // no window under the point
        std::int32_t window = kNone;
        std::int32_t flags = 0;
        PixelRect rect;
        std::int32_t sub = -1;
    };
    Hit hitTest(std::int32_t x, std::int32_t y);
    Hit HitTestSubWindows(std::int32_t x, std::int32_t y);

    virtual LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);

    /// What the mouse is doing to the areas.
    enum class DragMode : std::int32_t {
        Idle,
        MoveWindow,
        ResizeWindow,
        DrawWindow,
        MoveSubWindow,
        ResizeSubWindow,
        DrawSubWindow,
    };

    HWND m_hWnd = nullptr;
    std::int32_t m_nWindow = 1;     // the current window
    std::int32_t m_nSubWindow = 0;  // the current sub-window (-1 after one was deleted)
    DragMode m_Mode = DragMode::Idle;

protected:
    SDKDriverBaseC* Driver() const;
    bool Single() const;
    std::int32_t Count(const char* name) const;
    void OnCreate();
    void Paint();
    void paintWindows(HDC dc);
    void paintWindow(HDC dc, std::int32_t window);
    void paintSubWindows(HDC dc, const PixelRect& windowClient, std::int32_t window);
    void paintSubWindow(HDC dc, const PixelRect& windowClient, std::int32_t window,
                        std::int32_t sub);
    Hit HitWindow(std::int32_t x, std::int32_t y, std::int32_t window);
    Hit HitSubWindow(std::int32_t x, std::int32_t y, std::int32_t window, std::int32_t sub);
    Hit hitTestSubWindowBorder(std::int32_t x, std::int32_t y);
    void DeleteSubWindow(std::int32_t window, std::int32_t sub);
    std::int32_t NewSubWindowIndex();
    void DrawHandles(HDC dc, const PixelRect& rect, bool showOnRulers);
    void DrawLabel(HDC dc, const PixelRect& outline, std::int32_t window, std::int32_t sub);
    void ShowRangeOnRulers(const PixelRect* rect);
    void ShowPointerOnRulers(std::int32_t x, std::int32_t y);
    void OnButtonDown(std::int32_t x, std::int32_t y);
    void OnMouseMove(std::int32_t x, std::int32_t y, bool buttonDown);
    /// The area's handles and borders first, then a sub-window inside it.
    Hit HitAreaOrSubWindow(std::int32_t x, std::int32_t y);
    void Hover(std::int32_t x, std::int32_t y);
    void StartDragAt(std::int32_t x, std::int32_t y);
    void FollowDrag(std::int32_t x, std::int32_t y);
    void FollowDrawing(std::int32_t x, std::int32_t y);
    void OnButtonUp(std::int32_t x, std::int32_t y);
    void BeginDrag(const Hit& hit, std::int32_t x, std::int32_t y, DragMode mode);
    void MoveWindowStep(std::int32_t window);
    /// After a move or resize step: the rulers show the area, and a changed area is redrawn and
    /// told to the controls.
    void ShowSteppedWindow(std::int32_t window, const PixelRect& image, const PixelRect& last,
                           const PixelRect& client);
    void ResizeWindowStep(std::int32_t window);
    void MoveSubWindowStep(std::int32_t window, std::int32_t sub);
    void CreateWindowStep(HDC dc);
    // Resizing a sub-window and drawing a new one: no input starts them here.
    void ResizeSubWindowStep(std::int32_t window, std::int32_t sub);
    void CreateSubWindowStep(HDC dc, const PixelRect& windowClient, std::int32_t window);
    void FinishMove(std::int32_t window);
    void FinishResize(std::int32_t window);
    std::int32_t NewWindowIndex(bool drawing);
    void ResetWindow(std::int32_t window);
    void InvalidateArea(std::int32_t window, std::int32_t sub);
    void SnapshotWindows();
    void InvalidateMovedWindows();
    std::vector<PixelRect> ReadPixelAreas(std::int32_t front, std::int32_t back);
    void SetHitCursor(std::int32_t flags);
    void CreateLabelFont();

    SDKPreviewC& m_host;
    HFONT m_hLabelFont = nullptr;
    HPEN m_hOutlinePen = nullptr;
    bool m_bPaintAttached = false;  // the host's paint callback took the attach call
    PixelRect m_rcLastArea;
    PixelRect m_rcDrag;
    std::int32_t m_nDragFlags = 0;
    POINT m_ptGrab{};
    POINT m_ptPrevious{-1, -1};
    POINT m_ptCurrent{};
    bool m_bReleased = false;
    std::int32_t m_nDragWindow = 0;
    std::int32_t m_nDragSubWindow = 0;
    std::int32_t m_nLabelWidth = 0;
    std::vector<PixelRect> m_Snapshot;  // pixel areas before a drag step: front 1..n, back 1..m
    std::int32_t m_nSnapshotFront = 0, m_nSnapshotBack = 0;
};

/// The zoomable image window of the update control: the host application's picture at a zoom
/// chosen by a rectangle drawn with the mouse or by the zoom tag, scrolled with bars and arrows.
class SDKUpdateImgC : public SDKPrevImgC {
public:
    using SDKPrevImgC::SDKPrevImgC;
    void Refresh() override;
    void UpdateZoom() override { UpdateZoomTo(false); }
    void UpdateZoomTo(bool band);
    void AddWindow() override {}
    void AddSubWindow() override {}
    LRESULT OnMessage(UINT message, WPARAM w, LPARAM l) override;

    std::int32_t m_nZoomWidth = 1;
    std::int32_t m_nZoomLevel = 10000;

private:
    /// What places the picture under the scroll bars; `page` is the bars' page size in percent.
    struct PictureScroll {
        std::int64_t fit, zoom, page, referenceWidth;
    };
    void SetUpWindow();
    void PaintPicture();
    void StartBand(std::int32_t x, std::int32_t y);
    void StretchBand(std::int32_t x, std::int32_t y);
    void EndBand(std::int32_t x, std::int32_t y);
    void ZoomIntoBand();
    /// Pages the picture for an arrow key; false for any other key.
    bool ScrollByKey(WPARAM key);
    /// The zoom that makes the band as wide as the client; the last zoom for a band of no width.
    std::int64_t BandZoom(std::int64_t clientWidth) const;
    void SetScrollBars(std::int64_t page);
    void ScrollToBand(std::int32_t previousZoom, const RECT& client);
    /// The picture's offset in its own pixels along `bar`; 0 while the whole page shows.
    std::int32_t ScrollOffset(std::int64_t size, int bar, const PictureScroll& scroll) const;
    void Scroll(int bar, int code, int thumb);
    void RequestRefresh();
    POINT m_ptBandStart{}, m_ptBandEnd{};
    bool m_bBand = false, m_bBandDragging = false;
};

/// A ruler beside the image: a scale in the units of the "Units" tag and XOR markers for the
/// pointer and for the range of the area being shown.
class SDKRulerC {
public:
    explicit SDKRulerC(SDKPreviewC& host) : m_host(host) {}
    ~SDKRulerC();
    SDKRulerC(const SDKRulerC&) = delete;
    SDKRulerC& operator=(const SDKRulerC&) = delete;

    void Refresh();
    void ShowPointer(std::int32_t x, std::int32_t y);
    void ShowRange(const PixelRect* rect);
    LRESULT OnMessage(HWND window, UINT message, WPARAM w, LPARAM l);

    HWND m_hWnd = nullptr;
    bool m_bHorizontal = true;
    std::int32_t m_nPointer = -1;
    std::int32_t m_nStart = 0, m_nEnd = 0;
    RECT m_rcRange{-1, -1, -1, -1};
    std::int32_t m_nUnits = 0;
    std::int32_t m_nReferenceWidth = 0, m_nReferenceLength = 0;

private:
    void Paint(HDC dc);
    void DrawScale(HDC dc);
    void DrawMarker(std::int32_t position);
    double PixelsPerInch() const;
    SDKPreviewC& m_host;
};

/// The host control: sizes itself and its dialog, places the image and the rulers, redraws them
/// when what they show changed, and hands the keys to the image.
class SDKPreviewC : public SDKCustCtrlC {
public:
    explicit SDKPreviewC(bool update);
    ~SDKPreviewC() override;
    void Refresh() override;
    void ParseText(const char* text) override;

    LRESULT OnCreate(HWND window, LPARAM create);
    bool OnKey(UINT message, WPARAM w);
    /// The reference page in image pixels.
    PreviewScale Scale() const;

    const bool m_bUpdate;
    bool m_bRulers = false;
    bool m_bSingle = false;
    bool m_bForceDocking = false;
    bool m_bAutoSize = true;
    bool m_bCreated = false;
    const std::int32_t m_nRulerSize = 24;
    SDKRatC m_XRes{0, 1}, m_YRes{0, 1};
    std::uint32_t m_uPageWidth = 0, m_uPageLength = 0;
    HWND m_hImage = nullptr, m_hTopRuler = nullptr, m_hLeftRuler = nullptr;
    std::unique_ptr<SDKPrevImgC> m_pImage;
    std::unique_ptr<SDKRulerC> m_pTopRuler, m_pLeftRuler;
    RECT m_rcPlacement{}, m_rcClient{}, m_rcImage{}, m_rcLeftRuler{}, m_rcTopRuler{};
    RECT m_rcDialog{}, m_rcDialogCreated{};

private:
    /// Where the dialog ends, and the image's size in client pixels.
    struct PreviewFit {
        RECT dialog;
        std::int32_t width, height;
    };
    /// Reads the dialog's and the control's screen rectangles at creation and decides whether
    /// the control docks; answers the control's screen rectangle.
    RECT TakePlacement(HWND dialog);
    void CutDialogAt(HWND dialog, const RECT& placed);
    bool CreateChildWindows();
    void Layout(bool force);
    /// Sizes the image to the page in the dialog `d` for the control at `p` (screen pixels).
    PreviewFit FitToPage(RECT p, RECT d, int margin, SIZE screen) const;
    void ComputePageArea();
    void PlaceChildren(const RECT& rect);
    PreviewView ReadView();
    bool m_bViewTaken = false;
    PreviewView m_View;
};

/// The update control: the preview host of the zoomable image, without rulers or docking.
class SDKUpdateC : public SDKPreviewC {
public:
    SDKUpdateC() : SDKPreviewC(true) {}
};

/// Saves the selection tags ("Window" and "SubWindow" when present) and puts them back on every
/// way out.
class SDKSelectionScope {
public:
    explicit SDKSelectionScope(SDKDriverBaseC& driver, bool subWindow = true);
    ~SDKSelectionScope();
    SDKSelectionScope(const SDKSelectionScope&) = delete;
    SDKSelectionScope& operator=(const SDKSelectionScope&) = delete;
    void Select(std::int32_t window, std::int32_t sub);

private:
    SDKTagBaseC* m_window;
    SDKTagBaseC* m_sub;
};

}  // namespace sdk
