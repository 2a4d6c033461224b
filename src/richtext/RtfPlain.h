// Plain text of an RTF memo without building a document: for grids and exports that read many
// cells. Paragraphs end in CR LF, tabs stay tabs; fonts, colours, pictures and other
// destinations are left out. Text that is no RTF comes back unchanged.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace richtext {

QString rtfPlainText(const QString& rtf);

// rtfPlainText() of RTF held as UTF-8, appended to `out` as UTF-8, without a string per cell: for
// scans over a whole table. False, with `out` as it was, where only the string form gives the same
// text (an escape that ends in half a character, a letter outside ASCII after a backslash), and
// where needsFullReader() holds.
bool rtfPlainTextUtf8(QByteArrayView rtf, QByteArray* out);

// Whether UTF-8 bytes are RTF as looksLikeRtf() finds it of their text: 1 yes, 0 no, -1 where only
// the string can tell (the text begins with a character outside ASCII).
int rtfByTextRule(QByteArrayView utf8);

// True when the RTF holds what only the full reader lays out (tables, fields).
bool needsFullReader(const QString& rtf);

} // namespace richtext
