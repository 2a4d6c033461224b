/*
 * Runs a window that translates the text of the upper box into the lower one and reads marked text
 * aloud. The constructor builds the controls, then takes placement, font, voice and speed from the
 * settings through RegistryLesen and fills the language boxes; closeEvent writes placement and
 * languages back. The language codes for a translation are cut from the text of the two combo
 * boxes. Reading aloud depends on ZielAktiv, which the event filter keeps up to date as the focus
 * moves between the boxes, and on Stimme and Tempo, which Sprecherstimme can change.
 */
#include "dialogs/frmTranslation.h"

#include "dialogs/DialogKit.h"
#include "dialogs/Sprachausgabe.h"
#include "kit/InputVemo.h"
#include "kit/MsgVemo.h"
#include "kit/Translate.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <cmath>

namespace dialogs {

namespace {

// Each entry must keep the form "code - name", since sprachCode takes what stands before the first
// " - ". The order here does not matter for display because fillSorted sorts a copy.
const char16_t* const kSprachen[] = {
    u"AW - Aruba",
    u"AF - Afghanistan",
    u"AO - Angola",
    u"AI - Anguilla",
    u"AX - Åland Inseln",
    u"AL - Albanien",
    u"AD - Andorra",
    u"AN - Niederländische Antillen",
    u"AE - Vereinigte Arabische Emirate",
    u"AR - Argentinien",
    u"AM - Armenien",
    u"AS - Amerikanisch Samoa",
    u"AQ - Antarktis",
    u"TF - Französische Südgebiete",
    u"AG - Antigua und Barbuda",
    u"AU - Australien",
    u"AT - Österreich",
    u"AZ - Aserbaidschan",
    u"BI - Burundi",
    u"BE - Belgien",
    u"BJ - Benin",
    u"BF - Burkina Faso",
    u"BD - Bangladesch",
    u"BG - Bulgarien",
    u"BH - Bahrain",
    u"BS - Bahamas",
    u"BA - Bosnien und Herzegowina",
    u"By - Weißrussland",
    u"BZ - Belize",
    u"BM - Bermuda",
    u"BO - Bolivien",
    u"BR - Brasilien",
    u"BB - Barbados",
    u"BN - Brunei Darussalam",
    u"BT - Bhutan",
    u"BV - Bouvetinsel",
    u"BW - Botsuana",
    u"CF - Zentralafrikanische Republik",
    u"CA - Kanada",
    u"CC - Kokosinseln",
    u"Ch - Schweiz",
    u"CL - Chile",
    u"CN - China",
    u"CI - Côte d´Ivoire",
    u"CM - Kamerun",
    u"CD - Kongo, Dem. Rep.",
    u"CG - Kongo",
    u"CK - Cookinseln",
    u"CO - Kolumbien",
    u"KM - Komoren",
    u"CV - Kap Verde",
    u"CR - Costa Rica",
    u"CU - Kuba",
    u"CX - Weihnachtsinsel",
    u"KY - Kaimaninseln",
    u"CY - Zypern",
    u"CZ - Tschechische Republik",
    u"DE - Deutschland",
    u"DJ - Republik Dschibuti",
    u"DM - Dominica",
    u"DK - Dänemark",
    u"DO - Dominikanische Republik",
    u"DZ - Algerien",
    u"EC - Ecuador",
    u"EG - Ägypten",
    u"ER - Eritrea",
    u"EH - Westsahara",
    u"EN - Englisch",
    u"ES - Spanien",
    u"EE - Estland",
    u"ET - Äthiopien",
    u"FI - Finnland",
    u"FJ - Fidschi",
    u"FK - Falklandinseln",
    u"FR - Frankreich",
    u"FO - Färöer",
    u"FM - Mikronesien, Föderierte Staaten von",
    u"GA - Gabun",
    u"GB - Vereinigtes Königreich",
    u"GE - Georgien",
    u"GG - Guernsey",
    u"GH - Ghana",
    u"GI - Gibraltar",
    u"GN - Guinea",
    u"GP - Guadeloupe",
    u"GM - Gambia",
    u"GW - Guinea - Bissau",
    u"GQ - Äquatorialguinea",
    u"GR - Griechenland",
    u"GD - Grenada",
    u"GL - Grönland",
    u"GT - Guatemala",
    u"GF - Französisch Guiana",
    u"GU - Guam",
    u"GY - Guyana",
    u"HK - Hong Kong",
    u"HM - Heard Insel und McDonald Inseln",
    u"HN - Honduras",
    u"HR - Kroatien",
    u"HT - Haiti",
    u"HU - Ungarn",
    u"ID - Indonesien",
    u"IM - Isle of Man",
    u"IN - Indien",
    u"IO - Britische Territorien im Indischen Ozean",
    u"IE - Irland",
    u"IR - Iran, Islam. Rep.",
    u"IQ - Irak",
    u"IS - Island",
    u"IL - Israel",
    u"IT - Italien",
    u"JM - Jamaika",
    u"JE - Jersey",
    u"JO - Jordanien",
    u"JP - Japan",
    u"KZ - Kasachstan",
    u"KE - Kenia",
    u"KG - Kirgisistan",
    u"KH - Kambodscha",
    u"KI - Kiribati",
    u"KN - St. Kitts und Nevis",
    u"KR - Korea, Rep.",
    u"KW - Kuwait",
    u"LA - Laos, Dem. Volksrep.",
    u"LB - Libanon",
    u"LR - Liberia",
    u"LY - Libysch-Arabische Dschamahirija",
    u"LC - St.Lucia",
    u"LI - Liechtenstein",
    u"LK - Sri Lanka",
    u"LS - Lesotho",
    u"LT - Litauen",
    u"LU - Luxemburg",
    u"LV - Lettland",
    u"MO - Macao",
    u"MA - Marokko",
    u"MC - Monaco",
    u"MD - Moldau, Rep.",
    u"MG - Madagaskar",
    u"MV - Malediven",
    u"MX - Mexiko",
    u"MH - Marshallinseln",
    u"MK - Mazedonien, ehemalige jugoslawische Republik",
    u"ML - Mali",
    u"MT - Malta",
    u"MM - Myanmar",
    u"ME - Montenegro",
    u"MN - Mongolei",
    u"MP - Nördliche Marianen",
    u"MZ - Mosambik",
    u"MR - Mauretanien",
    u"MS - Montserrat",
    u"MQ - Martinique",
    u"MU - Mauritius",
    u"MW - Malawi",
    u"MY - Malaysia",
    u"YT - Mayotte",
    u"NA - Namibia",
    u"NC - Neukaledonien",
    u"NE - Niger",
    u"NF - Norfolk Insel",
    u"NG - Nigeria",
    u"NI - Nicaragua",
    u"NU - Niue",
    u"NL - Niederlande",
    u"NO - Norwegen",
    u"NP - Nepal",
    u"NR - Nauru",
    u"NZ - Neuseeland",
    u"OM - Oman",
    u"PK - Pakistan",
    u"PA - Panama",
    u"PN - Pitcairn",
    u"PE - Peru",
    u"PH - Philippinen",
    u"PW - Palau",
    u"PG - Papua - Neuguinea",
    u"PL - Polen",
    u"PR - Puerto Rico",
    u"KP - Korea, Dem. Volksrep.",
    u"PT - Portugal",
    u"PY - Paraguay",
    u"PS - Palästinische Gebiete",
    u"PF - Französisch Polynesien",
    u"QA - Katar",
    u"RE - Réunion",
    u"RO - Rumänien",
    u"RU - Russische Föderation",
    u"RW - Ruanda",
    u"SA - Saudi - Arabien",
    u"SD - Sudan",
    u"SN - Senegal",
    u"SG - Singapur",
    u"GS - Südgeorgien und die Südlichen Sandwichinseln",
    u"SH - Saint Helena",
    u"SJ - Svalbard und Jan Mayen",
    u"SB - Salomonen",
    u"SL - Sierra Leone",
    u"SV - El Salvador",
    u"SM - San Marino",
    u"SO - Somalia",
    u"PM - Saint Pierre und Miquelon",
    u"RS - Serbien",
    u"ST - São Tomé und Príncipe",
    u"SR - Suriname",
    u"SK - Slowakei",
    u"SI - Slowenien",
    u"SE - Schweden",
    u"SZ - Swasiland",
    u"SC - Seychellen",
    u"SY - Syrien, Arab. Rep.",
    u"TC - Turks- und Caicosinseln",
    u"TD - Tschad",
    u"TG - Togo",
    u"TH - Thailand",
    u"TJ - Tadschikistan",
    u"TK - Tokelau",
    u"TM - Turkmenistan",
    u"TL - Timor - Leste",
    u"TO - Tonga",
    u"TT - Trinidad und Tobago",
    u"TN - Tunesien",
    u"TR - Türkei",
    u"TV - Tuvalu",
    u"TW - Taiwan",
    u"TZ - Tansania, Vereinigte Rep.",
    u"UA - Ukraine",
    u"UG - Uganda",
    u"UK - United Kingdom",
    u"UM - United States Minor Outlying Islands",
    u"UY - Uruguay",
    u"US - Vereinigte Staaten von Amerika",
    u"UZ - Usbekistan",
    u"VA - Heiliger Stuhl",
    u"VC - St. Vincent und die Grenadinen",
    u"VE - Venezuela",
    u"VG - Britische Jungferninseln",
    u"VI - Amerikanische Jungferninseln",
    u"VN - Vietnam",
    u"VU - Vanuatu",
    u"WF - Wallis und Futuna",
    u"WS - Samoa",
    u"YE - Jemen",
    u"ZA - Südafrika",
    u"ZM - Sambia",
    u"ZW - Simbabwe",
};

// One description serves both restore in RegistryLesen and save in closeEvent, so the two work
// with the same keys and defaults.
StoredPlacement translationPlacement() {
    return StoredPlacement{.prefix = QStringLiteral("TranslationFrom"),
                           .left = 100,
                           .top = 100,
                           .width = 10155,
                           .height = 6000,
                           .minWidth = 200,
                           .minHeight = 150,
                           .stateKey = QStringLiteral("TranslationWindowState")};
}

// A sorted list as the lists of the suite sort: ignoring case.
void fillSorted(QComboBox* combo, const QStringList& entries) {
    QStringList sorted = entries;
    // Entries that differ only in case fall back to an exact comparison, which gives them a fixed
    // order. Ignoring case puts "By - Weißrussland" before "BZ - Belize"; an exact comparison
    // alone would put it after, as a small y sorts behind a capital Z.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    combo->addItems(sorted);
}

QString markedText(const QPlainTextEdit* box) {
    // Qt separates the paragraphs of a selection with U+2029 and not with a line feed. Two marked
    // lines "a" and "b" therefore arrive as one string with that character between them and leave
    // here as "a\nb". Without a selection the result is empty.
    QString text = box->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

const QStringList& sprachListe() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QStringList list = [] {
        QStringList out;
        for (const char16_t* s : kSprachen)
            out << QString::fromUtf16(s);
        return out;
    }();
    return list;
}

QString sprachCode(const QString& entry) {
    // The first separator counts: "GW - Guinea - Bissau" gives "GW". Text without " - ", which a
    // user can type into the editable boxes, gives an empty code; "DE-Deutsch" is such a case.
    const qsizetype at = entry.indexOf(QLatin1String(" - "));
    return at < 0 ? QString() : entry.left(at).trimmed();
}

int tempoAusText(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d*\\.?\\d*)"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    bool ok = false;
    const double value = m.captured(0).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // Half to even, as the rate was always rounded; a 16-bit value.
    return int(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

frmTranslation::frmTranslation(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmTranslation"));
    setWindowTitle(QStringLiteral("Übersetzung"));
    // Qt deletes the window once a close is accepted. It must therefore be created with new, and a
    // pointer to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::registerWindow(this);
    QFont design(QStringLiteral("Segoe UI"));
    design.setPointSize(9);
    setFont(design);
    // The window is still hidden, so Qt holds the resize event back until it is shown. That
    // matters because resizeEvent uses the banner, the boxes and the status bar without a null
    // check, and none of them exists yet.
    resize(platform::twipsToPixelsX(9915), platform::twipsToPixelsY(6945));

    m_banner = makeBanner(this, QStringLiteral("Textübersetzung mit Google"), 9915, 840, 600, 3015, 4560);
    struct Button {
        const char* tip;
        QStyle::StandardPixmap icon;
    };
    // The position in this table is the index cmdButton_Click switches on: 0 clears, 1 reads
    // aloud, 2 asks for the voice and 3 closes. Reordering the table means changing the switch as
    // well.
    const Button buttons[] = {{" Neu ", QStyle::SP_FileIcon},
                              {" Sprachausgabe mark. Text ", QStyle::SP_MediaPlay},
                              {" Spracheinstellungen ", QStyle::SP_FileDialogInfoView},
                              {" Exit ", QStyle::SP_DialogCloseButton}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        b->setIcon(style()->standardIcon(buttons[i].icon));
        b->setIconSize(QSize(platform::twipsToPixelsX(360), platform::twipsToPixelsY(360)));
        b->setToolTip(QString::fromUtf8(buttons[i].tip));
        b->setAutoDefault(false);
        // The four buttons sit edge to edge and end at 4 * 450 = 1800 twips, just before the
        // "Von:" label at 1875.
        placeTwips(b, i * 450, 825, 450, 450);
        // The index is captured by value, as the loop variable is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
        cmdButton[size_t(i)] = b;
    }
    auto* von = new QLabel(QStringLiteral("Von:"), this);
    placeTwips(von, 1875, 945, 360, 225);
    fitLabel(von);
    cboVon = new QComboBox(this);
    cboVon->setObjectName(QStringLiteral("cboVon"));
    cboVon->setEditable(true);
    // Typed text stays in the edit field; without this policy, pressing Enter would add it to the
    // list.
    cboVon->setInsertPolicy(QComboBox::NoInsert);
    placeTwips(cboVon, 2325, 885, 2565, 345);
    auto* nach = new QLabel(QStringLiteral("Nach:"), this);
    placeTwips(nach, 5025, 930, 465, 225);
    fitLabel(nach);
    cboNach = new QComboBox(this);
    cboNach->setObjectName(QStringLiteral("cboNach"));
    cboNach->setEditable(true);
    cboNach->setInsertPolicy(QComboBox::NoInsert);
    placeTwips(cboNach, 5565, 870, 2565, 345);
    cmdOK = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral(" &Übersetzen"),
                            this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    placeTwips(cmdOK, 8250, 870, 1590, 345);
    txtQuelle = new QPlainTextEdit(this);
    txtQuelle->setObjectName(QStringLiteral("txtQuelle"));
    placeTwips(txtQuelle, 0, 1275, 9915, 2640);
    txtZiel = new QPlainTextEdit(this);
    txtZiel->setObjectName(QStringLiteral("txtZiel"));
    placeTwips(txtZiel, 0, 3975, 9915, 2640);
    for (QPlainTextEdit* box : {txtQuelle, txtZiel}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control and does not insert a tab character, otherwise the tab
        // order set below would stop in the boxes.
        box->setTabChangesFocus(true);
        // Lets eventFilter see the focus changes of both boxes, from which it sets ZielAktiv.
        box->installEventFilter(this);
    }
    // A plain QWidget does not lay out a status bar as QMainWindow does, so it is placed by hand
    // here and again in resizeEvent.
    StatusBar1 = new QStatusBar(this);
    placeTwips(StatusBar1, 0, 6675, 9915, 270);

    setTabOrder(txtQuelle, txtZiel);
    setTabOrder(txtZiel, cboVon);
    setTabOrder(cboVon, cboNach);
    setTabOrder(cboNach, cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmTranslation::cmdOK_Click);

    // Load
    RegistryLesen();
    const platform::SettingsStore settings = viewerSettings();
    fillSorted(cboVon, sprachListe());
    // Set after the list is filled, because adding entries to an empty combo box selects the first
    // one and would replace the text. The text need not be an entry: the default "DE - Deutsch" is
    // not in the list, which has "DE - Deutschland", yet sprachCode still gets "DE" from it.
    cboVon->setEditText(settings.read(QStringLiteral("VonSprache"), QStringLiteral("DE - Deutsch")));
    fillSorted(cboNach, sprachListe());
    cboNach->setEditText(settings.read(QStringLiteral("NachSprache"), QStringLiteral("EN - Englisch")));
    txtQuelle->setFocus();
}

void frmTranslation::RegistryLesen() {
    const platform::SettingsStore s = viewerSettings();
    // Part of every call and not just of construction, so reading the settings again also applies
    // the placement again.
    translationPlacement().restore(this);

    QFont f = txtQuelle->font();
    f.setFamily(s.read(QStringLiteral("FontName"), QStringLiteral("Segoe UI")));
    // Only sizes above 0 and below 200 are taken over. With 0 or 200 the box keeps the point size
    // it had, while the family is still changed. Qt does not accept a point size of 0 or less.
    const double size = platform::vbVal(s.read(QStringLiteral("FontSize"), QStringLiteral("10")));
    if (size > 0 && size < 200)
        f.setPointSizeF(size);
    txtQuelle->setFont(f);
    txtZiel->setFont(txtQuelle->font());
    // The voice is held with its "Name=" prefix, as Sprecherstimme stores it. An empty string
    // means that none has been chosen, and vorlesen then asks for one.
    Stimme = s.read(QStringLiteral("SprecherStimme"));
    Tempo = tempoAusText(s.read(QStringLiteral("SprecherTempo"), QStringLiteral("0")));
}

void frmTranslation::cmdOK_Click() {
    // The codes come from the visible text and not from the selected row, so typed entries count
    // as well.
    const QString von = sprachCode(cboVon->currentText());
    const QString nach = sprachCode(cboNach->currentText());
    QString ergebnis;
    // The result arrives through the ergebnis reference and is shown only on success. After a
    // failure the lower box keeps its former text.
    if (kit::TextUebersetzen(txtQuelle->toPlainText(), von, nach, ergebnis, 0, 3, false, this))
        txtZiel->setPlainText(ergebnis);
}

void frmTranslation::cmdButton_Click(int index) {
    switch (index) {
    case 0:
        txtQuelle->clear();
        txtZiel->clear();
        break;
    case 1:
        vorlesen();
        break;
    case 2:
        Sprecherstimme();
        break;
    case 3:
        // Goes through closeEvent like the close button of the window frame, so placement and
        // languages are stored on this way too.
        close();
        break;
    default:
        break;
    }
}

void frmTranslation::Sprecherstimme() {
    QString name = Stimme;
    // The prefix is kept out of the input box: "Name=abc" is offered as "abc". With no voice
    // chosen yet, the first one in the list is suggested, or an empty text if the list is empty,
    // since value(0) does not fail on an empty list.
    name.remove(QStringLiteral("Name="));
    if (name.isEmpty())
        name = sprachausgabe::stimmen().value(0);
    const QString stimme = kit::InputVemo(
        this,
        QStringLiteral(
            "Name der Sprecherstimme eingeben.\r\n\r\n(siehe Spracheigenschaften in der Systemsteuerung)"),
        QStringLiteral("Sprecherstimme"), name);
    // An empty answer to either question ends the method before anything is changed. Both
    // questions come ahead of the first assignment, so a new voice is never stored without its
    // speed.
    if (stimme.isEmpty())
        return;
    const QString tempo = kit::InputVemo(
        this, QStringLiteral("Sprechgeschwindigkeit eingeben.\r\n\r\n(-10 bis 10, default = 0)"),
        QStringLiteral("Tempo"), QString::number(Tempo));
    if (tempo.isEmpty())
        return;
    platform::SettingsStore settings = viewerSettings();
    Stimme = QStringLiteral("Name=") + stimme.trimmed();
    settings.write(QStringLiteral("SprecherStimme"), Stimme);
    // The parsed number is stored and not the typed text, so an input of "2.5" is written as "2"
    // and reads back as the same value.
    Tempo = tempoAusText(tempo);
    settings.write(QStringLiteral("SprecherTempo"), QString::number(Tempo));
}

void frmTranslation::vorlesen() {
    // The checks run from the general to the particular: a speech engine first, then a voice, then
    // marked text. The user is thus not asked for a voice that no engine could use.
    if (sprachausgabe::engine().isEmpty()) {
        kit::MsgVemo(
            this,
            QStringLiteral("Auf diesem Rechner ist keine Sprachausgabe installiert, der Text kann nicht "
                           "vorgelesen werden.\r\n\r\nInstallieren Sie eine Sprachausgabe für Qt (z. B. das "
                           "Paket \"qt6-speech-flite-plugin\")."),
            3, 0, QStringLiteral("Sprachausgabe"));
        return;
    }
    // The voice is tested again after the question, because Sprecherstimme returns without setting
    // one when the user leaves an answer empty.
    if (Stimme.isEmpty())
        Sprecherstimme();
    if (Stimme.isEmpty())
        return;
    // A click on the button can take the focus away from the text boxes, so the present focus
    // would not tell which one was meant. ZielAktiv still names the box that had it last.
    const QPlainTextEdit* box = ZielAktiv ? txtZiel : txtQuelle;
    if (markedText(box).isEmpty()) {
        kit::MsgVemo(this, QStringLiteral("Markieren Sie zuerst den Vorlesetext!"), 1, 0,
                     QStringLiteral("Text markieren"));
        return;
    }
    const QString text = markedText(box);
    if (text.isEmpty())
        return;
    QString stimme = Stimme;
    // The engine gets the bare name without the stored prefix. The copy is changed, and the member
    // keeps the form that is written to the settings.
    stimme.remove(QStringLiteral("Name="));
    // Override cursors form a stack in Qt, so each one set needs exactly one restore. It is taken
    // back before the error message, which then appears with the normal pointer.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString fehler;
    const bool ok = sprachausgabe::sprechen(text, stimme, Tempo, &fehler);
    QApplication::restoreOverrideCursor();
    if (!ok)
        kit::MsgVemo(this, fehler, 3, 0, QStringLiteral("Sprachausgabe"));
}

bool frmTranslation::eventFilter(QObject* watched, QEvent* event) {
    // Only notes which box received the focus and passes the event on, so the boxes work as usual.
    // Losing the focus changes nothing, which is how ZielAktiv outlasts a click on a button.
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtQuelle)
            ZielAktiv = false;
        else if (watched == txtZiel)
            ZielAktiv = true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmTranslation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int bar = StatusBar1->height();
    // The gap is subtracted twice, once between the boxes and once above the status bar. With h =
    // 400, a top edge of 85, bar = 20 and gap = 7, half is (400 - 85 - 20 - 14) / 2 = 140: the
    // upper box covers 85 to 225, the lower one 232 to 372, and the bar starts at 380. In a very
    // low window the sum turns negative and half is held at 0.
    const int gap = platform::twipsToPixelsY(100);
    // The two boxes share what lies between the buttons and the status bar.
    const int half = std::max(0, (h - txtQuelle->y() - bar - 2 * gap) / 2);
    txtQuelle->setGeometry(0, txtQuelle->y(), w, half);
    txtZiel->setGeometry(0, txtQuelle->y() + half + gap, w, half);
    m_banner->resize(w, m_banner->height());
    StatusBar1->setGeometry(0, h - bar, w, bar);
}

void frmTranslation::closeEvent(QCloseEvent* event) {
    // A window can receive more than one close event; the flag makes sure that the settings are
    // written just once.
    if (!m_unloaded) {
        m_unloaded = true;
        platform::SettingsStore s = viewerSettings();
        translationPlacement().save(this);
        // Stores the text as it stands in the field, typed or picked, which the constructor puts
        // back with setEditText.
        s.write(QStringLiteral("VonSprache"), cboVon->currentText());
        s.write(QStringLiteral("NachSprache"), cboNach->currentText());
    }
    QWidget::closeEvent(event);
}

} // namespace dialogs
