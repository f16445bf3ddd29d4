#include "VlmClassLib/GdiObjects.h"

#include "common/Interaction.h"

#include <string>

namespace vlm {

int CGdiObject::Release() {
    if (m_pSelectedIn) {
        CDcSelect* dc = m_pSelectedIn;
        dc->Forget(*this);
        if (m_hRestore) ::SelectObject(dc->GetDC(), m_hRestore);
        m_pSelectedIn = nullptr;
    }
    if (!m_hObject) return 1;
    const HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    if (!::DeleteObject(handle)) {
        const std::wstring text = std::to_wstring(static_cast<long long>(::GetLastError()));
        qx::ShowMessageBox(nullptr, text.c_str(), nullptr, MB_OK);
        return 0;
    }
    return 1;
}

CGdiPen::CGdiPen(int style, int width, COLORREF colour) {
    m_hObject = ::CreatePen(style, width, colour);
}

CGdiBrush::CGdiBrush(UINT style, COLORREF colour, ULONG_PTR hatch) {
    const LOGBRUSH description{style, colour, hatch};
    m_hObject = ::CreateBrushIndirect(&description);
}

CGdiBitmap::CGdiBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    m_hObject = ::CreateBitmap(width, height, planes, bitsPerPixel, bits);
}

CGdiBitmap::CGdiBitmap(const BITMAP& description) {
    m_hObject = ::CreateBitmapIndirect(&description);
}

CDcSelect::CDcSelect(HWND window) : m_hWnd(window) {
    m_hDC = ::GetDC(window);
    ::BeginPaint(window, &m_paint);
}

CDcSelect::~CDcSelect() {
    if (!m_hDC) return;
    for (Slot* slot : {&m_pen, &m_brush, &m_bitmap}) {
        if (slot->current) slot->current->m_pSelectedIn = nullptr;
        if (slot->initial) ::SelectObject(m_hDC, slot->initial);
    }
    ::EndPaint(m_hWnd, &m_paint);
    ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
    m_hWnd = nullptr;
}

void CDcSelect::Select(Slot& slot, CGdiObject& object) {
    if (slot.current) slot.current->m_pSelectedIn = nullptr;
    const HGDIOBJ before = ::SelectObject(m_hDC, object.m_hObject);
    if (!slot.initial) slot.initial = before;
    object.m_hRestore = slot.initial;
    object.m_pSelectedIn = this;
    slot.current = &object;
}

void CDcSelect::Forget(const CGdiObject& object) {
    for (Slot* slot : {&m_pen, &m_brush, &m_bitmap}) {
        if (slot->current == &object) slot->current = nullptr;
    }
}

void CDcSelect::SelectPen(CGdiPen& pen) { Select(m_pen, pen); }
void CDcSelect::SelectBrush(CGdiBrush& brush) { Select(m_brush, brush); }
void CDcSelect::SelectBitmap(CGdiBitmap& bitmap) { Select(m_bitmap, bitmap); }

void CDcSelect::SelectPenBrush(CGdiPen& pen, CGdiBrush& brush) {
    SelectPen(pen);
    SelectBrush(brush);
}

void CDcSelect::FillSolidRect(const RECT& rect, COLORREF colour) {
    CGdiBrush brush(BS_SOLID, colour, 0);
    CGdiPen pen(PS_SOLID, 1, colour);
    SelectBrush(brush);
    SelectPen(pen);
    ::Rectangle(m_hDC, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
}

}  // namespace vlm
