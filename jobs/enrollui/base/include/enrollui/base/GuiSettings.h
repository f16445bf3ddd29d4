#pragma once
// The settings record of the GUI library's object. Every dialog of the library is constructed
// with it; the object's properties write it and `Initialize` hands it the job store.

#include <windows.h>

#include <jobstore/JobCommon.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace enrollui {

/// Flags that the job store's scanner name decides when the object is initialised.
class CModelFlags {
public:
    virtual ~CModelFlags() = default;
    /// 1 when the scanner's job titles must be single-byte text.
    int SingleByteTitle() const { return m_singleByteTitle; }
    void SetSingleByteTitle(int value) { m_singleByteTitle = value; }
    /// 1 while "Use single character code." has been shown and the title is still wrong.
    int TitleWarning() const { return m_titleWarning; }
    void SetTitleWarning(int value) { m_titleWarning = value; }
    /// Selects which PDF settings dialog the job editor opens.
    int PdfDialog() const { return m_pdfDialog; }
    void SetPdfDialog(int value) { m_pdfDialog = value; }

private:
    int m_singleByteTitle = 0;
    int m_titleWarning = 0;
    int m_pdfDialog = 0;
};

/// What the library's dialogs may ask of the object that owns the settings.
class CGuiOwner {
public:
    /// Asks every connected client whether the scanner is connected; a client clears `connected`.
    virtual void FireScannerConnected(long& connected) = 0;

protected:
    ~CGuiOwner() = default;
};

class CGuiSettings {
public:
    CGuiSettings();
    virtual ~CGuiSettings();
    CGuiSettings(const CGuiSettings&) = delete;
    CGuiSettings& operator=(const CGuiSettings&) = delete;

    /// The job store; raises ComError{E_POINTER} before `Initialize`.
    IJobs& Jobs() const;
    IJobs* JobsOrNull() const { return m_jobs; }
    /// Holds one reference to `jobs` (may be null), releasing the one held before.
    void SetJobs(IJobs* jobs);

    /// Reads a disabled-function flag; an identifier never set is added with 0.
    std::int32_t DisabledFlag(std::int32_t functionId) { return m_disabled[functionId]; }
    void SetDisabledFlag(std::int32_t functionId, std::int32_t flag) {
        m_disabled[functionId] = flag;
    }
    /// True when the table holds a non-zero flag for the function; adds nothing.
    bool IsDisabled(std::int32_t functionId) const;

    std::string runnerFileName;  // empty when unset
    bool hasRunnerFileName = false;
    std::string runnerMutexName;
    bool hasRunnerMutexName = false;
    std::string twainSourceName;
    bool hasTwainSourceName = false;
    std::vector<std::uint8_t> defaultDriverSetting;
    std::int32_t attachedMailSize = 100;  // megabytes
    std::int32_t warningSize = 1000000;   // megabytes
    CModelFlags modelFlags;
    SYSTEMTIME noticeDates[2] = {};
    std::int32_t fixedFunction = 0;
    CGuiOwner* owner = nullptr;

private:
    IJobs* m_jobs = nullptr;
    std::map<std::int32_t, std::int32_t> m_disabled;
};

}  // namespace enrollui
