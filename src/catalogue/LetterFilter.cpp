/*
 * Turns clicks around the catalogue grid into new record queries, scroll positions and
 * current-book values. A letter button takes the ticked column of the chooser and either queries
 * the books beginning with that letter or scrolls the shown table to the first of them, starting
 * from a binary search over the stored sort keys where the grid's order allows it. Reload and
 * header sort replace the query, while a row change copies cells into the window's shared viewer
 * state. The window's buttons, check box, grid and binding must exist before construction, because
 * the constructor hooks signals and event filters onto them.
 */
#include "catalogue/LetterFilter.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CatalogueSearches.h"
#include "catalogue/GridRowScan.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/JetSql.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/SortKeys.h"
#include "kit/MsgVemo.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolTip>

namespace catalogue {

// The position in this table is also the index into mnuSpalte. Caption and column differ for
// Auflagen, a1 and a2, so a menu text can't stand in for the column name. The second string goes
// unquoted into the letter query and must stay a plain column name of Buch.
const std::array<std::pair<const char*, const char*>, 25>& LetterFilter::spalten() {
    static const std::array<std::pair<const char*, const char*>, 25> kSpalten = {{
        {"Autor", "Autor"},
        {"Titel", "Titel"},
        {"Verlag", "Verlag"},
        {"ISBN", "ISBN"},
        {"Datum", "Datum"},
        {"Preis", "Preis"},
        {"Info", "Info"},
        {"Bildpfad", "Bildpfad"},
        {"Ausgabedatum", "Ausgabedatum"},
        {"BandNr", "BandNr"},
        {"Auflagen", "Auflage"},
        {"Rubrik", "Rubrik"},
        {"Anzahl", "Anzahl"},
        {"Inventar", "Inventar"},
        {"Standort", "Standort"},
        {"Stichworte", "Stichworte"},
        {"Signatur", "Signatur"},
        {"ISBN13", "ISBN13"},
        {"Masse", "Masse"},
        {"Sprache", "Sprache"},
        {"Seiten", "Seiten"},
        {"Umschlag", "Umschlag"},
        {"DNB", "DNB"},
        {"a1", "User1"},
        {"a2", "User2"},
    }};
    return kSpalten;
}

LetterFilter::LetterFilter(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    mnuSpaltenkopf = new QMenu(QStringLiteral("Spaltenkopf"), &window);
    mnuSpaltenkopf->setObjectName(QStringLiteral("mnuSpaltenkopf"));
    // The exclusive group keeps one entry ticked at a time, which chosenColumn() relies on when it
    // stops at the first ticked one.
    auto* group = new QActionGroup(mnuSpaltenkopf);
    group->setExclusive(true);
    for (int i = 0; i < 25; ++i) {
        mnuSpalte[i] = mnuSpaltenkopf->addAction(QString::fromLatin1(spalten()[i].first));
        mnuSpalte[i]->setObjectName(QStringLiteral("mnuSpalte%1").arg(i));
        mnuSpalte[i]->setCheckable(true);
        group->addAction(mnuSpalte[i]);
    }
    mnuSpalte[0]->setChecked(true);

    for (int i = 0; i < 26; ++i)
        m_window.ButtonAlpabeth[i]->installEventFilter(this);
    connect(m_window.chkTabelle, &QCheckBox::clicked, this, &LetterFilter::chkTabelle_Click);
    QTableView* grid = m_window.MSFlexGrid1;
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &LetterFilter::headerClicked);
    grid->viewport()->installEventFilter(this);
    // Mouse events of a header arrive at its viewport, so the filter sits there and eventFilter()
    // compares against the viewport.
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    // Without tracking, Qt sends mouse moves only while a button is held, and those are the moves
    // eventFilter() ignores for the tip.
    grid->viewport()->setMouseTracking(true);
    connect(&m_window.binding().grid(), &data::FlexGrid::rowColChange, this, &LetterFilter::rowChange);
}

QString LetterFilter::chosenColumn() const {
    for (int i = 0; i < 25; ++i)
        if (mnuSpalte[i]->isChecked())
            return QString::fromLatin1(spalten()[i].second);
    return QStringLiteral("Autor");
}

// The index 0 to 25 maps to A to Z. With the check box ticked the letter filters the table through
// a query; otherwise the records stay as they are and the grid just scrolls.
void LetterFilter::ButtonAlpabeth_MouseUp(int index) {
    if (!m_window.binding().isBound())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QChar upper = QLatin1Char(char('A' + index));
    const QString column = chosenColumn();
    data::FlexGrid& grid = m_window.binding().grid();
    if (m_window.chkTabelle->isChecked()) {
        // Button 2 with Titel ticked gives: select * from Buch where Titel like 'c*' order by
        // Autor, Titel. The star is the Jet wildcard, and the order stays Autor, Titel whatever
        // column is chosen.
        const QString sql = QStringLiteral("select * from Buch where ") + column + QStringLiteral(" like '") +
                            upper.toLower() + QStringLiteral("*' order by Autor, Titel");
        if (!m_window.searches().showQuery(sql, QStringLiteral("Buchbox_ButtonAlpabeth_MouseUp"))) {
            // Qt stacks override cursors, so each way out after setOverrideCursor() has to restore
            // once or the wait cursor stays.
            QApplication::restoreOverrideCursor();
            return;
        }
        // Row 0 holds the headers; rowChange() returns early for it and leaves the current book
        // values alone.
        grid.setRow(0);
        m_window.MSFlexGrid1->setFocus();
    } else {
        // Columns are found by their header text in row 0, since the display order need not match
        // the table's.
        int c = 0;
        for (int k = 0; k < grid.cols(); ++k) {
            if (grid.textMatrix(0, k) == column) {
                c = k;
                break;
            }
        }
        const int last = grid.rows() - 1;
        const int r = firstRowStartingWith(upper, c);
        if (r > 0 && r < last)
            grid.setTopRow(r);
    }
    // Lets pending repaints run while the wait cursor still shows.
    QCoreApplication::processEvents();
    QApplication::restoreOverrideCursor();
    m_window.TabelleAnordnen();
}

// Returns the 0-based position of the first record whose key is not before the letter, which
// equals the number of records before it. An unmet precondition or a failed lookup gives -1, and
// the caller then scans from the first record.
int LetterFilter::booksBeforeLetter(QChar upper, int c) {
    data::DataControl& data1 = m_window.binding().Data1();
    data::Recordset* rs = data1.recordset();
    data::Database* db = data1.database();
    const QString field = m_window.binding().gridModel().fieldName(c);
    const QString key = data::sortKeyColumn(field);
    if (!rs || !db || key.isEmpty() ||
        rs->baseTable().compare(QStringLiteral("Buch"), Qt::CaseInsensitive) != 0 ||
        !data::sortKeysReady(*db))
        return -1;
    // The order is read from the record source itself, after translation from Jet SQL, so the
    // check follows whatever query the grid shows.
    QString list, rest;
    if (!data::splitSelect(data::translateJetSql(rs->recordSource()), &list, &rest))
        return -1;
    // Only when the table is shown in the order of this column's key, ascending.
    const auto terms = data::keyTermsOf(data::keyedKeyQuery(rest));
    // The first sort term decides, as later terms merely arrange records with equal keys. A
    // descending order would turn the comparison round and break the halving.
    if (!terms || terms->isEmpty() || terms->first().descending ||
        terms->first().column.compare(field, Qt::CaseInsensitive) != 0)
        return -1;
    // A text beginning with the letter sorts after the letter alone; empty ones come first. The
    // grid is in the key's order, so the first book not before the letter is found by halving
    // the grid's rows, each a look at one book's key, instead of counting the books before.
    const QByteArray letterKey = data::germanSortKey(QString(upper));
    // Prepared once and then reset and rebound for each row looked at, which saves parsing the
    // statement again in the loop.
    data::Query q(*db,
                  QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(data::quotedIdentifier(key), data::quotedIdentifier(data::sortKeyTable()),
                           data::quotedIdentifier(data::sortKeyRowColumn())),
                  {}, true);
    bool ok = q.isValid();
    // A failed step clears ok, which ends the loop through its condition. A NULL key counts as
    // before the letter, in line with empty texts coming first.
    auto beforeLetter = [&](int position) {
        const std::optional<qint64> id = rs->rowid(position);
        ok = ok && id && q.reset() && q.bind({*id}) && q.next();
        return ok && (q.isNull(0) || q.value(0).toByteArray() < letterKey);
    };
    // Positions below low are known to be before the letter, those from high on are not. With 8
    // records and the first match at position 5, the middles 4, 6 and 5 are tried and low ends at
    // 5. An empty record set skips the loop and gives 0.
    int low = 0, high = rs->recordCount();
    while (ok && low < high) {
        const int middle = low + (high - low) / 2;
        if (beforeLetter(middle))
            low = middle + 1;
        else
            high = middle;
    }
    // Clears the error on the shared database, because the caller carries on with the plain scan.
    if (!ok) {
        db->clearError();
        return -1;
    }
    return low;
}

// Grid row 1 is the first record, so 5 books before the letter start the scan at row 6, and -1
// starts it at row 1. The first character itself is compared without regard to case: a cell
// beginning with Ä is no hit for A. When no cell matches, the scan runs to the end before -1 is
// returned.
int LetterFilter::firstRowStartingWith(QChar upper, int c) {
    // The books before the letter are counted through the key's index where the grid is in that
    // order; from there one column is read in one pass, far less than the grid's rows.
    const int before = booksBeforeLetter(upper, c);
    GridRowScan scan(m_window.binding().Data1(), m_window.binding().gridModel(), {c}, qMax(0, before) + 1);
    while (scan.next()) {
        const QString cell = scan.text(0);
        if (!cell.isEmpty() && cell.at(0).toUpper() == upper)
            return scan.row();
    }
    return -1;
}

// Unticking reloads the default record source, because letter clicks made while it was ticked have
// replaced the query with a filtered one.
void LetterFilter::chkTabelle_Click() {
    const bool on = m_window.chkTabelle->isChecked();
    m_window.settings().write(QStringLiteral("TopRow"), on ? QStringLiteral("1") : QStringLiteral("0"));
    if (!on)
        MenuAktualisieren_Click();
}

void LetterFilter::MenuAktualisieren_Click() {
    if (!m_window.binding().isBound())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    data::FlexGrid& grid = m_window.binding().grid();
    // Read before showQuery() replaces the records, so that the old position can be set again
    // afterwards.
    const int r = grid.row();
    if (!m_window.searches().showQuery(CatalogueBinding::kDefaultRecordSource,
                                       QStringLiteral("Buchbox_MenuAktualisieren_Click"))) {
        QApplication::restoreOverrideCursor();
        return;
    }
    m_window.Bez[13]->setText(QString());
    grid.setTopRow(r);
    if (r > 2)
        grid.setRow(r);
    m_window.Noten();
    m_window.TabelleAnordnen();
    QApplication::restoreOverrideCursor();
}

void LetterFilter::headerClicked(int k) {
    data::FlexGrid& grid = m_window.binding().grid();
    // One record leaves the current row on the last row: the old grid saw no header click then.
    if (!m_window.binding().isBound() || grid.rows() <= 2)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    data::DataControl& data1 = m_window.binding().Data1();
    // A position outside the caption list gives an empty name, which takes the branch without a
    // new statement.
    const QString name =
        k >= 0 && k < int(m_window.SpaltenCaption.size()) ? m_window.SpaltenCaption[k] : QString();
    // Only a column of the table is ever put into the statement; a stored layout may name others.
    if (data::BuchSpalten().contains(name)) {
        // The flag holds the direction of the next sort and belongs to no column: the first click
        // sorts ascending, the second descending, even on another header. It flips before the
        // query runs, whatever the result.
        const QString direction = m_sortAbsteigend ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        m_sortAbsteigend = !m_sortAbsteigend;
        m_window.searches().showQuery(QStringLiteral("select * from Buch order by ") + name + direction,
                                      QStringLiteral("Buchbox_MSFlexGrid1_MouseDown"));
    } else {
        data1.refresh();
    }
    QApplication::restoreOverrideCursor();
}

void LetterFilter::rowChange() {
    ViewerState& st = m_window.state();
    // While this flag is set, row changes leave the current book values untouched.
    if (st.RepositionGesperrt)
        return;
    const data::FlexGrid& grid = m_window.binding().grid();
    const int r = grid.row();
    if (r < 1)
        return;
    // Emptied first, so that a grid without these columns doesn't keep the previous book's
    // numbers.
    st.BuchISBN.clear();
    st.BuchISBN13.clear();
    for (int c = 0; c < grid.cols(); ++c) {
        const QString header = grid.textMatrix(0, c);
        if (header == QLatin1String("ISBN"))
            st.BuchISBN = grid.textMatrix(r, c);
        else if (header == QLatin1String("ISBN13"))
            st.BuchISBN13 = grid.textMatrix(r, c);
        else if (header == QLatin1String("Autor"))
            st.BuchAutor = grid.textMatrix(r, c);
        else if (header == QLatin1String("Titel"))
            st.BuchTitel = grid.textMatrix(r, c);
    }
}

void LetterFilter::updateTip(const QPoint& pos) {
    QTableView* view = m_window.MSFlexGrid1;
    const QModelIndex cell = view->indexAt(pos);
    // Mouse moves within one cell end here, which saves measuring the text again.
    if (cell == m_tipCell)
        return;
    m_tipCell = cell;
    QString tip;
    if (cell.isValid()) {
        const QString text = view->model()->data(cell).toString();
        // Column widths are kept in twips, so the text's pixel width is converted before
        // comparing. At 15 twips per pixel a text of 100 pixels needs 1500 and gets a tip in a
        // column of 1200.
        const int textTwips = platform::pixelsToTwipsX(m_window.fontMetrics().horizontalAdvance(text));
        if (textTwips > m_window.binding().grid().colWidth(cell.column()))
            tip = text;
    }
    view->viewport()->setToolTip(tip);
}

bool LetterFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.MSFlexGrid1->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() == Qt::NoButton)
                updateTip(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            if (auto* menu = m_window.findChild<QMenu*>(QStringLiteral("MenuBearbeiten")))
                menu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
        // False passes the event on, so the grid still selects and scrolls as usual.
        return false;
    }
    if (QHeaderView* header = m_window.MSFlexGrid1->horizontalHeader(); watched == header->viewport()) {
        // Press and release of the right button are both swallowed; other header events pass
        // through and reach headerClicked() by way of sectionClicked.
        const bool right =
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        if (!right || event->type() == QEvent::MouseButtonRelease)
            return right; // the header itself never sees the right button
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Gives -1 right of the last column; the menu still opens there, but no sort follows.
        const int k = header->logicalIndexAt(pos);
        // The chosen entry runs first; a header press then sorts as a left click does.
        if (auto* menu = m_window.findChild<QMenu*>(QStringLiteral("MenuBearbeiten")))
            menu->exec(header->viewport()->mapToGlobal(pos));
        if (k >= 0)
            headerClicked(k);
        return true;
    }
    for (int i = 0; i < 26; ++i) {
        if (watched != m_window.ButtonAlpabeth[i])
            continue;
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            mnuSpaltenkopf->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            ButtonAlpabeth_MouseUp(i);
        // The button still handles its own press and release.
        return false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace catalogue
