// The source manager: answers its own triplets (open and close, the list of sources, the default
// and the user's choice, opening a source, its status) and passes every other triplet to the
// source it is addressed to. The user's choice is the default source; no window is shown.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Boundary.h"
#include "twain/Twain.h"

namespace {

// One listed data source. It has no destructor, so copies share a single library reference, and
// the manager has to free `module` itself when it drops the entry.
struct Source {
    std::string path;
    TW_IDENTITY identity{};
    HMODULE module = nullptr;
    DSENTRYPROC entry = nullptr;
    bool open = false;
};

// Keeps the source list between `Open` and `Close`, and the condition code of its last failure. It
// takes no lock; its caller lets one thread in at a time.
class SourceManager {
public:
    TW_UINT16 Handle(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                     TW_UINT16 msg, TW_MEMREF data) {
        // A destination means the triplet is for a source, so this test comes before the manager's
        // own `DG_CONTROL` check: other groups are valid only on that path.
        if (dest) return ToSource(origin, dest, group, dat, msg, data);
        if (group != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
        switch (dat) {
        case DAT_PARENT:
            return msg == MSG_OPENDSM ? Open(origin) : Close();
        case DAT_IDENTITY:
            return Identity(origin, msg, static_cast<TW_IDENTITY*>(data));
        // Answered without asking whether the manager is open, so the reason for a refused open
        // can still be read.
        case DAT_STATUS:
            if (!data) return TWRC_FAILURE;
            static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
            static_cast<TW_STATUS*>(data)->Reserved = 0;
            // Reading the condition clears it: after a failed open a first read gives
            // TWCC_SEQERROR, a second TWCC_SUCCESS. Successful calls in between leave it standing.
            m_condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

private:
    TW_UINT16 Fail(TW_UINT16 condition) {
        m_condition = condition;
        return TWRC_FAILURE;
    }

    TW_UINT16 Open(TW_IDENTITY* origin) {
        if (m_open) return Fail(TWCC_SEQERROR);
        // Applications and sources draw from one counter, so the Ids given out here don't collide.
        // On a fresh manager an application arriving with Id 0 gets 1, and the first source listed
        // gets 2.
        if (origin && origin->Id == 0) origin->Id = ++m_lastId;
        m_open = true;
        ListSources();
        return TWRC_SUCCESS;
    }

    TW_UINT16 Close() {
        if (!m_open) return Fail(TWCC_SEQERROR);
        // Checked for the whole list before anything is freed: unloading a module whose source is
        // open would pull the code from under it.
        for (const Source& source : m_sources)
            if (source.open) return Fail(TWCC_SEQERROR);
        for (Source& source : m_sources)
            if (source.module) ::FreeLibrary(source.module);
        m_sources.clear();
        m_open = false;
        return TWRC_SUCCESS;
    }

    static std::string SourceFolder() {
        char folder[MAX_PATH + 1] = {};
        ::GetWindowsDirectoryA(folder, MAX_PATH);
        std::string path = folder;
        // The separator is added only where it is lacking: "C:\Windows" gives
        // "C:\Windows\twain_32\", while a root such as "C:\" already ends in one.
        if (!path.empty() && path.back() != '\\') path += '\\';
        return path + "twain_32\\";
    }

    // Names are collected first and the search handle closed before any library is loaded or
    // subfolder entered. Files of a folder come before those of its subfolders, which decides the
    // default source, as that is the first in the list. A `depth` of 1 covers the folder and its
    // direct subfolders.
    void AddSources(const std::string& folder, int depth) {
        WIN32_FIND_DATAA found;
        HANDLE find = ::FindFirstFileA((folder + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return;
        std::vector<std::string> files, folders;
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                folders.push_back(folder + name + "\\");
            } else if (name.size() > 3 && _stricmp(name.c_str() + name.size() - 3, ".ds") == 0) {
                files.push_back(folder + name);
            }
        } while (::FindNextFileA(find, &found));
        ::FindClose(find);
        for (const std::string& file : files) AddSource(file);
        if (depth > 0)
            for (const std::string& sub : folders) AddSources(sub, depth - 1);
    }

    // Lists a library only if it loads, exports `DS_Entry` and answers the identity request;
    // otherwise it is released and skipped, and the search goes on.
    void AddSource(const std::string& path) {
        Source source;
        source.path = path;
        source.module = ::LoadLibraryA(path.c_str());
        if (!source.module) return;
        source.entry = reinterpret_cast<DSENTRYPROC>(
            reinterpret_cast<void*>(::GetProcAddress(source.module, "DS_Entry")));
        TW_IDENTITY manager{};
        if (!source.entry || source.entry(&manager, DG_CONTROL, DAT_IDENTITY, MSG_GET,
                                          &source.identity) != TWRC_SUCCESS) {
            ::FreeLibrary(source.module);
            return;
        }
        // Set after the source has filled in its identity, so the manager's number replaces
        // whatever the source wrote there. The counter isn't reset on closing, so an Id from an
        // earlier session doesn't match a newly listed source.
        source.identity.Id = ++m_lastId;
        m_sources.push_back(source);
    }

    void ListSources() {
        for (Source& source : m_sources)
            if (source.module) ::FreeLibrary(source.module);
        m_sources.clear();
        AddSources(SourceFolder(), 1);
    }

    // An Id match anywhere in the list beats a name match; the name decides only when the Id is 0
    // or unknown, and among equal names the first listed wins. The pointer is good until the list
    // changes, in `ListSources` or `Close`.
    Source* Find(const TW_IDENTITY& wanted) {
        for (Source& source : m_sources)
            if (wanted.Id != 0 && source.identity.Id == wanted.Id) return &source;
        for (Source& source : m_sources)
            if (wanted.ProductName[0] &&
                std::strncmp(source.identity.ProductName, wanted.ProductName, 34) == 0)
                return &source;
        return nullptr;
    }

    TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity) {
        if (!m_open) return Fail(TWCC_SEQERROR);
        if (!identity) return Fail(TWCC_BADVALUE);
        switch (msg) {
        case MSG_GETFIRST:
            m_next = 0;
            [[fallthrough]];
        case MSG_GETNEXT:
            // With two sources, MSG_GETFIRST gives entry 0, MSG_GETNEXT entry 1, and the next call
            // TWRC_ENDOFLIST. That is no failure, so the condition code stays untouched.
            if (m_next >= m_sources.size()) return TWRC_ENDOFLIST;
            *identity = m_sources[m_next++].identity;
            return TWRC_SUCCESS;
        case MSG_GETDEFAULT:
        case MSG_USERSELECT:
            if (m_sources.empty()) return Fail(TWCC_NODS);
            *identity = m_sources.front().identity;
            return TWRC_SUCCESS;
        case MSG_OPENDS: {
            // An identity with neither Id nor name asks for the default, the first source listed.
            Source* source = identity->Id == 0 && !identity->ProductName[0]
                                 ? (m_sources.empty() ? nullptr : &m_sources.front())
                                 : Find(*identity);
            if (!source) return Fail(TWCC_NODS);
            if (source->open) return Fail(TWCC_MAXCONNECTIONS);
            // The source gets the stored identity, not the caller's, so anything it changes there
            // is kept and then copied back to the caller.
            const TW_UINT16 code =
                source->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source->identity);
            if (code != TWRC_SUCCESS) return Fail(TWCC_OPERATIONERROR);
            source->open = true;
            *identity = source->identity;
            return TWRC_SUCCESS;
        }
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    TW_UINT16 ToSource(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data) {
        Source* source = Find(*dest);
        if (!source || !source->open) return Fail(TWCC_BADDEST);
        // The source's return code goes back unchanged and `m_condition` is left alone; it holds
        // only the manager's own failures.
        const TW_UINT16 code = source->entry(origin, group, dat, msg, data);
        // The flag drops only once the source has agreed to close; until then `Close` refuses and
        // the module stays loaded.
        if (group == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS &&
            code == TWRC_SUCCESS)
            source->open = false;
        return code;
    }

    bool m_open = false;
    std::vector<Source> m_sources;
    // Position of the next MSG_GETNEXT in `m_sources`; MSG_GETFIRST sets it back to 0.
    std::size_t m_next = 0;
    TW_UINT32 m_lastId = 0;
    TW_UINT16 m_condition = TWCC_SUCCESS;
};

SourceManager& Manager() {
    // Built on the first call, which `DSM_Entry` makes with the lock held.
    static SourceManager manager;
    return manager;
}

CRITICAL_SECTION g_lock;
// Lets the first caller set up `g_lock` exactly once, even when several threads arrive together.
INIT_ONCE g_lockOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK InitLock(PINIT_ONCE, PVOID, PVOID*) {
    ::InitializeCriticalSection(&g_lock);
    // TRUE marks the set-up as done; FALSE would have the next call run it again.
    return TRUE;
}

}  // namespace

// The lock is held through a source's own work too, so a long transfer keeps other threads
// waiting. A critical section can be entered again by its owner, so a source calling back in on
// the same thread doesn't block itself.
extern "C" TW_UINT16 __stdcall DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group,
                                         TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    ::InitOnceExecuteOnce(&g_lockOnce, InitLock, nullptr, nullptr);
    // Calls may come from several threads of the application; the manager's lists are one.
    // A source's own work runs outside no lock of ours but this one, as the protocol is serial.
    ::EnterCriticalSection(&g_lock);
    const TW_UINT16 code = qx::AtBoundary<TW_UINT16>(
        TWRC_FAILURE, [&] { return Manager().Handle(origin, dest, group, dat, msg, data); });
    ::LeaveCriticalSection(&g_lock);
    return code;
}
