#pragma once
// The common driver over a recording command layer: every command's block and outgoing data are
// kept, and each command takes the next scripted answer (the bytes the device returns and the
// code it fails with).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "model/SDKDriverC.h"

namespace testing_commands {

using Bytes = std::vector<std::uint8_t>;

struct Sent {
    Bytes cdb;
    Bytes data;                       // what went out
    std::uint32_t length = 0;         // bytes asked for or sent
    std::vector<std::string> fields;  // the block's field names, as the command trace shows them
};

struct Answer {
    Bytes data;    // copied into the read buffer, at most its length
    int code = 0;  // thrown after the copy when not 0
};

class RecordingDriver : public model::SDKDriverC {
public:
    /// Started as a real start leaves it: opened for the model of its table, the capability
    /// data and the page sizes read from that table, its tags under their ids and at their
    /// defaults (the page size seeds the user's stored sizes from the model's list), and only
    /// then marked started, so that building it sends nothing.
    RecordingDriver() {
        m_iModel = static_cast<std::int32_t>(GetModelTable()[0].value);
        SetupFromModelTable();
        for (TagEntry& entry : Tags()) {
            entry.id = entry.tag->GetTagID();
            try {
                entry.tag->Initialize();
                entry.tag->SetDefault();
            } catch (int) {
                // A tag that needs more of the start than this keeps its empty value.
            }
        }
        m_bStarted = true;
    }

    std::vector<Sent> sent;
    std::deque<Answer> answers;

    void Reply(Bytes data, int code = 0) { answers.push_back({std::move(data), code}); }
    void Fail(int code) { answers.push_back({{}, code}); }
    void NoDevice() { SetConnectionKind(true); }

    // The family's driver leaves the forward tags to the model; these tests send none.
    void _ScanForwardTags(std::uint32_t) override {}
    void MakeForwardTags(vlm::filter::FLTPARAM&, bool, std::int32_t, bool, std::int32_t,
                         std::int32_t) override {}
    std::int32_t ComputeTerritoryX(model::ImageTerritory*, model::PagePixelRecord*,
                                   const model::InquiryInfo&, model::ScanAreaPixelData,
                                   std::int32_t, std::int32_t, bool, std::uint32_t) override {
        return 0;
    }
    std::int32_t ComputeTerritoryY(model::ImageTerritory*, model::PagePixelRecord*,
                                   const model::InquiryInfo&, model::ScanAreaPixelData,
                                   std::int32_t, std::int32_t, bool, std::uint32_t) override {
        return 0;
    }

    void ExecNone(sdk::SDKCmdC& command) override { Run(command, nullptr, 0, false); }
    void ExecReadBytes(sdk::SDKCmdC& command, void* buffer, std::uint32_t length) override {
        Run(command, static_cast<std::uint8_t*>(buffer), length, false);
    }
    void ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) override {
        Run(command, data.GetBuffer(), length ? length : static_cast<std::uint32_t>(data.GetSize()),
            false);
    }
    void ExecReadBuffer(sdk::SDKCmdC& command, sdk::SDKMsgDataBaseC& message,
                        std::uint32_t length) override {
        Run(command, message.GetData(),
            length ? length : static_cast<std::uint32_t>(message.GetSize()), false);
    }
    void ExecWriteBytes(sdk::SDKCmdC& command, const void* data, std::uint32_t length) override {
        Run(command, const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(data)), length,
            true);
    }
    void ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) override {
        Run(command, data.GetBuffer(), length ? length : static_cast<std::uint32_t>(data.GetSize()),
            true);
    }

    const Sent& Last() const { return sent.back(); }

private:
    void Run(sdk::SDKCmdC& command, std::uint8_t* data, std::uint32_t length, bool out) {
        Sent record;
        record.cdb.assign(command.GetBuffer(), command.GetBuffer() + command.GetSize());
        record.length = length;
        for (const sdk::SDKCmdFieldC* field : command.Fields())
            record.fields.emplace_back(field->Name());
        if (out && data) record.data.assign(data, data + length);
        sent.push_back(record);
        if (answers.empty()) return;
        const Answer answer = answers.front();
        answers.pop_front();
        if (!out && data)
            std::memcpy(data, answer.data.data(),
                        std::min<std::size_t>(answer.data.size(), length));
        if (answer.code != 0) throw answer.code;
    }
};

}  // namespace testing_commands
