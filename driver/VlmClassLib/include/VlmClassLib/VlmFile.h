#pragma once
// A file with stored open parameters. Operations answer the system's results (0 or false on
// failure) and throw nothing. A closed file that has a name is opened for a moment, read-only, by
// Read, GetSize and GetTime.

#include <windows.h>

#include <cstdint>

namespace vlm {

class CVlmFile {
public:
    explicit CVlmFile(const char* name = nullptr);
    CVlmFile(const CVlmFile&) = delete;
    CVlmFile& operator=(const CVlmFile&) = delete;
    virtual ~CVlmFile();

    virtual BOOL Flush();
    /// Bytes transferred; 0 on failure.
    virtual DWORD Read(void* buffer, DWORD n);
    virtual DWORD Write(const void* buffer, DWORD n);
    virtual DWORD Tell();
    /// The new position (low 32 bits); the distance is unsigned.
    virtual DWORD Seek(DWORD distance, DWORD origin);
    virtual BOOL SetEnd();
    /// Removes `count` bytes at `position`; answers the new end, or -1 without memory for the tail.
    virtual LONG RemoveRange(DWORD position, DWORD count, DWORD origin);
    virtual const char* GetName() const;
    /// 0 for files of 4 GiB or more and files that cannot be opened.
    virtual DWORD GetSize();
    /// The last-write time (UTC), or null.
    virtual const SYSTEMTIME* GetTime();
    virtual BOOL Lock(DWORD offset, DWORD length);
    virtual BOOL Unlock(DWORD offset, DWORD length);
    /// Keeps a copy; the old name stays when no copy can be made.
    virtual const char* SetName(const char* name);
    virtual HANDLE Open(const char* name);
    virtual HANDLE Create();
    /// Closes the file and puts the default open parameters back.
    virtual void Close();
    /// The part of the name before its last backslash; empty without one or when it leads.
    virtual char* GetFolder(char* buffer);

    void SetCreateAlways() { m_creation = CREATE_ALWAYS; }
    void SetOpenExisting() { m_creation = OPEN_EXISTING; }
    void SetReadOnly() { m_access = GENERIC_READ; }
    HANDLE GetHandle() const { return m_handle; }
    bool IsOpen() const { return m_handle != nullptr; }

private:
    void DefaultParameters();
    template <typename R, typename F>
    R WithOpenFile(F work, R fallback);

    HANDLE m_handle = nullptr;
    char* m_name = nullptr;
    DWORD m_access = 0;
    DWORD m_share = 0;
    SECURITY_ATTRIBUTES* m_security = nullptr;
    DWORD m_creation = 0;
    DWORD m_attributes = 0;
    HANDLE m_template = nullptr;
    SYSTEMTIME m_time{};
};
static_assert(sizeof(SYSTEMTIME) == 16);

}  // namespace vlm
