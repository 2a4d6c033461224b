// The main window's controls at their design places (twips), menus and status bar.
#include "catalogue/Buchbox.h"
#include "catalogue/CommandPictures.h"
#include "catalogue/MainLayout.h"
#include "catalogue/MenuBar.h"
#include "catalogue/TextTabBar.h"
#include "catalogue/TwipsGeometry.h"
#include "kit/Gradient.h"

#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"
#include "richtext/RichTextBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace catalogue {

namespace {

const QColor kText = kit::defaultForeColor();
const QColor kBack = kit::defaultBackColor();

// One row places a text box and its label together. Each row has exactly one of bez and web at -1,
// and buildControls tests web first. The row {2, 5, -1, "Verlag", 75, 2295, 4400} puts Text(2) at
// top 2295 and the existing Bez(5) above it at 2055.
struct FieldPlace {
    int index; // Text(index)
    int bez;   // label index in Bez, -1 for a link label
    int web;   // link label index in BezWeb, -1 for none
    // Used only for link labels, which are created from this row. A Bez label keeps its text from
    // kBezDesign, so changing the caption here alone does not change what such a label shows.
    QString caption;
    int left, top, width;
};

// Labels stand 240 twips above their boxes.
const FieldPlace kFields[] = {
    // The numbers' boxes a little wider than designed, so that a hyphenated ISBN-13 shows whole.
    {0, -1, 0, "Autor", 75, 975, 6505},
    {3, -1, 2, "ISBN-10", 6655, 975, 2150},
    {1, -1, 1, "Titel", 75, 1635, 6505},
    {15, -1, 3, "ISBN-13", 6655, 1635, 2150},
    {2, 5, -1, "Verlag", 75, 2295, 4400},
    {5, 2, -1, "Preis", 4550, 2295, 1500},
    {4, 6, -1, "Einkauf", 6125, 2295, 1500},
    {20, -1, 4, "DNB", 7700, 2295, 1405},
    {6, 8, -1, "Ausgabedatum", 75, 2955, 1500},
    {7, 11, -1, "Band-Nr.", 1650, 2955, 1100},
    {8, 12, -1, "Auflage", 2825, 2955, 1100},
    {9, 7, -1, "Rubrik", 4000, 2955, 2450},
    {10, 10, -1, "Anzahl", 6525, 2955, 1000},
    {11, 9, -1, "Inventar-Nr.", 7600, 2955, 1505},
    {12, 15, -1, "Standort", 75, 3615, 2200},
    {13, 16, -1, "Schlagworte / Stichworte", 2350, 3615, 4550},
    {14, 17, -1, "Signatur", 6975, 3615, 2130},
    {16, 21, -1, "Sprache", 75, 4275, 1800},
    {17, 25, -1, "Größe / Gewicht", 1950, 4275, 1900},
    {18, 27, -1, "Seiten", 3925, 4275, 1200},
    {19, 26, -1, "Umschlag", 5200, 4275, 3905},
    {21, 29, -1, "Frei 1", 75, 4940, 2800},
    {22, 30, -1, "Frei 2", 2950, 4940, 2800},
};

// Only the WindowText role is replaced in a copy of the label's palette, so the other colours stay
// as they were.
QLabel* makeLabel(QWidget* parent, const QString& caption, const QColor& colour = kText) {
    auto* l = new QLabel(caption, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// Read-only stops typing, but setText from code still works, which is how the record's values and
// setHolder get in.
QLineEdit* makeBox(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QFrame* makeFrame(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

// The object name is a key, not decoration: CatalogueBinding finds the panes bound to columns with
// findChild by this name, so renaming one here breaks its binding.
richtext::RichTextBox* makePane(QWidget* parent, const char* name) {
    auto* t = new richtext::RichTextBox(parent);
    t->setObjectName(name);
    return t;
}

} // namespace

// Creates the widgets and gives most of them their first place. It needs m_client and must run
// before CatalogueBinding is constructed, whose constructor uses MSFlexGrid1, the Text boxes, the
// holders and the named panes. Each widget gets a parent, so Qt deletes it along with the window.
// Creation order matters too, because a later sibling is drawn in front of an earlier one.
void Buchbox::buildControls() {
    QWidget* client = m_client;

    // Record fields.
    fraTextfelder = makeFrame(client, "fraTextfelder");
    fraBuch = makeFrame(client, "fraBuch");
    fraMultimedia = makeFrame(client, "fraMultimedia");
    fraMultimedia->hide();
    fraTextButton = makeFrame(client, "fraTextButton");
    fraTextButton->hide();

    // The position in the table is the label's index in Bez, so entries must not be moved or
    // removed: kFields and the placing code below address labels by these numbers. The texts hold
    // umlauts in UTF-8, hence fromUtf8 in the loop.
    static const char* const kBezDesign[35] = {"Bez(0)",
                                               "Bez(1)",
                                               "Preis",
                                               "Bez(3)",
                                               "Bez(4)",
                                               "Verlag",
                                               "Einkauf",
                                               "Rubrik",
                                               "Ausgabedatum",
                                               "Inventar-Nr.",
                                               "Anzahl",
                                               "Band-Nr.",
                                               "Auflage",
                                               "",
                                               "0 externe Bilder",
                                               "Standort",
                                               "Schlagworte / Stichworte",
                                               "Signatur",
                                               "Bez(18)",
                                               "eBook 0",
                                               "Hörbuch und Multimedia 0",
                                               "Sprache",
                                               "Bez22",
                                               "Note",
                                               "Bewertung 0",
                                               "Größe / Gewicht",
                                               "Umschlag",
                                               "Seiten",
                                               "Bez(28)",
                                               "Frei 1",
                                               "Frei 2",
                                               "user1",
                                               "user2",
                                               "QR-Code",
                                               "Barcode"};
    for (int k = 0; k < 35; ++k) {
        Bez[k] = makeLabel(fraTextfelder, QString::fromUtf8(kBezDesign[k]));
        Bez[k]->setObjectName(QStringLiteral("Bez%1").arg(k));
    }
    // No row of kFields names these labels and nothing below places them. Left visible, they would
    // stand at the frame's top left corner.
    for (int k : {0, 1, 3, 13, 18, 28})
        Bez[k]->hide();
    // palette() gives a const reference, so the lambda changes a copy and hands it back for the
    // label.
    Bez[31]->setPalette([&] {
        QPalette p = Bez[31]->palette();
        p.setColor(QPalette::WindowText, platform::vbColor(0xD8BF9E));
        return p;
    }());
    Bez[32]->setPalette(Bez[31]->palette());
    // Bez(4) and Bez(22) stand below the record view, under the grid.
    Bez[4]->setParent(client);
    Bez[22]->setParent(client);
    // Placed only after setParent, which moves a widget to (0, 0) of its new parent. The numbers
    // now count from the client area, not from the record frame.
    placeTwips(Bez[4], 1050, 9600, 1500, 240);
    placeTwips(Bez[22], 2700, 9600, 1500, 240);
    // The grid covers them; shown, they would stand in front of its rows.
    Bez[4]->hide();
    Bez[22]->hide();

    // The count 23 must agree with kFields, which has one row for each index from 0 to 22, and
    // with the loop in CatalogueBinding that ties Text(i) to a column.
    for (int i = 0; i < 23; ++i) {
        Text[i] = makeBox(fraTextfelder);
        Text[i]->setObjectName(QStringLiteral("Text%1").arg(i));
        // The window sees the box's events before the box does, in its eventFilter.
        Text[i]->installEventFilter(this);
    }
    // The label takes the box's left edge and width and ends where the box begins. For "Titel" the
    // box starts at 1635 and its label at 1395, which leaves 45 twips below the "Autor" box ending
    // at 975 + 375 = 1350.
    for (const FieldPlace& f : kFields) {
        placeTwips(Text[f.index], f.left, f.top, f.width, 375);
        QLabel* label = nullptr;
        if (f.web >= 0) {
            // The link labels are created only here, so an index in BezWeb has a label only if
            // some row of kFields names it.
            label = BezWeb[f.web] = makeLabel(fraTextfelder, f.caption, platform::vbColor(0xC00000));
            label->setObjectName(QStringLiteral("BezWeb%1").arg(f.web));
        } else {
            label = Bez[f.bez];
        }
        placeTwips(label, f.left, f.top - 240, f.width, 240);
    }
    // Bez(31) and Bez(32) share the line of the "Frei 1" and "Frei 2" captions, as 4940 - 240 =
    // 4700. They lie over the right part of those wider labels and stay readable because they were
    // created later and so stand in front.
    placeTwips(Bez[31], 1200, 4700, 1000, 240);
    placeTwips(Bez[32], 4075, 4700, 1000, 240);

    // eBook and media lists along the top of the frame.
    Bez[19]->setGeometry(twipsToPixels(QRect(75, 60, 4400, 240)));
    Bez[20]->setGeometry(twipsToPixels(QRect(4650, 60, 4400, 240)));
    cboEbook = new QComboBox(fraTextfelder);
    cboEbook->setObjectName("cboEbook");
    txtKurzEbook = makeBox(fraTextfelder);
    cboMultimedia = new QComboBox(fraTextfelder);
    cboMultimedia->setObjectName("cboMultimedia");
    txtKurzMultimedia = makeBox(fraTextfelder);
    // Each list and its short text leave a gap of 50 twips: 75 + 2200 = 2275, and the text starts
    // at 2325. The row ends at 675, just above the first field captions at 975 - 240 = 735.
    placeTwips(cboEbook, 75, 300, 2200, 375);
    placeTwips(txtKurzEbook, 2325, 300, 2150, 375);
    placeTwips(cboMultimedia, 4650, 300, 2200, 375);
    placeTwips(txtKurzMultimedia, 6900, 300, 2205, 375);

    // Hidden holders of the bound columns the view derives its state from.
    txtBildpfad = makeBox(fraTextfelder);
    txtEbook = makeBox(fraTextfelder);
    txtMultimediaPfad = makeBox(fraTextfelder);
    txtBewertungNoten = makeBox(fraTextfelder);
    txtBewertungStimmen = makeBox(fraTextfelder);
    // The holders are real line edits although nobody sees them, so the binding can fill them in
    // the same way as the visible boxes. They need no place.
    for (QLineEdit* h : {txtBildpfad, txtEbook, txtMultimediaPfad, txtBewertungNoten, txtBewertungStimmen})
        h->hide();
    txtBildpfad->setObjectName("txtBildpfad");

    rtfQRcode = makePane(fraTextfelder, "rtfQRcode");
    rtfBarcode = makePane(fraTextfelder, "rtfBarcode");
    placeTwips(rtfQRcode, 5910, 5140, 930, 930);
    placeTwips(rtfBarcode, 6900, 5140, 2145, 930);
    // These two captions are missing from kFields, so they are placed by hand. They end at 4900 +
    // 240 = 5140, where the panes begin.
    placeTwips(Bez[33], 5910, 4900, 930, 240);
    placeTwips(Bez[34], 6900, 4900, 2145, 240);
    rtfLinks = makePane(fraTextfelder, "rtfLinks");
    placeTwips(rtfLinks, 75, 5580, 5760, 490); // below its caption, which stands below "Frei 1"

    // ISBN validity icons, one pair beside each number.
    for (int k = 0; k < 4; ++k) {
        // k 0 and 1 stand beside the ISBN-10 box, k 2 and 3 beside the ISBN-13 box, with the tick
        // at the even index and the cross at the odd one. So k = 3 is the cross at top 1660. Both
        // marks of a pair have the same rectangle, so code that shows one has to hide the other.
        // The boxes end at 6655 + 2150 = 8805, which leaves 45 twips before the marks.
        auto* icon = new QLabel(fraTextfelder);
        icon->setObjectName(QStringLiteral("imgISBNcheck%1").arg(k));
        icon->setToolTip(QStringLiteral(" ISBN-Nr. prüfen "));
        const bool valid = (k % 2) == 0;
        icon->setText(valid ? QStringLiteral("✔") : QStringLiteral("✘"));
        QPalette p = icon->palette();
        p.setColor(QPalette::WindowText, valid ? QColor(0, 128, 0) : QColor(192, 0, 0));
        icon->setPalette(p);
        icon->setAlignment(Qt::AlignCenter);
        placeTwips(icon, 8850, k < 2 ? 1000 : 1660, 270, 330);
        imgISBNcheck[k] = icon;
    }

    // Cover, rating and cover list.
    Bez[24]->setParent(fraBuch);
    Bez[23]->setParent(fraBuch);
    Bez[14]->setParent(fraBuch);
    // From here on the three moved labels are placed in the coordinates of fraBuch, so this has to
    // follow the setParent calls.
    placeTwips(Bez[24], 75, 120, 2115, 240);
    pbrBewertung = new QProgressBar(fraBuch);
    // The range makes the bar's value a percentage, so a rating on another scale has to be
    // converted before it is set.
    pbrBewertung->setRange(0, 100);
    pbrBewertung->setValue(0);
    pbrBewertung->setTextVisible(false);
    placeTwips(pbrBewertung, 75, 375, 2115, 375);
    cboBewertungNoten = new QComboBox(fraBuch);
    cboBewertungNoten->setObjectName("cboBewertungNoten");
    placeTwips(cboBewertungNoten, 2250, 375, 735, 375);
    Bez[23]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(Bez[23], 75, 780, 2115, 270);
    placeTwips(Bez[14], 75, 1110, 2895, 270);
    Bild1 = new QLabel(fraBuch);
    Bild1->setObjectName("Bild1");
    Bild1->setToolTip(QStringLiteral(" vergrößern "));
    imgBildpfad = new QLabel(fraBuch);
    imgBildpfad->setObjectName("imgBildpfad");
    imgBildpfad->setToolTip(QStringLiteral(" Originalgröße anzeigen..."));
    // Both pictures fill the same rectangle, so only one should be visible at a time. imgBildpfad
    // was created later and would cover Bild1, which carries the cover stored in the record.
    // Scaled contents stretch a pixmap to the label's size without keeping its proportions. The
    // rectangle ends at 1425 + 4050 = 5475, where the check box begins.
    for (QLabel* img : {Bild1, imgBildpfad}) {
        img->setScaledContents(true);
        img->setFrameShape(QFrame::Box);
        img->installEventFilter(this);
        placeTwips(img, 75, 1425, 2895, 4050);
    }
    imgBildpfad->hide();
    chkBildpfad = new QCheckBox(fraBuch);
    chkBildpfad->setObjectName("chkBildpfad");
    chkBildpfad->setToolTip(QStringLiteral(" Umschalten Bild in- oder extern "));
    placeTwips(chkBildpfad, 75, 5475, 255, 240);
    txtKurzBild = makeBox(fraBuch);
    placeTwips(txtKurzBild, 375, 5490, 2595, 210); // below the cover, above the list
    cboBildpfad = new QComboBox(fraBuch);
    cboBildpfad->setObjectName("cboBildpfad");
    cboBildpfad->setEditable(true);
    placeTwips(cboBildpfad, 75, 5715, 2900, 375);

    picBuchGross = new QLabel(client);
    picBuchGross->setObjectName("picBuchGross");
    // A plain label lets its parent show through. Filling the background makes this one opaque, so
    // the controls beneath do not shine through around the enlarged cover.
    picBuchGross->setAutoFillBackground(true);
    QPalette bigPal = picBuchGross->palette();
    bigPal.setColor(QPalette::Window, kBack);
    picBuchGross->setPalette(bigPal);
    picBuchGross->installEventFilter(this);
    picBuchGross->hide();
    picPrint = new QLabel(client);
    picPrint->setObjectName("picPrint");
    placeTwips(picPrint, 0, 0, 1821, 2500);
    picPrint->hide();

    // Rich-text panes on their tab strip, tabs numbered from 1.
    tabTexte = new QWidget(client);
    tabTexte->setObjectName("tabTexte");
    tabTexteBar = new TextTabBar(tabTexte);
    tabTextePages = new QStackedWidget(tabTexte);
    rtfBuchtext = makePane(tabTextePages, "rtfBuchtext");
    RichText = makePane(tabTextePages, "RichText");
    rtfSonstiges = makePane(tabTextePages, "rtfSonstiges");
    rtfMarc21 = makePane(tabTextePages, "rtfMarc21");
    rtfRDF = makePane(tabTextePages, "rtfRDF");
    rtfBibframe = makePane(tabTextePages, "rtfBibframe");
    // The order here fixes the page numbers: the loop adds a tab and its page together, so index n
    // means the same text in the bar and in the stack. A pane that is only a child of the stack
    // would not be a page, hence addWidget although makePane has already set the parent.
    const std::pair<const char*, richtext::RichTextBox*> tabs[] = {
        {"Buchtext", rtfBuchtext}, {"Info", RichText}, {"Sonst.", rtfSonstiges},
        {"Marc", rtfMarc21},       {"RDF", rtfRDF},    {"Bibframe", rtfBibframe}};
    for (const auto& [caption, pane] : tabs) {
        tabTexteBar->addTab(QString::fromUtf8(caption));
        tabTextePages->addWidget(pane);
    }
    // Connecting after the loop loses nothing. The first tab and the first page become current by
    // themselves when they are added, so both sides already stand at index 0.
    connect(tabTexteBar, &QTabBar::currentChanged, tabTextePages, &QStackedWidget::setCurrentIndex);

    // Strip, navigation bar and button bar.
    lblNavbar = new QLabel(client);
    lblNavbar->setObjectName("lblNavbar");
    lblNavbar->setAutoFillBackground(true);
    QPalette navPal = lblNavbar->palette();
    navPal.setColor(QPalette::Window, kit::gradientBottomColor());
    lblNavbar->setPalette(navPal);
    lblNavbar->setText(QStringLiteral("     Blättern"));
    lblNavbar->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblNavbar->hide();
    // The pitch of 1425 leaves 30 twips between covers that are 1395 high. The strip starts at 375
    // to clear the two buttons above it, which are 360 high; cover 1 stands at 375 + 1425 = 1800.
    for (int k = 0; k < 17; ++k) {
        imgCover[k] = new QLabel(client);
        imgCover[k]->setObjectName(QStringLiteral("imgCover%1").arg(k));
        imgCover[k]->setScaledContents(true);
        imgCover[k]->setFrameShape(QFrame::Box);
        placeTwips(imgCover[k], 0, 375 + 1425 * k, 1005, 1395);
    }
    cmdCoverUp = new QPushButton(QStringLiteral("▲"), client);
    cmdCoverUp->setToolTip(QStringLiteral(" Cover up "));
    cmdCoverDown = new QPushButton(QStringLiteral("▼"), client);
    cmdCoverDown->setToolTip(QStringLiteral(" Cover down "));
    // Two buttons of 500 with a gap of 5 give the 1005 width of the covers below them.
    placeTwips(cmdCoverUp, 0, 0, 500, 360);
    placeTwips(cmdCoverDown, 505, 0, 500, 360);
    cmdMiniCover = new QPushButton(QStringLiteral("Minicover"), client);
    placeTwips(cmdMiniCover, 0, 150, 1005, 375);
    cmdMiniCover->hide();

    // The captions, tips and pictures are three tables read with the same index as cmdButton, so a
    // button added or moved must change in all three at the same place, and the loop count with
    // them.
    static const char* const kButtonCaption[11] = {"Refresh",   "Spalten", "Suchen", "MultiSuch",
                                                   "Internet",  "Hilfe",   "Folivo", "Übersetzen",
                                                   "Schreiben", "",        "Beenden"};
    static const char* const kButtonTip[11] = {" Aktualisieren ",
                                               " Spaltenbreite optimieren ",
                                               " Suchen ",
                                               " MultiSuchen ",
                                               " mark. Text als Link ausführen ",
                                               " Hilfe ",
                                               " Folivo-Pro aufrufen ",
                                               " DeepL Translate ",
                                               " DeepL Write ",
                                               " Exit ",
                                               " Exit "};
    static const CommandPicture kButtonPicture[11] = {
        CommandPicture::Refresh,     CommandPicture::Columns,   CommandPicture::Search,
        CommandPicture::MultiSearch, CommandPicture::WebLink,   CommandPicture::Help,
        CommandPicture::Program,     CommandPicture::Translate, CommandPicture::Write,
        CommandPicture::Exit,        CommandPicture::Exit};
    for (int i = 0; i < 11; ++i) {
        cmdButton[i] = new QToolButton(client);
        cmdButton[i]->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        // The caption goes into a dynamic property and not into the button's text, so the button
        // shows just its icon until other code reads the property and applies it.
        cmdButton[i]->setProperty("caption", QString::fromUtf8(kButtonCaption[i]));
        cmdButton[i]->setToolTip(QString::fromUtf8(kButtonTip[i]));
        // Button 9 is an empty filler.
        if (i != 9)
            cmdButton[i]->setIcon(QIcon(commandPicture(kButtonPicture[i])));
        cmdButton[i]->setIconSize(QSize(32, 32));
        cmdButton[i]->setAutoRaise(false);
    }

    // Letter row, search box and grid.
    chkTabelle = new QCheckBox(client);
    chkTabelle->setObjectName("chkTabelle");
    chkTabelle->setToolTip(QStringLiteral(" Für jeden Buchstaben A-Z, eine eigene Tabelle anzeigen "));
    for (int i = 0; i < 26; ++i) {
        // i runs from 0 for A to 25 for Z, so the index of a button is also the offset of its
        // letter.
        ButtonAlpabeth[i] = new QPushButton(QString(QChar('A' + i)), client);
        ButtonAlpabeth[i]->setObjectName(QStringLiteral("ButtonAlpabeth%1").arg(i));
    }
    txtSuchen = new QLineEdit(client);
    txtSuchen->setObjectName("txtSuchen");
    MSFlexGrid1 = new QTableView(client);
    MSFlexGrid1->setObjectName("MSFlexGrid1");
    // A click always marks one whole row, because a row stands for one book, and cells cannot be
    // edited in place.
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One default height for all rows saves measuring their contents. It works although the header
    // itself is hidden, since the view still takes its row heights from it.
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(platform::twipsToPixelsY(285));
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->horizontalHeader()->setDefaultSectionSize(platform::twipsToPixelsX(1000));
    // A caption wider than its column shows its beginning.
    MSFlexGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    for (QWidget* w : {static_cast<QWidget*>(fraTextfelder), static_cast<QWidget*>(fraBuch)})
        placeTwips(w, w == fraTextfelder ? design::fraTextfelder(555) : design::fraBuch(555));
    // Takes the same rectangle as fraTextfelder and, being created later, lies in front of it. It
    // covers the record fields as soon as it is shown.
    placeTwips(fraMultimedia, design::fraTextfelder(555));
    placeTwips(fraTextButton, 0, 555, 1005, 6135);
    // The enlarged cover was created before the tab strip, the covers and the grid, so it would
    // open behind them. A child added to the client area after this call would stand in front of
    // it again.
    picBuchGross->raise();
}

// buildMenuBar runs first because MenuBeenden has to exist before it can be connected. The
// following processEvents call handles events that ProgrammBeenden has left in the queue before
// the slot returns.
void Buchbox::buildMenus() {
    buildMenuBar(*this);
    connect(MenuBeenden, &QAction::triggered, this, [this] {
        ProgrammBeenden();
        QCoreApplication::processEvents();
    });
}

// A width of 0 marks the panel without a fixed size: staBar[1] is added with stretch 1 and takes
// whatever room the others leave, which suits the long file paths shown in it. Object names count
// from 1, so staBar[0] is named "staBar1".
void Buchbox::buildStatusBar() {
    static const int kWidth[5] = {4410, 0, 3528, 1411, 2117};
    for (int i = 0; i < 5; ++i) {
        staBar[i] = new QLabel(this);
        staBar[i]->setObjectName(QStringLiteral("staBar%1").arg(i + 1));
        staBar[i]->setFrameShape(QFrame::Panel);
        staBar[i]->setFrameShadow(QFrame::Sunken);
        if (kWidth[i] > 0)
            staBar[i]->setFixedWidth(platform::twipsToPixelsX(kWidth[i]));
    }
    statusBar()->setFixedHeight(platform::twipsToPixelsY(315));
    // The first two panels are ordinary widgets, which a temporary status message may cover. The
    // other three are permanent, so they stay at the right and remain visible during such a
    // message.
    statusBar()->addWidget(staBar[0]);
    statusBar()->addWidget(staBar[1], 1);
    for (int i = 2; i < 5; ++i)
        statusBar()->addPermanentWidget(staBar[i]);
    staBar[2]->setText(QStringLiteral("Datensätze: 0"));
}

} // namespace catalogue
