// Sub-stacks: the "FROMPIXM" filter, which sends a stored page down to the level connected to it,
// and stacks opened on a driver procedure.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Pages.h"
#include "isis/Qd1.h"

namespace {

constexpr std::int32_t kFailed = -1;
constexpr std::int32_t kTagXResolution = 282;
constexpr std::int32_t kTagYResolution = 283;

struct Rational {
    std::int32_t numerator;
    std::int32_t denominator;
};

/// A rational that travels as one long: numerator in the low 16 bits, denominator in the high.
Rational Unpack(std::int32_t packed) {
    const auto bits = static_cast<std::uint32_t>(packed);
    return {static_cast<std::int32_t>(bits & 0xFFFFu), static_cast<std::int32_t>(bits >> 16)};
}

/// State of one opened "FROMPIXM" filter.
struct FromPixm {
    isis::StackRecord sink{};
    void* source = nullptr;
    std::map<std::int32_t, std::int32_t> tags;  // set on the filter; they override the page's
};

std::int32_t __stdcall FromPixmProc(void* block, std::uint32_t message, std::int32_t l1,
                                    std::int32_t l2) {
    auto* filter = static_cast<FromPixm*>(block);
    if (!filter) return kFailed;
    switch (message) {
    case isis::kMsgSetSink: {
        const auto* next =
            reinterpret_cast<const isis::StackRecord*>(static_cast<std::intptr_t>(l1));
        filter->sink = next ? *next : isis::StackRecord{};
        return 0;
    }
    case isis::kMsgStart:
        filter->source = reinterpret_cast<void*>(static_cast<std::intptr_t>(l2));
        return 0;
    case isis::kMsgSetLong:
        filter->tags[l1 & 0xFFFF] = l2;
        return 0;
    default:
        return 0;  // private and unknown messages have no effect here
    }
}

std::int32_t Send(const isis::StackRecord& to, std::uint32_t message, std::int32_t l1,
                  const void* l2) {
    return to.proc(to.block, message, l1,
                   static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(l2)));
}

std::int32_t SendTag(const isis::StackRecord& sink, std::int32_t tag, std::int32_t value) {
    if (tag == kTagXResolution || tag == kTagYResolution) {
        const Rational pair = Unpack(value);
        return Send(sink, isis::kMsgSetRational, tag, &pair);
    }
    return sink.proc(sink.block, isis::kMsgSetLong, tag, value);
}

std::int32_t RunFromPixm(FromPixm& filter, std::uint8_t* buffer, std::int32_t size) {
    const isis::Page* page = isis::FindPage(filter.source);
    if (!page || !filter.sink.proc || !buffer || size <= 0) return kFailed;
    std::uint8_t zone[16] = {};
    std::int32_t result = Send(filter.sink, isis::kMsgNewZone, 0, zone);
    if (result < 0) return result;
    std::map<std::int32_t, std::int32_t> tags = page->tags;
    for (const auto& [tag, value] : filter.tags) tags[tag] = value;
    for (const auto& [tag, value] : tags) {
        result = SendTag(filter.sink, tag, value);
        if (result < 0) return result;
    }
    for (std::size_t done = 0; done < page->data.size();) {
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(size), page->data.size() - done);
        std::memcpy(buffer, page->data.data() + done, count);
        result = Send(filter.sink, isis::kMsgData, static_cast<std::int32_t>(count), buffer);
        if (result < 0) return result;
        done += count;
    }
    return 0;
}

}  // namespace

extern "C" {

std::int32_t __stdcall QdFilterOpen(const char* name, isis::StackRecord* record) {
    if (!name || !record || std::string(name) != "FROMPIXM") return kFailed;
    *record = {FromPixmProc, 0, new FromPixm, 0};
    return 0;
}

std::int32_t __stdcall QdFilterRun(isis::StackRecord* record, void* buffer, std::int32_t size) {
    if (!record || record->proc != FromPixmProc || !record->block) return kFailed;
    return RunFromPixm(*static_cast<FromPixm*>(record->block), static_cast<std::uint8_t*>(buffer),
                       size);
}

std::int32_t __stdcall QdFilterClose(isis::StackRecord* record) {
    if (!record || record->proc != FromPixmProc) return kFailed;
    delete static_cast<FromPixm*>(record->block);
    *record = {};
    return 0;
}

std::int32_t __stdcall QdStackOnProc(isis::DriverProc proc, isis::StackRecord* record) {
    if (!proc || !record) return kFailed;
    *record = {proc, 0, nullptr, 0};
    // Loading an instance fills the block word of the record.
    return proc(nullptr, isis::kMsgLoad, 0,
                static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(record)));
}

std::int32_t __stdcall QdStackStart(isis::StackRecord* record, void* data) {
    if (!record || !record->proc) return kFailed;
    return Send(*record, isis::kMsgStart, 0, data);
}

std::int32_t __stdcall QdStackEnd(isis::StackRecord* record) {
    if (!record || !record->proc) return kFailed;
    const std::int32_t result = record->proc(record->block, isis::kMsgEnd, 0, 0);
    *record = {};
    return result;
}

}  // extern "C"
