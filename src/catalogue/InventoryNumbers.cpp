/*
 * Gives running inventory numbers to the selected book. The state is a two-line file in the
 * database folder: a mask of zeros for the width, then the next number to give out.
 * mnuInventarBeginnen_Click() writes that file from a start number the user types.
 * mnuInventarNrEinfuegen_Click() reads it, or the settings while there is no file, stores the
 * number in the current record and then writes the following number back.
 */
#include "catalogue/InventoryNumbers.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/TextFiles.h"

#include "data/DataControl.h"
#include "kit/InputVemo.h"
#include "kit/MsgVemo.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <cmath>

namespace catalogue {

namespace {

const QColor kBack = kit::defaultBackColor();
const QColor kWarn = kit::warningBackColor();
const QColor kText = kit::defaultForeColor();
// Beyond this a double no longer holds every whole number.
constexpr double kLargest = 9.0e15;

} // namespace

// The zeros in the mask give the least width; longer numbers stay whole, and a minus sign is not
// counted. With the mask "0000", 42 becomes "0042", 12345 stays "12345" and -5 becomes "-0005"; an
// empty mask pads nothing.
QString inventarFormat(qint64 number, const QString& mask) {
    const int width = int(mask.count(QLatin1Char('0')));
    const QString digits = QString::number(number < 0 ? -number : number);
    return (number < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(width, QLatin1Char('0'));
}

InventoryNumbers::InventoryNumbers(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    auto on = [this](const char* name, auto handler) {
        if (QAction* a = m_window.menuAction(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    on("mnuInventarNrEinfuegen", [this] { mnuInventarNrEinfuegen_Click(); });
    on("mnuInventarBeginnen", [this] { mnuInventarBeginnen_Click(); });
    on("mnuInventarAutoeinfuegen", [this] { mnuInventarAutoeinfuegen_Click(); });
}

// Where no file is found, the default name serves for creating one. The folder is joined as it
// stands, so DatenbankOrdner has to end in a separator.
QString InventoryNumbers::filePath() const {
    const QString folder = m_window.state().DatenbankOrdner;
    const QString found = platform::findFileCaseInsensitive(folder, QStringLiteral("InventarNr.dat"));
    return found.isEmpty() ? folder + QStringLiteral("InventarNr.dat") : found;
}

void InventoryNumbers::failure(const QString& procedure, const QString& text) {
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(&m_window, text, 3, 0, QStringLiteral("Buchbox_") + procedure + QStringLiteral("_Click"), 0,
                 kWarn, kText);
}

// Only stores the choice; mnuInventarNrEinfuegen_Click() does not look at it.
void InventoryNumbers::mnuInventarAutoeinfuegen_Click() {
    // The check mark has already changed with the click.
    m_window.settings().write(QStringLiteral("InventarAuto"), m_window.mnuInventarAutoeinfuegen->isChecked()
                                                                  ? QStringLiteral("ein")
                                                                  : QStringLiteral("aus"));
}

// Returns true only once a new start number has been written. A refusal, an empty entry or a
// failure gives false, and mnuInventarNrEinfuegen_Click() then stops instead of reading the file.
bool InventoryNumbers::mnuInventarBeginnen_Click() {
    const QString path = filePath();
    if (m_window.state().DatenbankOrdner.isEmpty() || !QFileInfo(m_window.state().DatenbankOrdner).isDir()) {
        failure(QStringLiteral("mnuInventarBeginnen"), QStringLiteral("76 Pfad nicht gefunden: ") + path);
        return false;
    }
    QString number;
    if (QFileInfo(path).isFile()) {
        bool ok = true;
        QString error;
        const QStringList lines = readTextLines(path, &ok, &error);
        if (!ok) {
            failure(QStringLiteral("mnuInventarBeginnen"),
                    QStringLiteral("75 Fehler beim Zugriff auf Pfad/Datei: ") + path + u'\n' + error);
            return false;
        }
        // A file with fewer than two lines gives an empty string here; it counts as holding no
        // number, and the question below is skipped.
        number = lines.value(1);
    }
    if (!number.isEmpty()) {
        QApplication::beep();
        // Replacing the stored number takes a clear "Ja".
        const QString answer = kit::MsgVemo(
            &m_window,
            QStringLiteral(
                "Sie haben bereits eine Startnummer für die Inventar-Nr. vergeben.\r\n\r\nWollen Sie "
                "eine neue Startnummer festlegen?"),
            22, 2, QStringLiteral("Sicherheitsabfrage"), 0, kBack, kText);
        if (answer != QLatin1String("Ja"))
            return false;
    }
    const QString answer = kit::InputVemo(
        &m_window,
        QStringLiteral(
            "Geben Sie eine Startzahl ein, ab der die Inventar-Nr. aufwärts gezählten werden.\r\n\r\n"
            "Beispiel: 0000001"),
        QStringLiteral("Start Inventar-Nr."), number, kBack, kText);
    const QString start = answer.trimmed();
    if (start.isEmpty())
        return false;
    // The typed text also sets the width: "0000001" is stored under the mask "0000000", so later
    // numbers are padded to seven digits.
    if (!platform::writeAnsiLines(path, {QString(start.size(), QLatin1Char('0')), start})) {
        failure(QStringLiteral("mnuInventarBeginnen"),
                QStringLiteral("75 Fehler beim Zugriff auf Pfad/Datei: ") + path);
        return false;
    }
    return true;
}

void InventoryNumbers::mnuInventarNrEinfuegen_Click() {
    const QString procedure = QStringLiteral("mnuInventarNrEinfuegen");
    QString mask;
    double value = 0;
    auto readFile = [&]() -> bool {
        bool ok = true;
        QString error;
        const QStringList lines = readTextLines(filePath(), &ok, &error);
        if (!ok) {
            failure(procedure,
                    QStringLiteral("75 Fehler beim Zugriff auf Pfad/Datei: ") + filePath() + u'\n' + error);
            return false;
        }
        mask = lines.value(0);
        // The leading zeros are lost here, "0000041" giving 41; inventarFormat() puts them back
        // from the mask.
        value = platform::vbVal(lines.value(1));
        return true;
    };
    if (QFileInfo(filePath()).isFile()) {
        if (!readFile())
            return;
    } else {
        // The settings serve only until a number has been taken over: the write at the end creates
        // the file, which from then on comes first.
        platform::SettingsStore& s = m_window.settings();
        mask = s.read(QStringLiteral("InventarNrlang"), QString());
        value = platform::vbVal(s.read(QStringLiteral("InventarNr"), QString()));
        if (std::nearbyint(value) == 0) {
            kit::MsgVemo(&m_window, QStringLiteral("Es wurde noch keine Start-Inventarnummer festgelegt!"), 3,
                         0, QStringLiteral("Startnummer festlegen"), 0, kWarn, kText);
            // Goes on with the number just set, never over it; without one it ends here.
            if (!mnuInventarBeginnen_Click() || !readFile())
                return;
        }
    }
    // Has to come before the cast, since converting a double outside the range of qint64 is
    // undefined; n + 1 below must also still be exact.
    if (std::fabs(value) >= kLargest) {
        failure(procedure, QStringLiteral("6 Überlauf: die Inventar-Nr. ist zu groß."));
        return;
    }
    const qint64 n = qint64(std::nearbyint(value));
    const QString shown = inventarFormat(n, mask);
    const QString answer = kit::MsgVemo(
        &m_window, QStringLiteral("fortlaufende Inventar-Nr.: ") + shown + QStringLiteral(" übernehmen?"), 22,
        1, QStringLiteral("Inventar-Nr."), 0, kBack, kText);
    if (answer != QLatin1String("Ja"))
        return;
    CatalogueBinding& b = m_window.binding();
    if (!b.isBound() || !b.Data1().hasCurrentRecord()) {
        failure(procedure,
                QStringLiteral("Es ist kein Buch ausgewählt, das die Inventar-Nr. aufnehmen kann."));
        return;
    }
    // The record first: a number is used up only once a book holds it.
    m_window.Text[11]->setText(shown);
    b.Data1().setField(QStringLiteral("Inventar"), shown);
    if (!b.Data1().updateRecord()) {
        const QString error = b.Data1().lastError().text();
        // Drops the pending Inventar value. The file has not been advanced yet, so the next try
        // offers the same number.
        b.Data1().cancelUpdate();
        failure(procedure, error.isEmpty()
                               ? QStringLiteral("Die Inventar-Nr. konnte nicht gespeichert werden.")
                               : error);
        return;
    }
    // The mask goes back unchanged. With "0000" and n = 41 the book holds "0041" and the file
    // "0042"; after "9999" comes "10000", one digit wider than the mask.
    if (!platform::writeAnsiLines(filePath(), {mask, inventarFormat(n + 1, mask)}))
        failure(procedure, QStringLiteral("75 Fehler beim Zugriff auf Pfad/Datei: ") + filePath());
}

} // namespace catalogue
