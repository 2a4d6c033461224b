// Later changes of a loan, deleting marked loans, the ISBN clean-up and the help page.
#include "lending/Datumstext.h"
#include "lending/LendingSql.h"
#include "lending/LoanStore.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/Sound.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

namespace lending {

namespace {

// Writes later changes into loans that are already stored. A command first asks through
// confirmed(), then calls updateRecord() on the data control, writes through the database or
// LoanStore, and queries again so that the grid shows what is stored. Saving depends on the state
// left by choosing a loan: m_entryLoan, m_entryColumns, m_entryShown and m_typed. Deleting takes
// its rows from the marked range of the grid, while the ISBN clean-up goes through the whole table
// in one transaction. Grid row 0 holds the headings, so grid row r belongs to record r - 1
// throughout.
const QColor kWarnBack = kit::warningBackColor();
const QColor kAskBack = kit::defaultBackColor();
const QColor kText = kit::defaultForeColor();

// The answer is compared as text, so a change to the caption of the "Ja" button has to be made
// here too, or every command that asks would stop at its question. The caller picks the colour:
// kWarnBack before deleting, kAskBack before saving and before the ISBN clean-up.
bool confirmed(QWidget* owner, const QString& text, int defaultButton, const QString& title,
               const QColor& back) {
    // A box closed without an answer changes nothing: only "Ja" goes on.
    return kit::MsgVemo(owner, text, 22, defaultButton, title, 1, back, kText) == QLatin1String("Ja");
}

// Gives the form in which an ISBN is stored: "3-12 345-X" becomes "312345X", and "- -" becomes a
// single blank, because an empty field is stored as " " and not as empty text. A cleaned value
// comes back unchanged, so a second clean-up finds nothing to write for it.
QString withoutHyphens(const QString& isbn) {
    QString out = isbn;
    out.remove(u'-');
    // Blanks go wherever they stand; trimmed() then takes other white space, such as a tab or a
    // line end, from the two ends only.
    out.remove(u' ');
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral(" ") : out;
}

} // namespace

// Ties the menu entries to their handlers by object name. A name without an action in the window
// is passed over silently, so a renamed entry simply stops reacting. Call it once: a second call
// would connect again, and each click would run its handler twice.
void frmAusleihung::connectLendingCommands() {
    // The size is written out and must follow the list: one entry too many does not compile, one
    // too few leaves a pair of null pointers at the end that the loop would still use. mnuKunde
    // and mnuKundeAlles share one handler on purpose of the table, not by a rule in the loop.
    const std::array<std::pair<const char*, void (frmAusleihung::*)()>, 14> commands = {{
        {"mnuAenderungSpeichern", &frmAusleihung::mnuAenderungSpeichern_Click},
        {"mnuAlleDatenAnzeigen", &frmAusleihung::mnuAlleDatenAnzeigen_Click},
        {"mnuEintragKill", &frmAusleihung::mnuEintragKill_Click},
        {"mnuISBNBindestriche", &frmAusleihung::mnuISBNBindestriche_Click},
        {"mnuHilfe", &frmAusleihung::mnuHilfe_Click},
        {"mnuKunde", &frmAusleihung::mnuKundeAlles_Click},
        {"mnuKundeAlles", &frmAusleihung::mnuKundeAlles_Click},
        {"mnuKundenliste", &frmAusleihung::mnuKundenliste_Click},
        {"mnuKDstart", &frmAusleihung::mnuKDstart_Click},
        {"mnuKDanzeigen", &frmAusleihung::mnuKDanzeigen_Click},
        {"mnuRueckgabeZeitraum", &frmAusleihung::mnuRueckgabeZeitraum_Click},
        {"mnuWebLink", &frmAusleihung::mnuWebLink_Click},
        {"mnuTipTrick", &frmAusleihung::mnuTipTrick_Click},
        {"mnuTabelleAnordnen", &frmAusleihung::mnuTabelleAnordnen_Click},
    }};
    for (const auto& [name, handler] : commands)
        if (auto* entry = findChild<QAction*>(QString::fromLatin1(name)))
            connect(entry, &QAction::triggered, this, handler);
}

// Also true when the control is closed or has no recordset, so true means "no row can be written"
// rather than "the customer list is showing". Callers that word a message by it must ask isOpen()
// as well. The order of the tests keeps the recordset from being used while it is null.
bool frmAusleihung::onCustomerList() {
    // The customer list has no loan rows: no row of it can be written or deleted.
    return !m_data1->isOpen() || !m_data1->recordset() || !m_data1->recordset()->isUpdatable();
}

// Brings the first hit of a new query into the entry fields. With only the heading row in the grid
// it returns at once, and the fields keep what they held.
void frmAusleihung::firstRowToEntries() {
    if (m_grid->rows() - 1 < 1)
        return;
    // Grid row 1 and record position 0 are the same loan; both are set so that the grid and the
    // data control agree before the bound values are copied.
    m_grid->setRow(1);
    if (m_data1->absolutePosition() != 0)
        m_data1->setAbsolutePosition(0);
    copyBoundToEntries(true);
}

// Writes the typed changes into the chosen loan and then shows the loans of that customer. Until
// the store reports success nothing is cleared, so after a refusal, a "no" or an error the user
// still has the typed text.
void frmAusleihung::mnuAenderungSpeichern_Click() {
    const QString title = QStringLiteral("Nachträgliche Änderungen speichern");
    data::Database* db = m_data1->database();
    // Changes go only to a loan chosen in the table; the fields stay as typed where there is none.
    if (!db || !db->isOpen() || !m_entryLoan || onCustomerList()) {
        // onCustomerList() is true for a closed control too; the added isOpen() keeps the hint
        // about the customer list for the case where a list is really open.
        const QString text =
            onCustomerList() && m_data1->isOpen()
                ? QStringLiteral("In der Kundenliste können keine Änderungen gespeichert werden.\r\n\r\n"
                                 "Bitte lassen Sie die Ausleihungen anzeigen (Menüpunkt 'Optionen/alle Daten "
                                 "anzeigen'), wählen Sie die Ausleihung in der Tabelle aus und geben Sie die "
                                 "Änderungen dann ein.")
                : QStringLiteral("Es ist keine Ausleihung gewählt, in der die Änderungen gespeichert werden "
                                 "könnten.\r\n\r\nBitte wählen Sie die Ausleihung zuerst in der Tabelle aus "
                                 "und geben Sie die Änderungen dann ein.");
        kit::MsgVemo(this, text, 3, 0, title, 1, kWarnBack, kText);
        return;
    }
    if (!confirmed(this, QStringLiteral("Datenänderung speichern?"), 2, QStringLiteral("Sicherheitsabfrage"),
                   kAskBack))
        return;
    // Read now because the fields are emptied after saving, and these two values are needed for
    // the query that follows.
    const QString kd = kunde(3);
    const QString name = kunde(7);
    // Only what was typed after the loan was chosen: the book fields keep the loan's book, and
    // fields a command filled in for a new loan leave the loan alone.
    QVariantMap changed;
    // The index i means the same field in feldSpalten(), m_typed and kunde(), so the three must
    // keep one order. A column that is not in m_entryColumns is left out even if something was
    // typed for it.
    for (int i = 0; i < kFelder; ++i) {
        const QString& column = feldSpalten().at(i);
        if (!m_typed.test(size_t(i)) || !m_entryColumns.contains(column))
            continue;
        // An emptied field is stored as a single blank, the value that the queries for open loans
        // look for in Zurueck. Fields 0 to 2 hold dates and pass through alsDatumstext(), except
        // for a lone blank, which stays as it is.
        QString value = kunde(i);
        if (value.isEmpty())
            value = QStringLiteral(" ");
        else if (i <= 2 && value != QLatin1String(" "))
            value = alsDatumstext(value);
        changed.insert(column, value);
    }
    m_data1->updateRecord();
    LoanStore store(*db);
    // m_entryLoan may be dereferenced here because the test at the top has returned where it was
    // empty.
    if (!store.updateShownLoan(*m_entryLoan, m_entryColumns, m_entryShown, changed)) {
        showError(notStoredText(store, QStringLiteral("Die Änderung")),
                  QStringLiteral("frmAusleihung_mnuAenderungSpeichern_Click"));
        return;
    }
    for (int i = 0; i < m_grid->cols() && i < kFelder; ++i)
        setKunde(i, QString());
    entriesFromNoLoan();
    // The customer number leads back to the loans; the name serves only where the number is empty
    // or blank. With number 1042 the pattern is *1042*, which also finds 21042.
    const bool byName = kd.isEmpty() || kd == QLatin1String(" ");
    // Both values go into one arg() call, which fills the places in a single pass. Two chained
    // calls would also replace a "%2" that happened to stand in the first value.
    requery(QStringLiteral("select * from Ausleihtabelle where %1 like %2 order by KD DESC")
                .arg(byName ? QStringLiteral("Name") : QStringLiteral("KD"),
                     sqlText(u'*' + literalLikePattern(byName ? name : kd) + u'*')));
    QCoreApplication::processEvents();
    firstRowToEntries();
}

void frmAusleihung::mnuAlleDatenAnzeigen_Click() {
    mnuAktualisieren_Click();
}

// Deletes the marked loans but leaves at least one record in the current query. The keys are
// collected before anything is deleted, since row numbers would no longer fit afterwards.
void frmAusleihung::mnuEintragKill_Click() {
    if (!confirmed(this, QStringLiteral("Alle markierten Tabelleneinträge aus der Datenbank löschen?"), 2,
                   QStringLiteral("Tabelleneinträge löschen"), kWarnBack))
        return;
    const QString title = QStringLiteral("frmAusleihung_mnuEintragKill_Click");
    if (onCustomerList()) {
        kit::MsgVemo(
            this,
            QStringLiteral("Löschen nicht möglich!\r\n\r\nIn der Kundenliste kann nicht gelöscht werden, "
                           "siehe:\r\nMenüpunkt 'Optionen/alle Daten anzeigen'"),
            3, 0, title, 1, kWarnBack, kText);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Marked upwards or downwards alike; the rows are taken by key before any goes.
    const data::MarkedRange marked = m_grid->markedRange();
    // The range is cut to real data rows: a marking from row 0 to 3 gives rows 1 to 3, that is
    // records 0 to 2. A row for which no key is found is left out.
    const int first = std::max(marked.firstRow, 1);
    const int last = std::min(marked.lastRow, m_grid->rows() - 1);
    QList<qint64> keys;
    for (int r = first; r <= last; ++r) {
        if (const std::optional<qint64> key = m_data1->recordset()->rowid(r - 1))
            keys << *key;
    }
    // The query keeps its last record.
    const bool refused = !keys.isEmpty() && keys.size() >= m_data1->recordCount();
    if (refused)
        keys.removeLast();
    if (!keys.isEmpty()) {
        m_data1->updateRecord();
        data::Database* db = m_data1->database();
        if (!db || !db->deleteRows(kAusleihTabelle, keys)) {
            const QString text = db ? db->lastError().text() : m_data1->lastError().text();
            showError(text + QStringLiteral("\r\n\r\nEs wurde kein Eintrag gelöscht."), title);
            requery(m_data1->recordSource());
            return;
        }
    }
    if (refused) {
        // Override cursors form a stack for the whole application. The wait cursor is taken off so
        // that the message box has a normal pointer, and set again so that the restore at the end
        // finds its partner.
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(this, QStringLiteral("Der letzte Datensatz darf nicht gelöscht werden."), 3, 0,
                     QStringLiteral("Sicherheithinweis"), 1, kWarnBack, kText);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    mnuAktualisieren_Click();
    QApplication::restoreOverrideCursor();
}

// Cleans the ISBN columns of all loans, whatever the grid shows at the moment, and refreshes the
// grid once the changes are committed.
void frmAusleihung::mnuISBNBindestriche_Click() {
    const QString text =
        QStringLiteral("Ein Barcode-Scanner liest die Bindestriche der ISBN-Nr. nicht mit ein.\r\n"
                       "Soll anhand eines Scans gesucht werden, dann findet die Suche die ISBN nicht.\r\n"
                       "Deshalb müssen alle Bindestriche entfernt werden.\r\n\r\n"
                       "Sollen alle Bindestriche '-' und alle Leerzeichen ' ' aus den \r\n"
                       "beiden Textfeldern ISBN u. ISBN-13 entfernt werden?");
    if (!confirmed(this, text, 1, QStringLiteral("ISBN Bindestriche entfernen"), kAskBack))
        return;
    data::Database* db = m_data1->database();
    if (!db || !db->isOpen())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_data1->updateRecord();
    QStringList columns;
    // A table without the ISBN13 column is cleaned in ISBN alone, instead of failing on an unknown
    // column.
    for (const QString& c : {QStringLiteral("ISBN"), QStringLiteral("ISBN13")})
        if (db->hasColumn(kAusleihTabelle, c))
            columns << c;
    // Every row in one transaction: the table is cleaned whole or not at all.
    bool ok = db->beginTransaction();
    if (ok) {
        // The changes are gathered first and written later. The inner block ends the life of the
        // reading query, so no row is updated while the table is still being read.
        QList<std::pair<qint64, QVariantMap>> changes;
        {
            data::Query q(*db, QStringLiteral("SELECT rowid, %1 FROM Ausleihtabelle").arg(columns.join(u',')),
                          {}, true);
            while (q.next()) {
                QVariantMap changed;
                for (int c = 0; c < columns.size(); ++c) {
                    // Result column 0 is the rowid, so the ISBN columns start at 1.
                    const QString now = q.text(c + 1);
                    const QString clean = withoutHyphens(now);
                    // A NULL counts as changed whatever its text reads as. Rows whose values are
                    // already clean get no entry and are not written at all.
                    if (clean != now || q.isNull(c + 1))
                        changed.insert(columns.at(c), clean);
                }
                if (!changed.isEmpty())
                    changes.append({q.int64(0), changed});
            }
        }
        // After the first failed update ok stays false, and the remaining rows are passed over
        // without another write.
        for (const auto& [rowid, changed] : changes)
            ok = ok && db->updateRow(kAusleihTabelle, rowid, changed);
        ok = ok ? db->commit() : (db->rollback(), false);
    }
    if (!ok) {
        showError(db->lastError().text() + QStringLiteral("\r\n\r\nEs wurde keine ISBN geändert."),
                  QStringLiteral("frmAusleihung_mnuISBNBindestriche_Click"));
        return;
    }
    platform::playSound(QStringLiteral("Dingdong.wav"));
    QApplication::restoreOverrideCursor();
    mnuAktualisieren_Click();
}

void frmAusleihung::mnuHilfe_Click() {
    kit::HilfeAnzeigen(QStringLiteral("ausleihtool.html"), this);
}

} // namespace lending
