#pragma once
// One owning template for every kind of Windows handle. A traits type names the handle's type, its
// empty value and how it is given back.

#include <windows.h>

#include <utility>

namespace qx {

template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Type handle) noexcept : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    Type Get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return Traits::IsValid(m_handle); }

    /// Gives back the current handle and owns `handle` instead.
    void Reset(Type handle = Traits::Empty()) noexcept {
        if (Traits::IsValid(m_handle)) Traits::Close(m_handle);
        m_handle = handle;
    }
    /// Stops owning the handle and answers it.
    [[nodiscard]] Type Release() noexcept { return std::exchange(m_handle, Traits::Empty()); }
    /// For APIs that write a handle through a pointer; the old one is given back first.
    Type* Put() noexcept {
        Reset();
        return &m_handle;
    }

private:
    Type m_handle = Traits::Empty();
};

namespace traits {

template <typename T, auto CloseFn, T kEmpty = T{}>
struct Simple {
    using Type = T;
    static constexpr Type Empty() noexcept { return kEmpty; }
    static bool IsValid(Type h) noexcept { return h != kEmpty; }
    static void Close(Type h) noexcept { CloseFn(h); }
};

/// Kernel handles; both null and INVALID_HANDLE_VALUE mean none.
struct Kernel {
    using Type = HANDLE;
    static Type Empty() noexcept { return nullptr; }
    static bool IsValid(Type h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) noexcept { ::CloseHandle(h); }
};

struct Find {
    using Type = HANDLE;
    static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) noexcept { ::FindClose(h); }
};

inline void CloseKey(HKEY key) { ::RegCloseKey(key); }
inline void CloseModule(HMODULE module) { ::FreeLibrary(module); }
inline void FreeGlobal(HGLOBAL memory) { ::GlobalFree(memory); }
inline void FreeLocal(HLOCAL memory) { ::LocalFree(memory); }
inline void DeleteGdi(HGDIOBJ object) { ::DeleteObject(object); }
inline void DeleteDc(HDC dc) { ::DeleteDC(dc); }
inline void Unmap(void* view) { ::UnmapViewOfFile(view); }
inline void DestroyWnd(HWND window) { ::DestroyWindow(window); }

}  // namespace traits

using UniqueKernelHandle = UniqueHandle<traits::Kernel>;
using UniqueFind = UniqueHandle<traits::Find>;
using UniqueKey = UniqueHandle<traits::Simple<HKEY, traits::CloseKey>>;
using UniqueModule = UniqueHandle<traits::Simple<HMODULE, traits::CloseModule>>;
using UniqueGlobal = UniqueHandle<traits::Simple<HGLOBAL, traits::FreeGlobal>>;
using UniqueLocal = UniqueHandle<traits::Simple<HLOCAL, traits::FreeLocal>>;
using UniqueGdiObject = UniqueHandle<traits::Simple<HGDIOBJ, traits::DeleteGdi>>;
using UniqueDc = UniqueHandle<traits::Simple<HDC, traits::DeleteDc>>;
using UniqueView = UniqueHandle<traits::Simple<void*, traits::Unmap>>;
using UniqueWindow = UniqueHandle<traits::Simple<HWND, traits::DestroyWnd>>;

/// Holds a critical section for the scope.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION& section) : m_section(section) {
        ::EnterCriticalSection(&m_section);
    }
    ~CriticalSectionLock() { ::LeaveCriticalSection(&m_section); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

/// A critical section that is created and deleted with its owner.
class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&m_section); }
    ~CriticalSection() { ::DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    CRITICAL_SECTION& Native() noexcept { return m_section; }
    [[nodiscard]] CriticalSectionLock Lock() { return CriticalSectionLock(m_section); }

private:
    CRITICAL_SECTION m_section;
};

}  // namespace qx
