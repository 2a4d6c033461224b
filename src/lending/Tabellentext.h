// The lending table as clipboard text: one line per loan, each value followed by a TAB, the
// line ended by CR LF, columns in the standard grid order (data::AusleihSpalten).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace data {
class GridModel;
struct MarkedRange;
} // namespace data

namespace lending {

// A value made fit for one cell of a line: backspaces and LFs removed, TABs and CRs as blanks.
QString bereinigt(const QString& value);

// One exported value: the Info column's RTF as its plain text, everything cleaned, an empty
// value as one blank.
QString exportWert(const QString& header, const QString& cell);

// The export text of the marked rows as exportWert() makes each value, read in parts side by side
// (a large table) or in one statement where the grid shows its record set's rows in the record
// set's own order. False where it cannot (the caller then reads the grid cell by cell). `proceed`
// is asked now and then with the rows done; false ends the text there (after the rows read
// without a gap from the first one on). *rows: the rows written.
bool exportTextInRecordOrder(const data::GridModel& model, const data::MarkedRange& range,
                             const std::function<bool(int done)>& proceed, QByteArray* text, int* rows);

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
