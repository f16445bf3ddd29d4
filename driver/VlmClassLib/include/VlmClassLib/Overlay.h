#pragma once
// Owner-painted pictures over static items of a dialog: an overlay covers the item with a child
// window of its own, takes over that window's procedure and paints into it. The module's registry
// owns every attached overlay until its window is destroyed, which comes with the dialog.
// Overlays live on the thread that made the dialog.

#include <windows.h>

#include <cstdint>

namespace vlm {

class COverlayStatic {
public:
    COverlayStatic() = default;
    COverlayStatic(const COverlayStatic&) = delete;
    COverlayStatic& operator=(const COverlayStatic&) = delete;
    virtual ~COverlayStatic() = default;

    /// Installs `procedure` on the overlay window and answers the one it replaces.
    virtual WNDPROC Subclass(WNDPROC procedure);
    virtual void Unsubclass();
    /// 1 when the overlay window exists and is registered. When the item is missing the overlay
    /// deletes itself and answers 0: the caller must not use it afterwards.
    virtual int Attach(HWND dialog, int itemId, LPARAM reserved);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Paint(HWND window, WPARAM wParam, LPARAM lParam) = 0;
    virtual RECT* GetPaintRect(RECT* out, LPARAM reserved);
    /// (0, 0, width + 1, height + 1) of the window's screen rectangle.
    virtual RECT* GetWindowPaintRect(RECT* out, HWND window, RECT* second);

    HWND GetWindow() const { return m_hWnd; }
    HWND GetItem() const { return m_hItem; }
    int GetItemId() const { return m_nID; }

protected:
    HWND m_hWnd = nullptr;
    HWND m_hItem = nullptr;
    HWND m_hDlg = nullptr;
    int m_nID = -1;
    WNDPROC m_lpfnOldProc = nullptr;
};

class COverlaySunBright : public COverlayStatic {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};

class COverlaySunDim : public COverlayStatic {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};

class COverlayContrastHigh : public COverlayStatic {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};

class COverlayContrastLow : public COverlayStatic {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};

/// Shows an icon in the item itself; its own window stays hidden.
class COverlayIcon : public COverlayStatic {
public:
    explicit COverlayIcon(HICON icon) : m_hIcon(icon) {}
    COverlayIcon(HINSTANCE instance, const char* resource);
    ~COverlayIcon() override;
    int Attach(HWND dialog, int itemId, LPARAM reserved) override;
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;

private:
    HICON m_hIcon = nullptr;
    bool m_bOwnsIcon = false;
};

/// A new overlay of kind 0 (bright sun), 1 (dim sun), 2 (high contrast) or 3 (low contrast).
COverlayStatic* CreateOverlay(int kind);

class COverlayList {
public:
    struct Node {
        Node* previous;
        Node* next;
        COverlayStatic* object;
    };
    COverlayList() = default;
    COverlayList(const COverlayList&) = delete;
    COverlayList& operator=(const COverlayList&) = delete;
    /// Removes every node; the objects are not deleted.
    virtual ~COverlayList();
    virtual std::int32_t GetCount() const { return m_count; }
    virtual bool IsEmpty() const { return m_count == 0; }

protected:
    void Append(COverlayStatic* object);
    void Unlink(Node* node);
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    std::int32_t m_count = 0;
};

class COverlayRegistry : public COverlayList {
public:
    void Add(COverlayStatic* object);
    /// The first overlay whose window is `window`, after passing over `skip` nodes. Takes no lock:
    /// it runs on the window's own thread.
    COverlayStatic* Find(HWND window, int skip) const;
    /// Unlinks the overlay and deletes it.
    void Remove(COverlayStatic* object);

private:
    class Spin;
    volatile LONG m_lock = 0;
};

COverlayRegistry& Overlays();
void OverlayRegister(COverlayStatic* overlay);
void OverlayUnregister(COverlayStatic* overlay);
LRESULT CALLBACK OverlayWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// The numbers of a sun picture in a square of side `side`.
struct SunGeometry {
    int d, o, e, c, q, f, penWidth, radius;
};
SunGeometry ComputeSun(int side, bool bright);

/// The bounding box and centre of a contrast disk in a square of side `side`.
struct DiskGeometry {
    int d, o, c;
};
DiskGeometry ComputeDisk(int side);

}  // namespace vlm
