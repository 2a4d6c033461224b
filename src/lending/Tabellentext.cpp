#include "lending/Tabellentext.h"

#include "lending/LoanStore.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/ParallelTableScan.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "richtext/RtfPlain.h"

#include <QRegularExpression>

#include <algorithm>
#include <sqlite3.h>

namespace lending {

QString bereinigt(const QString& value) {
    QString v = value;
    v.remove(QChar(8));
    v.replace(u'\t', u' ');
    v.remove(u'\n');
    v.replace(u'\r', u' ');
    return v;
}

QString exportWert(const QString& header, const QString& cell) {
    // Every value is cleaned, not only Info: a TAB or line break in any cell would shift every
    // later value of the loan when the text is read back.
    const QString v = bereinigt(header == QLatin1String("Info") ? richtext::rtfPlainText(cell) : cell);
    return v.isEmpty() ? QStringLiteral(" ") : v;
}

namespace {

// One loan's line: each value as exportWert() makes it, followed by a TAB, then CR LF.
void appendLine(sqlite3_stmt* st, const QList<bool>& info, QByteArray& out) {
    for (int i = 0; i < info.size(); ++i) {
        const int column = i + 1;
        const qsizetype at = out.size();
        const QByteArrayView stored = info[i] ? data::storedText(st, column) : QByteArrayView();
        if (stored.contains(QByteArrayView("{\\rtf", 5)))
            out += exportWert(QStringLiteral("Info"), QString::fromUtf8(stored)).toUtf8();
        else
            data::appendCellUtf8(st, column, out, true);
        if (out.size() == at)
            out += ' ';
        out += '\t';
    }
    out += "\r\n";
}

enum class InParts { NotRun, Read, NotAllThere };

// Rows first..last (0-based) read in parts side by side and put in grid order. NotAllThere where a
// row's record is gone: the grid then says more than the file.
InParts textInParts(const data::GridModel& model, int first, int last, const QList<int>& fields,
                    const QList<bool>& info, const std::function<bool(int)>& proceed, QByteArray* text,
                    int* rows) {
    data::Recordset* rs = model.dataControl()->recordset();
    std::vector<qint64> ids;
    for (int r = first; r <= last; ++r) {
        const std::optional<qint64> id = rs->rowid(model.recordRow(r));
        if (!id)
            return InParts::NotRun;
        ids.push_back(*id);
    }
    const data::RowidPlaces places(ids);
    data::ParallelTableScan scan(*rs, fields, places);
    if (scan.parts() < 2)
        return InParts::NotRun;
    std::vector<int> perPart;
    for (int k = 0; k < scan.parts(); ++k)
        perPart.push_back(scan.placesIn(k));
    data::PlacedText placed(int(ids.size()), perPart);
    const auto outcome = scan.run(
        [&](int part, int place, sqlite3_stmt* st) {
            QByteArray& out = placed.buffer(part);
            const qint64 at = out.size();
            appendLine(st, info, out);
            placed.place(part, place, at);
            return true;
        },
        [&](qint64 done) { return proceed(int(done)); });
    if (outcome == data::ParallelTableScan::Outcome::Failed)
        return InParts::NotRun;
    // A stop ends the text after the rows read from the first one on without a gap.
    const int read =
        outcome == data::ParallelTableScan::Outcome::Done ? int(ids.size()) : placed.leadingPlaces();
    if (read == int(ids.size()) && !placed.complete())
        return InParts::NotAllThere;
    *text = placed.joined({}, read);
    *rows = read;
    return InParts::Read;
}

} // namespace

bool exportTextInRecordOrder(const data::GridModel& model, const data::MarkedRange& range,
                             const std::function<bool(int)>& proceed, QByteArray* text, int* rows) {
    data::Recordset* rs = model.dataControl() ? model.dataControl()->recordset() : nullptr;
    const int first = std::max(range.firstRow, 1) - 1;
    const int last = std::min(range.lastRow, model.rowCount()) - 1;
    if (!rs || last < first)
        return false;
    QList<int> fields;
    QList<bool> info;
    for (int c = range.firstCol; c <= range.lastCol; ++c) {
        fields << model.fieldOfColumn(c);
        info << (model.headerData(c, Qt::Horizontal).toString() == QLatin1String("Info"));
        if (fields.last() < 0)
            return false;
    }
    switch (textInParts(model, first, last, fields, info, proceed, text, rows)) {
    case InParts::Read:
        return true;
    case InParts::NotAllThere:
        return false;
    case InParts::NotRun:
        break;
    }
    // Rows before the marked ones are read too: worth it only where they are few.
    if (first > last - first + 1)
        return false;
    QByteArray out;
    int done = 0;
    bool same = true;
    const bool read = rs->forEachRowInOrder(first, last, fields, [&](int row, sqlite3_stmt* st) {
        same = model.recordRow(row) == row;
        if (!same || !proceed(done))
            return false;
        appendLine(st, info, out);
        ++done;
        return true;
    });
    if (!read || !same)
        return false;
    *text = std::move(out);
    *rows = done;
    return true;
}

namespace {

// Characters that no typed value holds: a sign of a clipboard holding something else.
bool hasControlCharacter(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

} // namespace

TabellentextImport readTabellentext(const QString& text) {
    TabellentextImport result;
    const QStringList& order = data::AusleihSpalten();
    const int fields = int(order.size());
    QList<int> fieldIndex; // grid order -> field index
    for (const QString& column : order)
        fieldIndex << int(feldSpalten().indexOf(column));

    // Exported values hold no line breaks, so any kind of line end ends a loan.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.trimmed().isEmpty())
            continue;
        const int lineNo = n + 1;
        // The export ends every value with a TAB; text from elsewhere may leave the last one off.
        if (line.endsWith(u'\t'))
            line.chop(1);
        const QStringList values = line.split(u'\t');
        if (values.size() != fields) {
            result.error = QStringLiteral("Zeile %1 enthält %2 statt %3 Werte und ist keine Zeile der "
                                          "Ausleihtabelle.\r\n\r\nEs wurde nichts importiert.")
                               .arg(lineNo)
                               .arg(values.size())
                               .arg(fields);
            result.loans.clear();
            return result;
        }
        if (std::any_of(values.begin(), values.end(), hasControlCharacter)) {
            result.error = QStringLiteral("Zeile %1 enthält Steuerzeichen oder Zeilenumbrüche innerhalb "
                                          "eines Wertes und ist keine Zeile der Ausleihtabelle.\r\n\r\n"
                                          "Es wurde nichts importiert.")
                               .arg(lineNo);
            result.loans.clear();
            return result;
        }
        QStringList loan(fields);
        for (int k = 0; k < fields; ++k) {
            QString v = values.at(k);
            if (k == 0)
                v = v.trimmed();
            // An empty value is one blank, as everywhere in the table: an open loan stays open.
            loan[fieldIndex.at(k)] = v.isEmpty() ? QStringLiteral(" ") : v;
        }
        result.loans << loan;
    }
    return result;
}

} // namespace lending
