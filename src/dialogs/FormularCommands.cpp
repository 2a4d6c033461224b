// The template editor's formatting buttons, its fill command and its printing.
#include "dialogs/DialogKit.h"
#include "dialogs/PrintPlaceholders.h"
#include "dialogs/frmFormular.h"
#include "kit/InputVemo.h"
#include "kit/MsgVemo.h"
#include "platform/CommonDialogs.h"
#include "platform/Printing.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "richtext/RichTextBox.h"
#include "richtext/RtfTemplate.h"
#include "viewer/BookSnapshot.h"
#include "viewer/CatalogueWindow.h"
#include "viewer/ViewerState.h"

#include <QApplication>
#include <QDate>
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QToolButton>
#include <cmath>

namespace dialogs {

// The cases that end in break give the focus back to the text, so typing can go on at once. A
// cancelled dialog or an unknown index returns without that, and indentButton sets the focus
// itself.
void frmFormular::ButtonText_Click(int index) {
    using Alignment = richtext::RichTextBox::Alignment;
    switch (index) {
    case 0: {
        // The dialog starts from the font chosen last; the member is written only after the choice
        // is confirmed, so cancelling changes nothing.
        QFont chosen = m_dialogFont;
        if (!platform::chooseFont(this, chosen))
            return;
        m_dialogFont = chosen;
        rtfText->setSelFontName(chosen.family());
        rtfText->setSelFontSize(chosen.pointSizeF());
        rtfText->setSelBold(chosen.bold());
        rtfText->setSelItalic(chosen.italic());
        rtfText->setSelStrikeThru(chosen.strikeOut());
        rtfText->setSelUnderline(chosen.underline());
        break;
    }
    case 1: {
        QColor chosen = m_dialogColor;
        if (!platform::chooseColor(this, chosen))
            return;
        m_dialogColor = chosen;
        rtfText->setSelColor(chosen);
        break;
    }
    case 3:
        // selBold has no value when the selection is mixed. That differs from true, so a mixed
        // selection becomes bold throughout and only a wholly bold one is cleared. The next three
        // buttons work the same way.
        rtfText->setSelBold(rtfText->selBold() != std::optional<bool>(true));
        break;
    case 4:
        rtfText->setSelItalic(rtfText->selItalic() != std::optional<bool>(true));
        break;
    case 5:
        rtfText->setSelUnderline(rtfText->selUnderline() != std::optional<bool>(true));
        break;
    case 6:
        rtfText->setSelStrikeThru(rtfText->selStrikeThru() != std::optional<bool>(true));
        break;
    case 7:
        rtfText->setSelStart(0);
        rtfText->setSelLength(int(rtfText->text().size()));
        break;
    case 11: {
        const std::optional<bool> bullets = rtfText->selBullet();
        // Unlike bold and its neighbours, a mix of paragraphs with and without bullets is refused
        // with a message and the text stays as it is.
        if (!bullets) {
            kit::MsgVemo(
                this,
                QStringLiteral("Absätze mit und ohne Aufzählungspunkten wurden markiert, das geht nicht."), 1,
                0, QStringLiteral("Aufzählungsstil mit Punkten"));
            break;
        }
        rtfText->setSelBullet(!*bullets);
        break;
    }
    case 12:
        rtfText->setSelAlignment(Alignment::Left);
        break;
    case 13:
        rtfText->setSelAlignment(Alignment::Center);
        break;
    case 14:
        rtfText->setSelAlignment(Alignment::Right);
        break;
    case 16:
    case 17:
        indentButton(index == 16);
        return;
    default:
        return;
    }
    rtfText->setFocus();
}

// Asks for an indent in twips and applies it to the selection. The answer is stored under the
// template's name and the side, so the next prompt offers it again.
void frmFormular::indentButton(bool left) {
    platform::SettingsStore settings = viewerSettings();
    const QString key =
        m_setup.name + (left ? QStringLiteral("SeitenrandLinks") : QStringLiteral("SeitenrandRechts"));
    const QString stored = settings.read(key, left ? QStringLiteral("600") : QStringLiteral("800"));
    const QString shown = QString::number(qint64(platform::vbVal(stored)));
    const QString answer =
        left ? kit::InputVemo(
                   this, QStringLiteral("Wie weit soll der Text vom linken Textrand entfernt sein? (600)"),
                   QStringLiteral("Texteinzug links"), shown)
             : kit::InputVemo(
                   this, QStringLiteral("Wie weit soll der Text vom rechten Seitenrand entfernt sein? (800)"),
                   QStringLiteral("Texteinzug rechts"), shown);
    // An empty answer, as from a cancelled box, changes neither the text nor the stored value.
    if (answer.isEmpty())
        return;
    // The limits below are 22 inches at 1440 twips to the inch, so 40000 is applied as 31680.
    // Limiting the double first also keeps the cast to int within range.
    const double value = platform::vbVal(answer);
    // Far outside a page an indent would only hide the text.
    const int twips = int(std::clamp(value, -31680.0, 31680.0));
    if (left)
        rtfText->setSelIndent(twips);
    else
        rtfText->setSelRightIndent(twips);
    settings.write(key, answer);
    rtfText->setFocus();
}

// Failure is told through error, not through an empty list. It is written only then, so the caller
// must pass a valid pointer to an empty string.
QList<richtext::Placeholder> frmFormular::fillValues(QString* error) {
    viewer::CatalogueWindow* main = m_state.windows.catalogue();
    if (!main) {
        *error = QStringLiteral("Das Katalogfenster ist nicht geöffnet, es gibt kein Buch für das Formular.");
        return {};
    }
    return druckPlatzhalterWerte(main->currentBook(), QDate::currentDate());
}

void frmFormular::mnuVariablen2Text_Click() {
    QString error;
    const QList<richtext::Placeholder> values = fillValues(&error);
    if (!error.isEmpty()) {
        fehlerMeldung(this, m_setup.name + QStringLiteral("_mnuVariablen2Text_Click"), 91, error);
        return;
    }
    // The replacement works on a copy of the document's RTF, so both refusals leave the template
    // in the editor as it was. No value means the result would pass kMaxFilledChars; the shift by
    // 20 turns that limit into megabytes, 1048576 giving 1.
    const std::optional<QString> filled = richtext::replacePlaceholders(rtfText->textRTF(), values);
    if (!filled) {
        fehlerMeldung(
            this, m_setup.name + QStringLiteral("_mnuVariablen2Text_Click"), 7,
            QStringLiteral("Das ausgefüllte Dokument wäre größer als %1 MB und wird nicht erstellt: "
                           "die Vorlage enthält zu viele Textvariablen oder die Werte sind zu lang.")
                .arg(richtext::kMaxFilledChars >> 20));
        return;
    }
    {
        // m_ownChange is true just while the text is being replaced. The block ends right after,
        // so the former value is back before the lines below run, and also if the call throws.
        const QScopedValueRollback own(m_ownChange, true);
        rtfText->setTextRTF(*filled);
    }
    // The filled document must never go over its template.
    Dateiname.clear();
    imgMenu[1]->setEnabled(false);
}

void frmFormular::mnuDrucken_Click() {
    print(false);
}

void frmFormular::mnuDruckenMitBild_Click() {
    print(true);
}

// The book is taken once, before the print dialog opens, and paintCover reads only this object.
// What is chosen in the catalogue while the dialog is open therefore does not change the printed
// cover.
bool frmFormular::prepareCover(const QString& errorTitle) {
    viewer::CatalogueWindow* main = m_state.windows.catalogue();
    if (!main) {
        fehlerMeldung(this, errorTitle, 91,
                      QStringLiteral("Das Katalogfenster ist nicht geöffnet, es gibt kein Cover."));
        return false;
    }
    m_coverBook = std::make_unique<viewer::BookSnapshot>(main->currentBook());
    return true;
}

void frmFormular::paintCover(QPainter& painter, double dotsPerTwip) {
    // A book without a picture is no error: the text is printed alone.
    if (!m_coverBook || m_coverBook->imgBildpfad.isNull())
        return;
    const viewer::BookSnapshot& book = *m_coverBook;
    const int boxWidth =
        book.picPrintSize.isValid() ? platform::pixelsToTwipsX(book.picPrintSize.width()) : 1821;
    const int rightIndent = rtfText->selRightIndent().value_or(0);
    // The text box may be wider than the page; the cover stays on it.
    const QRect page = painter.viewport();
    // The viewport is in printer dots, the layout in twips. At 600 dots per inch a twip is about
    // 0.417 dots, so a page 4800 dots wide has 11520 twips.
    const int pageTwips = int(page.width() / dotsPerTwip);
    const int textWidth = std::min(platform::pixelsToTwipsX(rtfText->width()), pageTwips);
    // The cover is set against the right edge, less the right indent: 9000 - 1821 - 800 puts it at
    // 6379. When the sum falls below zero it starts at the left edge.
    const int left = std::max(0, textWidth - boxWidth - rightIndent);
    const QRectF target(left * dotsPerTwip, 400 * dotsPerTwip, 1821 * dotsPerTwip, 2500 * dotsPerTwip);
    painter.drawPixmap(target, book.imgBildpfad, QRectF(book.imgBildpfad.rect()));
}

// The cover is prepared before the print dialog, so without a catalogue window the command ends
// with its message and no dialog appears. Text and cover then share one painter and so go into one
// print job.
void frmFormular::print(bool withCover) {
    const QString title = m_setup.name + (withCover ? QStringLiteral("_mnuDruckenMitBild_Click")
                                                    : QStringLiteral("_mnuDrucken_Click"));
    if (withCover && !prepareCover(title))
        return;
    std::unique_ptr<QPrinter> printer = platform::makePrinter();
    // Marked text presets the dialog to print the selection.
    if (rtfText->textCursor().hasSelection())
        printer->setPrintRange(QPrinter::Selection);
    if (!platform::printDialog(this, *printer))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    // fehlerMeldung takes the wait cursor back itself, so this way out needs no restore of its
    // own.
    if (!painter.begin(printer.get())) {
        fehlerMeldung(
            this, title, 482,
            QStringLiteral("Der Drucker \"%1\" kann nicht verwendet werden.").arg(printer->printerName()));
        return;
    }
    // There are 1440 twips to the inch, so 600 dots per inch give about 0.417 dots per twip.
    const double dotsPerTwip = printer->resolution() / 1440.0;
    // The order decides what lies on top where the two overlap: whatever is painted later covers
    // the earlier.
    if (withCover && coverBeforeText())
        paintCover(painter, dotsPerTwip);
    rtfText->selPrint(printer.get(), &painter);
    if (withCover && !coverBeforeText())
        paintCover(painter, dotsPerTwip);
    // The painter has to finish while the printer still exists, and only its result tells whether
    // the job was completed. The error is shown after the cursor and the cover are cleared.
    const bool ok = painter.end();
    QApplication::restoreOverrideCursor();
    m_coverBook.reset();
    if (!ok)
        fehlerMeldung(this, title, 482, QStringLiteral("Der Druck konnte nicht abgeschlossen werden."));
}

} // namespace dialogs
