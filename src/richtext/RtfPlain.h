// Plain text of an RTF memo without building a document: for grids and exports that read many
// cells. Paragraphs end in CR LF, tabs stay tabs; fonts, colours, pictures and other
// destinations are left out. Text that is no RTF comes back unchanged.
#pragma once

#include <QString>

namespace richtext {

QString rtfPlainText(const QString& rtf);

// True when the RTF holds what only the full reader lays out (tables, fields).
bool needsFullReader(const QString& rtf);

} // namespace richtext
