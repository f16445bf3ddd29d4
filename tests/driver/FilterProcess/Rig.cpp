#include "Rig.h"

#include "VlmClassLib/RegistryKey.h"
#include "common/Interaction.h"

#include <windows.h>

namespace rig {
namespace {

constexpr const char* kKey = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";
constexpr const char* kLibraries[] = {"VLMIP.DLL",  "advbin32.dll", "ToneMap_Ex.dll",
                                      "unskew.dll", "pgturn.dll",   "txo20.dll",
                                      "BmpOps.dll", "VlmJpgDC.dll"};

std::string RecorderPath() {
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\')) + "\\vlmrecorder.dll";
}

}  // namespace

Recorder::Recorder() {
    vlm::CRegistryKey key;
    key.CreateLocalMachine(kKey);
    for (const char* name : kLibraries) key.SetString(RecorderPath().c_str(), name);
    HMODULE module = ::LoadLibraryA(RecorderPath().c_str());
    m_module = module;
    auto state = reinterpret_cast<RecorderStateFn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "RecorderStateOf")));
    m_state = state();
    *m_state = RecorderState{};
}

Recorder::~Recorder() {
    vlm::CRegistryKey key;
    key.CreateLocalMachine(kKey);
    for (const char* name : kLibraries) key.DeleteValue(name);
    ::FreeLibrary(static_cast<HMODULE>(m_module));
}

std::vector<std::string> Recorder::Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_state->count; ++i) names.emplace_back(m_state->calls[i].name);
    return names;
}

const RecordedCall* Recorder::Find(const char* name) const {
    for (int i = 0; i < m_state->count; ++i) {
        if (std::string(m_state->calls[i].name) == name) return &m_state->calls[i];
    }
    return nullptr;
}

Boxes::Boxes() {
    qx::SetMessageBoxFn([this](HWND, const wchar_t* text, const wchar_t* caption, UINT) {
        seen.emplace_back(text ? text : L"");
        captions.emplace_back(caption ? caption : L"");
        return IDOK;
    });
}

Boxes::~Boxes() { qx::SetMessageBoxFn({}); }

}  // namespace rig
