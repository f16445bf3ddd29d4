/*
 * Runs one scan job from the button press to the saved pages. RunJob checks the command line,
 * makes sure no other job is running, asks the service over the pipe which button was pressed, and
 * passes that button's job to ScanJob. ScanJob turns away jobs it cannot deliver, then lets a
 * ScanSession drive the scanner while a PageSaver writes the pages. Pages, the batch end and
 * Cancel reach the session as window messages, and Scan loops until the batch end has set
 * m_batchEnd.
 */
#include "JobRun.h"

#include <objbase.h>

#include <memory>
#include <vector>

#include "CommandLine.h"
#include "JobReader.h"
#include "PageSaver.h"
#include "ServicePipe.h"
#include "common/CodePage.h"
#include "common/Format.h"
#include "common/Interaction.h"
#include "common/UniqueHandle.h"
#include "enrollui/twain/Scan.h"

namespace runner {
namespace {

constexpr const char* kCaption = "QX-410 Job";
constexpr const char* kOwnerClass = "QX410 Job Runner";
constexpr int kCancelId = 2;
constexpr int kTextId = 100;

// Indexed by FileType, so the order has to follow that enum.
const char* const kFileTypeNames[] = {"BMP", "JPEG", "PDF", "TIFF"};

int Tell(const std::string& text, UINT type = MB_OK | MB_ICONWARNING) {
    return qx::ShowMessageBox(nullptr, qx::Widen(text).c_str(), qx::Widen(kCaption).c_str(), type);
}

std::string SystemText(DWORD code) {
    char* text = nullptr;
    ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // text stays null when the system has no message for the code, and the number takes its place.
    // Trailing line breaks are cut off below because callers set the text inside longer messages.
    std::string out = text ? text : qx::Format("error 0x%08lX", static_cast<unsigned long>(code));
    if (text) ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

/// A delivery this system does not make is refused before any sheet is fed.
const char* RefusedDelivery(int function) {
    // Null lets the job go ahead. The other answers are verb phrases that complete the sentence in
    // ScanJob, after the job's name and before "which this system does not do".
    switch (function) {
    case kScanToPc:
        return nullptr;
    case kScanToMail:
    case kScanToMapi:
        return "sends its pages by mail";
    case kScanToPrinter:
        return "prints its pages";
    case kScanToApp:
        return "opens its pages in an application";
    default:
        return "does not scan";
    }
}

struct CoInit {
    CoInit() { ::CoInitialize(nullptr); }
    ~CoInit() { ::CoUninitialize(); }
};

/// The run's windows: a hidden owner that receives the pages, and the monitor with its Cancel.
class ScanSession {
public:
    ScanSession(const JobRecord& job, PageSaver& saver) : m_job(job), m_saver(saver) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kOwnerClass;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        ::RegisterClassA(&windowClass);
        // Created without WS_VISIBLE: when the job wants no monitor, the window stays hidden but
        // still receives the scan's messages. Messages sent during creation find s_session null,
        // which WindowProc allows for.
        m_owner = ::CreateWindowExA(0, kOwnerClass, kCaption, WS_CAPTION | WS_SYSMENU,
                                    CW_USEDEFAULT, CW_USEDEFAULT, 320, 120, nullptr, nullptr,
                                    ::GetModuleHandleA(nullptr), this);
        if (job.monitorOpen) {
            m_text =
                ::CreateWindowExA(0, "STATIC", "Scanning...", WS_CHILD | WS_VISIBLE, 10, 10, 290,
                                  20, m_owner, reinterpret_cast<HMENU>(kTextId), nullptr, nullptr);
            ::CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 110, 40,
                              90, 26, m_owner, reinterpret_cast<HMENU>(kCancelId), nullptr,
                              nullptr);
            ::ShowWindow(m_owner, SW_SHOWNORMAL);
        }
        s_session = this;
    }
    ~ScanSession() {
        // The scan goes first because it was built on m_owner, which still exists at this point.
        // s_session is cleared before DestroyWindow so that the messages it sends do not reach an
        // object that is going away.
        m_scan.reset();
        s_session = nullptr;
        if (m_owner) ::DestroyWindow(m_owner);
    }
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    /// Scans the job; answers the batch's wParam (0 good, 1 failed), or -1 when the source
    /// did not open.
    int Scan() {
        lmr::ClientVariant variant;
        variant.fetchErrorOnCancel = true;
        variant.reportMemoryFailures = true;
        m_scan = std::make_unique<lmr::CScan>(m_owner, variant);
        if (!m_scan->Probe(kSourceName, TRUE)) return -1;
        // Comes after Probe has opened the source and before the capabilities and options below,
        // so that the restored settings do not replace those.
        ApplyDriverSettings();
        m_scan->SetCCapability(
            vlmcap::kYieldProc,
            static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&RunnerYield)));
        m_scan->SetCustom8100(1);
        m_scan->SetYieldSwitch(TRUE);
        m_scan->SetScanOptions(FALSE, TWSX_MEMORY);
        m_scan->ScanStart(m_owner);
        MSG message;
        // Messages posted to m_owner reach WindowProc while this loop runs. m_batchEnd is tested
        // before waiting, so a batch that already ended inside ScanStart does not block here.
        while (m_batchEnd < 0 && ::GetMessageA(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        return m_batchEnd;
    }

    std::string CustomError() {
        std::string text;
        int code = 0;
        if (m_scan) m_scan->Driver()->GetCustomError(text, code);
        return text;
    }
    DWORD SaveError() const { return m_saveError; }

private:
    void ApplyDriverSettings() {
        if (m_job.driver.empty()) return;
        char folder[MAX_PATH] = {};
        char file[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, folder);
        // With 0 as its number GetTempFileNameA also creates the file, and CREATE_ALWAYS below
        // reuses it. When no name can be had, the scan goes on without the job's settings.
        if (!::GetTempFileNameA(folder, "KoJ", 0, file)) return;
        {
            // Opened without sharing, so the inner block has to close the handle before
            // RestoreSetting can open the file by its name.
            qx::UniqueKernelHandle out(::CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                     FILE_ATTRIBUTE_TEMPORARY, nullptr));
            DWORD written = 0;
            if (out)
                ::WriteFile(out.Get(), m_job.driver.data(), static_cast<DWORD>(m_job.driver.size()),
                            &written, nullptr);
        }
        m_scan->RestoreSetting(file);
        ::DeleteFileA(file);
    }

    void OnPage(lmr::PageRecord& page) {
        // After a save error the later pages of the batch are passed over, so m_saveError keeps
        // the first cause.
        if (!page.failed && !m_saveError) {
            if (m_saver.Save(page)) {
                if (m_text)
                    ::SetWindowTextA(
                        m_text, qx::Format("Scanning... %d pages saved", m_saver.Saved()).c_str());
            } else {
                // Nothing more can be kept: stop feeding, keep what is saved.
                m_saveError = m_saver.LastError();
                m_scan->ScanCancel();
                s_cancel = 1;
            }
        }
        // The image is given back for failed and unsaved pages as well; the null then keeps the
        // record from pointing at it.
        m_scan->ReleaseImage(page.nativeImage);
        page.nativeImage = nullptr;
    }

    // Handed to the driver in Scan as a plain function address, which carries no object; that is
    // why the cancel state is static.
    static int __stdcall RunnerYield() { return s_cancel; }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // The session is found through the static pointer and not through the window, so there can
        // be one session at a time.
        ScanSession* self = s_session;
        switch (message) {
        case lmr::kPageMessage:
            if (self) self->OnPage(*reinterpret_cast<lmr::PageRecord*>(lParam));
            return 0;
        case lmr::kPageDoneMessage:
            return 0;
        case lmr::kBatchEndMessage:
            if (self) self->m_batchEnd = static_cast<int>(wParam);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kCancelId && self && self->m_scan) {
                // Cancel does not end the loop in Scan by itself: the run goes on until the batch
                // end arrives, and pages that still come in are handled as usual.
                self->m_scan->ScanCancel();
                s_cancel = 1;
            }
            return 0;
        case WM_CLOSE:
            return 0;  // the run ends with its batch
        default:
            return ::DefWindowProcA(window, message, wParam, lParam);
        }
    }

    static inline ScanSession* s_session = nullptr;
    // Goes to 1 on Cancel or on a save error and is not set back here, which fits a process that
    // runs one job.
    static inline volatile int s_cancel = 0;

    const JobRecord& m_job;
    PageSaver& m_saver;
    HWND m_owner = nullptr;
    HWND m_text = nullptr;
    std::unique_ptr<lmr::CScan> m_scan;
    // Below 0 means that no batch end has arrived; Scan's loop and ScanJob's first test both rely
    // on that.
    int m_batchEnd = -1;
    DWORD m_saveError = 0;
};

/// How the messages name the job: its title, or its number when it has none.
std::string JobName(const JobRecord& job) {
    return job.title.empty() ? qx::Format("job %ld", job.number)
                             : qx::Format("job \"%s\"", job.title.c_str());
}

int ScanJob(const JobRecord& job) {
    if (const char* refused = RefusedDelivery(job.function)) {
        Tell(qx::Format("The %s %s, which this system does not do. No sheet was fed.",
                        JobName(job).c_str(), refused));
        return 1;
    }
    // With mypicture set the job's own path is not handed over, so the messages below ask the
    // saver for the folder.
    PageSaver saver(job.myPicture ? std::string() : job.savePath, job.fileName);
    // Told before the session exists, so the box has been answered by the time a sheet can be fed.
    if (job.fileType != kBmp) {
        const char* type =
            job.fileType >= 0 && job.fileType < 4 ? kFileTypeNames[job.fileType] : "other";
        Tell(qx::Format("The %s names %s files; this system keeps the pages as BMP files in %s.",
                        JobName(job).c_str(), type, saver.Folder().c_str()),
             MB_OK | MB_ICONINFORMATION);
    }
    // Declared after saver because it keeps references to saver and job and has to be gone before
    // them.
    ScanSession session(job, saver);
    const int result = session.Scan();
    if (result < 0) return 1;  // the source's own box has told the user
    // Tested before result: a save error cancels the scan, and a message about the batch alone
    // would hide the cause.
    if (session.SaveError()) {
        Tell(qx::Format("The pages could not be saved in %s: %s\n%d pages were kept.",
                        saver.Folder().c_str(), SystemText(session.SaveError()).c_str(),
                        saver.Saved()));
        return 1;
    }
    if (result != 0) {
        const std::string error = session.CustomError();
        Tell(qx::Format("The scan failed%s%s\n%d pages were kept in %s.",
                        error.empty() ? "." : ": ", error.c_str(), saver.Saved(),
                        saver.Folder().c_str()));
        return 1;
    }
    return 0;
}

}  // namespace

int RunJob(const std::string& commandLine, const RunSettings& settings) {
    // The parsed device and event are not used any further; their presence is what counts here,
    // and the button comes from the pipe.
    if (!ParseCommandLine(commandLine)) {
        Tell("QX410Job.exe is started by the scanner's job buttons (/StiDevice: and /StiEvent:).");
        return 2;
    }
    qx::UniqueKernelHandle mutex(::CreateMutexA(nullptr, FALSE, kRunnerMutex));
    // Nobody owns the mutex; its existence marks a running job, so the handle stays open until
    // RunJob returns. A second start ends without a message.
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) return 1;  // a job is already running

    // Declared ahead of the code that uses COM, so that CoUninitialize runs after the interface
    // pointers are released, also when a StoreFailure unwinds.
    CoInit com;
    CJobPipeClientBetweenServieAndJobRunner pipe(settings.pipeWaitMs, settings.pipeName);
    if (!pipe.Connected()) {
        Tell("The scanner's event service does not answer; the job cannot run.");
        return 1;
    }
    const auto button = pipe.GetJobNumber();
    // ReadButtonJob builds a value name from this number and does not check it again.
    if (!button || *button < 1 || *button > 3) {
        Tell("The scanner's event service did not name a job button; the job cannot run.");
        return 1;
    }
    pipe.Lock();
    try {
        // The temporary record lives until ScanJob has returned, long enough for the reference
        // that ScanSession keeps.
        return ScanJob(ReadButtonJob(*button));
    } catch (const StoreFailure& failure) {
        Tell(qx::Format("The job could not be read (%s): %s", failure.what,
                        SystemText(static_cast<DWORD>(failure.result)).c_str()));
        return 1;
    }
}

}  // namespace runner
