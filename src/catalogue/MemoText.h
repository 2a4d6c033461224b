#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace catalogue {

// A memo cell on one line: RTF read as the panes read it (plain text stays as it is), then
// backspaces removed, TABs and CRs as blanks and LFs removed, so a line break is one blank.
QString memoCellText(const QString& cell);

// What a memo cell of stored UTF-8 shows, as UTF-8 appended to `out`: memoCellText() where it holds
// RTF, else the stored text. False, `out` unchanged, where only the string form can tell (tables
// and fields, which need the full reader, or escapes the bytes cannot follow).
bool shownMemoUtf8(QByteArrayView stored, QByteArray* out);

// The text a grid cell of this field shows of its stored text (a memo's RTF as its plain text).
QString shownCellText(const QString& field, const QString& stored);

// True for the columns whose cells hold a pane's RTF document.
bool isMemoColumn(const QString& field);

} // namespace catalogue
