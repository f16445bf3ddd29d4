#pragma once
// Pens, brushes and bitmaps that are deleted with their object, and a painting device context that
// puts its first pen, brush and bitmap back when it goes. An object still selected when it is
// released selects the context's initial object of its kind back first.

#include <windows.h>

namespace vlm {

class CDcSelect;

class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() { Release(); }
    /// Deselects and deletes the handle; 0 (after a box with the error number) when the system
    /// refuses to delete it. The handle is forgotten either way.
    virtual int Release();

    HGDIOBJ GetHandle() const { return m_hObject; }
    bool IsSelected() const { return m_pSelectedIn != nullptr; }

protected:
    HGDIOBJ m_hObject = nullptr;

private:
    friend class CDcSelect;
    CDcSelect* m_pSelectedIn = nullptr;
    HGDIOBJ m_hRestore = nullptr;
};

class CGdiPen : public CGdiObject {
public:
    CGdiPen() = default;
    CGdiPen(int style, int width, COLORREF colour);
    ~CGdiPen() override { Release(); }
};

class CGdiBrush : public CGdiObject {
public:
    CGdiBrush() = default;
    CGdiBrush(UINT style, COLORREF colour, ULONG_PTR hatch);
    ~CGdiBrush() override { Release(); }
};

class CGdiBitmap : public CGdiObject {
public:
    CGdiBitmap() = default;
    CGdiBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    explicit CGdiBitmap(const BITMAP& description);
    ~CGdiBitmap() override { Release(); }
};

/// The device context of a window for painting it: taken with GetDC, with BeginPaint and EndPaint
/// around it for the update region.
class CDcSelect {
public:
    explicit CDcSelect(HWND window);
    CDcSelect(const CDcSelect&) = delete;
    CDcSelect& operator=(const CDcSelect&) = delete;
    virtual ~CDcSelect();

    void SelectPen(CGdiPen& pen);
    void SelectBrush(CGdiBrush& brush);
    void SelectBitmap(CGdiBitmap& bitmap);
    void SelectPenBrush(CGdiPen& pen, CGdiBrush& brush);
    /// Fills the rectangle including its right and bottom edge.
    void FillSolidRect(const RECT& rect, COLORREF colour);
    HDC GetDC() const { return m_hDC; }

private:
    friend class CGdiObject;
    struct Slot {
        HGDIOBJ initial = nullptr;
        CGdiObject* current = nullptr;
    };
    void Select(Slot& slot, CGdiObject& object);
    void Forget(const CGdiObject& object);

    HDC m_hDC = nullptr;
    HWND m_hWnd = nullptr;
    PAINTSTRUCT m_paint{};
    Slot m_pen;
    Slot m_brush;
    Slot m_bitmap;
};

}  // namespace vlm
