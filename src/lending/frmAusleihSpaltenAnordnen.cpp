/*
 * Lets the user sort the lending columns into a hidden and a shown list and stores the result. The
 * constructor builds the controls, hands both lists and the four move buttons to ColumnLists, and
 * only then loads the stored layout into them. cmdAlle_Click() and cmdStandard_Click() both go
 * through preset(), which ends in cmdOK_Click(), the one place here that writes the settings. The
 * check box also acts on the shared viewer state at once, so cancelling does not undo it.
 */
#include "lending/frmAusleihSpaltenAnordnen.h"

#include "data/Schema.h"
#include "dialogs/ColumnLists.h"
#include "dialogs/DialogKit.h"
#include "dialogs/SortedList.h"
#include "kit/Gradient.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "viewer/ColumnLayout.h"
#include "viewer/ViewerState.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace lending {

using dialogs::placeTwips;

frmAusleihSpaltenAnordnen::frmAusleihSpaltenAnordnen(viewer::ViewerState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    dialogs::designDialog(this, QStringLiteral("frmAusleihSpaltenAnordnen"),
                          QStringLiteral("Tabellenspalten anordnen"), 7380, 7245);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::defaultBackColor());
    pal.setColor(QPalette::WindowText, kit::defaultForeColor());
    setPalette(pal);
    new kit::GradientBackground(this, kit::gradientBottomColor(), kit::defaultBackColor());

    QWidget* fraLogo =
        dialogs::makeBanner(this, QStringLiteral("Spalten anordnen"), 7395, 850, 240, 2325, 2850);
    // The banner creates these labels itself, so they are found by object name; renaming them
    // there would leave null pointers here.
    lblLogo = fraLogo->findChild<QLabel*>(QStringLiteral("lblLogo"));
    imgLogo = fraLogo->findChild<QLabel*>(QStringLiteral("imgLogo"));

    lblBez[0] = new QLabel(QStringLiteral("nicht sichtbare Spalten"), this);
    placeTwips(lblBez[0], 225, 1095, 1800, 225);
    dialogs::fitLabel(lblBez[0]);
    lstSpalten = new dialogs::SortedList(this);
    lstSpalten->setObjectName(QStringLiteral("lstSpalten"));
    placeTwips(lstSpalten, 150, 1350, 2715, 4530);

    const auto button = [this](const QString& caption, const char* name, QStyle::StandardPixmap icon) {
        return dialogs::iconButton(this, caption, name, icon);
    };
    const dialogs::ColumnMoveButtons move = dialogs::makeColumnMoveButtons(this);
    cmdEinfuegen = move.einfuegen;
    cmdEntfernen = move.entfernen;
    cmdHochTief[0] = move.hoch;
    cmdHochTief[1] = move.runter;
    placeTwips(cmdEinfuegen, 3075, 1725, 1215, 360);
    placeTwips(cmdEntfernen, 3075, 2250, 1215, 360);
    placeTwips(cmdHochTief[0], 3075, 3600, 1215, 360);
    placeTwips(cmdHochTief[1], 3075, 4125, 1215, 360);

    lblBez[1] = new QLabel(QStringLiteral("Reihenfolge der sichtbaren Spalten"), this);
    placeTwips(lblBez[1], 4500, 1095, 2745, 225);
    dialogs::fitLabel(lblBez[1]);
    lstTabelle = new QListWidget(this);
    lstTabelle->setObjectName(QStringLiteral("lstTabelle"));
    placeTwips(lstTabelle, 4500, 1350, 2715, 4545);

    chkNotSort = new QCheckBox(QStringLiteral("Tabellenspalten nicht automatisch anordnen"), this);
    chkNotSort->setObjectName(QStringLiteral("chkNotSort"));
    chkNotSort->setToolTip(QStringLiteral(" Damit alle SQL-Befehle verwendbar sind "));
    placeTwips(chkNotSort, 1980, 6150, 4065, 240);
    dialogs::fitCheckBox(chkNotSort);

    cmdOK = button(QStringLiteral("&OK"), "cmdOK", QStyle::SP_DialogOkButton);
    cmdStandard = button(QStringLiteral("&Standard"), "cmdStandard", QStyle::SP_DialogResetButton);
    cmdAlle = button(QStringLiteral("Alle"), "cmdAlle", QStyle::SP_DialogYesToAllButton);
    cmdExit = button(QStringLiteral("&Abbrechen"), "cmdExit", QStyle::SP_DialogCancelButton);
    cmdHilfe = button(QStringLiteral("&Hilfe"), "cmdHilfe", QStyle::SP_DialogHelpButton);
    placeTwips(cmdOK, 165, 6675, 1125, 360);
    placeTwips(cmdStandard, 1586, 6675, 1200, 360);
    placeTwips(cmdAlle, 3082, 6675, 990, 360);
    placeTwips(cmdExit, 4368, 6675, 1350, 360);
    placeTwips(cmdHilfe, 6015, 6675, 1125, 360);

    QWidget* order[] = {lstSpalten, cmdEinfuegen, cmdEntfernen, cmdHochTief[0], cmdHochTief[1], lstTabelle,
                        chkNotSort, cmdOK,        cmdStandard,  cmdAlle,        cmdExit,        cmdHilfe};
    // Qt builds the chain pair by pair, so the pairs must run from first to last; another order
    // would break up links already set.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Needs the two lists and four buttons finished; preset(), shownColumns() and hiddenColumns()
    // all work through this object.
    m_lists = new dialogs::ColumnLists(lstSpalten, lstTabelle, cmdEinfuegen, cmdEntfernen, cmdHochTief[0],
                                       cmdHochTief[1], this);
    connect(cmdAlle, &QPushButton::clicked, this, &frmAusleihSpaltenAnordnen::cmdAlle_Click);
    connect(cmdStandard, &QPushButton::clicked, this, &frmAusleihSpaltenAnordnen::cmdStandard_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAusleihSpaltenAnordnen::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHilfe, &QPushButton::clicked, this,
            [this] { kit::HilfeAnzeigen(QStringLiteral("spaltenanordnen.htm"), this); });
    // The flag follows the box at once, whatever closes the dialog later.
    connect(chkNotSort, &QCheckBox::toggled, this,
            [this](bool on) { m_state.AusleihTabelleNichtSortieren = on; });

    RegistryLesen();
    platform::SettingsStore settings = dialogs::viewerSettings();
    m_lists->load(viewer::ColumnLayout::lending(settings).entries());
    // The handler is already connected, so checking the box here also sets
    // AusleihTabelleNichtSortieren. Only a stored 1 checks it; with 0 the new box stays unchecked,
    // toggled is not emitted and the flag keeps its value.
    int notSort = 0;
    if (viewer::storedInt(settings.read(QStringLiteral("AusleihTableNotSort"), QStringLiteral("0")),
                          &notSort))
        chkNotSort->setChecked(notSort == 1);
}

void frmAusleihSpaltenAnordnen::RegistryLesen() {
    lstSpalten->setFont(dialogs::programFont(lstSpalten->font(), QStringLiteral("10")));
    // Copied after lstSpalten has its new font, so both lists look the same.
    lstTabelle->setFont(lstSpalten->font());
}

QStringList frmAusleihSpaltenAnordnen::shownColumns() const {
    return m_lists->shownColumns();
}

QStringList frmAusleihSpaltenAnordnen::hiddenColumns() const {
    return m_lists->hiddenColumns();
}

// Puts the columns of order in the shown list and empties the hidden one, then stores and closes
// as OK does. The present state of chkNotSort is stored along with it, and Abbrechen can no longer
// take the preset back.
void frmAusleihSpaltenAnordnen::preset(const QStringList& order, const QString& notice) {
    m_lists->set(order, {});
    kit::MsgVemo(this, notice, 1, 0, QStringLiteral("Hinweis"), 1, kit::defaultBackColor(),
                 kit::defaultForeColor());
    cmdOK_Click();
}

void frmAusleihSpaltenAnordnen::cmdAlle_Click() {
    preset(data::AusleihSpalten(), QStringLiteral("Alle Spalten hergestellt"));
}

void frmAusleihSpaltenAnordnen::cmdStandard_Click() {
    QStringList order = data::AusleihSpalten();
    // ISBN13 is taken out first so that it appears once and the position of ISBN is counted
    // without it. An order of ISBN, Titel, ISBN13 would become ISBN, ISBN13, Titel. Without ISBN,
    // indexOf gives -1 and ISBN13 would go to the front.
    order.removeAll(QStringLiteral("ISBN13"));
    order.insert(order.indexOf(QStringLiteral("ISBN")) + 1, QStringLiteral("ISBN13"));
    preset(order, QStringLiteral("Standardeinstellung hergestellt"));
}

void frmAusleihSpaltenAnordnen::cmdOK_Click() {
    platform::SettingsStore settings = dialogs::viewerSettings();
    {
        // Joins the layout keys and the check box setting in one batch. The block ends it before
        // accept(), so it is no longer open when code waiting for the dialog carries on.
        platform::SettingsStore::Batch batch;
        viewer::ColumnLayout::lending(settings).write(shownColumns(), hiddenColumns());
        settings.write(QStringLiteral("AusleihTableNotSort"),
                       chkNotSort->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    accept();
}

} // namespace lending
