// A pass-through SQLite file layer that can make writes fail as a full disk does, and reads as a
// damaged disk does (tests only).
#pragma once

#include <QtGlobal>

struct sqlite3;

namespace data::detail {

// Registers the layer as the default once; cheap when no limit is set.
void installFaultVfs();
// After this many more bytes written, every write fails with "disk full"; -1 switches it off.
void setWriteBudget(qint64 bytes);
// Every read of a database file that reaches past this offset fails; -1 switches it off.
void setReadFailFrom(qint64 offset);

// The device and inode of the file a connection's main database was opened as, asked of the
// descriptor the engine holds (not of the name, which may name another file by now). False
// where the engine's file layer does not tell.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
bool openFileIdentity(sqlite3* db, FileIdentity* out);
// The first `size` bytes of a connection's main database file, read through the descriptor the
// engine holds: a descriptor of our own, closed again, would drop every lock this process holds
// on the file. Bytes past the end read as zero; false on a read error.
bool readOpenFileHead(sqlite3* db, char* bytes, int size);

} // namespace data::detail
