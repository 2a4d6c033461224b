/*
 * Finds the next grid row whose record shows the typed term and marks it in the window's text
 * panes and field boxes. Button, F3 and Enter lead through searchStart() to Suchen(), which picks
 * candidate rows by their cells, selects each in the grid and lets markHits() decide by what the
 * window then shows. SuchText and SuchZeile carry the place between calls: the same term goes on
 * below the last hit, another one starts at row 1. The box colour is shared state too, since focus
 * changes reset it and searchStart() reads it back as the result.
 */
#include "catalogue/FullTextSearch.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/GridRowScan.h"
#include "catalogue/TermFinder.h"

#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/Paths.h"
#include "platform/Sound.h"
#include "richtext/RichTextBox.h"
#include "viewer/LendingWindow.h"
#include "viewer/SearchColours.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTextCursor>
#include <climits>

namespace catalogue {

namespace {
// Rows read below the last hit before the next, larger step and then the whole table.
constexpr int kNearRows = 64;
constexpr int kNextRows = 2048;
} // namespace

FullTextSearch::FullTextSearch(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    QLineEdit* box = m_window.txtSuchen;
    QAction* button = box->addAction(box->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                     QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("txtSuchenButton"));
    button->setToolTip(QStringLiteral(" Suchen "));
    connect(button, &QAction::triggered, this, &FullTextSearch::searchStart);
    connect(box, &QLineEdit::textEdited, this, [this] { setBoxColour(viewer::searchNeutral()); });
    box->installEventFilter(this);
    setBoxColour(viewer::searchNeutral());
}

void FullTextSearch::setBoxColour(const QColor& colour) {
    QPalette p = m_window.txtSuchen->palette();
    p.setColor(QPalette::Base, colour);
    m_window.txtSuchen->setPalette(p);
}

// Marks the term in the panes and field boxes as they stand and returns whether it was found. The
// loops do not stop at the first match, so each place gets its selection, while the focus stays
// with the last one: a term in RichText and rtfMarc21 alone ends on tab 4, index 3.
bool FullTextSearch::markHits(const QString& term) {
    bool hit = false;
    // Panes in the order the old search tested them, with their tab (numbered from 1, 0 for none).
    const std::pair<richtext::RichTextBox*, int> panes[] = {
        {m_window.RichText, 2},    {m_window.rtfBuchtext, 1},  {m_window.rtfMarc21, 4}, {m_window.rtfRDF, 5},
        {m_window.rtfBibframe, 6}, {m_window.rtfSonstiges, 3}, {m_window.rtfLinks, 0}};
    for (const auto& [pane, tab] : panes) {
        const int at = pane->toPlainText().indexOf(term, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        if (tab > 0)
            m_window.tabTexteBar->setCurrentIndex(tab - 1);
        pane->setFocus();
        QTextCursor cursor(pane->document());
        cursor.setPosition(at);
        cursor.setPosition(at + int(term.size()), QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
        hit = true;
    }
    for (QLineEdit* box : m_window.Text) {
        const int at = box->text().indexOf(term, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        box->setFocus();
        box->setSelection(at, int(term.size()));
        hit = true;
    }
    return hit;
}

void FullTextSearch::Suchen() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The first search makes the lending window, hidden, which opens the lending database; it
    // takes part only while it is shown.
    viewer::LendingWindow* lending = m_window.state().windows.lending();
    if (lending && !lending->isShownForSearch())
        lending = nullptr;
    // Comes before the check for an empty term, so that a search without one also clears the old
    // colour.
    setBoxColour(viewer::searchNeutral());
    if (lending)
        lending->setSearchColour(viewer::searchNeutral(), false);

    const QString term = m_window.txtSuchen->text();
    if (term.isEmpty() || term == QLatin1String(" ") || !m_window.binding().isBound()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    const QString lowered = term.toLower();
    // Row 0 is the header, so a new term, or a first search with SuchZeile still 0, starts at 1.
    // Case makes no new term: "Atlas" after "atlas" goes on below the last hit.
    if (lowered != SuchText || SuchZeile == 0)
        SuchZeile = 1;

    data::FlexGrid& grid = m_window.binding().grid();
    const data::GridModel& model = m_window.binding().gridModel();
    const int last = grid.rows() - 1;
    const int cols = grid.cols();
    int found = -1;
    // markHits() looks at the window, so the row has to be selected first. A candidate whose term
    // is in none of the panes or boxes leaves found at -1, and the search goes on.
    auto tryRow = [&](int r) {
        m_window.CoverFolgenEinmalAus = true;
        if (r > 0 && r < last)
            grid.setTopRow(r);
        grid.setRow(r);
        if (markHits(term))
            found = r;
    };
    QList<int> columns;
    for (int c = 0; c < cols; ++c)
        columns << c;
    const TermFinder finder(term);
    // A few rows below the last hit first, then the rest of the table in one pass: a near hit
    // stays quick and a far one costs one read of the table. Only a row holding the term is shown.
    int from = SuchZeile;
    QList<int> candidates;
    data::DbError waited; // another program holds the file: told as any read tells it
    // With SuchZeile 11 and a last row of 5000 the steps read 11 to 74, 75 to 2122 and 2123 to
    // 5000. INT_MAX stands for the rest and is never added to from, which would overflow.
    for (const int window : {kNearRows, kNextRows, INT_MAX}) {
        if (found >= 0 || from > last)
            break;
        const int to = window == INT_MAX ? last : qMin(last, from + window - 1);
        if (!gridRowsHolding(m_window.binding().Data1(), model, columns, from, to, finder, &candidates,
                             &waited))
            break;
        for (int i = 0; i < candidates.size() && found < 0; ++i)
            tryRow(candidates[i]);
        from = to + 1;
    }
    // A grid the one pass cannot read: row by row.
    if (found < 0 && from <= last && !waited.isError()) {
        // from is still the first row of the step that failed, so rows already ruled out are not
        // read twice.
        GridRowScan scan(m_window.binding().Data1(), model, columns, from);
        while (found < 0 && scan.next()) {
            bool candidate = false;
            for (int c = 0; c < cols && !candidate; ++c)
                candidate = finder.holds(scan.text(c));
            if (candidate)
                tryRow(scan.row());
        }
        waited = scan.error();
    }
    // Not treated as a miss: SuchText and the start row stay, so the same search repeated begins
    // at the same row.
    if (found < 0 && waited.isError()) {
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(&m_window, waited.text(), 4, 0, QStringLiteral("Buchbox_Suchen"), 0,
                     kit::errorBackColor(), kit::defaultForeColor());
        return;
    }

    if (found > 0) {
        // A hit on the last row puts this past the end: the next search reads nothing, ends as a
        // miss and resets to row 1, and the one after it starts from the top.
        SuchZeile = found + 1;
        SuchText = lowered;
        setBoxColour(viewer::searchFound());
        if (lending)
            lending->setSearchColour(viewer::searchFound(), false);
    } else {
        platform::playSound(platform::programFolder() + QStringLiteral("false.wav"));
        setBoxColour(viewer::searchNotFound());
        m_window.txtSuchen->setSelection(0, int(term.size()));
        SuchText.clear();
        SuchZeile = 1;
        if (lending)
            lending->setSearchColour(viewer::searchNotFound(), true);
    }
    if (lending) {
        const QString first =
            m_window.cboBildpfad->count() > 0 ? m_window.cboBildpfad->itemText(0) : QString();
        lending->showCover(m_window.state().DatenbankOrdner + QStringLiteral("Bilder/") +
                           kit::DateinameAusPfad(first));
    }
    QApplication::restoreOverrideCursor();
}

void FullTextSearch::searchStart() {
    Suchen();
    // Read before setFocus(): a hit has moved the focus into a pane or field box, so bringing it
    // back raises FocusIn, and eventFilter() turns the box neutral. The green is put back once the
    // waiting events are through.
    const bool green = m_window.txtSuchen->palette().color(QPalette::Base) == viewer::searchFound();
    m_window.txtSuchen->setFocus();
    QCoreApplication::processEvents();
    if (green)
        setBoxColour(viewer::searchFound());
}

bool FullTextSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window.txtSuchen)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        setBoxColour(viewer::searchNeutral());
        break;
    case QEvent::ShortcutOverride: {
        // F3 also opens the column search from the menu; in the box it searches.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Accepting the override tells Qt that the box wants the key itself: no menu shortcut
            // fires, and the key arrives as the KeyPress handled below.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            searchStart();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace catalogue
