/*
 * Builds the icon labels of the main window and routes button and icon clicks to the menu actions
 * of the same name. A click becomes an action name through a table and dispatch triggers that
 * action, so buttons, icons and menu share one handler. The constructor also creates the helper
 * objects for statistics, covers, media, labels, inventory numbers, programs and web commands.
 * Some menu entries, such as help, program info, the data folder and the program font, are handled
 * here directly. The window's buttons, frame and menu actions must exist before this object is
 * built.
 */
#include "catalogue/CommandSurface.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CommandPictures.h"
#include "catalogue/CoverStrip.h"
#include "catalogue/EbookMedia.h"
#include "catalogue/FieldLabels.h"
#include "catalogue/InventoryNumbers.h"
#include "catalogue/StartedPrograms.h"
#include "catalogue/TableStatistics.h"
#include "catalogue/Tipbox.h"
#include "catalogue/TwipsGeometry.h"
#include "catalogue/WebCommands.h"
#include "catalogue/frmInfo.h"

#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "kit/Placement.h"
#include "platform/CommonDialogs.h"
#include "platform/Shell.h"
#include "platform/VbRuntime.h"
#include "richtext/RichTextBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QToolButton>

namespace catalogue {

namespace {

const QColor kText = kit::defaultForeColor();

// One toolbar icon. index is its slot in ButtonMenu, left and top are twips, and command names a
// menu action; an empty command makes a click do nothing.
struct Icon {
    int index;
    const char* tip;
    int left, top;
    bool shown;
    const char* command;
    CommandPicture picture;
};

// The index values have gaps, so an entry must be found by its index and not by its place in the
// table. Only index 6 is shown; the others are built hidden.
const Icon kIcons[] = {
    {0, " Neu ", 12225, 7200, false, "", CommandPicture::New},
    {1, " Speichern ", 12825, 7200, false, "", CommandPicture::Save},
    {3, " Ausleihung ", 13500, 7200, false, "mnuAusleihung", CommandPicture::Lending},
    {6, " Bild einscannen ", 14850, 7200, true, "mnuBildScannen", CommandPicture::Scan},
    {9, " SQL-Anweisung ", 15450, 7200, false, "MenuSQL", CommandPicture::Sql},
    {10, " Backup ", 15975, 7125, false, "Menu_Backup", CommandPicture::Backup},
};

// The position in this list is the index in cmdButton, so the order must follow the buttons. Slot
// 9 has no command.
const char* const kButtonCommands[11] = {
    "MenuAktualisieren", "mnuSpalteAutosize", "MenuSuchen",     "mnuMultisuche", "mnuWebLink",
    "MenuHilfe",         "mnuBuchStart",      "mnuTranslation", "mnuDeeplWrite", "",
    "MenuBeenden"};

// The position is the index in ButtonText; a null entry gets no label.
const char* const kTextTips[15] = {
    " Schriftart ",    " Schriftfarbe ",    " Standardschrift ", " Fett ",      " Kursiv ",
    " Unterstrichen ", " Durchgestrichen ", " linker Textrand ", nullptr,       nullptr,
    nullptr,           " Bulletin ",        " Links ",           " Zentriert ", " Rechts "};

void moveTwips(QWidget* w, int left, int top) {
    w->move(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top));
}

} // namespace

CommandSurface::CommandSurface(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    buildIcons();
    m_statistics = std::make_unique<TableStatistics>(window);
    m_strip = std::make_unique<CoverStrip>(window);
    m_media = std::make_unique<EbookMedia>(window);
    m_labels = std::make_unique<FieldLabels>(window);
    m_inventory = std::make_unique<InventoryNumbers>(window);
    m_programs = std::make_unique<StartedPrograms>(window);
    m_web = std::make_unique<WebCommands>(window);
    for (int i = 0; i < 11; ++i) {
        // i is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(m_window.cmdButton[i], &QToolButton::clicked, this, [this, i] {
            QCoreApplication::processEvents();
            dispatch(buttonCommand(i));
        });
    }
    // An entry that the window's menu lacks is skipped, so its handler is simply never connected.
    auto on = [this](const char* name, auto handler) {
        if (QAction* a = m_window.menuAction(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    on("MenuHilfe", [this] { MenuHilfe_Click(); });
    on("MenuVerzeichnis", [this] { MenuVerzeichnis_Click(); });
    on("mnuProgSchrift", [this] { mnuProgSchrift_Click(); });
    on("MenuTipOfDay", [this] { MenuTipOfDay(m_window.state(), &m_window); });
    on("MenuInfo", [this] { MenuInfo_Click(); });
}

// Destroying the unique_ptr members needs their complete types, which the includes above supply.
CommandSurface::~CommandSurface() = default;

QString CommandSurface::buttonCommand(int index) {
    return index >= 0 && index < 11 ? QString::fromLatin1(kButtonCommands[index]) : QString();
}

// Searches by the index field: 6 gives mnuBildScannen from the fourth entry, while 2 matches
// nothing and gives an empty name, which dispatch ignores.
QString CommandSurface::iconCommand(int index) {
    for (const Icon& icon : kIcons) {
        if (icon.index == index)
            return QString::fromLatin1(icon.command);
    }
    return {};
}

void CommandSurface::buildIcons() {
    QWidget* client = m_window.client();
    for (const Icon& icon : kIcons) {
        auto* label = new QLabel(client);
        label->setObjectName(QStringLiteral("ButtonMenu%1").arg(icon.index));
        label->setToolTip(QString::fromLatin1(icon.tip));
        label->setPixmap(commandPicture(icon.picture));
        // 480 twips are a third of an inch, 32 pixels at 96 dpi. At other resolutions the label
        // differs from the pixmap's size and the picture is stretched to fit.
        label->setScaledContents(true);
        placeTwips(label, icon.left, icon.top, 480, 480);
        label->setVisible(icon.shown);
        label->installEventFilter(this);
        label->raise();
        // eventFilter recognises an icon by this slot, so its position must equal the icon's
        // index.
        ButtonMenu[icon.index] = label;
    }
    // The text-format icons stand in their frame, which this edition keeps hidden.
    int top = 60;
    for (int i = 0; i < 15; ++i) {
        if (!kTextTips[i])
            continue;
        auto* label = new QLabel(m_window.fraTextButton);
        label->setObjectName(QStringLiteral("ButtonText%1").arg(i));
        label->setToolTip(QString::fromLatin1(kTextTips[i]));
        placeTwips(label, 135, top, 480, 480);
        label->installEventFilter(this);
        ButtonText[i] = label;
        // Moves on only after a label was made, so null entries leave no gap: icon 7 stands at
        // 3560 and icon 11 right below it at 4060.
        top += 500;
    }
}

// Empty and unknown names are ignored, so table entries without a command need no special case.
void CommandSurface::dispatch(const QString& entry) {
    if (entry.isEmpty())
        return;
    if (QAction* a = m_window.menuAction(entry))
        a->trigger();
}

// Imitates a push button on plain labels: a press shifts the icon by 20 twips, a release shifts it
// back, and a left click on a toolbar icon runs its command. Text icons only move. Handled events
// return true and do not reach the label; all others pass through.
bool CommandSurface::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The distance found is the icon's index, or the array size when w is no toolbar icon.
    const int icon = int(std::find(ButtonMenu.begin(), ButtonMenu.end(), w) - ButtonMenu.begin());
    const bool isText = std::find(ButtonText.begin(), ButtonText.end(), w) != ButtonText.end();
    // An object that is no widget gives a null w, which could match an empty slot in the arrays,
    // so it is ruled out first.
    if (!w || (icon >= int(ButtonMenu.size()) && !isText))
        return false;
    const int left = platform::pixelsToTwipsX(w->x());
    const int top = platform::pixelsToTwipsY(w->y());
    if (press) {
        m_pressedIcon = w;
        moveTwips(w, left + 20, top + 20);
        if (!isText) {
            // Kept in twips because reading the position back from the widget loses the fraction
            // of a pixel. At 15 twips to the pixel, 14850 becomes 14870 and is drawn at 991;
            // taking 20 from the stored value gives exactly 14850 again.
            MenuButtonLinks = left + 20;
            MenuButtonOben = top + 20;
        }
        return true;
    }
    // Released: back by the press shift; a toolbar icon to the stored press position.
    if (isText)
        moveTwips(w, left - 20, top - 20);
    else if (MenuButtonLinks != 0)
        moveTwips(w, MenuButtonLinks - 20, MenuButtonOben - 20);
    // Counts as a click only if the press was on the same icon, the button is the left one and the
    // pointer is still inside, so dragging off cancels it. The cast holds because only release
    // events get this far.
    const bool click = m_pressedIcon == w && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                       w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Cleared before dispatch, since the command may run its own event loop and receive new
    // presses.
    m_pressedIcon = nullptr;
    if (click && !isText) {
        QCoreApplication::processEvents();
        dispatch(iconCommand(icon));
    }
    return true;
}

void CommandSurface::MenuInfo_Click() {
    frmInfo box(&m_window);
    kit::FormPlatzieren(&box, &m_window, kit::Position::Center, 10);
    box.exec();
}

void CommandSurface::MenuHilfe_Click() {
    kit::HilfeAnzeigen(QString(), &m_window);
}

// Opens the folder in SpeicherPfad. A missing folder is tested first to get its own message, and
// an empty path counts as missing too.
void CommandSurface::MenuVerzeichnis_Click() {
    const QString folder = m_window.state().SpeicherPfad;
    QString error;
    if (!QFileInfo(folder).isDir())
        error = QStringLiteral("76 Pfad nicht gefunden: ") + folder;
    else if (!platform::openDocument(folder))
        error = QStringLiteral("5 Ungültiger Prozeduraufruf oder ungültiges Argument: ") + folder;
    if (error.isEmpty())
        return;
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(nullptr, error, 3, 0, QStringLiteral("Buchbox_MenuVerzeichnis_Click"), 0,
                 kit::warningBackColor(), kText);
}

// Shows the stored font first, then opens the font dialog. The dialog starts from m_dialogFont,
// not from the stored settings, and cancelling it changes neither the settings nor the widgets.
void CommandSurface::mnuProgSchrift_Click() {
    platform::SettingsStore& s = m_window.settings();
    const QString name = s.read(QStringLiteral("ProgSchriftName"), QStringLiteral("Segoe UI"));
    const QString size = s.read(QStringLiteral("ProgSchriftSize"), QStringLiteral("10"));
    kit::MsgVemo(&m_window,
                 QStringLiteral("Schriftname: ") + name + QStringLiteral("\r\nSchriftgröße: ") + size, 1, 0,
                 QStringLiteral("aktuelle Schriftart"), 0, kit::defaultBackColor(), kText);
    QFont chosen = m_dialogFont;
    if (!platform::chooseFont(&m_window, chosen))
        return;
    m_dialogFont = chosen;
    const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pointSize();
    s.write(QStringLiteral("ProgSchriftName"), chosen.family());
    // Written in the format of the default locale: under a German one 10.5 is stored as "10,5".
    // Code that reads the setting has to expect that decimal sign.
    s.write(QStringLiteral("ProgSchriftSize"), QLocale().toString(points, 'g', 6));
    applyProgramFont(chosen);
}

// Changes family and size on a copy of each widget's own font, so bold, italic and other traits
// stay as they were.
void CommandSurface::applyProgramFont(const QFont& chosen) {
    auto apply = [&chosen](QWidget* w) {
        QFont f = w->font();
        f.setFamily(chosen.family());
        // pointSizeF is -1 for a font sized in pixels, and Qt rejects sizes of zero or less, so 10
        // points stand in.
        f.setPointSizeF(chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 10);
        w->setFont(f);
    };
    for (QLineEdit* box : m_window.Text)
        apply(box);
    for (QWidget* w : std::initializer_list<QWidget*>{m_window.cboEbook, m_window.cboMultimedia,
                                                      m_window.txtKurzEbook, m_window.txtKurzMultimedia,
                                                      m_window.txtKurzBild, m_window.cboBildpfad})
        apply(w);
    // The panes take the font at the caret; the others keep theirs until the next start.
    for (richtext::RichTextBox* pane : {m_window.rtfBuchtext, m_window.RichText}) {
        QTextCharFormat format;
        format.setFontFamilies({chosen.family()});
        if (chosen.pointSizeF() > 0)
            format.setFontPointSize(chosen.pointSizeF());
        // Merging changes only the properties set in format, so bold or colour at the caret stay.
        // Without a point size only the family changes.
        pane->mergeCurrentCharFormat(format);
    }
    apply(m_window.MSFlexGrid1);
}

} // namespace catalogue
