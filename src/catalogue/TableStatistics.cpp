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

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <cmath>
#include <sqlite3.h>
#include <string>
#include <sys/mman.h>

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

    // False once the user stopped.
    bool step(int done) {
        if ((done & 1023) != 0)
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

// A memo cell as memoCellText() gives it, appended as UTF-8; only RTF goes through a string.
void appendMemoUtf8(sqlite3_stmt* row, int column, QByteArray& out) {
    const QByteArrayView stored = data::storedText(row, column);
    if (stored.isEmpty())
        data::appendCellUtf8(row, column, out, true); // Null or a number
    else if (stored.contains(QByteArrayView("{\\rtf", 5)))
        out += memoCellText(QString::fromUtf8(stored)).toUtf8();
    else
        data::appendTextUtf8(stored, out, true);
}

// Room for all rows once some are in, so that growing does not hold the text twice over.
void reserveForAll(QByteArray& text, int done, int rows) {
    if (done != 512 || rows <= done)
        return;
    text.reserve(qint64(double(text.size()) / done * rows * 1.1) + 4096);
    // Touching a fresh page costs far more than filling it; large pages need few touches.
    constexpr quintptr kLarge = 2 * 1024 * 1024;
    const auto from = (quintptr(text.data()) + kLarge - 1) & ~(kLarge - 1);
    const auto to = (quintptr(text.data()) + quintptr(text.capacity())) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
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
    QByteArray out;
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
        for (int i = 0; i < fields.size(); ++i) {
            if (memo[i])
                appendMemoUtf8(st, i + 1, out);
            else
                data::appendCellUtf8(st, i + 1, out);
            out += '\t';
        }
        out += "\r\n";
        reserveForAll(out, done + 1, rows);
        return true;
    });
    if (*stopped)
        return true;
    if (!read || !same)
        return false;
    *text = std::move(out);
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
    if (textInRecordOrder(model, first, last, columns, memo, proceed, total, &inOrder, &stopped))
        return stopped ? QByteArray() : inOrder;

    // Read front to back in the file, each row's text kept where it landed, then put in grid order.
    QByteArray scanned;
    std::vector<std::pair<qint64, qint64>> spans(size_t(rows), {-1, 0});
    int done = 0;
    bool inGridOrder = true;
    StoredOrderRows scan(model, first - 1, last - 1, columns);
    const bool read = scan.read([&](int row, const StoredOrderRows& cells) {
        if (proceed && !proceed(done, total)) {
            stopped = true;
            return false;
        }
        const qint64 at = scanned.size();
        for (int i = 0; i < columns.size(); ++i) {
            if (memo[i])
                appendMemoUtf8(cells.statement(), i + 1, scanned);
            else
                cells.appendUtf8(i, scanned);
            scanned += '\t';
        }
        scanned += "\r\n";
        inGridOrder = inGridOrder && row - (first - 1) == done;
        spans[size_t(row - (first - 1))] = {at, scanned.size() - at};
        reserveForAll(scanned, ++done, rows);
        return true;
    });
    if (stopped)
        return {};
    if (read) {
        if (inGridOrder && done == rows)
            return scanned;
        // A row gone from the table since the grid was read keeps its empty cells.
        const QByteArray gone = QByteArray(columns.size(), '\t') + "\r\n";
        qint64 size = 0;
        for (const auto& span : spans)
            size += span.first < 0 ? gone.size() : span.second;
        QByteArray text;
        text.reserve(size);
        for (const auto& span : spans)
            text += span.first < 0 ? QByteArrayView(gone)
                                   : QByteArrayView(scanned).sliced(span.first, span.second);
        return text;
    }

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
    int done = 0;
    StoredOrderRows scan(m_window.binding().gridModel(), range.firstRow - 1, range.lastRow - 1, {column});
    const bool read = scan.read([&](int row, const StoredOrderRows& cells) {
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

std::optional<qint64> TableStatistics::wholeBookSum(int column, bool* stopped) {
    *stopped = false;
    const data::MarkedRange range = countedRows();
    LongRun run(&m_window, QStringLiteral("Die Tabelle wird gelesen..."),
                std::max(0, range.lastRow - range.firstRow + 1));
    int done = 0;
    qint64 sum = 0;
    double size = 0; // every partial sum stays below it, in any order
    bool whole = true;
    StoredOrderRows scan(m_window.binding().gridModel(), range.firstRow - 1, range.lastRow - 1, {column});
    const bool read = scan.read([&](int, const StoredOrderRows& cells) {
        if (!run.step(done++)) {
            *stopped = true;
            return false;
        }
        const double value = cells.number(0);
        size += std::abs(value);
        // Beyond 2^52 a partial sum could round, and then the order would count again.
        whole = value == std::trunc(value) && size < 4503599627370496.0;
        if (!whole)
            return false;
        sum += qint64(value);
        return true;
    });
    if (*stopped || !read || !whole)
        return std::nullopt;
    return sum;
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
    bool complete = scan.read([&](int row, const StoredOrderRows& cells) {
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
