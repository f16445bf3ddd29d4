#include "KeptMemory.h"

namespace vscan {

qx::KeptBlocks& PageBlocks() {
    static constinit qx::KeptBlocks blocks(kKeptBlockMinimum, kKeptBytesLimit);
    return blocks;
}

}  // namespace vscan
