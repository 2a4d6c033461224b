// The controls and menus of the lending window, placed in twips as designed.
#include "lending/PhraseBox.h"
#include "lending/frmAusleihung.h"

#include "kit/Gradient.h"
#include "kit/MsgVemo.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace lending {

namespace {

// Left and width use the horizontal scale, top and height the vertical one. At 96 dpi a pixel is
// 15 twips, so a field of 1290 by 375 becomes 86 by 25 pixels.
QRect twips(int left, int top, int width, int height) {
    return QRect(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
                 platform::twipsToPixelsX(width), platform::twipsToPixelsY(height));
}

// One row of the field table. The position in the table is the field index used for txtKunde,
// txtText and lblBez, and buildControls ties behaviour to it (0 to 2, 14, and 15 upwards), so rows
// must not be reordered on their own. An empty phraseFile means the field has no list.
struct FieldDesign {
    const char* caption;
    int left, top, width, height;
    int maxLength; // 0: none
    const char* phraseFile;
};

// By field index: caption, place at design, maximum length, list of earlier entries.
constexpr std::array<FieldDesign, frmAusleihung::kFelder> kFields = {{
    {"Ausleihung", 75, 1785, 1290, 375, 10, ""},
    {"Zurück", 1500, 1785, 1290, 375, 10, ""},
    {"Rückgabe", 2925, 1785, 1290, 375, 10, ""},
    {"KD", 4350, 1785, 1290, 375, 10, ""},
    {"Ausweis", 5775, 1785, 4515, 375, 50, "ausAusweis.dat"},
    {"Anrede", 75, 2370, 1290, 375, 20, "ausAnrede.dat"},
    {"Vorname", 1500, 2370, 4140, 375, 50, "ausVorname.dat"},
    {"Name", 5775, 2370, 4515, 375, 50, "ausName.dat"},
    {"PLZ", 75, 2940, 1290, 375, 10, "ausPlz.dat"},
    {"Ort", 1500, 2940, 4140, 375, 50, "ausOrt.dat"},
    {"Straße", 5775, 2940, 4515, 375, 50, "ausStr.dat"},
    {"Telefon", 75, 3525, 2715, 375, 20, "ausTel.dat"},
    {"Fax", 2925, 3525, 2715, 375, 20, "ausFax.dat"},
    {"E-Mail", 5775, 3525, 4515, 375, 50, "ausEmail.dat"},
    {"Info", 12075, 2370, 2865, 1530, 0, ""},
    {"ISBN-10 / ASIN", 75, 900, 2715, 375, 30, ""},
    {"Autor", 5775, 900, 4515, 375, 100, ""},
    {"Titel", 10425, 900, 4515, 375, 100, ""},
    {"ISBN-13 / EAN", 2925, 900, 2715, 375, 30, ""},
}};

// One row of the button table. The row number is what cmdButton_Click receives, while left alone
// decides the place on screen: button 10 at 2475 stands before button 1 at 3375. Moving a button
// means changing left, not its row.
struct ButtonDesign {
    int left;
    const char* tip;
    QStyle::StandardPixmap picture;
};

// By button index: left edge at design, tooltip (blanks as they stand) and picture.
const std::array<ButtonDesign, frmAusleihung::kFelder> kButtons = {{
    {0, " Textfelder leeren ", QStyle::SP_DialogResetButton},
    {3375, " Rückgabetermine heute ", QStyle::SP_FileDialogInfoView},
    {11850, " Aktualisieren ", QStyle::SP_BrowserReload},
    {825, " Neukunden-Nr. vergeben  ", QStyle::SP_FileDialogNewFolder},
    {1650, " Bestandskunde nach Textfeldeintrag suchen  ", QStyle::SP_FileDialogContentsView},
    {12675, " SQL-Anweisung ", QStyle::SP_FileDialogStart},
    {13500, " Anschreiben ", QStyle::SP_FileIcon},
    {5025, " alle verstrichene Rückgabetermine ", QStyle::SP_MessageBoxWarning},
    {4200, " alle offene Rückgabetermine ", QStyle::SP_FileDialogListView},
    {11025, " Spaltenbreite optimieren ", QStyle::SP_ToolBarHorizontalExtensionButton},
    {2475, " Ausleihung abschließen  ", QStyle::SP_DialogApplyButton},
    {9300, " Kunde nach Textfeldeintrag suchen  ", QStyle::SP_FileDialogDetailedView},
    {10125, " Rückgabedatum einfügen u. speichern  ", QStyle::SP_ArrowBack},
    {14325, " Exit ", QStyle::SP_DialogCloseButton},
    {15150, " Exit ", QStyle::SP_CustomBase},
    {5925, " Kunde: Alle Ausleihungen ", QStyle::SP_DirHomeIcon},
    {6750, " Kunde: Rückgabetermine heute ", QStyle::SP_MessageBoxInformation},
    {7575, " Kunde: alle offene Rückgabetermine ", QStyle::SP_MessageBoxQuestion},
    {8400, " Kunde: alle verstrichene Rückgabetermine ", QStyle::SP_MessageBoxCritical},
}};

// The lines stand in the 60-twip gaps between button groups. Button 10, for instance, ends at 2475
// + 840 = 3315 and button 1 starts at 3375, with the line at 3300 covering the gap. The entries
// are not sorted from left to right.
constexpr std::array<int, 4> kLineLeft = {3300, 9225, 10950, 5850}; // Line3D1 0..3

} // namespace

// Creates the widgets of the window and fills the member arrays, so it has to run before code that
// uses those members. The widgets are children of the window, m_client or another child, and Qt
// deletes them with their parent. Object names carry the array index, which lets a widget be found
// by name as well.
void frmAusleihung::buildControls() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("frmAusleihungClient"));
    setCentralWidget(m_client);
    new kit::GradientBackground(m_client, kit::gradientTopColor(), kit::gradientBottomColor());
    QPalette back = palette();
    back.setColor(QPalette::Window, kit::defaultBackColor());
    setPalette(back);

    for (int i = 0; i < kFelder; ++i) {
        auto* b = new QToolButton(m_client);
        b->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        b->setToolTip(QString::fromUtf8(kButtons[i].tip));
        b->setAutoRaise(true);
        // Without a focus policy a click leaves the focus in the field being edited, so using the
        // toolbar does not cause a focus change there.
        b->setFocusPolicy(Qt::NoFocus);
        // Button 14 is the exception: no icon, wider than the rest and disabled, so it never emits
        // clicked. It is still created so that the array has no empty slot, and the picture in its
        // table row is not read.
        if (i != 14)
            b->setIcon(style()->standardIcon(kButtons[i].picture));
        b->setIconSize(QSize(platform::twipsToPixelsX(480), platform::twipsToPixelsY(480)));
        b->setGeometry(twips(kButtons[i].left, 0, i == 14 ? 1065 : 840, 645));
        b->setEnabled(i != 14);
        // The index is captured by value; each button keeps its own number after the loop has
        // moved on.
        connect(b, &QToolButton::clicked, this, [this, i] { cmdButton_Click(i); });
        cmdButton[i] = b;
    }
    for (int i = 0; i < 4; ++i) {
        auto* line = new QFrame(m_client);
        line->setObjectName(QStringLiteral("Line3D1_%1").arg(i));
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(twips(kLineLeft[i], 15, 90, 615));
        Line3D1[i] = line;
    }
    Line3D2 = new QFrame(m_client);
    Line3D2->setObjectName(QStringLiteral("Line3D2"));
    Line3D2->setFrameShape(QFrame::HLine);
    Line3D2->setFrameShadow(QFrame::Sunken);
    Line3D2->setGeometry(twips(75, 1400, 14630, 30));

    const QColor bookBack = platform::vbColor(0xFAF4F1);
    const QColor bookText = kit::defaultForeColor();
    for (int i = 0; i < kFelder; ++i) {
        // Each pass builds three widgets for one index: the caption, the visible input in txtKunde
        // and a hidden line edit in txtText.
        const FieldDesign& d = kFields[i];
        auto* label = new QLabel(QString::fromUtf8(d.caption), m_client);
        label->setObjectName(QStringLiteral("lblBez%1").arg(i));
        // The caption ends 15 twips above its field: for a field at 1785 it runs from 1560 to
        // 1770.
        label->setGeometry(twips(d.left, d.top - 225, d.width, 210));
        lblBez[i] = label;

        QWidget* field = nullptr;
        // Field 14 is the only multi-line one. This is why txtKunde holds plain QWidget pointers,
        // and code reading a field has to tell the two kinds apart.
        if (i == 14) {
            auto* info = new QPlainTextEdit(m_client);
            info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // A plain text edit would otherwise insert a tab character and hold the focus,
            // breaking the tab order set up below.
            info->setTabChangesFocus(true);
            field = info;
        } else {
            auto* box = new PhraseBox(m_client);
            // Stored as a dynamic property under this exact name; whoever reads it must use the
            // same spelling. Fields without a list get an empty string.
            box->setProperty("phraseList", QString::fromLatin1(d.phraseFile));
            // A limit of 0 stands for none and must not be passed on, since setMaxLength(0) would
            // accept no text at all.
            if (d.maxLength > 0)
                box->setMaxLength(d.maxLength);
            // Fields 0 to 2 hold dates and 15 to 18 book data. Both groups are centred, but only
            // the book fields are locked below.
            const bool date = i <= 2;
            const bool book = i >= 15;
            if (date || book)
                box->setAlignment(Qt::AlignCenter);
            if (book) {
                box->setReadOnly(true);
                // Tab passes over the book fields, yet a click still focuses them, so their text
                // can be selected and copied.
                box->setFocusPolicy(Qt::ClickFocus);
                QPalette pal = box->palette();
                pal.setColor(QPalette::Base, bookBack);
                pal.setColor(QPalette::Text, bookText);
                box->setPalette(pal);
            }
            field = box;
        }
        field->setObjectName(QStringLiteral("txtKunde%1").arg(i));
        field->setGeometry(twips(d.left, d.top, d.width, d.height));
        // Events of each field pass through the window's own eventFilter before the field handles
        // them.
        field->installEventFilter(this);
        txtKunde[i] = field;

        auto* bound = new QLineEdit(m_client);
        bound->setObjectName(QStringLiteral("txtText%1").arg(i));
        // The hidden twin does not take over the design limit. Text longer than the visible box
        // allows, say 60 characters for a field limited to 50, is not cut here.
        if (d.maxLength > 0)
            bound->setMaxLength(32767);
        // Read-only blocks typing only; setText still works on these boxes.
        bound->setReadOnly(i >= 15);
        bound->hide();
        txtText[i] = bound;
    }
    setDateColours();

    // Label 19 belongs to the search box. It has no partner in txtKunde or txtText, so lblBez
    // needs one slot more than the field arrays.
    lblBez[19] = new QLabel(QStringLiteral("Volltextsuche"), m_client);
    lblBez[19]->setObjectName(QStringLiteral("lblBez19"));
    lblBez[19]->setGeometry(twips(12075, 1560, 2865, 210));
    txtSuchen = new QLineEdit(m_client);
    txtSuchen->setObjectName(QStringLiteral("txtSuchen"));
    txtSuchen->setGeometry(twips(12075, 1785, 2865, 375));
    // The caption lies inside the search box as its child. Mouse events go through it to the line
    // edit, and the left text margin of 660 twips keeps typed text from running under it.
    auto* suche = new QLabel(QStringLiteral("Suche:"), txtSuchen);
    suche->setObjectName(QStringLiteral("txtSuchenCaption"));
    suche->setAttribute(Qt::WA_TransparentForMouseEvents);
    suche->move(platform::twipsToPixelsX(60), 0);
    // The height is read from the search box, so its geometry must be set before this line.
    suche->setFixedHeight(txtSuchen->height());
    txtSuchen->setTextMargins(platform::twipsToPixelsX(660), 0, 0, 0);
    txtSuchen->installEventFilter(this);
    // Any change of the text, typed or set by code, resets the colour; the direct call afterwards
    // sets the starting state.
    connect(txtSuchen, &QLineEdit::textChanged, this, [this] { resetSearchColour(); });
    resetSearchColour();

    imgCover = new QLabel(m_client);
    imgCover->setObjectName(QStringLiteral("imgCover"));
    imgCover->setGeometry(twips(10425, 1545, 1545, 2355));
    // The picture is stretched to fill the label, whatever its own proportions are.
    imgCover->setScaledContents(true);

    chkTabelle = new QCheckBox(QStringLiteral("A-Z"), m_client);
    chkTabelle->setObjectName(QStringLiteral("chkTabelle"));
    chkTabelle->setToolTip(QStringLiteral(" Sortierung nur mit Buchdaten  "));
    chkTabelle->setGeometry(twips(75, 4050, 600, 240));
    // clicked is emitted for user action only, so setting the check mark from code does not run
    // the handler.
    connect(chkTabelle, &QCheckBox::clicked, this, [this] { chkTabelle_Click(); });

    for (int i = 0; i < 26; ++i) {
        auto* b = new QPushButton(QString(QChar(u'A' + i)), m_client);
        b->setObjectName(QStringLiteral("ButtonAlpabeth%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        // The letters start where the check box ends, at 75 + 600 = 675, and follow without a gap:
        // B is at 1230 and Z at 675 + 25 * 555 = 14550.
        b->setGeometry(twips(675 + i * 555, 3975, 555, 375));
        // The window sees the mouse and other events of the letter buttons through its event
        // filter, not just a finished click.
        b->installEventFilter(this);
        ButtonAlpabeth[i] = b;
    }

    MSFlexGrid1 = new QTableView(m_client);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->horizontalHeader()->setSectionsMovable(false);
    // Lets a column shrink to nothing; with the style's usual minimum a width of 0 would not be
    // kept.
    MSFlexGrid1->horizontalHeader()->setMinimumSectionSize(0);
    MSFlexGrid1->setWordWrap(false);
    MSFlexGrid1->setGeometry(twips(75, 4395, 14865, 3015));

    lblTemp = new QLabel(QStringLiteral("Autosize für MsFlexGrid"), m_client);
    lblTemp->setObjectName(QStringLiteral("lblTemp"));
    lblTemp->hide();

    for (int i = 0; i < 3; ++i) {
        staBar[i] = new QLabel(statusBar());
        staBar[i]->setObjectName(QStringLiteral("staBarPanel%1").arg(i + 1));
        // The stretch factors 1, 3 and 1 give the middle panel the largest share. The object names
        // count from 1, the array from 0.
        statusBar()->addWidget(staBar[i], i == 1 ? 3 : 1);
    }
    statusBar()->setSizeGripEnabled(true);

    // Tab order: search box, fields 3 to 14, the dates, grid, check box.
    QList<QWidget*> order{txtSuchen};
    for (int i = 3; i <= 14; ++i)
        order << txtKunde[i];
    order << txtKunde[0] << txtKunde[1] << txtKunde[2] << MSFlexGrid1 << chkTabelle;
    // setTabOrder links just two widgets, so the chain is built from neighbouring pairs, front to
    // back. A new input has to be put into the list at its place.
    for (int k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);

    // These widths are already converted to pixels, unlike the design figures above, and must not
    // be converted again.
    m_designWidths = {platform::twipsToPixelsX(2865), platform::twipsToPixelsX(4515),
                      platform::twipsToPixelsX(2865), platform::twipsToPixelsX(1065)};
}

// Builds the menu bar and the column popup. Object names are the handle for actions whose pointer
// is not kept in a member: findChild reaches them from the window. Changing a name therefore
// affects lookups, not only a label.
void frmAusleihung::buildMenus() {
    // Adds one action under a name and returns it. An empty key sequence sets no shortcut; a given
    // one works wherever the focus is inside the active window.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    };
    auto line = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    mnuDatei = menuBar()->addMenu(QStringLiteral("&Datei"));
    mnuDatei->setObjectName(QStringLiteral("mnuDatei"));
    mnuDatenbankNeu = add(mnuDatei, "mnuDatenbankNeu", QStringLiteral("Neue Datenbank anlegen..."));
    line(mnuDatei, "mnuLinieDatei0");
    mnuOeffnen = add(mnuDatei, "mnuOeffnen", QStringLiteral("Datenbank &öffnen..."));
    // Ten entries are reserved here, empty and hidden, so that they keep their place below the
    // open command when they are filled and shown later. Each reports its own index.
    for (int i = 0; i < 10; ++i) {
        mnuOrdner[i] = mnuDatei->addAction(QString());
        mnuOrdner[i]->setObjectName(QStringLiteral("mnuOrdner%1").arg(i));
        mnuOrdner[i]->setVisible(false);
        connect(mnuOrdner[i], &QAction::triggered, this, [this, i] { mnuOrdner_Click(i); });
    }
    line(mnuDatei, "mnuLinieDatei1");
    mnuSpeichernUnter = add(mnuDatei, "mnuSpeichernUnter", QStringLiteral("Datenbank speichern &unter..."));
    add(mnuDatei, "mnuAenderungSpeichern", QStringLiteral("&Nachträgliche Änderungen speichern"));
    line(mnuDatei, "mnuLinieDatei2");
    add(mnuDatei, "mnuDrucken", QStringLiteral("&Drucken..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    add(mnuDatei, "mnuTabelleDrucken", QStringLiteral("&Tabelle drucken..."),
        QKeySequence(Qt::CTRL | Qt::Key_D));
    line(mnuDatei, "mnuLinieDatei3");
    mnuExit = add(mnuDatei, "mnuExit", QStringLiteral("E&xit"));

    mnuBearbeiten = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    mnuBearbeiten->setObjectName(QStringLiteral("mnuBearbeiten"));
    add(mnuBearbeiten, "mnuAnschreiben", QStringLiteral("&Anschreiben..."));
    line(mnuBearbeiten, "mnuLinieBearbeiten1");
    add(mnuBearbeiten, "mnuTabelleMarkieren", QStringLiteral("Tabelle &markieren"));
    add(mnuBearbeiten, "mnuTabelleKopieren", QStringLiteral("Tabelle &kopieren"));
    add(mnuBearbeiten, "mnuTabelleAnordnen", QStringLiteral("Tabellenspalten an&ordnen..."));
    mnuSpalteAutosizeAction =
        add(mnuBearbeiten, "mnuSpalteAutosize", QStringLiteral("Tabellenspaltenbreite optimieren"),
            QKeySequence(Qt::Key_F11));
    add(mnuBearbeiten, "mnuTabelleExport", QStringLiteral("Tabelle exportieren..."));
    add(mnuBearbeiten, "mnuTabelleImport", QStringLiteral("Tabelle importieren..."));
    add(mnuBearbeiten, "mnuTabellenEintraegeZaehlen",
        QStringLiteral("Anzahl der Tabellen&einträge ermitteln"));
    line(mnuBearbeiten, "mnuLinieBearbeiten2");
    add(mnuBearbeiten, "mnuEintragKill", QStringLiteral("Tabelleneinträge &löschen"));

    mnuOptionen = menuBar()->addMenu(QStringLiteral("Optionen"));
    mnuOptionen->setObjectName(QStringLiteral("mnuOptionen"));
    mnuAktualisieren =
        add(mnuOptionen, "mnuAktualisieren", QStringLiteral("A&ktualisieren"), QKeySequence(Qt::Key_F5));
    add(mnuOptionen, "mnuAlleDatenAnzeigen", QStringLiteral("alle Daten an&zeigen"));
    line(mnuOptionen, "mnuLinieOptionen1");
    add(mnuOptionen, "mnuSuchen", QStringLiteral("&Suchen..."), QKeySequence(Qt::Key_F2));
    add(mnuOptionen, "mnuSQLanweisung", QStringLiteral("SQL-&Anweisung..."),
        QKeySequence(Qt::CTRL | Qt::Key_Q));
    add(mnuOptionen, "mnuWebLink", QStringLiteral("&mark. Text als Link ausführen..."),
        QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuDatenbankManager =
        add(mnuOptionen, "mnuDatenbankManager", QStringLiteral("&Datenbank-Manager Ausleihtool"));

    mnuTermine = menuBar()->addMenu(QStringLiteral("&Termine"));
    mnuTermine->setObjectName(QStringLiteral("mnuTermine"));
    add(mnuTermine, "mnuRueckgabeZeitraum", QStringLiteral("&Ausleihzeitraum festlegen..."));
    line(mnuTermine, "mnuLinieTermine1");
    add(mnuTermine, "mnuTerminHeute", QStringLiteral("&Rückgabetermine für heute"));
    add(mnuTermine, "mnuTerminOffen", QStringLiteral("alle &offene Rückgabetermine"));
    add(mnuTermine, "mnuTerminVerstrichen", QStringLiteral("alle &verstrichene Rückgabetermine"));
    line(mnuTermine, "mnuLinieTermine2");
    add(mnuTermine, "mnuKundeAlles", QStringLiteral("Kunde: Alle Ausleihungen"));
    add(mnuTermine, "mnuTerminHeuteKD", QStringLiteral("Kunde: Rückgabetermine für heute"));
    add(mnuTermine, "mnuTerminOffenKD", QStringLiteral("Kunde: alle offenen Rückgabetermine"));
    add(mnuTermine, "mnuTerminVerstrichenKD", QStringLiteral("Kunde: alle verstrichene Rückgabetermine"));

    mnuKD = menuBar()->addMenu(QStringLiteral("&KD"));
    mnuKD->setObjectName(QStringLiteral("mnuKD"));
    add(mnuKD, "mnuKunde", QStringLiteral("Kunde anzeigen"));
    add(mnuKD, "mnuKundenliste", QStringLiteral("K&undenliste anzeigen"));
    line(mnuKD, "mnuLinieKD1");
    add(mnuKD, "mnuKDstart", QStringLiteral("KD-Nr. &beginnen ab..."));
    add(mnuKD, "mnuKDanzeigen", QStringLiteral("Nächste &Kunden-Nr. anzeigen"),
        QKeySequence(Qt::CTRL | Qt::Key_K));

    mnuFragezeichen = menuBar()->addMenu(QStringLiteral("?"));
    mnuFragezeichen->setObjectName(QStringLiteral("mnuFragezeichen"));
    add(mnuFragezeichen, "mnuHilfe", QStringLiteral("&Hilfe"), QKeySequence(Qt::Key_F1));
    add(mnuFragezeichen, "mnuSchnellstart", QStringLiteral("&Schnellstart"));
    line(mnuFragezeichen, "mnuLinieHilfe1");
    add(mnuFragezeichen, "mnuTipTrick", QStringLiteral("&Tipps und Tricks"));
    add(mnuFragezeichen, "mnuISBNBindestriche", QStringLiteral("&ISBN Bindestriche entfernen"));

    // Never in the menu bar: the letter buttons show it as a popup.
    mnuSpaltenkopf = new QMenu(QStringLiteral("Spaltenkopf"), this);
    mnuSpaltenkopf->setObjectName(QStringLiteral("mnuSpaltenkopf"));
    // This order is not the field order of kFields: entry 4 is Name here, while field 4 is
    // Ausweis. An index from this menu must not be used for txtKunde. The list needs kFelder
    // entries, as the loop below reads that many.
    const QStringList names = {"Ausleihung", "Zurueck", "Rueckgabe", "KD",   "Name",    "Vorname", "Autor",
                               "Titel",      "ISBN",    "PLZ",       "Ort",  "Strasse", "Telefon", "Fax",
                               "Email",      "Ausweis", "Anrede",    "Info", "ISBN13"};
    for (int i = 0; i < kFelder; ++i) {
        mnuSpalte[i] = mnuSpaltenkopf->addAction(names.at(i));
        mnuSpalte[i]->setObjectName(QStringLiteral("mnuSpalte%1").arg(i));
        mnuSpalte[i]->setCheckable(true);
        // Name is ticked at the start. The actions form no exclusive group, so Qt does not clear
        // the other ticks when one is chosen.
        mnuSpalte[i]->setChecked(i == 4);
        connect(mnuSpalte[i], &QAction::triggered, this, [this, i] { mnuSpalte_Click(i); });
    }

    // These actions are kept in members and connected directly. This must come after the menus are
    // built, because the pointers are set there.
    connect(mnuDatenbankNeu, &QAction::triggered, this, &frmAusleihung::mnuDatenbankNeu_Click);
    connect(mnuOeffnen, &QAction::triggered, this, &frmAusleihung::mnuOeffnen_Click);
    connect(mnuSpeichernUnter, &QAction::triggered, this, &frmAusleihung::mnuSpeichernUnter_Click);
    connect(mnuExit, &QAction::triggered, this, &frmAusleihung::mnuExit_Click);
    connect(mnuSpalteAutosizeAction, &QAction::triggered, this, &frmAusleihung::mnuSpalteAutosize);
    connect(mnuAktualisieren, &QAction::triggered, this, &frmAusleihung::mnuAktualisieren_Click);
    connect(mnuDatenbankManager, &QAction::triggered, this, &frmAusleihung::mnuDatenbankManager_Click);
}

} // namespace lending
