#pragma once
// Marks a call into a part of the system that is not written yet. It fails loudly: it says which
// and ends the process, so that nothing mistakes a missing piece for a result.

namespace qx {

[[noreturn]] void NotYetBuilt(const char* name);

}  // namespace qx
