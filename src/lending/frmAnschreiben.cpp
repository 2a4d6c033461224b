/*
 * Supplies the reminder-letter editor with its texts, its placeholder values and its cover
 * picture. The constructor hands the base class a finished EditorSetup, and the overrides then
 * answer what depends on the lending window. fillValues() walks kPlatzhalter and reads each value
 * from the lending window, from today's date or from the book shown in the main window. The cover
 * takes two steps: prepareCover() stores the lending window's picture in m_cover, and paintCover()
 * draws that copy and drops it, so each painting needs a preparation before it.
 */
#include "lending/frmAnschreiben.h"

#include "lending/frmAusleihung.h"

#include "richtext/RtfTemplate.h"
#include "viewer/BookSnapshot.h"
#include "viewer/CatalogueWindow.h"
#include "viewer/ViewerState.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>

namespace lending {

namespace {

// Kunde reads an entry field, which may hold unsaved typing; Text reads a box bound to the current
// record; Pane takes a column of the main window's book.
enum class Quelle { Kunde, Text, Heute, Pane };

// index counts only for Kunde and Text, column only for Pane, where it names the pane to fetch.
struct Platzhalter {
    const char* name;
    Quelle quelle;
    int index;          // txtKunde / txtText
    const char* column; // main window pane
};

// Fill order.
const Platzhalter kPlatzhalter[] = {
    {"#ANREDE#", Quelle::Kunde, 5, nullptr},
    {"#AUSLEIHUNG#", Quelle::Text, 0, nullptr},
    {"#RUECKGABE#", Quelle::Text, 2, nullptr},
    {"#ZURUECK#", Quelle::Text, 1, nullptr},
    {"#KD#", Quelle::Kunde, 3, nullptr},
    {"#NAME#", Quelle::Kunde, 7, nullptr},
    {"#VORNAME#", Quelle::Kunde, 6, nullptr},
    {"#AUTOR#", Quelle::Text, 16, nullptr},
    {"#TITEL#", Quelle::Text, 17, nullptr},
    {"#ISBN-10#", Quelle::Text, 15, nullptr},
    {"#ISBN-13#", Quelle::Text, 18, nullptr},
    {"#PLZ#", Quelle::Kunde, 8, nullptr},
    {"#ORT#", Quelle::Kunde, 9, nullptr},
    {"#STRASSE#", Quelle::Kunde, 10, nullptr},
    {"#TELEFON#", Quelle::Kunde, 11, nullptr},
    {"#FAX#", Quelle::Kunde, 12, nullptr},
    {"#E-MAIL#", Quelle::Kunde, 13, nullptr},
    {"#AUSWEIS#", Quelle::Kunde, 4, nullptr},
    {"#INFO#", Quelle::Kunde, 14, nullptr},
    {"#DATUMHEUTE#", Quelle::Heute, 0, nullptr},
    {"#BARCODE#", Quelle::Pane, 0, "Barcode"},
    {"#QR-CODE#", Quelle::Pane, 0, "QRcode"},
    {"#XML#", Quelle::Pane, 0, "Marc21"},
    {"#SONSTIGES#", Quelle::Pane, 0, "Sonstiges"},
    {"#INTERNETLINKS#", Quelle::Pane, 0, "InternetLinks"},
};

// Built from constants alone, because it is evaluated for the base class constructor, before
// m_owner and m_cover exist.
dialogs::EditorSetup anschreibenSetup() {
    dialogs::EditorSetup s;
    s.name = QStringLiteral("frmAnschreiben");
    s.caption = QStringLiteral("Anschreiben");
    s.left = 10;
    s.top = 10;
    s.width = 10935;
    s.height = 7200;
    s.defaultTemplate = QStringLiteral("Erinnerung.rtf");
    s.noun = QStringLiteral("Briefvorlage");
    s.noNoun = QStringLiteral("keine Briefvorlage");
    s.aNoun = QStringLiteral("eine Briefvorlage");
    s.saveQuestion = QStringLiteral("Soll die geänderte Datei gespeichert werden?");
    s.overwriteQuestion = QStringLiteral("Soll die Briefvorlage überschrieben werden?");
    s.fillCaption = QStringLiteral("&Variablen durch Kundendaten ersetzen");
    s.fillTip = QStringLiteral(" Variablen durch Kundendaten ersetzen ");
    s.din4Width = 11970;
    s.comboFontSize = QStringLiteral("9");
    s.firstFontSize = 9;
    s.din4Image = true;
    s.fillBeforeDin4 = false;
    s.frameWidth = 6615;
    s.comboWidth = 2340;
    s.placeholders = frmAnschreiben::listenPlatzhalter();
    return s;
}

} // namespace

// #XML#, #SONSTIGES# and #INTERNETLINKS# are filled through kPlatzhalter but not offered here. A
// name added here needs the same spelling there, otherwise fillValues() returns no value for it.
const QStringList& frmAnschreiben::listenPlatzhalter() {
    static const QStringList names = {"#AUSLEIHUNG#", "#RUECKGABE#", "#ZURUECK#", "#KD#",      "#NAME#",
                                      "#VORNAME#",    "#AUTOR#",     "#TITEL#",   "#BARCODE#", "#QR-CODE#",
                                      "#ISBN-10#",    "#ISBN-13#",   "#PLZ#",     "#ORT#",     "#STRASSE#",
                                      "#TELEFON#",    "#FAX#",       "#E-MAIL#",  "#AUSWEIS#", "#ANREDE#",
                                      "#INFO#",       "#DATUMHEUTE#"};
    return names;
}

frmAnschreiben::frmAnschreiben(viewer::ViewerState& state, frmAusleihung& owner)
    : dialogs::frmFormular(state, anschreibenSetup(), &owner)
    , m_owner(owner) {}

bool& frmAnschreiben::changedFlag() {
    return state().AnschreibenGeaendert;
}

// Returns one entry per row of kPlatzhalter in its order, empty values included; the error text is
// never set. For example #NAME# becomes kunde(7) and #RUECKGABE# the text of txtText[2].
QList<richtext::Placeholder> frmAnschreiben::fillValues(QString*) {
    viewer::BookSnapshot book;
    if (viewer::CatalogueWindow* main = state().windows.catalogue())
        book = main->currentBook();
    QList<richtext::Placeholder> values;
    for (const Platzhalter& p : kPlatzhalter) {
        richtext::Placeholder v{QString::fromLatin1(p.name), {}, false};
        switch (p.quelle) {
        case Quelle::Kunde:
            v.value = m_owner.kunde(p.index);
            break;
        case Quelle::Text:
            v.value = m_owner.txtText[size_t(p.index)]->text();
            break;
        case Quelle::Heute:
            v.value = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
            break;
        case Quelle::Pane:
            // The panes are RTF documents and go in as such; without a main window they are empty.
            if (const auto* pane = book.pane(QString::fromLatin1(p.column)); pane && !pane->rtf.isEmpty()) {
                // Only a filled pane sets the rtf mark; a missing or empty one stays an empty
                // plain value.
                v.value = pane->rtf;
                v.rtf = true;
            }
            break;
        }
        values << v;
    }
    return values;
}

bool frmAnschreiben::prepareCover(const QString&) {
    // An empty picture is no failure: paintCover() tests for it.
    m_cover = m_owner.imgCover->pixmap();
    return true;
}

// At 600 dots per inch a twip is 600 / 1440 dots, so the left edge falls at about 3542 dots and
// the width is about 759.
void frmAnschreiben::paintCover(QPainter& painter, double dotsPerTwip) {
    if (m_cover.isNull())
        return; // no cover shown: the letter alone
    // The printer's scale starts at -2500 twips, so X 6000 lies 8500 twips from the left edge.
    const QRectF target((6000 + 2500) * dotsPerTwip, 500 * dotsPerTwip, 1821 * dotsPerTwip,
                        2500 * dotsPerTwip);
    // The whole picture is stretched to the target, whatever its own proportions.
    painter.drawPixmap(target, m_cover, QRectF(m_cover.rect()));
    m_cover = QPixmap();
}

} // namespace lending
