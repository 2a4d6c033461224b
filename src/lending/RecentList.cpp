/*
 * Puts a path first in a ten-place list and clears its earlier places.
 */
#include "lending/RecentList.h"

namespace lending {

RecentPaths putOnTop(RecentPaths list, const QString& path) {
    for (QString& entry : list)
        if (entry == path)
            entry.clear();
    for (int i = 0; i <= 8; ++i) {
        if (list[i].isEmpty() && !list[i + 1].isEmpty())
            for (int j = i; j <= 8; ++j)
                list[j] = list[j + 1];
    }
    // Runs from the end, so each entry is copied before being overwritten.
    for (int i = 9; i >= 1; --i)
        list[i] = list[i - 1];
    list[0] = path;
    return list;
}

} // namespace lending
