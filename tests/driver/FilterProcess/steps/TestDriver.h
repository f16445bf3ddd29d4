/*
 * Answers the FilterProcess callbacks from public fields, so a test sets the inputs before it runs
 * a step and reads the recorded effects afterwards. Values written through SetGeneralDword come
 * back from GetGeneralDword. Nothing is cleared between steps, so one object accumulates state.
 */
#pragma once
// A driver for the filter steps: its General key is a map, its tag messages a list.

#include "FilterProcess/FilterProcess.h"
#include "FilterProcess/PageJoin.h"
#include "sdk/Messages.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rig {

class TestDriver : public vlm::filter::FilterProcess {
public:
    bool IsFilterThread() const override { return filterThread; }
    // Looks up with find, so reading a missing name leaves no entry in dwords.
    std::uint32_t GetGeneralDword(const char* name, std::uint32_t fallback) override {
        auto it = dwords.find(name);
        return it == dwords.end() ? fallback : it->second;
    }
    void SetGeneralDword(const char* name, std::uint32_t value) override { dwords[name] = value; }
    std::string GetGeneralString(const char*) override { return {}; }
    bool HasGeneralKey() override { return true; }
    std::string GetTempFolder() override { return tempFolder; }
    // Appends, so repeated tags stay separate and in call order.
    void PutTagMessage(std::int32_t tag, std::int32_t value) override {
        tags.emplace_back(tag, value);
    }
    int GetGomiEraseMode() override { return gomiEraseMode; }
    void WriteMemoryMap() override { ++memoryMaps; }
    // Yields 1 for type 1 and 0 for the rest; the buffer is left untouched.
    int GetFilterDefaults(void*, int type) override { return type == 1; }
    std::string GetModelDataFolder() override { return tempFolder; }
    // The pointer is into shadingFile and goes stale once that string is changed or destroyed.
    const char* GetShadingFileName() override { return shadingFile.c_str(); }
    sdk::SDKMsgDataBaseC* CreateDataMessage(std::int32_t bytes) override {
        return sdk::SDKMsgDataVarC::Create(bytes);
    }
    bool IsWriteImageOn() override { return writeImage; }
    // An absent name reads the same as a stored 0.
    std::int32_t GetTagValue(const char* name) override {
        auto it = tagValues.find(name);
        return it == tagValues.end() ? 0 : it->second;
    }
    // A negative measured means no result: *count keeps its old value. 0 still counts as a
    // measurement.
    bool GetBlankMeasurement(double* count) override {
        if (measured >= 0) *count = measured;
        return measured >= 0;
    }
    const vlm::filter::BlankThresholdTable& GetBlankThresholds() override { return thresholds; }
    TestDriver() { vlm::filter::FillBlankThresholds(thresholds); }

    bool filterThread = true;
    std::map<std::string, std::uint32_t> dwords;
    std::vector<std::pair<std::int32_t, std::int32_t>> tags;
    int gomiEraseMode = 1;
    int memoryMaps = 0;
    // Also serves as the model data folder.
    std::string tempFolder = "C:\\";
    std::string shadingFile;
    double measured = -1;
    bool writeImage = false;
    std::map<std::string, std::int32_t> tagValues;
    vlm::filter::BlankThresholdTable thresholds{};
};

}  // namespace rig
