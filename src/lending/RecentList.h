#pragma once

#include <QString>
#include <array>

namespace lending {

using RecentPaths = std::array<QString, 10>; // newest first, "" for a free place

// The path at the top of the list: its earlier places emptied, single gaps closed, the rest
// moved down by one (the tenth falls off). Two free places side by side close by one only, as
// the list always did.
RecentPaths putOnTop(RecentPaths list, const QString& path);

} // namespace lending
