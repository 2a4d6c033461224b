// Shows how far a big catalogue has come while it gets its German sort keys on its first
// writable open (data/SortKeys.h); small catalogues are keyed without a window.
#pragma once

namespace viewer {

void installSortKeyProgress();

} // namespace viewer
