#include "VlmClassLib/Overlay.h"

#include <string>

namespace vlm {

// The spin lock of the registry: an exchange with 1 until the old value was 0.
class COverlayRegistry::Spin {
public:
    explicit Spin(volatile LONG& word) : m_word(word) {
        while (::InterlockedExchange(&m_word, 1) != 0) ::Sleep(1);
    }
    ~Spin() { ::InterlockedExchange(&m_word, 0); }
    Spin(const Spin&) = delete;
    Spin& operator=(const Spin&) = delete;

private:
    volatile LONG& m_word;
};

namespace {
COverlayRegistry g_overlays;  // made when the module loads
}

COverlayRegistry& Overlays() { return g_overlays; }

COverlayList::~COverlayList() {
    while (m_tail) Unlink(m_tail);
}

void COverlayList::Append(COverlayStatic* object) {
    auto* node = new Node{m_tail, nullptr, object};
    if (m_tail) m_tail->next = node;
    m_tail = node;
    if (!m_head) m_head = node;
    ++m_count;
}

void COverlayList::Unlink(Node* node) {
    if (node == m_head) m_head = node->next;
    if (node == m_tail) m_tail = node->previous;
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    delete node;
    --m_count;
}

void COverlayRegistry::Add(COverlayStatic* object) {
    Spin lock(m_lock);
    Append(object);
}

COverlayStatic* COverlayRegistry::Find(HWND window, int skip) const {
    Node* node = m_head;
    for (; node && skip > 0; --skip) node = node->next;
    for (; node; node = node->next) {
        if (node->object->GetWindow() == window) return node->object;
    }
    return nullptr;
}

void COverlayRegistry::Remove(COverlayStatic* object) {
    Spin lock(m_lock);
    for (Node* node = m_head; node; node = node->next) {
        if (node->object->GetWindow() == object->GetWindow()) {
            COverlayStatic* found = node->object;
            Unlink(node);
            delete found;
            return;
        }
    }
}

void OverlayRegister(COverlayStatic* overlay) {
    Overlays().Add(overlay);
    overlay->Subclass(OverlayWndProc);
}

void OverlayUnregister(COverlayStatic* overlay) {
    overlay->Unsubclass();
    Overlays().Remove(overlay);
}

LRESULT CALLBACK OverlayWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (COverlayStatic* overlay = Overlays().Find(window, 0)) {
        return overlay->WindowProc(window, message, wParam, lParam);
    }
    return 0;
}

WNDPROC COverlayStatic::Subclass(WNDPROC procedure) {
    m_lpfnOldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    return m_lpfnOldProc;
}

void COverlayStatic::Unsubclass() {
    if (m_lpfnOldProc)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_lpfnOldProc));
}

int COverlayStatic::Attach(HWND dialog, int itemId, LPARAM /*reserved*/) {
    m_hDlg = dialog;
    m_nID = itemId;
    m_hItem = ::GetDlgItem(dialog, itemId);
    if (!m_hItem) {
        delete this;
        return 0;
    }
    RECT client{};
    ::GetClientRect(m_hItem, &client);
    char text[256] = {};
    ::GetWindowTextA(m_hItem, text, sizeof text);
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    m_hWnd = ::CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, 0, 0,
                               client.right - client.left, client.bottom - client.top, m_hItem,
                               nullptr, instance, nullptr);
    if (!m_hWnd) return 0;
    OverlayRegister(this);
    return 1;
}

LRESULT COverlayStatic::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        // Unregistering deletes this overlay: keep what is needed afterwards.
        const WNDPROC kept = m_lpfnOldProc;
        OverlayUnregister(this);
        return ::CallWindowProcA(kept, window, message, wParam, lParam);
    }
    if (message == WM_PAINT) {
        Paint(window, wParam, lParam);
        return 0;
    }
    return ::CallWindowProcA(m_lpfnOldProc, window, message, wParam, lParam);
}

RECT* COverlayStatic::GetPaintRect(RECT* out, LPARAM /*reserved*/) {
    return GetWindowPaintRect(out, m_hWnd, nullptr);
}

RECT* COverlayStatic::GetWindowPaintRect(RECT* out, HWND window, RECT* second) {
    RECT screen{};
    ::GetWindowRect(window, &screen);
    *out = RECT{0, 0, screen.right - screen.left + 1, screen.bottom - screen.top + 1};
    if (second) *second = *out;
    return out;
}

COverlayIcon::COverlayIcon(HINSTANCE instance, const char* resource) {
    m_hIcon = ::LoadIconA(instance, resource);
    m_bOwnsIcon = m_hIcon != nullptr;
}

COverlayIcon::~COverlayIcon() {
    if (m_bOwnsIcon && m_hIcon) ::DestroyIcon(m_hIcon);
}

int COverlayIcon::Attach(HWND dialog, int itemId, LPARAM reserved) {
    const HICON icon = m_hIcon;
    if (!COverlayStatic::Attach(dialog, itemId, reserved)) return 0;
    ::ShowWindow(m_hWnd, SW_HIDE);
    if (icon) ::SendMessageA(m_hItem, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    return 1;
}

void COverlayIcon::Paint(HWND, WPARAM, LPARAM) {}

}  // namespace vlm
