/*
 * Lets the user type, store, delete and pick SQL statements and hands the chosen one back through
 * the viewer state. The constructor builds and connects the widgets, reads the settings and then
 * fills the list from the statement file; adding or deleting an entry writes the whole list back
 * at once. OK stores the statement and how it is to be run, while the other ways out empty it. Two
 * flags guard this: m_loadedWhole stops a save after an incomplete read, and m_leaving tells
 * closeEvent that the result is already settled.
 */
#include "dialogs/SQLform.h"

#include "dialogs/DialogKit.h"
#include "dialogs/SortedList.h"
#include "dialogs/StatementFile.h"
#include "kit/Gradient.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "kit/Wheel.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "viewer/ViewerState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>

namespace dialogs {

namespace {

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& tip,
                        QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setToolTip(tip);
    // Otherwise Return could click a button of the dialog; the text field has its own handling of
    // that key in eventFilter.
    b->setAutoDefault(false);
    return b;
}

// A statement is one line of the file.
QString oneLine(QString text) {
    // The pair goes first, so that "a\r\nb" becomes "a b" with one blank instead of two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

SQLform::SQLform(viewer::ViewerState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    designDialog(this, QStringLiteral("SQLform"), QStringLiteral("SQL"), 10530, 8625);
    new kit::GradientBackground(this);

    QWidget* banner = makeBanner(this, QStringLiteral("SQL - Anweisungen"), 10545, 850, 525, 3690, 3150);
    imgHilfe = new QLabel(banner);
    imgHilfe->setObjectName(QStringLiteral("imgLogo1"));
    imgHilfe->setPixmap(style()->standardIcon(QStyle::SP_DialogHelpButton).pixmap(32, 32));
    imgHilfe->setToolTip(QStringLiteral("Hilfe"));
    placeTwips(imgHilfe, 9750, 180, 480, 480);
    imgHilfe->installEventFilter(this);

    auto* label = new QLabel(QStringLiteral("SQL-Anweisung eingeben:"), this);
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, QColor(0x1E, 0x1E, 0x1E));
    label->setPalette(lp);
    placeTwips(label, 150, 1080, 2100, 225);
    fitLabel(label);
    optSql[0] = new QRadioButton(QStringLiteral("RecordSource"), this);
    placeTwips(optSql[0], 3900, 1065, 1665, 240);
    optSql[1] = new QRadioButton(QStringLiteral("Execute"), this);
    placeTwips(optSql[1], 6675, 1065, 1515, 240);
    TextSQL = new QLineEdit(this);
    TextSQL->setObjectName(QStringLiteral("TextSQL"));
    // A QLineEdit holds 32767 characters by default and would cut off the end of a longer
    // statement.
    TextSQL->setMaxLength(std::numeric_limits<int>::max());
    placeTwips(TextSQL, 75, 1350, 10365, 375);
    TextSQL->installEventFilter(this);
    auto* deco = new QLabel(this);
    deco->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    placeTwips(deco, 375, 1800, 480, 480);

    CommandOK = makeButton(this, QStringLiteral("&OK"), QStringLiteral("SQL-Befehl ausführen"),
                           QStyle::SP_DialogOkButton);
    placeTwips(CommandOK, 1680, 1950, 1215, 360);
    CommandUebernehmen =
        makeButton(this, QStringLiteral("&Übernehmen"), QStringLiteral("SQL-Befehl in Liste eintragen"),
                   QStyle::SP_DialogApplyButton);
    placeTwips(CommandUebernehmen, 3825, 1950, 1515, 360);
    CommandLoeschen = makeButton(this, QStringLiteral("&Löschen"),
                                 QStringLiteral("mark. Eintrag der Liste löschen"), QStyle::SP_TrashIcon);
    placeTwips(CommandLoeschen, 6255, 1950, 1215, 360);
    CommandExit =
        makeButton(this, QStringLiteral("E&xit"), QStringLiteral("Exit"), QStyle::SP_DialogCloseButton);
    placeTwips(CommandExit, 8400, 1950, 1215, 360);

    ListSQL = new SortedList(this);
    ListSQL->setObjectName(QStringLiteral("ListSQL"));
    ListSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListSQL->setUniformItemSizes(true);
    placeTwips(ListSQL, 75, 2475, 10365, 5745);
    ListSQL->installEventFilter(this);
    staBar = new QStatusBar(this);
    staBar->setSizeGripEnabled(false);
    placeTwips(staBar, 0, 8310, 10530, 315);

    setTabOrder(TextSQL, CommandOK);
    setTabOrder(CommandOK, CommandUebernehmen);
    setTabOrder(CommandUebernehmen, CommandLoeschen);
    setTabOrder(CommandLoeschen, CommandExit);
    setTabOrder(CommandExit, ListSQL);
    setTabOrder(ListSQL, optSql[1]);
    setTabOrder(optSql[1], optSql[0]);

    connect(CommandOK, &QPushButton::clicked, this, &SQLform::CommandOK_Click);
    connect(CommandUebernehmen, &QPushButton::clicked, this, &SQLform::CommandUebernehmen_Click);
    connect(CommandLoeschen, &QPushButton::clicked, this, &SQLform::CommandLoeschen_Click);
    connect(CommandExit, &QPushButton::clicked, this, &SQLform::CommandExit_Click);
    connect(ListSQL, &QListWidget::itemSelectionChanged, this, &SQLform::ListSQL_Click);

    // Load
    RegistryLesen();
    HorizontalerScrollbalken();
    // Must follow RegistryLesen, which sets the file name that statementPath uses.
    Laden();
    optSql[0]->setChecked(true);
    // The statement already in the state is offered again for editing; an empty one leaves the
    // field empty.
    TextSQL->setText(m_state.SqlAnweisung);
    TextSQL->setFocus();
}

void SQLform::RegistryLesen() {
    const platform::SettingsStore settings = viewerSettings();
    m_fileName = statementFileName(settings.read(QStringLiteral("SQLfilename"), QStringLiteral("sql.dat")));
    ListSQL->setFont(programFont(ListSQL->font(), QStringLiteral("10")));
    // The field copies the list's font, so the list's font has to be set first.
    TextSQL->setFont(ListSQL->font());
}

void SQLform::HorizontalerScrollbalken() {
    // The list scrolls sideways over statements longer than it is wide.
    ListSQL->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Joins folder and file name with exactly one added slash where none is there: "/data" and
// "sql.dat" give "/data/sql.dat". An empty folder gets no slash, which would turn the name into a
// path at the root.
QString SQLform::statementPath() const {
    QString folder = m_state.SpeicherPfad;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + m_fileName;
}

// Adds to whatever the list holds without clearing it, so it is meant to run once, on the empty
// list.
void SQLform::Laden() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const StatementFileContent content = readStatementFile(statementPath());
    // Keeps the filling of the list from running ListSQL_Click and changing the text field.
    const QSignalBlocker block(ListSQL);
    ListSQL->addAllSorted(content.statements);
    QApplication::restoreOverrideCursor();
    // Statements read before an error are still shown, but the list may then be only a part of the
    // file.
    m_loadedWhole = content.ok;
    if (!content.ok)
        fehlerMeldung(this, QStringLiteral("SQLform_Laden"), 57,
                      content.error + QStringLiteral("\r\n\r\n") + statementPath());
}

// Writes all entries in the list's sorted order, so the file takes on that order too. After an
// incomplete load it refuses, because the entries that were not read would be lost. Both failures
// are shown to the user here; callers need not report them again.
bool SQLform::Speichern() {
    if (!m_loadedWhole) {
        fehlerMeldung(
            this, QStringLiteral("SQLform_Speichern"), 75,
            QStringLiteral("Die Datei wurde beim Laden nicht vollständig gelesen und wird deshalb nicht "
                           "überschrieben.") +
                QStringLiteral("\r\n\r\n") + statementPath());
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = writeStatementFile(statementPath(), ListSQL->texts(), &error);
    // The normal cursor is back before a message box can open.
    QApplication::restoreOverrideCursor();
    if (!ok)
        fehlerMeldung(this, QStringLiteral("SQLform_Speichern"), 75,
                      QStringLiteral("Die Datei kann nicht geschrieben werden: ") + error +
                          QStringLiteral("\r\n\r\n") + statementPath());
    return ok;
}

void SQLform::ListSQL_Click() {
    const QList<QListWidgetItem*> selected = ListSQL->selectedItems();
    // The signal also comes when a selection is cleared; the typed text then stays as it is.
    if (selected.isEmpty())
        return;
    TextSQL->setText(selected.first()->text());
    const QString text = TextSQL->text();
    // Suggests how to run the statement: "select * into t from k" ticks Execute, "select * from k"
    // ticks RecordSource. The user can still switch before OK.
    const bool action = text.contains(QLatin1String("into")) || text.contains(QLatin1String("update"));
    optSql[action ? 1 : 0]->setChecked(true);
    TextSQL->setFocus();
}

void SQLform::CommandUebernehmen_Click() {
    const QString text = oneLine(TextSQL->text());
    if (text.isEmpty())
        return;
    // The comparison respects case, so two statements that differ only in case can both be stored,
    // although the list sorts without regard to it.
    if (!ListSQL->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        kit::MsgVemo(this, QStringLiteral("Der Eintrag ist schon vorhanden!\r\n\r\n") + text, 1, 0,
                     QStringLiteral("Hinweis"));
        return;
    }
    QListWidgetItem* item = ListSQL->addSorted(text);
    // Selecting the entry runs ListSQL_Click, so the field then shows the one-line text as stored
    // and the radio buttons are set anew.
    ListSQL->setCurrentItem(item);
    ListSQL->scrollToItem(item);
    Speichern();
}

// Deletes without asking and saves; the button asks first, the Delete key in the list comes
// straight here.
void SQLform::removeSelected() {
    const QList<QListWidgetItem*> selected = ListSQL->selectedItems();
    if (selected.isEmpty())
        return;
    {
        // Removing an entry can make the list select a neighbour, and ListSQL_Click would then put
        // that statement into the field.
        const QSignalBlocker block(ListSQL);
        // Deleting a QListWidgetItem also takes it out of its list.
        delete selected.first();
        ListSQL->clearSelection();
    }
    TextSQL->clear();
    Speichern();
}

void SQLform::CommandLoeschen_Click() {
    const QList<QListWidgetItem*> selected = ListSQL->selectedItems();
    if (selected.isEmpty())
        return;
    const QString answer = kit::MsgVemo(
        this, selected.first()->text() + QStringLiteral("\r\n\r\nSoll die SQL-Anweisung gelöscht werden?"),
        22, 2, QStringLiteral("Kelvrin"));
    // Any answer but "Ja" keeps the entry.
    if (answer != QLatin1String("Ja"))
        return;
    removeSelected();
}

void SQLform::CommandOK_Click() {
    m_state.SqlAnweisung = TextSQL->text();
    // Without a tick at Execute the statement counts as a record source.
    m_state.SqlAlsRecordSource = !optSql[1]->isChecked();
    // Set before accept, which can itself lead to a close event, depending on the Qt release;
    // closeEvent would then wipe the statement just stored.
    m_leaving = true;
    accept();
}

void SQLform::CommandExit_Click() {
    m_state.SqlAnweisung.clear();
    m_leaving = true;
    // Calls the base class by name, since this class's own reject leads back here and would
    // recurse without end.
    QDialog::reject();
}

void SQLform::reject() {
    // Escape and the frame hand back nothing, so the opener never runs an earlier statement again.
    CommandExit_Click();
}

void SQLform::closeEvent(QCloseEvent* event) {
    // Covers a close that reaches the dialog before OK or Exit has settled the result.
    if (!m_leaving)
        m_state.SqlAnweisung.clear();
    QDialog::closeEvent(event);
}

void SQLform::changeEvent(QEvent* event) {
    // The wheel handling is tied to the active window: on when this dialog gains activation, off
    // when it loses it.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            kit::WheelMouseAn(this);
        else
            kit::WheelMouseAus();
    }
    QDialog::changeEvent(event);
}

void SQLform::hideEvent(QHideEvent* event) {
    // However the dialog goes, its lists are no longer hooked.
    kit::WheelMouseAus();
    QDialog::hideEvent(event);
}

// Field and list keep their left edge and share one width that leaves 70 twips at the right; at
// 10530 twips that is 10530 - 75 - 70 = 10385. The list ends 10 twips above the status bar. The
// three widgets must exist before this runs.
void SQLform::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width() - TextSQL->x() - platform::twipsToPixelsX(70);
    TextSQL->resize(w, TextSQL->height());
    ListSQL->resize(w, height() - ListSQL->y() - staBar->height() - platform::twipsToPixelsY(10));
    staBar->setGeometry(0, height() - staBar->height(), width(), staBar->height());
}

bool SQLform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TextSQL && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true; // no beep, no line break: the key-up leaves the dialog
    }
    if (watched == TextSQL && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases marked as auto-repeat; only the real one leaves the
        // dialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            CommandOK_Click();
            return true;
        }
    }
    if (watched == ListSQL && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        return true;
    }
    if (watched == imgHilfe && event->type() == QEvent::MouseButtonRelease) {
        kit::HilfeAnzeigen(QStringLiteral("sql.htm"), nullptr);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
