#pragma once

#include <QString>

namespace catalogue {

// A memo cell on one line: RTF read as the panes read it (plain text stays as it is), then
// backspaces removed, TABs and CRs as blanks and LFs removed, so a line break is one blank.
QString memoCellText(const QString& cell);

// True for the columns whose cells hold a pane's RTF document.
bool isMemoColumn(const QString& field);

} // namespace catalogue
