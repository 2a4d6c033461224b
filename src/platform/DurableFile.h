#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// A finished file, and its name in its folder, put on the disk before anyone relies on it.
// On failure errno tells why.
bool syncFile(const QString& path);
bool syncFolderOf(const QString& path);

// Puts `from` in the place of `to` in one step, so `to` names the old or the new file whatever
// happens, never neither. A link, device, FIFO or folder at `to` is not replaced (errno EEXIST).
bool replaceFile(const QString& from, const QString& to);

// Writes bytes under path: into a new file beside it, every byte checked, synced and its size
// on the disk compared, and only then renamed into place. Whatever fails, the old file stays as
// it was. Only a regular file is replaced, or one made where nothing is; a link (dangling or
// not), device, FIFO or folder is left alone. False with *reason set to a German sentence
// (without the file's name, for the caller's message).
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// What a failed write's errno means to the user, in German ("Der Datenträger ist voll.").
QString writeFailureReason(int error);

} // namespace platform
