/*
 * An editor window for RTF templates with placeholders that can be replaced by book data. An
 * EditorSetup supplies the name, texts, sizes and button layout, so the same code can serve
 * editors that differ only in these. Menu actions are created first and the toolbar buttons
 * trigger them, so both take the same path. Edits by the user set the changed flag, while
 * m_ownChange keeps the editor's own changes from doing so. Starting anew, loading and closing
 * first go through askToSave, which can stop the command.
 */
#include "dialogs/frmFormular.h"

#include "dialogs/DialogKit.h"
#include "dialogs/PressShift.h"
#include "dialogs/PrintPlaceholders.h"
#include "kit/Gradient.h"
#include "kit/MsgVemo.h"
#include "kit/PrintHelpers.h"
#include "platform/CommonDialogs.h"
#include "platform/SettingsStore.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"
#include "platform/WindowRegistry.h"
#include "richtext/RichTextBox.h"
#include "viewer/BookSnapshot.h"
#include "viewer/ViewerState.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>

namespace dialogs {

namespace {

// Pairs of description and pattern divided by bars, used by both the open and the save dialog.
const QString kFilter = QStringLiteral("Richtext (*.rtf)|*.rtf|alle Dateien (*.*)|*.*");
// A template may be as large as the document filled from it.
constexpr qint64 kMaxTemplateBytes = richtext::kMaxFilledChars;

// The values that make this editor the "Formular" one. The name is also the prefix of its settings
// key, so changing it would lose the remembered file.
EditorSetup formularSetup() {
    EditorSetup s;
    s.name = QStringLiteral("frmFormular");
    s.caption = QStringLiteral("Formular");
    s.left = 10;
    s.top = 10;
    s.width = 11880;
    s.height = 8550;
    s.defaultTemplate = QStringLiteral("Formular.rtf");
    s.noun = QStringLiteral("Formular");
    s.noNoun = QStringLiteral("kein Formular");
    s.aNoun = QStringLiteral("ein Formular");
    s.saveQuestion = QStringLiteral("Soll das geänderte Formular gespeichert werden?");
    s.overwriteQuestion = QStringLiteral("Soll das Formular überschrieben werden?");
    s.fillCaption = QStringLiteral("&Variablen durch Buchdaten ersetzen");
    s.fillTip = QStringLiteral(" Variablen durch Buchdaten ersetzen ");
    // In twips, as are frameWidth and comboWidth; converted to pixels where they are used.
    s.din4Width = 12177;
    s.comboFontSize = QStringLiteral("10");
    s.firstFontSize = 8;
    // Chooses the toolbar without a button for the DIN A4 width; the menu entry exists either way.
    s.din4Image = false;
    s.fillBeforeDin4 = true;
    s.frameWidth = 6690;
    s.comboWidth = 2490;
    s.placeholders = druckPlatzhalterListe();
    return s;
}

// A small picture for a formatting button.
QIcon formatIcon(int index) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x00, 0x23, 0x35);
    p.setPen(QPen(ink, 2.5));
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(24);
    auto letter = [&](const QString& text) { p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, text); };
    // Draws four text lines, alternately 24 and 16 pixels long, six pixels apart. A short line
    // starts at 4 plus shift when left-aligned, at 8 when centred and at 12 when right-aligned;
    // shift has an effect only on left-aligned lines.
    auto lines = [&](int shift, bool centred, bool right) {
        for (int k = 0; k < 4; ++k) {
            const int len = (k % 2) ? 16 : 24;
            int x = 4 + shift;
            if (centred)
                x = 16 - len / 2;
            if (right)
                x = 28 - len;
            p.drawLine(x, 6 + k * 6, x + len, 6 + k * 6);
        }
    };
    // The numbers are the ButtonText indices from buildControls. An index without a case yields an
    // empty, transparent picture.
    switch (index) {
    case 0:
        p.setFont(f);
        letter(QStringLiteral("A"));
        break;
    case 1:
        p.setBrush(QColor(0xC0, 0x20, 0x20));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(4, 6, 24, 20, 4, 4);
        break;
    case 3:
        f.setBold(true);
        p.setFont(f);
        letter(QStringLiteral("F"));
        break;
    case 4:
        f.setItalic(true);
        p.setFont(f);
        letter(QStringLiteral("K"));
        break;
    case 5:
        f.setUnderline(true);
        p.setFont(f);
        letter(QStringLiteral("U"));
        break;
    case 6:
        f.setStrikeOut(true);
        p.setFont(f);
        letter(QStringLiteral("S"));
        break;
    case 7:
        p.setPen(QPen(ink, 2, Qt::DashLine));
        p.drawRect(4, 4, 24, 24);
        break;
    case 11:
        for (int k = 0; k < 3; ++k) {
            p.setBrush(ink);
            p.drawEllipse(QPointF(7, 8 + k * 8), 2, 2);
            p.drawLine(13, 8 + k * 8, 28, 8 + k * 8);
        }
        break;
    case 12:
        lines(0, false, false);
        break;
    case 13:
        lines(0, true, false);
        break;
    case 14:
        lines(0, false, true);
        break;
    case 16:
        // Lines moved to the right with a dash in the gap before them; the picture for the left
        // margin.
        lines(8, false, false);
        p.drawLine(2, 16, 8, 16);
        break;
    case 17:
        lines(-2, false, false);
        p.drawLine(24, 16, 30, 16);
        break;
    default:
        break;
    }
    return QIcon(pm);
}

} // namespace

frmFormular::frmFormular(viewer::ViewerState& state, QWidget* parent)
    : frmFormular(state, formularSetup(), parent) {}

frmFormular::~frmFormular() = default;

// The order matters: buildControls needs the actions from buildMenus, and RegistryLesen loads a
// file into the text box that buildControls creates.
frmFormular::frmFormular(viewer::ViewerState& state, const EditorSetup& setup, QWidget* parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_setup(setup)
    , m_dialogFont(QStringLiteral("Segoe UI"), setup.firstFontSize) {
    setObjectName(setup.name);
    setWindowTitle(setup.caption);
    // The window deletes itself once a close is accepted, so it must be created with new and not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::registerWindow(this);
    buildMenus();
    buildControls();
    // Load
    RegistryLesen();
    for (const QString& name : m_setup.placeholders)
        cboVariablen->addItem(name);
    cboVariablen->model()->sort(0);
    // With no entry selected the box shows its placeholder text "Textvariablen".
    cboVariablen->setCurrentIndex(-1);
    // Whatever the user does to the text, typed, formatted, pasted, deleted or picked, is an edit
    // that closing would lose; what the editor itself puts in (a file, a clear, a fill) is none.
    connect(rtfText, &QTextEdit::textChanged, this, [this] {
        // textChanged arrives during the change itself, so m_ownChange has to be set around each
        // call by which the editor alters the text.
        if (!m_ownChange)
            setGeaendert(true);
    });
}

void frmFormular::buildMenus() {
    QMenu* datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    // Adds an entry whose handler is a member function taking no arguments; the wrapper drops the
    // "checked" value that triggered passes along.
    auto add = [this](QMenu* menu, const QString& caption, const QKeySequence& key, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    mnuNeu =
        add(datei, QStringLiteral("&Neu"), QKeySequence(Qt::CTRL | Qt::Key_N), &frmFormular::mnuNeu_Click);
    mnuLaden = add(datei, QStringLiteral("&Laden..."), QKeySequence(Qt::CTRL | Qt::Key_L),
                   &frmFormular::mnuLaden_Click);
    datei->addSeparator();
    mnuSpeichern = datei->addAction(QStringLiteral("&Speichern"));
    mnuSpeichern->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(mnuSpeichern, &QAction::triggered, this, [this] { mnuSpeichern_Click(); });
    mnuSpeichernUnter = datei->addAction(QStringLiteral("Speichern &unter..."));
    mnuSpeichernUnter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    connect(mnuSpeichernUnter, &QAction::triggered, this, [this] { mnuSpeichernUnter_Click(); });
    mnuDrucken = add(datei, QStringLiteral("&Drucken..."), QKeySequence(Qt::CTRL | Qt::Key_D),
                     &frmFormular::mnuDrucken_Click);
    mnuDruckenMitBild = add(datei, QStringLiteral("Drucken mit &Bild..."), QKeySequence(Qt::CTRL | Qt::Key_B),
                            &frmFormular::mnuDruckenMitBild_Click);
    datei->addSeparator();
    mnuExit =
        add(datei, QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X), &frmFormular::mnuExit_Click);

    QMenu* optionen = menuBar()->addMenu(QStringLiteral("&Optionen"));
    // Kept as a lambda because its place in the menu depends on the setup. Exactly one of the two
    // conditions below calls it, so the action always exists when buildControls uses it.
    auto fill = [&] {
        mnuVariablen2Text = add(optionen, m_setup.fillCaption, QKeySequence(Qt::Key_F5),
                                &frmFormular::mnuVariablen2Text_Click);
    };
    if (m_setup.fillBeforeDin4)
        fill();
    mnuDIN4 =
        add(optionen, QStringLiteral("&Seitenbreite DIN A4"), QKeySequence(), &frmFormular::mnuDIN4_Click);
    if (!m_setup.fillBeforeDin4)
        fill();
}

// Places the controls in twips. Only the text box and the format bar are adjusted later, in
// resizeEvent.
void frmFormular::buildControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("formularFlaeche"));
    setCentralWidget(central);
    new kit::GradientBackground(central);

    // One toolbar button. The index gives the object name and the place in imgMenu and means the
    // same in both layouts (1 is saving, 3 loading); the list order only sets the sequence on
    // screen.
    struct Command {
        int index;
        QString tip;
        QStyle::StandardPixmap icon;
        QAction* action;
        int left;
        int top;
    };
    QList<Command> commands;
    if (m_setup.din4Image) {
        // Left to right 4, 3, 6, 0, 5, 1, 2.
        commands = {
            {4, m_setup.fillTip, QStyle::SP_BrowserReload, mnuVariablen2Text, 150, 45},
            {3, QStringLiteral(" Laden "), QStyle::SP_DialogOpenButton, mnuLaden, 857, 75},
            {6, QStringLiteral(" Breite auf DIN A4 einstellen "), QStyle::SP_ToolBarHorizontalExtensionButton,
             mnuDIN4, 1564, 75},
            {0, QStringLiteral(" Drucken "), QStyle::SP_FileDialogDetailedView, mnuDrucken, 2271, 75},
            {5, QStringLiteral(" Drucken mit Bild "), QStyle::SP_FileDialogContentsView, mnuDruckenMitBild,
             2978, 75},
            {1, QStringLiteral(" Speichern "), QStyle::SP_DialogSaveButton, mnuSpeichern, 3715, 75},
            {2, QStringLiteral(" Exit "), QStyle::SP_DialogCloseButton, mnuExit, 4425, 75},
        };
    } else {
        // Left to right 4, 0, 5, 3, 1, 2.
        commands = {
            {4, m_setup.fillTip, QStyle::SP_BrowserReload, mnuVariablen2Text, 225, 60},
            {0, QStringLiteral(" Drucken "), QStyle::SP_FileDialogDetailedView, mnuDrucken, 1065, 60},
            {5, QStringLiteral(" Drucken mit Bild "), QStyle::SP_FileDialogContentsView, mnuDruckenMitBild,
             1905, 60},
            {3, QStringLiteral(" Laden "), QStyle::SP_DialogOpenButton, mnuLaden, 2745, 60},
            {1, QStringLiteral(" Speichern "), QStyle::SP_DialogSaveButton, mnuSpeichern, 3585, 60},
            {2, QStringLiteral(" Exit "), QStyle::SP_DialogCloseButton, mnuExit, 4425, 60},
        };
    }
    for (const Command& c : commands) {
        auto* b = new QToolButton(central);
        b->setObjectName(QStringLiteral("imgMenu%1").arg(c.index));
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(c.icon));
        b->setIconSize(QSize(platform::twipsToPixelsX(400), platform::twipsToPixelsY(400)));
        b->setToolTip(c.tip);
        placeTwips(b, c.left, c.top, 480, 480);
        QAction* action = c.action;
        // Going through the action means that a button does nothing while its action is disabled.
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
        new PressShift(b, true);
        imgMenu[size_t(c.index)] = b;
    }

    fraTextButton = new QFrame(central);
    fraTextButton->setObjectName(QStringLiteral("fraTextButton"));
    placeTwips(fraTextButton, 4875, 0, m_setup.frameWidth, 585);
    struct Format {
        int index;
        const char* tip;
    };
    // Listed from left to right, which is why 7, "alles markieren", comes last. ButtonText_Click
    // and formatIcon use the same numbers.
    const Format formats[] = {
        {0, " Schriftart "},      {1, " Schriftfarbe "},  {3, " Fett "},
        {4, " Kursiv "},          {5, " Unterstrichen "}, {6, " Durchgestrichen "},
        {11, " Bulletin "},       {12, " Links "},        {13, " Zentriert "},
        {14, " Rechts "},         {16, " linker Rand "},  {17, " rechter Seitenrand "},
        {7, " alles markieren "},
    };
    int left = 60;
    for (const Format& f : formats) {
        auto* b = new QToolButton(fraTextButton);
        b->setObjectName(QStringLiteral("ButtonText%1").arg(f.index));
        b->setAutoRaise(true);
        b->setIcon(formatIcon(f.index));
        b->setIconSize(QSize(platform::twipsToPixelsX(240), platform::twipsToPixelsY(240)));
        b->setToolTip(QString::fromUtf8(f.tip));
        // A click must leave the focus in the text, where the formatting is to be applied.
        b->setFocusPolicy(Qt::NoFocus);
        placeTwips(b, left, 150, 300, 300);
        const int index = f.index;
        connect(b, &QToolButton::clicked, this, [this, index] { ButtonText_Click(index); });
        new PressShift(b);
        ButtonText[size_t(f.index)] = b;
        // Thirteen buttons start at 60; the last one stands at 3780 and ends at 4080, just short
        // of the combo box at 4125. Another button would need that box moved.
        left += 310;
    }
    cboVariablen = new QComboBox(fraTextButton);
    cboVariablen->setObjectName(QStringLiteral("cboVariablen"));
    cboVariablen->setPlaceholderText(QStringLiteral("Textvariablen"));
    cboVariablen->setMaxVisibleItems(20);
    placeTwips(cboVariablen, 4125, 150, m_setup.comboWidth, 330);
    // activated reports choices by the user only, so setting the index in the constructor inserts
    // no text.
    connect(cboVariablen, &QComboBox::activated, this, &frmFormular::cboVariablen_Click);

    rtfText = new richtext::RichTextBox(central);
    rtfText->setObjectName(QStringLiteral("rtfText"));
    placeTwips(rtfText, 75, 600, 11500, 7000);
    // Lets eventFilter handle the Enter key before the text box sees it.
    rtfText->installEventFilter(this);
    setFocusProxy(rtfText);
}

// The flag lives in the shared ViewerState rather than in the window, so it outlasts the window
// and is visible to others holding the state.
bool& frmFormular::changedFlag() {
    return m_state.FormularGeaendert;
}

bool frmFormular::Geaendert() const {
    // The cast only spares a second, const version of changedFlag; nothing is modified here.
    return const_cast<frmFormular*>(this)->changedFlag();
}

void frmFormular::setGeaendert(bool on) {
    changedFlag() = on;
}

// Restores position and size, then the last used file. The setup's geometry is passed along as the
// default placement.
void frmFormular::RegistryLesen() {
    StoredPlacement{m_setup.name, m_setup.left, m_setup.top, m_setup.width, m_setup.height}.restore(this);
    const platform::SettingsStore settings = viewerSettings();
    Dateiname = settings.read(m_setup.name + QStringLiteral("Dateiname"));
    if (Dateiname.isEmpty()) {
        // Joined without a separator, so DatenbankOrdner has to end with one. The default template
        // is tried only when no file name is stored.
        const QString standard = m_state.DatenbankOrdner + m_setup.defaultTemplate;
        if (!m_state.DatenbankOrdner.isEmpty() && QFileInfo::exists(standard))
            Dateiname = standard;
    }
    // A remembered file that no longer exists is passed over without a message, and the editor
    // starts empty.
    if (!Dateiname.isEmpty() && QFileInfo::exists(Dateiname)) {
        QString error;
        if (!loadTemplate(Dateiname, &error))
            fehlerMeldung(this, m_setup.name + QStringLiteral("_RegistryLesen"), 321, error);
    }
    cboVariablen->setFont(programFont(cboVariablen->font(), m_setup.comboFontSize));
}

// Checks the file before the text box is touched, so a file refused here leaves the current text
// as it is. On failure *error receives a German reason; the pointer must not be null.
bool frmFormular::loadTemplate(const QString& path, QString* error) {
    QFile file;
    QString why;
    if (!platform::openRegularFile(path, &file, &why)) {
        *error = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, why);
        return false;
    }
    if (file.size() == 0) {
        *error = QStringLiteral("Die Datei \"%1\" ist leer und enthält %2.").arg(path, m_setup.noNoun);
        return false;
    }
    // The first arg call fills %1 and %2, the next two fill %3 and %4, although %4 stands earlier
    // in the sentence. The size is written the German way: 2621440 bytes appear as "2,5".
    if (file.size() > kMaxTemplateBytes) {
        *error =
            QStringLiteral("Die Datei \"%1\" ist mit %2 MB zu groß für %4 (höchstens %3 MB).")
                .arg(path, QLocale(QLocale::German).toString(double(file.size()) / (1024 * 1024), 'f', 1))
                .arg(kMaxTemplateBytes / (1024 * 1024))
                .arg(m_setup.aNoun);
        return false;
    }
    // peek leaves the read position alone. Leading white space and a UTF-8 byte order mark are
    // skipped before the RTF signature is compared.
    const QByteArray head = file.peek(64).trimmed();
    const QByteArray start = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    if (!start.startsWith("{\\rtf")) {
        *error =
            QStringLiteral("Die Datei \"%1\" ist kein RTF-Dokument und kann nicht als %2 geladen werden.")
                .arg(path, m_setup.noun);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Loading changes the text, which must not count as an edit by the user. The old value returns
    // when the method ends.
    const QScopedValueRollback own(m_ownChange, true);
    const bool ok = rtfText->loadFile(path);
    QApplication::restoreOverrideCursor();
    if (!ok)
        *error = rtfText->lastError();
    return ok;
}

// Tells the caller whether its command may go on. Without changes it does so unasked. "Ja" goes on
// only if the text was really written. "Nein" stops the command when nothingOnNein is set, as for
// mnuNeu_Click, and lets loading and closing proceed.
bool frmFormular::askToSave(bool nothingOnNein) {
    if (!Geaendert())
        return true;
    const QString answer =
        kit::MsgVemo(this, m_setup.saveQuestion, 22, 1, QStringLiteral("Sicherheitsabfrage"));
    if (answer == QLatin1String("Ja")) {
        // With a known file mnuSpeichern_Click asks its own overwrite question; declining that
        // also stops the command that led here.
        const bool written = Dateiname.isEmpty() ? mnuSpeichernUnter_Click() : mnuSpeichern_Click();
        if (written)
            setGeaendert(false);
        return written;
    }
    if (answer == QLatin1String("Nein"))
        return !nothingOnNein;
    return false; // a box closed without an answer stops the command
}

void frmFormular::mnuNeu_Click() {
    if (!askToSave(true))
        return;
    {
        // The block ends the suppression right after the text is emptied.
        const QScopedValueRollback own(m_ownChange, true);
        rtfText->setTextRTF(QString());
    }
    // Without a name the next save asks for one and cannot overwrite the previous file.
    Dateiname.clear();
}

void frmFormular::mnuLaden_Click() {
    if (!askToSave(false))
        return;
    const QString path = platform::openFileName(this, m_setup.noun + QStringLiteral(" laden"),
                                                m_state.DatenbankOrdner, kFilter);
    if (path.isEmpty())
        return;
    QString error;
    if (!loadTemplate(path, &error)) {
        fehlerMeldung(this, m_setup.name + QStringLiteral("_mnuLaden_Click"), 321, error);
        return;
    }
    // Set only after a successful load, so that after a failed one the name still points to the
    // earlier file.
    Dateiname = path;
    imgMenu[1]->setEnabled(true);
}

// Shared by both save commands. A failure is reported here, so callers only pass the result on.
bool frmFormular::writeTo(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = rtfText->saveFile(path);
    QApplication::restoreOverrideCursor();
    if (!ok)
        fehlerMeldung(this, m_setup.name + QStringLiteral("_mnuSpeichern_Click"), 75,
                      rtfText->lastError() + QStringLiteral(", evtl. ist die Datei schreibgeschützt."));
    return ok;
}

// Returns true only if the file was written; declining the question, cancelling the file dialog
// and a write error all give false. A text without a name goes to mnuSpeichernUnter_Click.
bool frmFormular::mnuSpeichern_Click() {
    const QString answer =
        kit::MsgVemo(this, m_setup.overwriteQuestion, 22, 2, QStringLiteral("Formatvorlage speichern"));
    if (answer != QLatin1String("Ja"))
        return false;
    const bool written = Dateiname.isEmpty() ? mnuSpeichernUnter_Click() : writeTo(Dateiname);
    if (written)
        setGeaendert(false);
    return written;
}

bool frmFormular::mnuSpeichernUnter_Click() {
    const QString path = platform::saveFileName(this, m_setup.noun + QStringLiteral(" speichern unter"),
                                                m_state.DatenbankOrdner, kFilter);
    // Cancelled by the user, which counts as not saved.
    if (path.isEmpty())
        return false;
    return writeTo(path);
}

void frmFormular::mnuExit_Click() {
    close();
}

void frmFormular::mnuDIN4_Click() {
    // A maximised window has to return to its normal state first, or the new width would not take
    // hold. The height stays as it is.
    showNormal();
    resize(platform::twipsToPixelsX(m_setup.din4Width), height());
}

void frmFormular::cboVariablen_Click(int row) {
    if (row < 0)
        return;
    // Goes in at the cursor and replaces a selection. As m_ownChange is not set, it counts as an
    // edit.
    rtfText->textCursor().insertText(cboVariablen->itemText(row));
    rtfText->setFocus();
}

// The first accepted close stores placement and file name and sets m_unloaded; a further close
// event then neither asks nor stores again.
void frmFormular::closeEvent(QCloseEvent* event) {
    if (!m_unloaded && !askToSave(false)) {
        // Ignoring the event keeps the window open with its text.
        event->ignore();
        return;
    }
    if (!m_unloaded) {
        m_unloaded = true;
        StoredPlacement{m_setup.name, m_setup.left, m_setup.top, m_setup.width, m_setup.height}.save(this);
        // An empty name is not written, so the name stored before stays for the next start.
        if (!Dateiname.isEmpty())
            viewerSettings().write(m_setup.name + QStringLiteral("Dateiname"), Dateiname);
    }
    QMainWindow::closeEvent(event);
}

void frmFormular::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const QWidget* inner = centralWidget();
    const int w = inner->width();
    const int h = inner->height();
    // The 150 twips are the left edge of 75 plus the same on the right, the 670 the top of 600
    // plus 70 below. qMax keeps the size from going negative in a very small window.
    rtfText->resize(qMax(0, w - platform::twipsToPixelsX(150)), qMax(0, h - platform::twipsToPixelsY(670)));
    // The format bar keeps to the right edge with 90 twips of space, but never starts left of the
    // window.
    fraTextButton->move(qMax(0, w - fraTextButton->width() - platform::twipsToPixelsX(90)),
                        fraTextButton->y());
}

// Handles Return and the keypad's Enter in the text through ZeilenumbruchMitEinzug. Returning true
// keeps the text box from adding a line break of its own; in a read-only text the key passes
// through.
bool frmFormular::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rtfText && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !rtfText->isReadOnly()) {
            kit::ZeilenumbruchMitEinzug(rtfText);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace dialogs
