// The lending table through the clipboard: mark, copy, export, import, count.
#include "lending/LoanStore.h"
#include "lending/Tabellentext.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTableView>

namespace lending {

namespace {

// Evaluated once during static initialisation, so the kit's colour functions have to work before
// main has created the QApplication.
const QColor kInfoBack = kit::defaultBackColor();
const QColor kWarnBack = kit::warningBackColor();
const QColor kErrorBack = kit::errorBackColor();
const QColor kText = kit::defaultForeColor();

// How many rows go by between two looks at the Esc key.
constexpr int kRowsPerLook = 250;

// Esc stops a running export or import, wherever the focus is.
class EscapeWatch : public QObject {
public:
    // The filter sits on the application object and so sees key presses whichever widget has the
    // focus. It only hears them while events are processed, so a long loop must call processEvents
    // now and then. The flag is held by reference and must outlive the watch.
    explicit EscapeWatch(bool& stop)
        : m_stop(stop) {
        qApp->installEventFilter(this);
    }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_stop = true;
            // Returning true swallows the key, so the focused widget does not react to the same
            // Esc.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool& m_stop;
};

// Scope guard for grid painting. The destructor switches painting on without restoring an earlier
// state, so an inner guard would end an outer one's effect early.
struct Redraw {
    explicit Redraw(data::FlexGrid& grid)
        : g(grid) {
        g.setRedraw(false);
    }
    ~Redraw() { g.setRedraw(true); }
    data::FlexGrid& g;
};

// Qt stacks override cursors, so each set needs exactly one restore; the guard also covers early
// returns.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void frmAusleihung::mnuTabelleMarkieren_Click() {
    Redraw off(*m_grid);
    if (m_grid->rows() < 2 || m_grid->cols() < 1)
        return; // nothing to mark in a grid without records
    // Row 0 holds the headings, so the mark starts at row 1. With 5 rows and 3 columns it spans
    // rows 1 to 4 and columns 0 to 2.
    m_grid->setRow(1);
    m_grid->setCol(0);
    m_grid->setRowSel(m_grid->rows() - 1);
    m_grid->setColSel(m_grid->cols() - 1);
}

// Puts the marked columns on the clipboard as text, headings first. Each cell is followed by a
// tab, the last one too, so two marked columns give two tabs before every line end.
void frmAusleihung::mnuTabelleKopieren_Click() {
    Hourglass wait;
    const data::MarkedRange r = m_grid->markedRange();
    QString text;
    {
        Redraw off(*m_grid);
        for (int c = r.firstCol; c <= r.lastCol; ++c)
            text += m_grid->textMatrix(0, c) + u'\t';
        text += QStringLiteral("\r\n");
        // A mark that includes row 0 must not repeat the headings already written above, hence the
        // lower bound of 1.
        for (int row = std::max(r.firstRow, 1); row <= r.lastRow; ++row) {
            for (int c = r.firstCol; c <= r.lastCol; ++c)
                text += bereinigt(m_grid->textMatrix(row, c)) + u'\t';
            text += QStringLiteral("\r\n");
        }
    }
    QGuiApplication::clipboard()->setText(text);
}

// Asks twice, then gathers the marked rows in one of two ways: exportTextInRecordOrder supplies
// finished bytes, or, when it returns false, the loop below reads the grid cell by cell. Esc ends
// that loop early; the rows gathered until then still go to the clipboard and are the ones counted
// in the closing message.
void frmAusleihung::mnuTabelleExport_Click() {
    if (kit::MsgVemo(this,
                     QStringLiteral("Lesen Sie vor dem Export in der Hilfe nach unter:\r\n\r\n"
                                    "Ausleihtool/Bearbeiten/Tabelle exportieren..."),
                     13, 0, QStringLiteral("Sicherheitshinweis"), 1, kWarnBack,
                     kText) == QLatin1String("Exit"))
        return;
    if (kit::MsgVemo(this,
                     QStringLiteral("Markierte Tabellenzeilen in die Zwischenablage exportieren?\r\n\r\n"
                                    "Abbruch mit Esc-Taste"),
                     22, 2, QStringLiteral("Tabelle exportieren"), 1, kInfoBack,
                     kText) == QLatin1String("Nein"))
        return;
    QString text;
    QByteArray inOrder;
    int count = 0;
    bool read = false;
    {
        Hourglass wait;
        Redraw off(*m_grid);
        MSFlexGrid1->setFocus();
        EscapeWatch esc(ExportAbbruch);
        const data::MarkedRange r = m_grid->markedRange();
        int last = -1;
        // Both ways of reading ask this before going on. Counts 1 to 249 pass without a look at
        // the event queue, 250 looks, and a jump from 100 to 180 looks at once.
        const auto proceed = [this, &last](int done) {
            // The flag is tested before events are processed, so an Esc picked up during a look
            // takes effect at the next call. In the grid loop, one caught at count 250 still lets
            // one more row through and stops at 251.
            if (ExportAbbruch)
                return false;
            // Rows one by one look every so many rows, counts that jump (parts read side by side
            // and asked now and then) every time.
            if (done % kRowsPerLook == 0 || done != last + 1)
                QCoreApplication::processEvents();
            last = done;
            return true;
        };
        read = exportTextInRecordOrder(*m_model, r, proceed, &inOrder, &count);
        for (int row = std::max(r.firstRow, 1); !read && row <= r.lastRow; ++row) {
            if (!proceed(count))
                break;
            // The heading goes along with the value because exportWert takes the column name as
            // well. Unlike copying, this loop writes no heading line.
            for (int c = r.firstCol; c <= r.lastCol; ++c)
                text += exportWert(m_grid->textMatrix(0, c), m_grid->textMatrix(row, c)) + u'\t';
            text += QStringLiteral("\r\n");
            ++count;
        }
        // Import uses the same flag. Left set, it would stop the next run at its first check.
        ExportAbbruch = false;
    }
    if (read) {
        // UTF-8 as the clipboard hands it on: no second copy of the text as a string.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"), inOrder);
        QGuiApplication::clipboard()->setMimeData(mime);
    } else {
        QGuiApplication::clipboard()->setText(text);
    }
    kit::MsgVemo(this,
                 platform::vbStr(count).trimmed() +
                     QStringLiteral(" markierte Tabellenzeilen in die Zwischenablage exportiert"),
                 1, 0, QStringLiteral("Tabelle exportieren"), 1, kInfoBack, kText);
}

// Parses the clipboard before anything is written, so unreadable text or a closed database ends
// the import with the table untouched. Only a complete run reloads the grid; a stop or an error is
// reported as nothing imported.
void frmAusleihung::mnuTabelleImport_Click() {
    if (kit::MsgVemo(this,
                     QStringLiteral("Lesen Sie vor dem Import in der Hilfe nach unter:\r\n\r\n"
                                    "Ausleihtool/Bearbeiten/Tabelle importieren..."),
                     13, 0, QStringLiteral("Sicherheitshinweis"), 1, kWarnBack,
                     kText) == QLatin1String("Exit"))
        return;
    if (kit::MsgVemo(
            this, QStringLiteral("Tabelle aus der Zwischenablage importieren?\r\n\r\nAbbruch mit Esc-Taste"),
            22, 2, QStringLiteral("Tabelle importieren"), 1, kInfoBack, kText) == QLatin1String("Nein"))
        return;
    data::Database* db = m_data1->database();
    const TabellentextImport read = readTabellentext(QGuiApplication::clipboard()->text());
    if (!read.error.isEmpty()) {
        kit::MsgVemo(this, read.error, 4, 0, QStringLiteral("Tabelle importieren"), 1, kErrorBack, kText);
        return;
    }
    if (!db || !db->isOpen()) {
        kit::MsgVemo(this,
                     QStringLiteral("Es ist keine Ausleihdatenbank geöffnet. Es wurde nichts importiert."), 4,
                     0, QStringLiteral("Tabelle importieren"), 1, kErrorBack, kText);
        return;
    }
    bool stored = false;
    bool stopped = false;
    QString failure;
    {
        Hourglass wait;
        m_state.AusleihTabelleNichtSortieren = true;
        Redraw off(*m_grid);
        MSFlexGrid1->setFocus();
        // A change waiting in the grid's current row goes first, as leaving the row stores it.
        m_data1->updateRecord();
        EscapeWatch esc(ExportAbbruch);
        LoanStore store(*db);
        // The callback's result decides whether appendLoans goes on. Here events are processed
        // before the flag is read, so an Esc caught at 250 stops in that same call.
        stored = store.appendLoans(read.loans, [this](int done) {
            if (done % kRowsPerLook == 0)
                QCoreApplication::processEvents();
            return !ExportAbbruch;
        });
        // Esc counts only if the rows were not stored: a press arriving too late to stop
        // appendLoans still leads to the success message.
        stopped = !stored && ExportAbbruch;
        if (!stored && !stopped)
            failure = store.lastError().text();
        ExportAbbruch = false;
        m_state.AusleihTabelleNichtSortieren = false;
    }
    if (stopped) {
        kit::MsgVemo(this, QStringLiteral("Der Import wurde abgebrochen. Es wurde nichts importiert."), 1, 0,
                     QStringLiteral("Tabellenimport beendet"), 1, kInfoBack, kText);
        return;
    }
    if (!stored) {
        kit::MsgVemo(this, failure + QStringLiteral("\r\n\r\nEs wurde nichts importiert."), 4, 0,
                     QStringLiteral("Tabelle importieren"), 1, kErrorBack, kText);
        return;
    }
    DatensatzSpeichernFragen = true;
    alleDatenAnzeigen();
    kit::MsgVemo(this,
                 platform::vbStr(read.loans.size()).trimmed() + QStringLiteral(" Tabellenzeilen importiert"),
                 1, 0, QStringLiteral("Tabellenimport beendet"), 1, kInfoBack, kText);
}

void frmAusleihung::alleDatenAnzeigen() {
    mnuAlleDatenAnzeigen_Click();
}

void frmAusleihung::mnuTabellenEintraegeZaehlen_Click() {
    // A closed data control and a negative record count are both reported as 0.
    const int count = m_data1->isOpen() ? std::max(0, m_data1->recordCount()) : 0;
    kit::MsgVemo(this,
                 QStringLiteral("Es befinden sich ") + QString::number(count) +
                     QStringLiteral(" Einträge in der Tabelle"),
                 1, 0, QStringLiteral("Anzahl der Tabelleneinträge ermitteln"), 1, kInfoBack, kText);
}

} // namespace lending
