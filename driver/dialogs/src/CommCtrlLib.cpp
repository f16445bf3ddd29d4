// The common-controls holder.

#include "dialogs/CommCtrlLib.h"

namespace sdk {
namespace {

bool g_initialised = false;

}  // namespace

CommCtrlLib::CommCtrlLib() : m_hLibrary(::LoadLibraryA("comctl32.dll")) {
    if (g_initialised || !m_hLibrary) return;
    g_initialised = true;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    if (auto init = Find<InitFn>("InitCommonControlsEx")) {
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
        init(&classes);
    }
    Find<FARPROC>("_TrackMouseEvent");
}

CommCtrlLib::~CommCtrlLib() {
    if (m_hLibrary) ::FreeLibrary(m_hLibrary);
}

HIMAGELIST CommCtrlLib::Create(int cx, int cy, UINT flags, int initial, int grow) const {
    using Fn = HIMAGELIST(WINAPI*)(int, int, UINT, int, int);
    auto fn = Find<Fn>("ImageList_Create");
    return fn ? fn(cx, cy, flags, initial, grow) : nullptr;
}

HIMAGELIST CommCtrlLib::LoadBitmapList(HINSTANCE module, const char* name, int cx, int grow,
                                       COLORREF mask) const {
    using Fn = HIMAGELIST(WINAPI*)(HINSTANCE, LPCSTR, int, int, COLORREF, UINT, UINT);
    auto fn = Find<Fn>("ImageList_LoadImageA");
    return fn ? fn(module, name, cx, grow, mask, IMAGE_BITMAP, 0) : nullptr;
}

HIMAGELIST CommCtrlLib::Load3DBitmapList(HINSTANCE module, const char* name, int cx,
                                         int grow) const {
    using Fn = HIMAGELIST(WINAPI*)(HINSTANCE, LPCSTR, int, int, COLORREF, UINT, UINT);
    auto fn = Find<Fn>("ImageList_LoadImageA");
    return fn ? fn(module, name, cx, grow, CLR_NONE, IMAGE_BITMAP,
                   LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT)
              : nullptr;
}

int CommCtrlLib::Add(HIMAGELIST list, HBITMAP bitmap, HBITMAP mask) const {
    using Fn = int(WINAPI*)(HIMAGELIST, HBITMAP, HBITMAP);
    auto fn = Find<Fn>("ImageList_Add");
    return fn ? fn(list, bitmap, mask) : -1;
}

int CommCtrlLib::AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) const {
    using Fn = int(WINAPI*)(HIMAGELIST, HBITMAP, COLORREF);
    auto fn = Find<Fn>("ImageList_AddMasked");
    return fn ? fn(list, bitmap, mask) : -1;
}

BOOL CommCtrlLib::Destroy(HIMAGELIST list) const {
    using Fn = BOOL(WINAPI*)(HIMAGELIST);
    auto fn = Find<Fn>("ImageList_Destroy");
    return fn ? fn(list) : FALSE;
}

int CommCtrlLib::Count(HIMAGELIST list) const {
    using Fn = int(WINAPI*)(HIMAGELIST);
    auto fn = Find<Fn>("ImageList_GetImageCount");
    return fn ? fn(list) : 0;
}

BOOL CommCtrlLib::Info(HIMAGELIST list, int index, IMAGEINFO* info) const {
    using Fn = BOOL(WINAPI*)(HIMAGELIST, int, IMAGEINFO*);
    auto fn = Find<Fn>("ImageList_GetImageInfo");
    return fn ? fn(list, index, info) : FALSE;
}

BOOL CommCtrlLib::Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) const {
    using Fn = BOOL(WINAPI*)(HIMAGELIST, int, HDC, int, int, UINT);
    auto fn = Find<Fn>("ImageList_Draw");
    return fn ? fn(list, index, dc, x, y, style) : FALSE;
}

COLORREF CommCtrlLib::SetBackColor(HIMAGELIST list, COLORREF color) const {
    using Fn = COLORREF(WINAPI*)(HIMAGELIST, COLORREF);
    auto fn = Find<Fn>("ImageList_SetBkColor");
    return fn ? fn(list, color) : static_cast<COLORREF>(-1);
}

BOOL CommCtrlLib::TrackMouse(TRACKMOUSEEVENT* request) const {
    using Fn = BOOL(WINAPI*)(TRACKMOUSEEVENT*);
    auto fn = Find<Fn>("_TrackMouseEvent");
    return fn ? fn(request) : FALSE;
}

}  // namespace sdk
