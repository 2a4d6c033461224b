#pragma once

#include <QString>
#include <QStringList>

namespace catalogue {

// The lines of one of the catalogue's small text files (labels, tips, inventory numbers): Windows
// text as the earlier version wrote it, or UTF-8 when the bytes are valid UTF-8 (a file saved by
// an editor of today); CR LF, LF or CR end a line. *ok is false when the file cannot be read,
// *error then says why in German, naming the file.
QStringList readTextLines(const QString& path, bool* ok = nullptr, QString* error = nullptr);

} // namespace catalogue
