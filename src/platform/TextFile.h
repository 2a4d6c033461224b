#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace platform {

// What a text file of one kind may hold before it is taken for something else (a link to a
// device, a file filled by mistake); beyond it the file is not read at all.
struct TextLimits {
    qint64 maxBytes;
    qsizetype maxLines;
    qsizetype maxLineBytes;
};

// Labels, tips, inventory numbers, disc titles, histories: small ini-like files.
inline constexpr TextLimits kSmallTextFile{4 * 1024 * 1024, 200000, 64 * 1024};
// Disc titles: some lines for every disc a collection ever played.
inline constexpr TextLimits kDiscTitleFile{32 * 1024 * 1024, 1000000, 64 * 1024};
// Stored statements: a long list of long statements, still one list box.
inline constexpr TextLimits kStatementFile{64 * 1024 * 1024, 100000, 1024 * 1024};

struct TextFileContent {
    QStringList lines;
    bool exists = false; // false: no file of that name (lines empty, ok true)
    bool ok = true;      // false: not (wholly) read; error says why
    bool utf8 = false;   // read as UTF-8 (byte-order mark or valid UTF-8 with non-ASCII bytes)
    QString error;       // German, naming the file
};

// Reads only regular files (a FIFO or a device behind a link is refused without waiting), at
// most limits.maxBytes of them, whatever size the file claims. Windows-1252 unless the bytes are
// UTF-8; CR LF, LF or CR end a line; a final line end adds no empty line.
TextFileContent readTextFile(const QString& path, const TextLimits& limits = kSmallTextFile);

// Opens a regular file for reading without waiting on a FIFO; false with a German *error.
bool openRegularFile(const QString& path, QFile* file, QString* error = nullptr);

// The bytes of a regular file of at most maxBytes; false with a German *error naming the file.
bool readFileBytes(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error = nullptr);
// The first maxBytes bytes of a regular file (all of a shorter one), for a look at its header.
bool readFileHead(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error = nullptr);

// Windows-1252 with CR LF after every line, as the earlier version wrote; UTF-8 when a line
// holds a character the code page lacks, so that none turns into '?'.
QByteArray encodeTextLines(const QStringList& lines);
// encodeTextLines written through writeFileReplacing (DurableFile.h): the old file stays whole
// when the disk is full, and only a regular file is replaced; false with a German *error naming
// the file and why.
bool writeTextFile(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace platform
