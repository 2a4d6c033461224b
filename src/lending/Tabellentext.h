// The lending table as clipboard text: one line per loan, each value followed by a TAB, the
// line ended by CR LF, columns in the standard grid order (data::AusleihSpalten).
#pragma once

#include <QString>
#include <QStringList>

namespace lending {

// A value made fit for one cell of a line: backspaces and LFs removed, TABs and CRs as blanks.
QString bereinigt(const QString& value);

// One exported value: the Info column's RTF as its plain text, everything cleaned, an empty
// value as one blank.
QString exportWert(const QString& header, const QString& cell);

struct TabellentextImport {
    // Values by field index (feldSpalten order), ready to store: empty values as one blank.
    QList<QStringList> loans;
    // Set when the text cannot be taken as it is: German, naming the line.
    QString error;
};

// Reads text written by the export. Every line must hold the 19 values of a loan; one line that
// does not rejects the whole text. Empty lines are passed over.
TabellentextImport readTabellentext(const QString& text);

} // namespace lending
