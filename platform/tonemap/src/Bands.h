#pragma once
// The table output's work shared among threads, apart from its entry so that tests can ask for
// any number of them.

#include "tonemap/ToneMap_Ex.h"

namespace qx::tonemap {

class Pool;

/// `Table_Bina_Ex` on up to `threads` threads (at least one): this one and helpers from `pool`.
/// The bits do not depend on how many.
int BinariseTable(const TableBinaSource& src, const TableBinaDestination& dst, int level,
                  int threads, Pool& pool);

}  // namespace qx::tonemap
