// Customer numbers, a customer's loans, the customer list and the loan period.
#include "lending/Kundennummer.h"
#include "lending/LendingSql.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/InputVemo.h"
#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QLocale>
#include <cmath>

namespace lending {

namespace {

const QColor kAskBack = kit::defaultBackColor();
const QColor kText = kit::defaultForeColor();

void tellRefused(QWidget* owner, const QString& text, const QString& title) {
    kit::MsgVemo(owner, text, 3, 0, title, 1, kit::warningBackColor(), kText);
}

} // namespace

// Shows the next number first and draws it only after "Ja", so declining uses up no number. The
// preview is computed from the counter as read here; the number put into the field is the one
// naechsteKundennummerVergeben returns.
void frmAusleihung::mnuKDanzeigen_Click() {
    const QString mask = m_settings.read(QStringLiteral("Kundennummerlang"));
    const QString counter = m_settings.read(QStringLiteral("Kundennummer"));
    const std::optional<int> n = fuehrendeNummer(counter);
    if (!n) {
        tellRefused(this, ungueltigerZaehler(counter), QStringLiteral("Kundennummer"));
        return;
    }
    const QString answer =
        kit::MsgVemo(this,
                     QStringLiteral("Die nächste Kundennummer lautet: ") + mitMaske(*n, mask) +
                         QStringLiteral("\r\n\r\nKundennummer in das Textfeld KD übernehmen?"),
                     22, 1, QStringLiteral("Kundennummer"), 1, kAskBack, kText);
    if (answer != QLatin1String("Ja"))
        return;
    QString error;
    const std::optional<QString> taken = naechsteKundennummerVergeben(m_settings, &error);
    if (!taken) {
        tellRefused(this, error, QStringLiteral("Kundennummer"));
        return;
    }
    // Field 3 is KD. Both the field and the flag change only once a number has really been drawn.
    setKunde(3, *taken);
    NeueKundennummer = true;
}

void frmAusleihung::mnuKDstart_Click() {
    const QString current = m_settings.read(QStringLiteral("Kundennummer"));
    if (!current.isEmpty()) {
        QApplication::beep();
        // Replacing the counter needs a "Ja"; a closed box keeps it.
        if (kit::MsgVemo(
                this,
                QStringLiteral("Sie haben bereits eine Startnummer für die Kundennummer vergeben.\r\n\r\n"
                               "Wollen Sie eine neue Startnummer festlegen?"),
                22, 2, QStringLiteral("Sicherheitsabfrage"), 1, kAskBack, kText) != QLatin1String("Ja"))
            return;
    }
    const QString start = kit::InputVemo(
        this,
        QStringLiteral("Geben Sie eine Startzahl ein, ab der die Kundennummern aufwärts gezählten werden."),
        QStringLiteral("Start Kundennummern"), current, kAskBack, kText);
    // An empty answer ends the dialogue without touching the present counter.
    if (start.isEmpty())
        return;
    if (!gueltigeStartnummer(start)) {
        tellRefused(
            this,
            QStringLiteral("„%1“ ist keine gültige Startnummer.\r\n\r\nBitte geben Sie eine ganze Zahl "
                           "von 0 bis 2147483646 ein, mit höchstens 10 Ziffern (z. B. 1000 oder 0001).")
                .arg(start),
            QStringLiteral("Start Kundennummern"));
        return;
    }
    // The counter and its mask belong together; the batch lives until the method ends and so spans
    // both writes.
    platform::SettingsStore::Batch batch;
    m_settings.write(QStringLiteral("Kundennummer"), start);
    // The mask has one zero per character typed: 0001 and 1000 both store 0000, which keeps the
    // width that the number alone would lose.
    m_settings.write(QStringLiteral("Kundennummerlang"), QString(start.size(), u'0'));
}

void frmAusleihung::mnuKundeAlles_Click() {
    requery(QStringLiteral("select * from Ausleihtabelle where KD = %1 order by Name, Zurueck")
                .arg(sqlText(kunde(3))));
    QCoreApplication::processEvents();
    firstRowToEntries();
    AnzahlDatensaetze();
}

void frmAusleihung::mnuKundenliste_Click() {
    setBookFields();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // distinct compares all eleven columns. A customer with several loans appears once, but twice
    // if, say, the phone number differs between two of them.
    if (!requery(QStringLiteral("select distinct KD, Anrede, Vorname, Name, PLZ, Ort, Strasse, Telefon, Fax, "
                                "Email, Ausweis from Ausleihtabelle"))) {
        showError(m_data1->lastError().text(), QStringLiteral("frmAusleihung_mnuKundenliste_Click"));
        return;
    }
    QCoreApplication::processEvents();
    mnuSpalteAutosize();
    QApplication::restoreOverrideCursor();
}

// Takes the answer as a number of days and rounds it. Input that is no number, is out of range or
// rounds to 0 leaves AusleihTage unchanged, without a message; negative values are accepted.
void frmAusleihung::mnuRueckgabeZeitraum_Click() {
    const QString answer = kit::InputVemo(
        this, QStringLiteral("Geben Sie ein, nach wievielen Tagen das Buch zurückgegeben werden muss."),
        QStringLiteral("Rückgabezeitraum"), QString::number(AusleihTage), kAskBack, kText);
    bool ok = false;
    // German notation comes first, so "14,5" is 14.5 and "1.000" is a thousand. Only if that fails
    // is the decimal point tried.
    double days = QLocale(QLocale::German).toDouble(answer, &ok);
    if (!ok)
        days = answer.toDouble(&ok);
    if (!ok || !std::isfinite(days))
        return;
    // In the default rounding mode halves go to the even neighbour: 14.5 gives 14, 15.5 gives 16,
    // and 0.5 gives 0, which is refused.
    const double rounded = std::nearbyint(days);
    // The limits are those of a 16-bit integer. Checking before the cast also keeps the conversion
    // to int within range.
    if (rounded < -32768 || rounded > 32767 || rounded == 0)
        return;
    AusleihTage = int(rounded);
}

} // namespace lending
