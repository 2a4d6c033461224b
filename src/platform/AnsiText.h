#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// Windows-1252 text; our own table because Qt does not guarantee the codec.
QString fromAnsi(const QByteArray& bytes);
// Characters without a Windows-1252 code become '?'.
QByteArray toAnsi(const QString& text);

// readTextFile with the small files' limits; *ok is false when the file is missing or not read.
QStringList readAnsiLines(const QString& path, bool* ok = nullptr);
// writeTextFile: Windows-1252 unless a line needs UTF-8, CR LF after every line, atomically.
bool writeAnsiLines(const QString& path, const QStringList& lines);

// Splits at CR LF, LF or CR; a final line end adds no empty line.
QStringList splitLines(const QString& text);

} // namespace platform
