#pragma once
// Copies of planted.dll, which marks each load of it, under the names of libraries that nothing
// may take from the current folder. They lie in a folder of their own, which is the current folder
// of this process while the object lives (a host's current folder is wherever its user last opened
// a document). Programs that use it depend on the target qx_planted, which lays planted.dll beside
// the test programs.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

class PlantedLibraries {
public:
    explicit PlantedLibraries(std::initializer_list<const char*> names) : m_expected(names.size()) {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        static int count = 0;
        m_folder = std::string(temp) + "qx-planted-" + std::to_string(::GetCurrentProcessId()) +
                   "-" + std::to_string(++count);
        ::CreateDirectoryA(m_folder.c_str(), nullptr);
        const std::string source = ProgramFolder() + "\\planted.dll";
        for (const char* name : names) {
            const std::string copy = m_folder + "\\" + name;
            if (::CopyFileA(source.c_str(), copy.c_str(), FALSE)) m_names.emplace_back(name);
        }
        ::GetCurrentDirectoryA(MAX_PATH, m_previous);
        ::SetCurrentDirectoryA(m_folder.c_str());
    }
    ~PlantedLibraries() {
        ::SetCurrentDirectoryA(m_previous);
        for (const auto& name : m_names) {
            ::DeleteFileA((m_folder + "\\" + name).c_str());
            ::DeleteFileA((m_folder + "\\" + name + ".loaded").c_str());
        }
        ::RemoveDirectoryA(m_folder.c_str());
    }
    PlantedLibraries(const PlantedLibraries&) = delete;
    PlantedLibraries& operator=(const PlantedLibraries&) = delete;

    const std::string& Folder() const { return m_folder; }
    /// False when a copy could not be laid: the test would prove nothing.
    bool AllPlanted() const { return m_names.size() == m_expected; }
    /// The names whose copy some process has loaded.
    std::vector<std::string> Loaded() const {
        std::vector<std::string> loaded;
        for (const auto& name : m_names) {
            const std::string mark = m_folder + "\\" + name + ".loaded";
            if (::GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES)
                loaded.push_back(name);
        }
        return loaded;
    }

private:
    static std::string ProgramFolder() {
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path);
        return folder.substr(0, folder.rfind('\\'));
    }

    std::size_t m_expected;
    std::string m_folder;
    std::vector<std::string> m_names;
    char m_previous[MAX_PATH] = {};
};

}  // namespace testsupport
