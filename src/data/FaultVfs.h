// A pass-through SQLite file layer that can make writes fail as a full disk does, and reads as a
// damaged disk does (tests only).
#pragma once

#include <QtGlobal>

namespace data::detail {

// Registers the layer as the default once; cheap when no limit is set.
void installFaultVfs();
// After this many more bytes written, every write fails with "disk full"; -1 switches it off.
void setWriteBudget(qint64 bytes);
// Every read of a database file that reaches past this offset fails; -1 switches it off.
void setReadFailFrom(qint64 offset);

} // namespace data::detail
