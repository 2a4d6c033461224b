// Loans and returns, the refresh and the exit of the lending window.
#include "lending/Datumstext.h"
#include "lending/LoanStore.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QLineEdit>

namespace lending {

namespace {

QString ask(QWidget* owner, const QString& text, int style, const QString& title) {
    return kit::MsgVemo(owner, text, style, 1, title, 1, kit::defaultBackColor(), kit::defaultForeColor());
}

// How a value goes into the table: empty as one blank, dates as Datumstext.
QString stored(int field, const QString& text) {
    if (text.isEmpty())
        return QStringLiteral(" ");
    return field <= 2 ? alsDatumstext(text) : text;
}

} // namespace

void frmAusleihung::Ausleihen() {
    if (DatensatzSpeichernFragen) {
        const QString answer =
            ask(this, QStringLiteral("Datensatz speichern?"), 32, QStringLiteral("Sicherheitsabfrage"));
        // A box closed by its frame is no answer: the command ends as on "Exit".
        if (answer == QLatin1String("Exit") || answer.isEmpty())
            return;
        // A record that could not be stored ends the command: its box said why, and the fields
        // keep what was typed instead of becoming a loan.
        if (answer == QLatin1String("Ja") && !AusleihungSpeichern())
            return;
    }
    for (int i = 0; i <= 2; ++i)
        setKunde(i, QString());
    if (kunde(14).size() > 1 && !NeueKundennummer) {
        if (ask(this, QStringLiteral("Wollen Sie den Text im Infotextfeld für diese Ausleihung übernehmen?"),
                22, QStringLiteral("Infotext beibehalten")) == QLatin1String("Nein"))
            setKunde(14, QString());
    }
    NeueKundennummer = false;
    setKunde(0, Datumstext(heute()));
    setKunde(2, Datumstext(heute().addDays(AusleihTage)));
    txtSuchen->setFocus();
    AusleihungSpeichern();
    mnuSpalteAutosize();
}

bool frmAusleihung::AusleihungSpeichern() {
    QStringList values;
    for (int i = 0; i < kFelder; ++i)
        values << stored(i, kunde(i));
    data::Database* db = m_data1->database();
    if (!db || !db->isOpen()) {
        showError(
            QStringLiteral("Es ist keine Ausleihdatenbank geöffnet. Die Ausleihung wurde nicht gespeichert."),
            QStringLiteral("frmAusleihung_AusleihungSpeichern"));
        return false;
    }
    // A change held in the table's current row goes first, as leaving the row stores it.
    m_data1->updateRecord();
    LoanStore store(*db);
    if (!store.appendLoan(values)) {
        showError(notStoredText(store, QStringLiteral("Die Ausleihung")),
                  QStringLiteral("frmAusleihung_AusleihungSpeichern"));
        return false;
    }
    requery(customerQuery());
    QCoreApplication::processEvents();
    mnuSpalteAutosize();
    DatensatzSpeichernFragen = false;
    entriesFromNoLoan();
    return true;
}

void frmAusleihung::Rueckgabe() {
    data::Database* db = m_data1->database();
    const std::optional<qint64> rowid = m_data1->bookmark();
    // Only a row of the table itself can take a return date (not the customer list).
    if (!db || !rowid || !m_data1->fieldNames().contains(QStringLiteral("Zurueck"), Qt::CaseInsensitive))
        return;
    const QString remembered = txtText[1]->text();
    const QString today = Datumstext(heute());
    txtText[1]->setText(today);
    setKunde(1, today);
    QCoreApplication::processEvents();

    // Only "Ja" books it: a box closed without an answer leaves the loan as it was.
    if (ask(this, QStringLiteral("Datenänderung speichern?"), 22, QStringLiteral("Sicherheitsabfrage")) !=
        QLatin1String("Ja")) {
        txtText[1]->setText(remembered);
        setKunde(1, remembered);
        return;
    }
    QStringList columns;
    QVariantList shown;
    QVariantMap changed;
    for (int i = 0; i < kFelder; ++i) {
        const QString& column = feldSpalten().at(i);
        if (!m_data1->fieldNames().contains(column, Qt::CaseInsensitive))
            continue;
        columns << column;
        shown << m_data1->field(column);
        const QString now = i == 1 ? today : stored(i, m_data1->fieldText(column));
        if (now != m_data1->fieldText(column))
            changed.insert(column, now);
    }
    LoanStore store(*db);
    if (!store.updateShownLoan(*rowid, columns, shown, changed)) {
        txtText[1]->setText(remembered);
        setKunde(1, remembered);
        showError(notStoredText(store, QStringLiteral("Das Rückgabedatum")),
                  QStringLiteral("frmAusleihung_Rueckgabe"));
        return;
    }
    MSFlexGrid1->setUpdatesEnabled(false);
    requery(customerQuery());
    MSFlexGrid1->setUpdatesEnabled(true);
    QCoreApplication::processEvents();
    firstRowToEntries();
}

void frmAusleihung::TextfelderLeeren() {
    for (int i = 0; i <= 14; ++i)
        setKunde(i, QStringLiteral(" "));
    setDateColours();
    setKunde(0, Datumstext(heute()));
    setKunde(2, Datumstext(heute().addDays(AusleihTage)));
    entriesFromNoLoan();
}

void frmAusleihung::mnuAktualisieren_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < kFelder; ++i)
        setKunde(i, QStringLiteral(" "));
    if (!m_data1->databaseName().isEmpty() &&
        !requery(QStringLiteral("select * from Ausleihtabelle order by Name"))) {
        showError(m_data1->lastError().text(), QStringLiteral("frmAusleihung_mnuAktualisieren_Click"));
        return;
    }
    setDateColours();
    setBookFields();
    presetDates();
    // The emptied fields belong to no loan: they never overwrite the first row.
    entriesFromNoLoan();
    mnuSpalteAutosize();
    QApplication::restoreOverrideCursor();
}

void frmAusleihung::mnuExit_Click() {
    if (DatensatzSpeichernFragen) {
        const QString answer =
            ask(this, QStringLiteral("Datensatz speichern?"), 32, QStringLiteral("Sicherheitsabfrage"));
        // A box closed by its frame is no answer: the command ends as on "Exit".
        if (answer == QLatin1String("Exit") || answer.isEmpty())
            return;
        // A record that could not be stored keeps the window open with what was typed.
        if (answer == QLatin1String("Ja") && !AusleihungSpeichern())
            return;
    }
    m_state.SqlAnweisung.clear();
    close();
}

} // namespace lending
