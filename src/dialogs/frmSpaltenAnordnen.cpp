/*
 * Sets up a dialog with two column lists, the hidden columns on the left and the visible ones in
 * their order on the right, and hands both lists and the four move buttons to a ColumnLists
 * object. The constructor ends with load(), which fills the lists from the stored catalogue
 * layout. Moving columns or choosing a preset goes through ColumnLists and writes no setting here;
 * cmdOK_Click is the step that stores the layout. The check box differs, because each toggle goes
 * straight into the shared ViewerState.
 */
#include "dialogs/frmSpaltenAnordnen.h"

#include "data/Schema.h"
#include "dialogs/ColumnLists.h"
#include "dialogs/DialogKit.h"
#include "dialogs/SortedList.h"
#include "kit/Gradient.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "kit/PrintHelpers.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "viewer/ColumnLayout.h"
#include "viewer/ViewerState.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

namespace dialogs {

frmSpaltenAnordnen::frmSpaltenAnordnen(viewer::ViewerState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    designDialog(this, QStringLiteral("frmSpaltenAnordnen"), QStringLiteral("Tabellenspalten anordnen"), 8460,
                 6720);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::defaultBackColor());
    pal.setColor(QPalette::WindowText, kit::defaultForeColor());
    setPalette(pal);
    new kit::GradientBackground(this, kit::gradientBottomColor(), kit::defaultBackColor());

    QWidget* fraLogo = makeBanner(this, QStringLiteral("Spalten anordnen"), 8460, 850, 240, 1200, 4000);
    // Both labels are looked up by object name inside the banner, so findChild gives null if no
    // label there carries that exact name.
    lblLogo = fraLogo->findChild<QLabel*>(QStringLiteral("lblLogo"));
    imgLogo = fraLogo->findChild<QLabel*>(QStringLiteral("imgLogo"));

    QFont listFont(QStringLiteral("Segoe UI"));
    listFont.setPointSizeF(9.75);
    lblBez[0] = new QLabel(QStringLiteral("nicht sichtbare Spalten"), this);
    placeTwips(lblBez[0], 150, 1000, 3200, 240);
    fitLabel(lblBez[0]);
    lstSpalten = new SortedList(this);
    lstSpalten->setObjectName(QStringLiteral("lstSpalten"));
    lstSpalten->setFont(listFont);
    placeTwips(lstSpalten, 150, 1260, 3200, 4080);

    const auto button = [this](const QString& caption, const char* name, QStyle::StandardPixmap icon) {
        return iconButton(this, caption, name, icon);
    };
    const ColumnMoveButtons move = makeColumnMoveButtons(this);
    cmdEinfuegen = move.einfuegen;
    cmdEntfernen = move.entfernen;
    // Index 0 is the "hoch" button and index 1 the "runter" button. The ColumnLists constructor
    // below receives them in the same order.
    cmdHochTief[0] = move.hoch;
    cmdHochTief[1] = move.runter;
    placeTwips(cmdEinfuegen, 3500, 1500, 1460, 450);
    placeTwips(cmdEntfernen, 3500, 2040, 1460, 450);
    placeTwips(cmdHochTief[0], 3500, 3840, 1460, 450);
    placeTwips(cmdHochTief[1], 3500, 4380, 1460, 450);

    lblBez[1] = new QLabel(QStringLiteral("Reihenfolge der sichtbaren Spalten"), this);
    placeTwips(lblBez[1], 5110, 1000, 3200, 240);
    fitLabel(lblBez[1]);
    lstTabelle = new QListWidget(this);
    lstTabelle->setObjectName(QStringLiteral("lstTabelle"));
    lstTabelle->setFont(listFont);
    placeTwips(lstTabelle, 5110, 1260, 3200, 4080);

    chkNotSort = new QCheckBox(QStringLiteral("Tabellenspalten nicht automatisch anordnen"), this);
    chkNotSort->setObjectName(QStringLiteral("chkNotSort"));
    chkNotSort->setToolTip(QStringLiteral(" Damit alle SQL-Befehle verwendbar sind "));
    placeTwips(chkNotSort, 150, 5480, 6000, 270);
    fitCheckBox(chkNotSort);

    cmdOK = button(QStringLiteral("&OK"), "cmdOK", QStyle::SP_DialogOkButton);
    cmdDefault = button(QStringLiteral("&Default"), "cmdDefault", QStyle::SP_DialogResetButton);
    cmdStandard = button(QStringLiteral("&Alle"), "cmdStandard", QStyle::SP_DialogYesToAllButton);
    cmdExit = button(QStringLiteral("Abbrechen"), "cmdExit", QStyle::SP_DialogCancelButton);
    cmdHilfe = button(QStringLiteral("&Hilfe"), "cmdHilfe", QStyle::SP_DialogHelpButton);
    // Five buttons of 1530 twips at a step of 1640 leave gaps of 110. The last one starts at 150 +
    // 4 * 1640 = 6710 and ends at 8240, inside the width of 8460; a sixth would not fit.
    int left = 150;
    for (QPushButton* b : {cmdOK, cmdDefault, cmdStandard, cmdExit, cmdHilfe}) {
        placeTwips(b, left, 5940, 1530, 450);
        left += 1640;
    }

    // Neighbours in this array are chained pair by pair, so its order is the keyboard order. All
    // controls must exist by now.
    QWidget* order[] = {lstSpalten, cmdEinfuegen, cmdEntfernen, cmdHochTief[0], cmdHochTief[1], lstTabelle,
                        chkNotSort, cmdOK,        cmdDefault,   cmdStandard,    cmdExit,        cmdHilfe};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Needs both lists and the four buttons already built, and must itself come before load(),
    // which fills the lists through m_lists.
    m_lists = new ColumnLists(lstSpalten, lstTabelle, cmdEinfuegen, cmdEntfernen, cmdHochTief[0],
                              cmdHochTief[1], this);
    connect(cmdStandard, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdStandard_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdDefault_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHilfe, &QPushButton::clicked, this,
            [this] { kit::HilfeAnzeigen(QStringLiteral("spaltenanordnen.htm"), this); });
    // Connected before load() on purpose of order: a stored 1 ticks the box there and so reaches
    // the state through this handler. A stored 0 leaves the fresh box unticked, toggled is not
    // emitted and the flag keeps its value.
    connect(chkNotSort, &QCheckBox::toggled, this, [this](bool on) { m_state.TabelleNichtSortieren = on; });

    load();
}

// The right list copies the font of the left one, so both show their rows alike.
void frmSpaltenAnordnen::RegistryLesen() {
    lstSpalten->setFont(programFont(lstSpalten->font(), QStringLiteral("10")));
    lstTabelle->setFont(lstSpalten->font());
}

void frmSpaltenAnordnen::load() {
    RegistryLesen();
    platform::SettingsStore settings = viewerSettings();
    m_lists->load(viewer::ColumnLayout::catalogue(settings).entries());
    int notSort = 0;
    // Only the number 1 ticks the box, any other number unticks it. When storedInt returns false
    // the box stays as it is.
    if (viewer::storedInt(settings.read(QStringLiteral("TableNotSort"), QStringLiteral("0")), &notSort))
        chkNotSort->setChecked(notSort == 1);
}

QStringList frmSpaltenAnordnen::shownColumns() const {
    return m_lists->shownColumns();
}

QStringList frmSpaltenAnordnen::hiddenColumns() const {
    return m_lists->hiddenColumns();
}

void frmSpaltenAnordnen::cmdEinfuegen_Click() {
    m_lists->einfuegen();
}

void frmSpaltenAnordnen::cmdEntfernen_Click() {
    m_lists->entfernen();
}

void frmSpaltenAnordnen::cmdHochTief_Click(int index) {
    m_lists->hochTief(index);
}

void frmSpaltenAnordnen::cmdStandard_Click() {
    // Every column of the schema goes into the first list and the second stays empty, so no column
    // is left hidden.
    m_lists->set(data::BuchSpalten(), {});
}

void frmSpaltenAnordnen::cmdDefault_Click() {
    // The first list holds the 23 visible columns in display order, the second the 14 hidden ones,
    // and no name is in both. The names are fixed here, so a new schema column does not join this
    // preset by itself, unlike in cmdStandard_Click.
    m_lists->set({"Anzahl",       "Autor",  "Titel",    "Verlag",   "ISBN",     "ISBN13",
                  "Noten",        "Datum",  "Preis",    "Standort", "Rubrik",   "Stichworte",
                  "Ausgabedatum", "BandNr", "Auflage",  "Inventar", "Signatur", "Masse",
                  "Sprache",      "Seiten", "Umschlag", "User1",    "User2"},
                 {"Bildpfad", "Buchtext", "eBook", "Info", "Multimedia", "Stimmen", "DNB", "Barcode",
                  "QRcode", "Marc21", "Sonstiges", "InternetLinks", "RDF", "Bibframe"});
}

void frmSpaltenAnordnen::cmdOK_Click() {
    platform::SettingsStore settings = viewerSettings();
    {
        // The inner block limits the life of the batch: the layout and TableNotSort are written
        // while it exists, and it ends before the dialog closes.
        platform::SettingsStore::Batch batch;
        viewer::ColumnLayout layout = viewer::ColumnLayout::catalogue(settings);
        layout.write(shownColumns(), hiddenColumns());
        settings.write(QStringLiteral("TableNotSort"),
                       chkNotSort->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The flag follows the box that was stored, also when a cancelled tick left it set.
    m_state.TabelleNichtSortieren = chkNotSort->isChecked();
    // Comes last because the main window applies the stored layout once the dialog has closed, so
    // the settings and the flag have to be complete by then.
    accept();
}

} // namespace dialogs
