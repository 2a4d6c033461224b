#include "catalogue/TableStatistics.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/MemoText.h"
#include "catalogue/StoredOrderRows.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Recordset.h"
#include "data/TextRuns.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"
#include "richtext/RtfPlain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <atomic>
#include <cmath>
#include <sqlite3.h>
#include <string>

namespace catalogue {

namespace {

const QColor kText = kit::defaultForeColor();

// Long runs show a progress window after a moment; its button, Esc or closing it stops them.
class LongRun {
public:
    LongRun(QWidget* owner, const QString& text, int total)
        : m_total(total) {
        m_timer.start();
        m_owner = owner;
        m_text = text;
    }
    ~LongRun() { delete m_dialog; }

    // False once the user stopped. Rows counted one by one look at the clock every 1024th row,
    // counts that jump (threads polled now and then) every time.
    bool step(int done) {
        const bool next = done == m_last + 1;
        m_last = done;
        if (next && (done & 1023) != 0)
            return true;
        // The window is painted a few times a second: painting it every few rows costs more
        // than a large table's reading.
        const qint64 now = m_timer.elapsed();
        if (now - m_shown < 100)
            return !m_dialog || !m_dialog->wasCanceled();
        m_shown = now;
        if (!m_dialog && now > 400) {
            m_dialog = new QProgressDialog(m_text, QStringLiteral("Abbrechen"), 0, m_total, m_owner);
            m_dialog->setWindowTitle(QStringLiteral("Bitte warten"));
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(0);
        }
        if (m_dialog) {
            m_dialog->setValue(done);
            QCoreApplication::processEvents();
            return !m_dialog->wasCanceled();
        }
        return true;
    }

private:
    QElapsedTimer m_timer;
    QWidget* m_owner = nullptr;
    QString m_text;
    int m_total = 0;
    QProgressDialog* m_dialog = nullptr;
    qint64 m_shown = 0;
    int m_last = -1;
};

// Each row's name in a column, kept once for a run of rows given the same name one after
// another, whatever their order; a row given none has the empty name.
class RowNames {
public:
    explicit RowNames(int rows);
    void set(int row, QByteArrayView name);
    void sameAsLast(int row) { m_nameOf[size_t(row)] = quint32(m_names.size() - 1); }
    // The first row of each run of rows with equal names (exactly, case included): what removing
    // each row equal to the one above it, and starting again from the top, leaves.
    QList<int> runStarts() const;

private:
    QByteArrayView name(size_t i) const;

    std::string m_text;            // grows by doubling, where a QByteArray appended to is copied often
    std::vector<quint32> m_nameOf; // by row: the name's index
    std::vector<std::pair<quint32, quint32>> m_names; // where each name lies in m_text, 0 the empty one
};

RowNames::RowNames(int rows)
    : m_nameOf(size_t(std::max(0, rows)), 0)
    , m_names{{0, 0}} {}

void RowNames::set(int row, QByteArrayView name) {
    if (name != this->name(m_names.size() - 1)) {
        m_names.push_back({quint32(m_text.size()), quint32(name.size())});
        m_text.append(name.data(), size_t(name.size()));
    }
    sameAsLast(row);
}

QByteArrayView RowNames::name(size_t i) const {
    return QByteArrayView(m_text.data() + m_names[i].first, m_names[i].second);
}

QList<int> RowNames::runStarts() const {
    QList<int> starts;
    for (size_t r = 0; r < m_nameOf.size(); ++r)
        if (r == 0 || (m_nameOf[r] != m_nameOf[r - 1] && name(m_nameOf[r]) != name(m_nameOf[r - 1])))
            starts << int(r);
    return starts;
}

int lastColumnHeaded(const data::GridModel& model, const QString& caption, bool last) {
    int found = 0;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.headerData(c, Qt::Horizontal).toString() == caption) {
            found = c;
            if (!last)
                break;
        }
    }
    return found;
}

} // namespace

qint64 bookSum(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values)
        sum = std::nearbyint(sum + value); // halves to even
    return qint64(sum);
}

qint64 bookSum(const QStringList& cells) {
    std::vector<double> values;
    values.reserve(size_t(cells.size()));
    for (const QString& cell : cells)
        values.push_back(platform::vbVal(cell));
    return bookSum(values);
}

double columnSum(const QStringList& cells) {
    double sum = 0;
    for (const QString& cell : cells) {
        QString text = cell;
        if (const auto value = kit::ZahlAusText(text))
            sum += *value;
    }
    return sum;
}

namespace {

// A memo cell as memoCellText() gives it, appended as UTF-8; only RTF goes through a string. False
// off the GUI thread where the RTF needs the full reader, whose document must stay on that thread.
bool appendMemoUtf8(sqlite3_stmt* row, int column, QByteArray& out, bool offGuiThread) {
    const QByteArrayView stored = data::storedText(row, column);
    if (stored.isEmpty()) {
        data::appendCellUtf8(row, column, out, true); // Null or a number
    } else if (stored.contains(QByteArrayView("{\\rtf", 5))) {
        const QString rtf = QString::fromUtf8(stored);
        if (offGuiThread && richtext::needsFullReader(rtf))
            return false;
        out += memoCellText(rtf).toUtf8();
    } else {
        data::appendTextUtf8(stored, out, true);
    }
    return true;
}

// One cell's text as the export gives it; false as appendMemoUtf8() says it.
bool appendCell(const StoredCells& cells, int i, bool memo, QByteArray& out, bool offGuiThread) {
    if (!memo) {
        cells.appendUtf8(i, out);
        return true;
    }
    return appendMemoUtf8(cells.statement(), i + 1, out, offGuiThread);
}

// One grid row's text: each cell followed by a TAB, then CR LF.
void appendRowText(const StoredCells& cells, const QList<bool>& memo, QByteArray& out) {
    for (int i = 0; i < memo.size(); ++i) {
        appendCell(cells, i, memo[i], out, false);
        out += '\t';
    }
    out += "\r\n";
}

// A row that a part could not make text of: each cell's text, or for a memo that needs the full
// reader its RTF, made text on the GUI thread after the parts ended.
struct HeldRow {
    int row;
    QList<QByteArray> cells;
    QList<bool> rtf;
};

// A row gone from the table since the grid was read keeps its empty cells.
QByteArray goneRow(int columns) {
    return QByteArray(columns, '\t') + "\r\n";
}

// The marked rows read in parts side by side, each row's text put at its grid row. False where
// they cannot be read so (then nothing was done); *stopped when `proceed` said no.
bool textInParts(const data::GridModel& model, int first, int last, const QList<int>& columns,
                 const QList<bool>& memo, const std::function<bool(int, int)>& proceed, int total,
                 QByteArray* text, bool* stopped) {
    StoredOrderRows scan(model, first - 1, last - 1, columns);
    const int parts = scan.parts();
    if (parts < 2)
        return false;
    std::vector<int> rowsPerPart;
    for (int k = 0; k < parts; ++k)
        rowsPerPart.push_back(scan.rowsIn(k));
    rowsPerPart.push_back(0); // the held rows' text
    data::PlacedText placed(last - first + 1, rowsPerPart);
    std::vector<std::vector<HeldRow>> held(static_cast<size_t>(parts));
    const auto outcome = scan.readInParts(
        [&](int part, int row, const StoredCells& cells) {
            QByteArray& out = placed.buffer(part);
            const qint64 at = out.size();
            int i = 0;
            for (; i < memo.size() && appendCell(cells, i, memo[i], out, true); ++i)
                out += '\t';
            if (i == memo.size()) {
                out += "\r\n";
                placed.place(part, row - (first - 1), at);
                return true;
            }
            out.truncate(at);
            HeldRow& hold = held[size_t(part)].emplace_back(HeldRow{row, {}, {}});
            for (i = 0; i < memo.size(); ++i) {
                QByteArray cell;
                const bool rtf = !appendCell(cells, i, memo[i], cell, true);
                hold.cells << (rtf ? data::storedText(cells.statement(), i + 1).toByteArray() : cell);
                hold.rtf << rtf;
            }
            return true;
        },
        [&](qint64 done) { return !proceed || proceed(int(done), total); });
    if (outcome == data::ParallelTableScan::Outcome::Failed)
        return false;
    if (outcome == data::ParallelTableScan::Outcome::Stopped) {
        *stopped = true;
        return true;
    }
    QByteArray& out = placed.buffer(parts);
    for (const auto& part : held)
        for (const HeldRow& h : part) {
            const qint64 at = out.size();
            for (int i = 0; i < h.cells.size(); ++i) {
                out += h.rtf[i] ? memoCellText(QString::fromUtf8(h.cells[i])).toUtf8() : h.cells[i];
                out += '\t';
            }
            out += "\r\n";
            placed.place(parts, h.row - (first - 1), at);
        }
    *text = placed.joined(goneRow(int(columns.size())));
    return true;
}

// The marked rows where the grid shows the recordset's records in its own order, the usual case:
// one statement in that order, each row straight into the text. False where the grid's rows are
// others (a subset, a record gone or added since) or the rows before the marked ones would cost
// more than they give; *stopped when `proceed` said no.
bool textInRecordOrder(const data::GridModel& model, int first, int last, const QList<int>& columns,
                       const QList<bool>& memo, const std::function<bool(int, int)>& proceed, int total,
                       QByteArray* text, bool* stopped) {
    data::Recordset* rs = model.dataControl() ? model.dataControl()->recordset() : nullptr;
    const int rows = last - first + 1;
    if (!rs || first - 1 > rows)
        return false;
    QList<int> fields;
    for (int c : columns) {
        fields << model.fieldOfColumn(c);
        if (fields.last() < 0)
            return false;
    }
    data::PlacedText placed(rows, {rows});
    QByteArray& out = placed.buffer(0);
    bool same = true;
    const bool read = rs->forEachRowInOrder(first - 1, last - 1, fields, [&](int row, sqlite3_stmt* st) {
        same = model.recordRow(row) == row;
        if (!same)
            return false;
        const int done = row - (first - 1);
        if (proceed && !proceed(done, total)) {
            *stopped = true;
            return false;
        }
        const qint64 at = out.size();
        appendRowText(StoredCells(st), memo, out);
        placed.place(0, done, at);
        return true;
    });
    if (*stopped)
        return true;
    if (!read || !same)
        return false;
    *text = placed.joined({});
    return true;
}

} // namespace

QByteArray Tabellentext(const data::GridModel& model, const data::MarkedRange& range,
                        const std::function<bool(int, int)>& proceed) {
    QList<bool> memo;
    QList<int> columns;
    for (int c = range.firstCol; c <= range.lastCol; ++c) {
        const QString header = model.headerData(c, Qt::Horizontal).toString();
        memo << (header == QLatin1String("Info") || header == QLatin1String("Buchtext"));
        columns << c;
    }
    const int total = range.lastRow - range.firstRow + 1;
    const int first = std::max(range.firstRow, 1);
    const int last = std::min(range.lastRow, model.rowCount());
    if (last < first)
        return {};
    const int rows = last - first + 1;
    QByteArray inOrder;
    bool stopped = false;
    if (textInParts(model, first, last, columns, memo, proceed, total, &inOrder, &stopped) ||
        textInRecordOrder(model, first, last, columns, memo, proceed, total, &inOrder, &stopped))
        return stopped ? QByteArray() : inOrder;

    // Read front to back in the file, each row's text kept where it landed, then put in grid order.
    data::PlacedText placed(rows, {rows});
    QByteArray& scanned = placed.buffer(0);
    int done = 0;
    StoredOrderRows scan(model, first - 1, last - 1, columns);
    const bool read = scan.read([&](int row, const StoredCells& cells) {
        if (proceed && !proceed(done++, total)) {
            stopped = true;
            return false;
        }
        const qint64 at = scanned.size();
        appendRowText(cells, memo, scanned);
        placed.place(0, row - (first - 1), at);
        return true;
    });
    if (stopped)
        return {};
    if (read)
        return placed.joined(goneRow(int(columns.size())));

    QByteArray text;
    const bool complete =
        model.readRows(first - 1, last - 1, columns, [&](int row, const QStringList& cells) {
            if (proceed && !proceed(row + 1 - first, total))
                return false;
            for (int i = 0; i < cells.size(); ++i) {
                text += (memo[i] ? memoCellText(cells[i]) : cells[i]).toUtf8();
                text += '\t';
            }
            text += "\r\n";
            return true;
        });
    return complete ? text : QByteArray();
}

TableStatistics::TableStatistics(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    auto on = [this](const char* name, void (TableStatistics::*handler)()) {
        if (QAction* a = m_window.menuAction(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    on("mnuAnzahlBuecher", &TableStatistics::mnuAnzahlBuecher_Click);
    on("mnuAnzahlAutoren", &TableStatistics::mnuAnzahlAutoren_Click);
    on("mnuSpalteAddieren", &TableStatistics::mnuSpalteAddieren_Click);
    on("mnuAllesMarkieren", &TableStatistics::mnuAllesMarkieren_Click);
    on("mnuTabelleExport", &TableStatistics::mnuTabelleExport_Click);
    // Importing does nothing in this edition.
}

void TableStatistics::message(const QString& text, const QString& title) {
    kit::MsgVemo(&m_window, text, 1, 0, title, 1, kit::defaultBackColor(), kText);
}

void TableStatistics::failure(const QString& procedure, const QString& text) {
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(&m_window, text, 4, 0, QStringLiteral("Buchbox_") + procedure + QStringLiteral("_Click"), 0,
                 kit::errorBackColor(), kText);
}

QString TableStatistics::readError() {
    const data::Recordset* set = m_window.binding().Data1().recordset();
    const QString text = set ? set->lastError().text() : QString();
    return text.isEmpty() ? QStringLiteral("Die Tabelle konnte nicht gelesen werden.") : text;
}

data::MarkedRange TableStatistics::countedRows() const {
    const data::FlexGrid& grid = m_window.binding().grid();
    data::MarkedRange range = grid.markedRange();
    if (range.firstRow == range.lastRow) {
        range.firstRow = 1;
        range.lastRow = grid.rows() - 1;
    }
    range.firstRow = std::max(range.firstRow, 1);
    range.lastRow = std::min(range.lastRow, m_window.binding().gridModel().rowCount());
    return range;
}

QStringList TableStatistics::columnCells(int column, bool* stopped, QString* error) {
    *stopped = false;
    const data::GridModel& model = m_window.binding().gridModel();
    const data::MarkedRange range = countedRows();
    QStringList cells;
    LongRun run(&m_window, QStringLiteral("Die Tabelle wird gelesen..."), range.lastRow - range.firstRow + 1);
    const bool complete = model.readRows(range.firstRow - 1, range.lastRow - 1, {column},
                                         [&](int row, const QStringList& texts) {
                                             if (!run.step(row + 1 - range.firstRow)) {
                                                 *stopped = true;
                                                 return false;
                                             }
                                             cells << texts.first();
                                             return true;
                                         });
    if (!complete && !*stopped)
        *error = readError();
    return complete ? cells : QStringList();
}

std::vector<double> TableStatistics::columnNumbers(int column, bool* stopped, QString* error) {
    *stopped = false;
    const data::MarkedRange range = countedRows();
    const int rows = std::max(0, range.lastRow - range.firstRow + 1);
    // Each row's number at its grid row: the rounding after each addition makes the order count.
    std::vector<double> values(size_t(rows), 0.0);
    LongRun run(&m_window, QStringLiteral("Die Tabelle wird gelesen..."), rows);
    StoredOrderRows scan(m_window.binding().gridModel(), range.firstRow - 1, range.lastRow - 1, {column});
    const auto inParts = scan.readInParts(
        [&](int, int row, const StoredCells& cells) {
            values[size_t(row - (range.firstRow - 1))] = cells.number(0);
            return true;
        },
        [&](qint64 done) { return run.step(int(done)); });
    if (inParts == data::ParallelTableScan::Outcome::Done)
        return values;
    if (inParts == data::ParallelTableScan::Outcome::Stopped) {
        *stopped = true;
        return {};
    }
    std::fill(values.begin(), values.end(), 0.0);
    int done = 0;
    const bool read = scan.read([&](int row, const StoredCells& cells) {
        if (!run.step(done++)) {
            *stopped = true;
            return false;
        }
        values[size_t(row - (range.firstRow - 1))] = cells.number(0);
        return true;
    });
    if (*stopped)
        return {};
    if (read)
        return values;
    values.clear();
    for (const QString& cell : columnCells(column, stopped, error))
        values.push_back(platform::vbVal(cell));
    return values;
}

namespace {

// A sum of whole numbers, the same in any order while every partial sum stays exact.
struct WholeSum {
    qint64 sum = 0;
    double size = 0; // every partial sum stays below it, in any order
    bool whole = true;

    bool add(double value) {
        size += std::abs(value);
        // Beyond 2^52 a partial sum could round, and then the order would count again.
        whole = value == std::trunc(value) && size < kExact;
        if (whole)
            sum += qint64(value);
        return whole;
    }
    void add(const WholeSum& part) {
        sum += part.sum;
        size += part.size;
        whole = whole && part.whole && size < kExact;
    }
    static constexpr double kExact = 4503599627370496.0;
};

} // namespace

std::optional<qint64> TableStatistics::wholeBookSum(int column, bool* stopped) {
    *stopped = false;
    const data::MarkedRange range = countedRows();
    LongRun run(&m_window, QStringLiteral("Die Tabelle wird gelesen..."),
                std::max(0, range.lastRow - range.firstRow + 1));
    StoredOrderRows scan(m_window.binding().gridModel(), range.firstRow - 1, range.lastRow - 1, {column});
    std::vector<WholeSum> parts(size_t(std::max(0, scan.parts())));
    const auto inParts = scan.readInParts(
        [&](int part, int, const StoredCells& cells) { return parts[size_t(part)].add(cells.number(0)); },
        [&](qint64 done) { return run.step(int(done)); });
    WholeSum total;
    for (const WholeSum& part : parts)
        total.add(part);
    if (!total.whole)
        return std::nullopt;
    if (inParts == data::ParallelTableScan::Outcome::Stopped)
        *stopped = true;
    if (inParts != data::ParallelTableScan::Outcome::Failed)
        return *stopped ? std::nullopt : std::optional<qint64>(total.sum);

    total = {};
    int done = 0;
    const bool read = scan.read([&](int, const StoredCells& cells) {
        if (!run.step(done++)) {
            *stopped = true;
            return false;
        }
        return total.add(cells.number(0));
    });
    if (*stopped || !read || !total.whole)
        return std::nullopt;
    return total.sum;
}

void TableStatistics::mnuAnzahlBuecher_Click() {
    if (!m_window.binding().isBound())
        return failure(QStringLiteral("mnuAnzahlBuecher"),
                       QStringLiteral("91 Es ist keine Datenbank geöffnet."));
    const data::GridModel& model = m_window.binding().gridModel();
    const int column = lastColumnHeaded(model, QStringLiteral("Anzahl"), true);
    bool stopped = false;
    std::optional<qint64> sum = wholeBookSum(column, &stopped);
    if (stopped)
        return;
    const data::MarkedRange range = countedRows();
    qsizetype count = std::max(0, range.lastRow - range.firstRow + 1);
    if (!sum) {
        QString error;
        const std::vector<double> values = columnNumbers(column, &stopped, &error);
        if (!error.isEmpty())
            return failure(QStringLiteral("mnuAnzahlBuecher"), error);
        if (stopped)
            return;
        sum = bookSum(values);
        count = qsizetype(values.size());
    }
    message(QString::number(count) + QStringLiteral(" Zellen addiert, Ergebnis = ") +
                platform::vbStr(double(*sum)) + QStringLiteral(" Bücher."),
            QStringLiteral("Bücher zählen"));
}

void TableStatistics::mnuSpalteAddieren_Click() {
    if (!m_window.binding().isBound())
        return failure(QStringLiteral("mnuSpalteAddieren"),
                       QStringLiteral("91 Es ist keine Datenbank geöffnet."));
    bool stopped = false;
    QString error;
    const QStringList cells = columnCells(m_window.binding().grid().col(), &stopped, &error);
    if (!error.isEmpty())
        return failure(QStringLiteral("mnuSpalteAddieren"), error);
    if (stopped)
        return;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    message(QString::number(cells.size()) + QStringLiteral(" Zellen addiert, Ergebnis = ") +
                locale.toString(columnSum(cells), 'f', 2),
            QStringLiteral("Spalte addieren"));
}

bool TableStatistics::authorRunsOfRows(int column, QList<int>* starts, bool* stopped) {
    data::GridModel& model = m_window.binding().gridModel();
    const int rows = model.rowCount();
    LongRun run(&m_window, QStringLiteral("Die Autoren werden gezählt..."), rows);
    // The file is read front to back, not in the grid's order, and mostly along the author index,
    // where equal names come together: a name is compared as stored and kept once for its run.
    auto names = std::make_unique<RowNames>(rows);
    QByteArray stored, shown;
    bool storedIsText = false;
    int done = 0;
    StoredOrderRows scan(model, 0, rows - 1, {column});
    bool complete = scan.read([&](int row, const StoredCells& cells) {
        if (!run.step(done++)) {
            *stopped = true;
            return false;
        }
        sqlite3_stmt* st = cells.statement();
        if (sqlite3_column_type(st, 1) == SQLITE_TEXT) {
            const QByteArrayView text = data::storedText(st, 1);
            if (storedIsText && text == QByteArrayView(stored)) {
                names->sameAsLast(row);
                return true;
            }
            stored.resize(0); // keeps its room for the next name
            stored.append(text);
            storedIsText = true;
        } else {
            storedIsText = false;
        }
        shown.resize(0);
        cells.appendUtf8(0, shown);
        names->set(row, shown);
        return true;
    });
    if (!complete && !*stopped) {
        done = 0;
        names = std::make_unique<RowNames>(rows);
        complete = model.readRows(0, rows - 1, {column}, [&](int r, const QStringList& texts) {
            if (!run.step(done++)) {
                *stopped = true;
                return false;
            }
            names->set(r, texts.first().toUtf8());
            return true;
        });
    }
    if (!complete)
        return false;
    *starts = names->runStarts();
    return true;
}

void TableStatistics::mnuAnzahlAutoren_Click() {
    CatalogueBinding& b = m_window.binding();
    if (!b.isBound())
        return failure(QStringLiteral("mnuAnzahlAutoren"),
                       QStringLiteral("91 Es ist keine Datenbank geöffnet."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    b.Data1().setRecordSource(QStringLiteral("select * from Buch order by Autor"));
    if (!b.Data1().refresh()) {
        const QString error = b.Data1().lastError().text();
        return failure(QStringLiteral("mnuAnzahlAutoren"), error);
    }
    QCoreApplication::processEvents();
    data::GridModel& model = b.gridModel();
    const int column = lastColumnHeaded(model, QStringLiteral("Autor"), false);
    const int rows = model.rowCount();
    QList<int> starts;
    // Few names over many books are told from the author index alone, without a row's name.
    data::Recordset* rs = b.Data1().recordset();
    std::optional<std::vector<int>> fromIndex;
    if (rs && rows > 0 && rows == rs->recordCount() && model.recordRow(rows - 1) == rows - 1)
        fromIndex = data::keyedTextRunStarts(*rs, model.fieldOfColumn(column));
    if (fromIndex) {
        starts = QList<int>(fromIndex->begin(), fromIndex->end());
        QApplication::restoreOverrideCursor();
    } else {
        bool stopped = false;
        const bool read = authorRunsOfRows(column, &starts, &stopped);
        if (!read && !stopped)
            return failure(QStringLiteral("mnuAnzahlAutoren"), readError());
        QApplication::restoreOverrideCursor();
        if (stopped)
            return;
    }
    // Each remaining row keeps its own record, so a click on it shows that book.
    model.setRowSubset(starts);
    const int n = int(starts.size());
    m_window.staBar[2]->setText(QStringLiteral("Datensätze: ") + QString::number(n));
    m_window.TabelleAnordnen();
    message(QStringLiteral("Es befinden sich ") + QString::number(n) +
                QStringLiteral(" Autoren in der Datenbank."),
            QStringLiteral("Anzahl der Autoren ermitteln"));
}

void TableStatistics::mnuAllesMarkieren_Click() {
    if (!m_window.binding().isBound())
        return;
    data::FlexGrid& grid = m_window.binding().grid();
    grid.setRedraw(false);
    grid.setRow(1);
    grid.setCol(0);
    int shown = 0;
    for (int c = 0; c < grid.cols(); ++c)
        shown += grid.colWidth(c) >= 1 ? 1 : 0;
    grid.setColSel(std::max(0, shown - 1));
    grid.setRowSel(grid.rows() - 1);
    grid.setRedraw(true);
}

void TableStatistics::mnuTabelleExport_Click() {
    if (!m_window.binding().isBound())
        return failure(QStringLiteral("mnuTabelleExport"),
                       QStringLiteral("91 Es ist keine Datenbank geöffnet."));
    data::FlexGrid& grid = m_window.binding().grid();
    data::MarkedRange range = grid.markedRange();
    range.firstRow = std::max(range.firstRow, 1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LongRun run(&m_window, QStringLiteral("Die Tabelle wird kopiert..."), range.lastRow - range.firstRow + 1);
    bool stopped = false;
    const QByteArray text = Tabellentext(m_window.binding().gridModel(), range, [&](int done, int) {
        if (!run.step(done))
            stopped = true;
        return !stopped;
    });
    QApplication::restoreOverrideCursor();
    m_window.Bez[13]->setText(QString());
    if (stopped)
        return;
    QGuiApplication::clipboard()->clear();
    // Plain text as UTF-8, as the clipboard hands it on: no second copy of the text as a string.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), text);
    QGuiApplication::clipboard()->setMimeData(mime);
    message(QStringLiteral("Tabelle in die Zwischenablage kopiert!"), QStringLiteral("Tabelle exportieren"));
}

} // namespace catalogue
