#include "dialogs/frmSpaltenAnordnen.h"

#include "data/Schema.h"
#include "dialogs/DialogKit.h"
#include "dialogs/SortedList.h"
#include "kit/Gradient.h"
#include "kit/Helpers.h"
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

namespace {

// The selected entry, -1 when none: a list shows at most one.
int selectedRow(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

// Removing the selected entry leaves the list without a selection, as the old list box did.
void removeRow(QListWidget* list, int row) {
    const QSignalBlocker block(list);
    delete list->takeItem(row);
    list->setCurrentRow(-1);
    list->clearSelection();
}

void selectRow(QListWidget* list, int row) {
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

} // namespace

frmSpaltenAnordnen::frmSpaltenAnordnen(viewer::ViewerState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("frmSpaltenAnordnen"));
    setWindowTitle(QStringLiteral("Tabellenspalten anordnen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setFixedSize(platform::twipsToPixelsX(8460), platform::twipsToPixelsY(6720));
    QFont design(QStringLiteral("Segoe UI"));
    design.setPointSize(9);
    setFont(design);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::vbColor(0xF4EAE3));
    pal.setColor(QPalette::WindowText, platform::vbColor(0x352300));
    setPalette(pal);
    new kit::GradientBackground(this, platform::vbColor(0xDEC9AD), platform::vbColor(0xF4EAE3));

    QWidget* fraLogo = makeBanner(this, QStringLiteral("Spalten anordnen"), 8460, 850, 240, 1200, 4000);
    lblLogo = fraLogo->findChild<QLabel*>(QStringLiteral("lblLogo"));
    imgLogo = fraLogo->findChild<QLabel*>(QStringLiteral("imgLogo"));

    QFont listFont(QStringLiteral("Segoe UI"));
    listFont.setPointSizeF(9.75);
    lblBez[0] = new QLabel(QStringLiteral("nicht sichtbare Spalten"), this);
    placeTwips(lblBez[0], 150, 1000, 3200, 240);
    lstSpalten = new SortedList(this);
    lstSpalten->setObjectName(QStringLiteral("lstSpalten"));
    lstSpalten->setFont(listFont);
    placeTwips(lstSpalten, 150, 1260, 3200, 4080);

    auto button = [this](const QString& caption, const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(style()->standardIcon(icon), caption, this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdEinfuegen = button(QStringLiteral("ein&fügen"), "cmdEinfügen", QStyle::SP_ArrowRight);
    cmdEntfernen = button(QStringLiteral("&entfernen"), "cmdEntfernen", QStyle::SP_ArrowLeft);
    cmdHochTief[0] = button(QStringLiteral("h&och"), "cmdHochTief0", QStyle::SP_ArrowUp);
    cmdHochTief[1] = button(QStringLiteral("&runter"), "cmdHochTief1", QStyle::SP_ArrowDown);
    placeTwips(cmdEinfuegen, 3500, 1500, 1460, 450);
    placeTwips(cmdEntfernen, 3500, 2040, 1460, 450);
    placeTwips(cmdHochTief[0], 3500, 3840, 1460, 450);
    placeTwips(cmdHochTief[1], 3500, 4380, 1460, 450);

    lblBez[1] = new QLabel(QStringLiteral("Reihenfolge der sichtbaren Spalten"), this);
    placeTwips(lblBez[1], 5110, 1000, 3200, 240);
    lstTabelle = new QListWidget(this);
    lstTabelle->setObjectName(QStringLiteral("lstTabelle"));
    lstTabelle->setFont(listFont);
    placeTwips(lstTabelle, 5110, 1260, 3200, 4080);
    for (QListWidget* list : {static_cast<QListWidget*>(lstSpalten), lstTabelle})
        list->setSelectionMode(QAbstractItemView::SingleSelection);

    chkNotSort = new QCheckBox(QStringLiteral("Tabellenspalten nicht automatisch anordnen"), this);
    chkNotSort->setObjectName(QStringLiteral("chkNotSort"));
    chkNotSort->setToolTip(QStringLiteral(" Damit alle SQL-Befehle verwendbar sind "));
    placeTwips(chkNotSort, 150, 5480, 6000, 270);

    cmdOK = button(QStringLiteral("&OK"), "cmdOK", QStyle::SP_DialogOkButton);
    cmdDefault = button(QStringLiteral("&Default"), "cmdDefault", QStyle::SP_DialogResetButton);
    cmdStandard = button(QStringLiteral("&Alle"), "cmdStandard", QStyle::SP_DialogYesToAllButton);
    cmdExit = button(QStringLiteral("Abbrechen"), "cmdExit", QStyle::SP_DialogCancelButton);
    cmdHilfe = button(QStringLiteral("&Hilfe"), "cmdHilfe", QStyle::SP_DialogHelpButton);
    int left = 150;
    for (QPushButton* b : {cmdOK, cmdDefault, cmdStandard, cmdExit, cmdHilfe}) {
        placeTwips(b, left, 5940, 1530, 450);
        left += 1640;
    }

    QWidget* order[] = {lstSpalten, cmdEinfuegen, cmdEntfernen, cmdHochTief[0], cmdHochTief[1], lstTabelle,
                        chkNotSort, cmdOK,        cmdDefault,   cmdStandard,    cmdExit,        cmdHilfe};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmdEinfuegen, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdEinfuegen_Click);
    connect(cmdEntfernen, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdEntfernen_Click);
    connect(cmdHochTief[0], &QPushButton::clicked, this, [this] { cmdHochTief_Click(0); });
    connect(cmdHochTief[1], &QPushButton::clicked, this, [this] { cmdHochTief_Click(1); });
    connect(cmdStandard, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdStandard_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdDefault_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSpaltenAnordnen::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHilfe, &QPushButton::clicked, this,
            [this] { kit::HilfeAnzeigen(QStringLiteral("spaltenanordnen.htm"), this); });
    // A selection in the shown list allows moving it; one in the hidden list does not.
    auto onShown = [this] {
        if (selectedRow(lstTabelle) >= 0)
            enableOrderButtons(true);
    };
    auto onHidden = [this] {
        if (selectedRow(lstSpalten) >= 0)
            enableOrderButtons(false);
    };
    connect(lstTabelle, &QListWidget::itemSelectionChanged, this, onShown);
    connect(lstTabelle, &QListWidget::itemClicked, this, onShown);
    connect(lstSpalten, &QListWidget::itemSelectionChanged, this, onHidden);
    connect(lstSpalten, &QListWidget::itemClicked, this, onHidden);
    connect(chkNotSort, &QCheckBox::toggled, this, [this](bool on) { m_state.TabelleNichtSortieren = on; });

    load();
}

void frmSpaltenAnordnen::RegistryLesen() {
    lstSpalten->setFont(programFont(lstSpalten->font(), QStringLiteral("10")));
    lstTabelle->setFont(lstSpalten->font());
}

void frmSpaltenAnordnen::load() {
    RegistryLesen();
    platform::SettingsStore settings = viewerSettings();
    const viewer::ColumnLayout layout = viewer::ColumnLayout::catalogue(settings);
    QStringList hidden;
    for (const QString& value : layout.entries()) {
        if (viewer::ColumnLayout::shownOf(value) == viewer::ColumnLayout::Shown::No)
            hidden << viewer::ColumnLayout::nameOf(value);
        else
            lstTabelle->addItem(viewer::ColumnLayout::nameOf(value));
    }
    lstSpalten->addAllSorted(hidden);
    int notSort = 0;
    if (viewer::storedInt(settings.read(QStringLiteral("TableNotSort"), QStringLiteral("0")), &notSort))
        chkNotSort->setChecked(notSort == 1);
    lstTabelle->setCurrentRow(-1);
    lstSpalten->setCurrentRow(-1);
    lstTabelle->clearSelection();
    lstSpalten->clearSelection();
    enableOrderButtons(false);
}

void frmSpaltenAnordnen::enableOrderButtons(bool on) {
    cmdHochTief[0]->setEnabled(on);
    cmdHochTief[1]->setEnabled(on);
}

QStringList frmSpaltenAnordnen::shownColumns() const {
    QStringList out;
    for (int i = 0; i < lstTabelle->count(); ++i)
        out << lstTabelle->item(i)->text();
    return out;
}

QStringList frmSpaltenAnordnen::hiddenColumns() const {
    return lstSpalten->texts();
}

void frmSpaltenAnordnen::cmdEinfuegen_Click() {
    const int row = selectedRow(lstSpalten);
    if (row < 0)
        return;
    const QString name = lstSpalten->item(row)->text();
    if (!kit::ComboTextSetzen(lstTabelle, name))
        lstTabelle->addItem(name);
    removeRow(lstSpalten, row);
    if (lstSpalten->count() > 0)
        selectRow(lstSpalten, 0);
}

void frmSpaltenAnordnen::cmdEntfernen_Click() {
    const int row = selectedRow(lstTabelle);
    if (row < 0)
        return;
    const QString name = lstTabelle->item(row)->text();
    if (!kit::ComboTextSetzen(lstSpalten, name))
        lstSpalten->addSorted(name);
    removeRow(lstTabelle, row);
    if (lstTabelle->count() > 0)
        selectRow(lstTabelle, 0);
}

void frmSpaltenAnordnen::cmdHochTief_Click(int index) {
    const int i = selectedRow(lstTabelle);
    const int c = lstTabelle->count();
    const int to = index == 0 ? i - 1 : i + 1;
    if (i < 0 || to < 0 || to >= c)
        return;
    QListWidgetItem* item = lstTabelle->takeItem(i);
    lstTabelle->insertItem(to, item);
    selectRow(lstTabelle, to);
}

void frmSpaltenAnordnen::cmdStandard_Click() {
    lstSpalten->clear();
    lstTabelle->clear();
    lstTabelle->addItems(data::BuchSpalten());
}

void frmSpaltenAnordnen::cmdDefault_Click() {
    lstSpalten->clear();
    lstTabelle->clear();
    lstSpalten->addAllSorted({"Bildpfad", "Buchtext", "eBook", "Info", "Multimedia", "Stimmen", "DNB",
                              "Barcode", "QRcode", "Marc21", "Sonstiges", "InternetLinks", "RDF",
                              "Bibframe"});
    lstTabelle->addItems({"Anzahl",       "Autor",  "Titel",    "Verlag",   "ISBN",     "ISBN13",
                          "Noten",        "Datum",  "Preis",    "Standort", "Rubrik",   "Stichworte",
                          "Ausgabedatum", "BandNr", "Auflage",  "Inventar", "Signatur", "Masse",
                          "Sprache",      "Seiten", "Umschlag", "User1",    "User2"});
}

void frmSpaltenAnordnen::cmdOK_Click() {
    platform::SettingsStore settings = viewerSettings();
    {
        platform::SettingsStore::Batch batch;
        viewer::ColumnLayout layout = viewer::ColumnLayout::catalogue(settings);
        layout.write(shownColumns(), hiddenColumns());
        settings.write(QStringLiteral("TableNotSort"),
                       chkNotSort->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The flag follows the box that was stored, also when a cancelled tick left it set.
    m_state.TabelleNichtSortieren = chkNotSort->isChecked();
    accept();
}

} // namespace dialogs
