#pragma once
// The common-controls library, loaded for a control's lifetime; each wrapper looks its function
// up at the call and answers 0 (or -1 for the adds) when the library lacks it.

#include <windows.h>
#include <commctrl.h>

namespace sdk {

class CommCtrlLib {
public:
    CommCtrlLib();
    ~CommCtrlLib();
    CommCtrlLib(const CommCtrlLib&) = delete;
    CommCtrlLib& operator=(const CommCtrlLib&) = delete;

    HIMAGELIST Create(int cx, int cy, UINT flags, int initial, int grow) const;
    HIMAGELIST LoadBitmapList(HINSTANCE module, const char* name, int cx, int grow,
                              COLORREF mask) const;
    HIMAGELIST Load3DBitmapList(HINSTANCE module, const char* name, int cx, int grow) const;
    int Add(HIMAGELIST list, HBITMAP bitmap, HBITMAP mask) const;
    int AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) const;
    BOOL Destroy(HIMAGELIST list) const;
    int Count(HIMAGELIST list) const;
    BOOL Info(HIMAGELIST list, int index, IMAGEINFO* info) const;
    BOOL Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) const;
    COLORREF SetBackColor(HIMAGELIST list, COLORREF color) const;
    BOOL TrackMouse(TRACKMOUSEEVENT* request) const;

private:
    template <typename Fn>
    Fn Find(const char* name) const {
        return m_hLibrary ? reinterpret_cast<Fn>(
                                reinterpret_cast<void*>(::GetProcAddress(m_hLibrary, name)))
                          : nullptr;
    }
    HMODULE m_hLibrary;
};

}  // namespace sdk
