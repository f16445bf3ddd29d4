#pragma once
// The model's handlers of host messages: each may change the message's parameters and the answer,
// and says whether the framework still sees the message.

#include <cstdint>

#include "sdk/Isis.h"

namespace model {

class SDKDriverC;

using ModelHandler = bool (*)(SDKDriverC& driver, sdk::InstanceBlock* block, std::uint32_t message,
                              std::int32_t& p1, std::int32_t& p2, std::int32_t& answer);

/// The handler of `message`, or null when the model has none.
ModelHandler FindModelHandler(std::uint32_t message);

/// The number under which hosts know the ManualFeedEx tag.
inline constexpr std::uint16_t kManualFeedExHostId = 4193;

/// Set while a TWAIN host has set PageSize: the computed image sizes step aside (process-wide).
extern volatile bool g_pageSizeFlag;

/// A driver error in the form of a message answer: high word the code, low word the identity
/// word, or the plain code when that word is 0.
std::int32_t PackError(std::int32_t code, std::uint16_t identity);

}  // namespace model
