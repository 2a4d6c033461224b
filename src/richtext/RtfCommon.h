// Shared between the RTF reader, writer and the box; not part of the public interface.
#pragma once

#include <QChar>
#include <QString>
#include <QTextFormat>

namespace richtext::detail {

// Image formats keep the bytes they were read from, so an unchanged picture is written back
// as it came (metafiles we cannot draw are otherwise lost on the first save).
constexpr int PropBlipKind = QTextFormat::UserProperty + 1; // QString: "pngblip", "emfblip", ...
constexpr int PropBlipData = QTextFormat::UserProperty + 2; // QByteArray
constexpr int PropBlipPicW = QTextFormat::UserProperty + 3; // int: \picw as read
constexpr int PropBlipPicH = QTextFormat::UserProperty + 4; // int: \pich as read
// The font family once more as a plain string: the document hashes a format's family list by
// its type alone, so formats differing only in their font would all share one hash bucket and
// each new one be compared with every earlier one.
constexpr int PropFamilyKey = QTextFormat::UserProperty + 5; // QString

// Document units are logical pixels; RTF measures in twips.
double docDpi();
double twipsToDoc(double twips);
int docToTwips(double units);

// Windows-1252 per character: the byte, or -1 when the character has none.
int cp1252Byte(char16_t c);
char16_t cp1252Char(unsigned char b);

// A picture resource name that no other document in this process uses.
QString newImageName();

} // namespace richtext::detail
