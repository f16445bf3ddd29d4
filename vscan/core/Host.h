#pragma once
// What the library needs of the system beyond the standard library: its registry switches, thread
// priority, the temporary folder. The Windows shell registers the real one; tests and native builds
// use the in-memory one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vscan {

/// The library's key, and its two subkeys.
enum class Key { Library, General, Filter };

class Host {
public:
    virtual ~Host() = default;
    /// A 32-bit switch; `fallback` when it is missing.
    virtual std::uint32_t ReadSwitch(Key key, const char* name, std::uint32_t fallback) = 0;
    virtual void WriteSwitch(Key key, const char* name, std::uint32_t value) = 0;
    /// Switches read after this come from their store again: a host that keeps what it read drops
    /// it. Called at each command from the driver but a READ, and as each page starts.
    virtual void RefreshSwitches() {}
    /// Raises the calling thread to the highest normal priority; false when the system refuses.
    virtual bool RaiseThreadPriority() { return true; }
    /// The calling thread's id as the system numbers its threads, for the trace.
    virtual std::uint32_t ThreadId();
    /// The library's title: its file name without folder and extension.
    virtual std::string ModuleTitle() { return "VlmVSMirva"; }
    /// The library's own module handle, for the trace (0 where there is none).
    virtual std::uintptr_t ModuleHandle() { return 0; }
    /// Folder for temporary files and dumps, ending in a separator; empty when the system gives
    /// none (the trace log then stays off).
    virtual std::string TempFolder() = 0;
    /// A new, empty temporary file whose name starts with `prefix`; its path, empty on failure.
    virtual std::string MakeTempFile(const char* prefix);
    /// The user's application-data folder, ending in a separator; empty when there is none.
    virtual std::string AppDataFolder() { return TempFolder(); }
    /// The system's program-files folder as the machine's settings name it; empty when unknown.
    virtual std::string ProgramFilesFolder() { return {}; }
    /// An entry of the image-processing library by name; null when it is missing.
    virtual void* ImagingEntry(const char*) { return nullptr; }
    /// An optional outside library, loaded by its plain file name (each call takes its own
    /// reference); null when it is absent. Its entries by name; ReleaseModule gives it back.
    virtual void* OpenModule(const char*) { return nullptr; }
    virtual void* ModuleEntry(void*, const char*) { return nullptr; }
    virtual void ReleaseModule(void*) {}
    /// The file-open dialog for a data file ("log files" *.log, all files *.*; the file must
    /// exist): true with the chosen path; false with the dialog's error code (0: cancelled).
    virtual bool ChooseDataFile(const char* title, const char* proposedName, std::string& path,
                                std::uint32_t& error);
    /// Shows the system's text for a dialog error code in a message box without owner.
    virtual void ShowDialogError(std::uint32_t) {}
    /// Runs `work(context)`, a call into an outside library that may fault: false when a hardware
    /// fault inside it stopped it, with the fault's code and the address it was raised at. Where
    /// the system gives no such guard the call simply runs.
    virtual bool RunCatchingFaults(void (*work)(void* context), void* context, std::uint32_t& code,
                                   std::uintptr_t& address);
};

/// Switches in memory, for tests and native builds.
class MemoryHost : public Host {
public:
    std::uint32_t ReadSwitch(Key key, const char* name, std::uint32_t fallback) override;
    void WriteSwitch(Key key, const char* name, std::uint32_t value) override;
    std::string TempFolder() override;
    std::string AppDataFolder() override;
    std::string ProgramFilesFolder() override;
    void* ImagingEntry(const char* name) override;
    bool ChooseDataFile(const char* title, const char* proposedName, std::string& path,
                        std::uint32_t& error) override;
    void ShowDialogError(std::uint32_t error) override;
    bool RaiseThreadPriority() override { return !refusePriority; }
    /// Set by tests: the system refuses every raise of a thread's priority.
    std::atomic<bool> refusePriority{false};
    /// What the dialog answers in tests (none: cancelled), and where its errors go.
    std::function<bool(const char* title, const char* proposedName, std::string& path)> chooseFile;
    std::function<void(std::uint32_t)> dialogError;
    /// The two folders as tests set them; the application-data folder is the temporary folder
    /// until one is set, the program-files folder unknown.
    std::optional<std::string> appData;
    std::string programFiles;
    /// The library's file title as tests set it; empty: its own.
    std::string moduleTitle;
    std::string ModuleTitle() override {
        return moduleTitle.empty() ? Host::ModuleTitle() : moduleTitle;
    }
    /// Makes an entry of the image-processing library available (tests link the library).
    void RegisterEntry(const char* name, void* entry);
    /// Makes an optional library with this entry loadable (tests supply their own).
    void RegisterModuleEntry(const char* module, const char* name, void* entry);
    void* OpenModule(const char* name) override;
    void* ModuleEntry(void* module, const char* name) override;
    void Reset();

private:
    std::mutex m_lock;
    std::map<std::string, void*> m_entries;
    std::map<std::string, std::map<std::string, void*>> m_modules;
    std::map<std::pair<Key, std::string>, std::uint32_t> m_values;
};

Host& GetHost();
/// Registers the host; null puts the in-memory one back. Not owned.
void SetHost(Host* host);
MemoryHost& DefaultHost();

}  // namespace vscan
