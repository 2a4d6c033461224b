// The lending grid's and entry fields' events, the full-text search, the link and tips commands.
#include "lending/LendingSql.h"
#include "lending/LoanStore.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "kit/InputVemo.h"
#include "kit/MsgVemo.h"
#include "kit/Placement.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "viewer/CatalogueWindow.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QUrl>

namespace lending {

namespace {

// Turns mouse, keyboard and menu input of the lending window into new queries, field contents and
// message boxes. The handlers that return bool report true when an event is used up and false when
// the widget should still get it. The full-text search and the header sort each build a select
// over Ausleihtabelle and pass it to requery; the search then looks its hit up in the catalogue
// window and copies the book found there into the entry fields. Two values outlive a single event:
// AktivesFeld, set when a field gains focus and read by the link command, and SortAbsteigend,
// flipped by every sort.
const QColor kAskBack = kit::defaultBackColor();
const QColor kText = kit::defaultForeColor();

// Only web and mail addresses are opened, never a file or a program.
bool isOpenableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A mailto URL has no host; the address sits in its path, so a bare "mailto:" is refused here.
    // The web schemes need a host instead, and any other scheme, such as file, ends in false.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

// Meant to run once: a second call would connect the lambdas again, so that each click is handled
// twice, and would add another search icon to txtSuchen.
void frmAusleihung::installGridEvents() {
    // A Qt item view receives its mouse and tooltip events on the viewport, so a filter on
    // MSFlexGrid1 itself would miss them. The header has a viewport of its own and is hooked
    // separately below.
    MSFlexGrid1->viewport()->installEventFilter(this);
    MSFlexGrid1->viewport()->setMouseTracking(true);
    // The right button is answered on its press in gridToolTip, so the table must not start a
    // context menu as well.
    MSFlexGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    MSFlexGrid1->horizontalHeader()->viewport()->installEventFilter(this);
    connect(MSFlexGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { MSFlexGrid1_HeaderSort(logical); });
    // Every new query makes row 1 current without a row change, so a click on the current row
    // chooses it as well.
    connect(MSFlexGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The view counts rows from 0, while m_grid counts from 1 with the headers in row 0: view
        // row 0 is grid row 1.
        if (index.isValid() && index.row() + 1 == m_grid->row())
            MSFlexGrid1_RowColChange();
    });

    QAction* search = txtSuchen->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("txtSuchenButton"));
    search->setToolTip(QStringLiteral(" Volltextsuche "));
    connect(search, &QAction::triggered, this, &frmAusleihung::txtSuchen_Search);
    connect(txtSuchen, &QLineEdit::returnPressed, this, &frmAusleihung::txtSuchen_Search);
}

// ---- full-text search ----

void frmAusleihung::txtSuchen_Search() {
    // Override cursors stack in Qt, so this one needs its own restore at the end;
    // mnuSpalteAutosize pushes and pops another in between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString t = txtSuchen->text().trimmed();
    // Only headers that are columns of the table reach the statement, quoted; a stored
    // statement's aliases or a foreign file's odd names are left out.
    QStringList real;
    if (data::Database* db = m_data1->database(); db && db->isOpen())
        real = db->columns(kAusleihTabelle);
    QStringList conditions;
    // The text may stand anywhere in a value: "faust" becomes the pattern *faust*, tested against
    // each column and joined by "or", so one matching column is enough.
    const QString pattern = sqlText(u'*' + t + u'*');
    for (int c = 0; c < m_grid->cols(); ++c) {
        const QString header = m_grid->textMatrix(0, c);
        // The names are set in square brackets, and a "]" inside one would end it early.
        if (!real.contains(header, Qt::CaseInsensitive) || header.contains(u']'))
            continue;
        conditions << u'[' + header + QStringLiteral("] like ") + pattern;
    }
    // None of the grid's headers is a column of the table, so the search covers the table's own
    // columns instead.
    if (conditions.isEmpty())
        for (const QString& column : real)
            if (!column.contains(u']'))
                conditions << u'[' + column + QStringLiteral("] like ") + pattern;
    // SuchSql is kept without a sort order; the order by is added only for the query run here.
    m_state.SuchSql =
        QStringLiteral("select * from Ausleihtabelle where ") + conditions.join(QStringLiteral(" or "));
    requery(m_state.SuchSql + QStringLiteral(" order by Zurueck"));
    QCoreApplication::processEvents();

    QString key;
    // The key for the catalogue is field 18 of the current record, then field 15, and the typed
    // text if there is no record or both are blank. Trimming matters, because empty values are
    // stored as a single blank.
    if (m_data1->hasCurrentRecord()) {
        key = txtText[18]->text().trimmed();
        if (key.isEmpty())
            key = txtText[15]->text().trimmed();
    }
    if (key.isEmpty())
        key = t;
    if (viewer::CatalogueWindow* main = m_state.windows.catalogue(); main && !key.isEmpty()) {
        main->suchenNach(key);
        const viewer::BookSnapshot book = main->currentBook();
        // Without a title the catalogue has no book to offer, and the book fields and the state
        // keep what they had.
        if (!book.titel().isEmpty()) {
            setKunde(15, book.isbn());
            setKunde(16, book.autor());
            setKunde(17, book.titel());
            setKunde(18, book.isbn13());
            // The state is read back from the fields, so both hold the same text. bookLoanQuery
            // filters by BuchISBN when the next database is opened.
            m_state.BuchISBN = kunde(15);
            m_state.BuchAutor = kunde(16);
            m_state.BuchTitel = kunde(17);
            m_state.BuchISBN13 = kunde(18);
        }
    }
    // Besides the widths this renews the column arrangement and the record count, through
    // TabelleAnordnen.
    mnuSpalteAutosize();
    txtSuchen->setFocus();
    QApplication::restoreOverrideCursor();
}

// ---- grid ----

void frmAusleihung::MSFlexGrid1_HeaderSort(int logical) {
    // A header click marks the whole column; a grid of one record is not sorted.
    if (!(m_grid->rowSel() == m_grid->rows() - 1 && m_grid->row() != m_grid->rows() - 1))
        return;
    // The clicked column's own name, so a layout name not found cannot sort another column.
    const QString column = m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    // The name goes into the statement without quotes or brackets, so only the fixed column names
    // may pass.
    if (!data::AusleihSpalten().contains(column))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One flag serves all columns: after an ascending sort by Autor, a first click on Titel sorts
    // descending.
    const QString direction = SortAbsteigend ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    SortAbsteigend = !SortAbsteigend;
    requery(QStringLiteral("select * from Ausleihtabelle order by ") + column + direction);
    QApplication::restoreOverrideCursor();
}

// Shows the book data of the grid's current row. The caller makes sure that row is at least 1,
// since row 0 would give the headers as values.
void frmAusleihung::MSFlexGrid1_DblClick() {
    const int row = m_grid->row();
    QString text;
    for (int c = 0; c < m_grid->cols(); ++c) {
        const QString header = m_grid->textMatrix(0, c);
        const QString cell = m_grid->textMatrix(row, c);
        if (header == QLatin1String("Autor"))
            text = QStringLiteral("Autor: ") + cell;
        else if (header == QLatin1String("Titel"))
            text += QStringLiteral("\r\nTitel: ") + cell;
        else if (header == QLatin1String("ISBN"))
            text += QStringLiteral("\r\nISBN: ") + cell;
        else if (header == QLatin1String("ISBN13"))
            text += QStringLiteral("\r\nISBN13: ") + cell;
    }
    kit::MsgVemo(this, text, 1, 0, QStringLiteral("Buchdaten (") + kunde(7) + u')', 1, kAskBack, kText);
}

void frmAusleihung::MSFlexGrid1_MouseUp() {
    // Fields 0 to 2 are the date fields; a mouse release in the grid takes back whatever colours
    // they were given.
    for (int i = 0; i <= 2; ++i)
        txtKunde[i]->setPalette(QApplication::palette());
    for (int c = 0; c < m_grid->cols(); ++c) {
        if (m_grid->textMatrix(0, c) == QLatin1String("Titel")) {
            // Row 0 holds the headers; without this check the word "Titel" itself could land in
            // the search box.
            if (m_grid->row() >= 1)
                txtSuchen->setText(m_grid->textMatrix(m_grid->row(), c));
            break;
        }
    }
}

// Handles all filtered events of the grid's viewport, not only tooltips.
bool frmAusleihung::gridToolTip(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        // The filter sits on the viewport, so the position is already in the coordinates that
        // indexAt expects.
        const QModelIndex index = MSFlexGrid1->indexAt(help->pos());
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const int width = QFontMetrics(font()).horizontalAdvance(text);
        // A tip appears only for text that is cut off: 180 pixels of text in a column of 120 show
        // it, in a column of 200 they do not.
        if (width > MSFlexGrid1->columnWidth(index.column()))
            QToolTip::showText(help->globalPos(), text, MSFlexGrid1->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            return false;
        // The press is used up here, so it changes neither the current cell nor the marked range.
        // MSFlexGrid1_HeaderSort needs that range unchanged to tell whether a whole column is
        // marked.
        gridRightButton(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        MSFlexGrid1_MouseUp();
        // The table must still get the release, or it would not emit the clicked signal that
        // installGridEvents connects to.
        return false;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_grid->row() >= 1)
            MSFlexGrid1_DblClick();
        return false;
    default:
        return false;
    }
}

// The edit menu first; once it is closed, a marked column is sorted as a header click sorts it.
void frmAusleihung::gridRightButton(const QPoint& globalPos) {
    // exec returns only when the menu is closed, and any command chosen from it may have changed
    // the grid by then, so the column is read afterwards. MSFlexGrid1_HeaderSort checks for itself
    // whether a whole column is marked.
    mnuBearbeiten->exec(globalPos);
    if (m_grid->col() >= 0)
        MSFlexGrid1_HeaderSort(m_grid->col());
}

bool frmAusleihung::gridHeaderEvent(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton)
        return false;
    // The header itself never sees the right button: it neither marks nor sorts by it.
    if (event->type() == QEvent::MouseButtonPress)
        gridRightButton(mouse->globalPosition().toPoint());
    // The release is used up like the press but opens nothing, so one click gives one menu.
    return true;
}

// ---- entry fields ----

bool frmAusleihung::entryFieldEvent(int index, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        AktivesFeld = index;
        // An emptied field holds one blank, as TextfelderLeeren writes it. Selecting that blank
        // lets the first typed character replace it. The call is queued because the field handles
        // the focus change only after this filter returns and could otherwise undo the selection;
        // with box as the context, the call is dropped if the field is destroyed first.
        if (auto* box = qobject_cast<QLineEdit*>(txtKunde[index]); box && box->text() == QLatin1String(" "))
            QMetaObject::invokeMethod(
                box, [box] { box->setSelection(0, 1); }, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (index != 14)
            mnuSuchen_Click();
        return true;
    }
    // An apostrophe never reaches a field: values travel inside quoted statements.
    return key->text() == QLatin1String("'");
}

// ---- link and tips ----

void frmAusleihung::mnuWebLink_Click() {
    // Until a field has had the focus AktivesFeld may lie outside the array, so field 0 stands in.
    const int field = AktivesFeld >= 0 && AktivesFeld < kFelder ? AktivesFeld : 0;
    QString marked;
    // The multi-line field is picked out by its type; the cast in the other branch is unchecked
    // and relies on every other entry field being a QLineEdit.
    if (auto* info = qobject_cast<QPlainTextEdit*>(txtKunde[field]))
        marked = info->textCursor().selectedText();
    else
        marked = static_cast<QLineEdit*>(txtKunde[field])->selectedText();
    marked = marked.trimmed();
    QString address;
    if (marked.contains(u'@')) {
        const QString answer = kit::InputVemo(this, QStringLiteral("Eine eMail an diese Adresse senden?"),
                                              QStringLiteral("Linkausführung"), marked, kAskBack, kText);
        // An empty answer ends the command without a message. Otherwise the answer, which the user
        // may have edited, replaces the marked text in everything that follows.
        if (answer.isEmpty())
            return;
        address = QStringLiteral("mailto:") + answer;
    } else {
        // A secure address keeps its own scheme.
        if (!marked.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
            !marked.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            marked.prepend(QStringLiteral("http://"));
        address = kit::InputVemo(this, QStringLiteral("Diesen Link ausführen?"),
                                 QStringLiteral("Linkausführung"), marked, kAskBack, kText);
        if (address.isEmpty())
            return;
    }
    // Strict parsing refuses a malformed address instead of repairing it. The check comes after
    // the input box because the user can type a different scheme there; a file address parses
    // correctly but is then turned away by isOpenableLink.
    const QUrl url(address, QUrl::StrictMode);
    QString error;
    if (!url.isValid() || !isOpenableLink(url))
        error =
            QStringLiteral("„%1“ ist keine Web- oder E-Mail-Adresse und wird nicht geöffnet.").arg(address);
    else if (!platform::openDocument(url.toString()))
        error = QStringLiteral("Die Adresse „%1“ konnte nicht geöffnet werden.").arg(address);
    if (!error.isEmpty()) {
        // The message box should not appear under a wait cursor; Qt ignores the call when no
        // override cursor is set.
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(this, error, 3, 0, QStringLiteral("frmAusleihung_mnuWebLink_Click"), 1,
                     kit::warningBackColor(), kText);
    }
}

void frmAusleihung::mnuTipTrick_Click() {
    // Set before showTips, so the flag is already up while that call runs.
    m_state.TippsVomMenue = true;
    if (viewer::CatalogueWindow* main = m_state.windows.catalogue())
        main->showTips(this);
}

} // namespace lending
