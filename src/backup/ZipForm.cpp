#include "backup/ZipForm.h"

#include "backup/CommandLine.h"
#include "backup/TreskoControls.h"
#include "backup/TreskoModul.h"
#include "backup/UserFolder.h"
#include "kit/Gradient.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "kit/Placement.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/SuiteVersion.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace backup {

// Shown without its scheme, as the version label always showed the maker's address.
static const QString HerstellerAdresse =
    QString::fromLatin1(kit::kHerstellerSeite).section(QStringLiteral("://"), 1);
static const QString WebSeite = QStringLiteral("backup.html");

ZipForm::ZipForm(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ZipForm"));
    setWindowTitle(QStringLiteral("Tresko"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    QFont schrift(QStringLiteral("Segoe UI"), 9);
    setFont(schrift);
    setFixedSize(platform::twipsToPixelsX(9240), platform::twipsToPixelsY(6975));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::defaultBackColor());
    setPalette(pal);
    new kit::GradientBackground(this);
    aufbauen();
    verbinden();
    platform::registerWindow(this);
}

ZipForm::~ZipForm() {
    // A window torn down while pkexec still runs no longer hears of its end.
    if (m_adminProzess)
        m_adminProzess->disconnect(this);
    // The box that holds the focus loses it while the children go, when this window is half gone.
    m_txtQuellpfad->disconnect(this);
    m_txtZielpfad->disconnect(this);
}

void ZipForm::setzen(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
                   platform::twipsToPixelsX(width), platform::twipsToPixelsY(height));
}

void ZipForm::aufbauen() {
    const QColor textFarbe = kit::defaultForeColor();

    m_fraLogo = new QFrame(this);
    m_fraLogo->setObjectName(QStringLiteral("fraLogo"));
    m_fraLogo->setFrameShape(QFrame::NoFrame);
    m_fraLogo->setAutoFillBackground(true);
    QPalette logoPal = m_fraLogo->palette();
    logoPal.setColor(QPalette::Window, kit::gradientBottomColor());
    m_fraLogo->setPalette(logoPal);
    setzen(m_fraLogo, 0, 0, 9615, 1365);

    m_imgVemosoft = new LinkLabel(m_fraLogo);
    m_imgVemosoft->setObjectName(QStringLiteral("imgVemosoft"));
    m_imgVemosoft->setText(QStringLiteral("Tresko"));
    m_imgVemosoft->setAlignment(Qt::AlignCenter);
    QFont logoSchrift(QStringLiteral("Segoe UI"), 30, QFont::Bold);
    logoSchrift.setItalic(true);
    m_imgVemosoft->setFont(logoSchrift);
    QPalette imgPal = m_imgVemosoft->palette();
    imgPal.setColor(QPalette::WindowText, textFarbe);
    m_imgVemosoft->setPalette(imgPal);
    m_imgVemosoft->setCursor(Qt::PointingHandCursor);
    m_imgVemosoft->setToolTip(HerstellerAdresse);
    setzen(m_imgVemosoft, 1890, 150, 5385, 1020);

    m_cmdInfo = new QPushButton(QStringLiteral("&Info"), m_fraLogo);
    m_cmdInfo->setObjectName(QStringLiteral("cmdInfo"));
    m_cmdInfo->setToolTip(QStringLiteral(" Hilfe anzeigen "));
    m_cmdInfo->setFont(QFont(QStringLiteral("Segoe UI"), 7));
    m_cmdInfo->setStyleSheet(QStringLiteral("padding: 0px;"));
    setzen(m_cmdInfo, 8775, 120, 390, 330);

    struct Beschriftung {
        int index;
        int left, top, width, height;
        QString text;
    };
    const QList<Beschriftung> beschriftungen = {
        {0, 225, 4260, 645, 225, QStringLiteral("Zielpfad")},
        {1, 225, 3585, 780, 225, QStringLiteral("Quellpfad")},
        {2, 225, 2250, 3195, 225, QStringLiteral("Ziparchiv-Name bzw.Copy-Ordnername")},
        {3, 225, 1560, 3690, 225, QStringLiteral("Programmm-Pfad (Zip o.ä., Xcopy, Robocopy)")},
        {4, 7725, 3570, 750, 225, QStringLiteral("Extension")},
        {5, 7650, 2220, 1425, 225, QStringLiteral("Archive-Extension")},
        {6, 225, 2895, 1740, 225, QStringLiteral("Programm-Parameter")},
        {7, 7200, 6375, 675, 225, QStringLiteral("Version: ")},
        {8, 7320, 6675, 600, 225, QString()},
        {9, 225, 4950, 420, 225, QStringLiteral("Code")},
    };
    for (const Beschriftung& b : beschriftungen) {
        auto* label = new LinkLabel(b.text, this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(b.index));
        label->setAttribute(Qt::WA_TranslucentBackground);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, b.index == 8 ? platform::vbColor(0xFF0000) : textFarbe);
        label->setPalette(lp);
        setzen(label, b.left, b.top, b.width, b.height);
        label->adjustSize();
        // A wider stand-in font would run a caption past the window's edge: a smaller size instead.
        while (label->geometry().right() >= width() - 2 && label->font().pointSizeF() > 6) {
            QFont smaller = label->font();
            smaller.setPointSizeF(smaller.pointSizeF() - 0.5);
            label->setFont(smaller);
            label->adjustSize();
        }
        if (b.index == 8)
            label->setCursor(Qt::PointingHandCursor);
        m_label1.append(label);
    }

    const QString listenTipp = QStringLiteral(" Enter = einfügen, Entf = löschen");
    m_cboKomprimierProg = new SortedComboBox(this);
    m_cboKomprimierProg->setObjectName(QStringLiteral("cboKomprimierProg"));
    m_cboKomprimierProg->setToolTip(listenTipp);
    setzen(m_cboKomprimierProg, 150, 1800, 8415, 375);

    // "Öffnen" does not fit a button this narrow in any font here: it shows an opening folder and
    // keeps its text for the shortcut and for screen readers.
    m_cmdVerzPfad = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QString(), this);
    m_cmdVerzPfad->setObjectName(QStringLiteral("cmdVerzPfad"));
    m_cmdVerzPfad->setAccessibleName(QStringLiteral("Öffnen"));
    m_cmdVerzPfad->setShortcut(QKeySequence(QStringLiteral("Alt+Ö")));
    m_cmdVerzPfad->setToolTip(QStringLiteral(" Komprimierprogramm festlegen "));
    setzen(m_cmdVerzPfad, 8700, 1800, 390, 360);

    m_textArchivname = new QLineEdit(this);
    m_textArchivname->setObjectName(QStringLiteral("Text_Archivname"));
    m_textArchivname->setToolTip(QStringLiteral("Name des Ziparchivs eingeben"));
    setzen(m_textArchivname, 150, 2475, 7365, 375);

    m_cboExtension = new SortedComboBox(this);
    m_cboExtension->setObjectName(QStringLiteral("cboExtension"));
    m_cboExtension->setToolTip(listenTipp);
    setzen(m_cboExtension, 7650, 2475, 1440, 375);

    m_cboParameter = new SortedComboBox(this);
    m_cboParameter->setObjectName(QStringLiteral("cboParameter"));
    m_cboParameter->setToolTip(listenTipp);
    setzen(m_cboParameter, 150, 3150, 8940, 375);

    m_txtQuellpfad = new HistoryBox(this);
    m_txtQuellpfad->setObjectName(QStringLiteral("txtQuellpfad"));
    setzen(m_txtQuellpfad, 150, 3825, 7365, 375);

    m_textExtension = new QLineEdit(this);
    m_textExtension->setObjectName(QStringLiteral("Text_Extension"));
    m_textExtension->setToolTip(QStringLiteral("Beliebige Extension z.B. *.txt"));
    setzen(m_textExtension, 7650, 3825, 915, 375);

    const QIcon ordnerBild = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_cmdQuellpfad = new QPushButton(ordnerBild, QString(), this);
    m_cmdQuellpfad->setObjectName(QStringLiteral("cmdQuellpfad"));
    m_cmdQuellpfad->setToolTip(QStringLiteral(" Quellpfad festlegen "));
    setzen(m_cmdQuellpfad, 8700, 3825, 390, 360);

    m_txtZielpfad = new HistoryBox(this);
    m_txtZielpfad->setObjectName(QStringLiteral("txtZielpfad"));
    setzen(m_txtZielpfad, 150, 4500, 8415, 375);

    m_cmdZielpfad = new QPushButton(ordnerBild, QString(), this);
    m_cmdZielpfad->setObjectName(QStringLiteral("cmdZielpfad"));
    m_cmdZielpfad->setToolTip(QStringLiteral(" Zielpfad festlegen "));
    setzen(m_cmdZielpfad, 8700, 4500, 390, 360);

    m_txtCode = new QLineEdit(this);
    m_txtCode->setObjectName(QStringLiteral("txtCode"));
    m_txtCode->setReadOnly(true);
    m_txtCode->setToolTip(QStringLiteral("Name des Ziparchivs eingeben"));
    QPalette codePal = m_txtCode->palette();
    codePal.setColor(QPalette::Base, codePal.color(QPalette::ToolTipBase));
    codePal.setColor(QPalette::Text, codePal.color(QPalette::ToolTipText));
    m_txtCode->setPalette(codePal);
    setzen(m_txtCode, 150, 5175, 8940, 375);

    m_commandPacken = new QToolButton(this);
    m_commandPacken->setObjectName(QStringLiteral("Command_Packen"));
    m_commandPacken->setText(QStringLiteral("&Tresko"));
    m_commandPacken->setPopupMode(QToolButton::MenuButtonPopup);
    // A click must take the focus like any button, so that a path just typed is taken over
    // (its box is left) before the line is built.
    m_commandPacken->setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(m_commandPacken);
    QAction* admin = menu->addAction(style()->standardIcon(QStyle::SP_VistaShield),
                                     QStringLiteral("als Admin neustarten "));
    admin->setData(QStringLiteral("Admin"));
    m_commandPacken->setMenu(menu);
    setzen(m_commandPacken, 694, 5775, 1815, 420);

    m_cmdCodeAnzeigen = new QPushButton(QStringLiteral("&Code aktualisieren"), this);
    m_cmdCodeAnzeigen->setObjectName(QStringLiteral("cmdCodeAnzeigen"));
    setzen(m_cmdCodeAnzeigen, 3788, 5775, 2115, 420);

    m_commandExit = new QPushButton(QStringLiteral("&Beenden"), this);
    m_commandExit->setObjectName(QStringLiteral("Command_Exit"));
    setzen(m_commandExit, 7182, 5775, 1365, 420);

    const QColor kastenFarbe = kit::gradientBottomColor();
    m_chkDosfenster = new ReleaseCheckBox(QStringLiteral("Dos-Fenster minimieren"), this);
    m_chkDosfenster->setObjectName(QStringLiteral("chkDosfenster"));
    m_chkDosfenster->setToolTip(QStringLiteral(" minimiert das Dos-Fenster in die Taskleiste "));
    setzen(m_chkDosfenster, 705, 6525, 2340, 240);
    m_chkBeenden = new ReleaseCheckBox(QStringLiteral("nach Aufruf beenden"), this);
    m_chkBeenden->setObjectName(QStringLiteral("chkBeenden"));
    m_chkBeenden->setToolTip(QStringLiteral(" nach Aufruf des Dos-Fensters Tresko sofort beenden "));
    setzen(m_chkBeenden, 3825, 6525, 2040, 240);
    for (QCheckBox* box : {static_cast<QCheckBox*>(m_chkDosfenster), static_cast<QCheckBox*>(m_chkBeenden)}) {
        box->setAutoFillBackground(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Window, kastenFarbe);
        p.setColor(QPalette::WindowText, textFarbe);
        box->setPalette(p);
        // Where the fonts here are wider than the designed one, the caption keeps its full length.
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    }

    QWidget* reihenfolge[] = {m_textArchivname, m_cboExtension,  m_cboKomprimierProg, m_cmdVerzPfad,
                              m_cboParameter,   m_txtQuellpfad,  m_textExtension,     m_cmdQuellpfad,
                              m_txtZielpfad,    m_cmdZielpfad,   m_commandPacken,     m_cmdCodeAnzeigen,
                              m_commandExit,    m_chkDosfenster, m_chkBeenden};
    for (size_t i = 1; i < std::size(reihenfolge); ++i)
        setTabOrder(reihenfolge[i - 1], reihenfolge[i]);
}

void ZipForm::verbinden() {
    connect(m_cmdInfo, &QPushButton::clicked, this, &ZipForm::hilfeZeigen);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { kit::HilfeAnzeigen(QStringLiteral("backup.html"), this); });
    connect(m_commandExit, &QPushButton::clicked, this, [] {
        platform::AlleFormsEntladen();
        QCoreApplication::processEvents();
    });
    connect(m_imgVemosoft, &LinkLabel::clicked, this, &ZipForm::webseiteOeffnen);
    for (LinkLabel* label : m_label1) {
        connect(label, &LinkLabel::clicked, this, &ZipForm::webseiteOeffnen);
        connect(label, &LinkLabel::pressed, this, [this] {
            QPalette p = m_label1.at(8)->palette();
            p.setColor(QPalette::WindowText, platform::vbColor(0x0000FF));
            m_label1.at(8)->setPalette(p);
        });
        connect(label, &LinkLabel::released, this, [this] {
            QPalette p = m_label1.at(8)->palette();
            p.setColor(QPalette::WindowText, platform::vbColor(0xFF0000));
            m_label1.at(8)->setPalette(p);
        });
    }
    for (SortedComboBox* box : {m_cboExtension, m_cboKomprimierProg, m_cboParameter}) {
        connect(box, &SortedComboBox::enterPressed, this,
                [this, box] { listeEditieren(box, Qt::Key_Return); });
        connect(box, &SortedComboBox::deletePressed, this,
                [this, box] { listeEditieren(box, Qt::Key_Delete); });
    }
    connect(m_chkBeenden, &ReleaseCheckBox::mouseReleased, this, [this] {
        if (m_store)
            m_store->write(QStringLiteral("TreskoBeenden"), m_chkBeenden->isChecked() ? "1" : "0");
    });
    connect(m_chkDosfenster, &ReleaseCheckBox::mouseReleased, this, [this] {
        if (m_store)
            m_store->write(QStringLiteral("TreskoDosfenster"), m_chkDosfenster->isChecked() ? "1" : "0");
    });

    connect(m_cboKomprimierProg, &SortedComboBox::entryPicked, this, &ZipForm::werkzeugVorgaben);
    connect(m_cboExtension, &QComboBox::editTextChanged, this, &ZipForm::zieltextAktualisieren);
    connect(m_textArchivname, &QLineEdit::textChanged, this, &ZipForm::zieltextAktualisieren);
    connect(m_cboExtension, &SortedComboBox::entryPicked, this, &ZipForm::codeAnzeigen);
    connect(m_cboParameter, &SortedComboBox::entryPicked, this, &ZipForm::codeAnzeigen);
    connect(m_cmdCodeAnzeigen, &QPushButton::clicked, this, [this] {
        m_nurAnzeigen = true;
        m_commandPacken->click();
    });
    connect(m_commandPacken, &QToolButton::clicked, this, &ZipForm::startBefehl);
    connect(m_commandPacken->menu(), &QMenu::triggered, this, &ZipForm::menuGewaehlt);

    connect(m_cmdQuellpfad, &QPushButton::clicked, this, &ZipForm::quellpfadWaehlen);
    connect(m_cmdZielpfad, &QPushButton::clicked, this, &ZipForm::zielpfadWaehlen);
    connect(m_cmdVerzPfad, &QPushButton::clicked, this, &ZipForm::werkzeugWaehlen);
    connect(m_txtQuellpfad, &HistoryBox::focusLost, this, &ZipForm::quellpfadVerlassen);
    connect(m_txtZielpfad, &HistoryBox::focusLost, this, &ZipForm::zielpfadVerlassen);
}

void ZipForm::laden() {
    RegistryLesen();
    VersNr();
    ProgrammCheck();
    // The tool backs up the folder it lies in, wherever it was started from.
    m_standardQuellpfad = platform::programFolder();
    m_nurAnzeigen = false;

    m_zielOrdner = m_store->read(QStringLiteral("TreskoZielpfad"));
    if (!m_zielOrdner.endsWith(QLatin1Char('/')) && !m_zielOrdner.endsWith(QLatin1Char('\\')))
        m_zielOrdner += QLatin1Char('/');
    // No target, or the root folder that only the administrator may write to and that a copy is
    // refused: a folder of the user's own is proposed instead.
    if (m_zielOrdner == QLatin1String("/") || m_zielOrdner == QLatin1String("\\")) {
        const QString vorschlag =
            zielVorschlag(m_store->read(QStringLiteral("TreskoQuellpfad"), m_standardQuellpfad),
                          platform::fileNameOf(m_programmOrdnerName));
        if (!vorschlag.isEmpty())
            m_zielOrdner = m_zielVorschlag = vorschlag;
    }
    m_txtZielpfad->setEditText(m_zielOrdner + m_archivDatei);

    m_txtQuellpfad->setEditText(m_store->read(QStringLiteral("TreskoQuellpfad"), m_standardQuellpfad));
    m_quellOrdner = m_txtQuellpfad->currentText();

    m_textArchivname->setText(platform::fileNameOf(m_programmOrdnerName));

    show();
    QCoreApplication::processEvents();
    verlaufFehlerMelden();

    if (m_cboParameter->currentText().isEmpty())
        werkzeugVorgaben();

    m_nurAnzeigen = true;
    m_commandPacken->click();
}

void ZipForm::verlaufFehlerMelden() {
    QStringList gruende;
    for (const HistoryBox* box : {m_txtQuellpfad, m_txtZielpfad}) {
        if (!box->readError().isEmpty())
            gruende << UserFolder::shown(box->readError());
    }
    if (gruende.isEmpty())
        return;
    kit::MsgVemo(
        this,
        QStringLiteral("Die früher eingegebenen Pfade können nicht angeboten werden:\n\n%1\n\n%2 "
                       "unverändert; neu eingegebene Pfade werden bis zum Ende dieses Starts angeboten, "
                       "aber nicht gespeichert.")
            .arg(gruende.join(QLatin1Char('\n')), gruende.size() == 1
                                                      ? QStringLiteral("Die Datei bleibt")
                                                      : QStringLiteral("Die Dateien bleiben")),
        3, 0, QStringLiteral("Tresko"), 1, kit::warningBackColor(), kit::defaultForeColor());
}

void ZipForm::RegistryLesen() {
    m_programmOrdnerName = ProgrammOrdnerNameAus(platform::programFolder());
    m_store = std::make_unique<platform::SettingsStore>(m_programmOrdnerName);
    const QString ordner = QFileInfo(m_store->fileName()).absolutePath() + QLatin1Char('/');
    m_txtQuellpfad->setHistoryFile(ordner + QStringLiteral("Quellpfad.dat"));
    m_txtZielpfad->setHistoryFile(ordner + QStringLiteral("Zielpfad.dat"));
    // The copy restarted as root did not take in what the user's folder held in their place.
    for (HistoryBox* box : {m_txtQuellpfad, m_txtZielpfad}) {
        const QString grund = UserFolder::refusal(box->historyFile());
        if (!grund.isEmpty())
            box->refuse(grund);
    }

    m_gespeichertLeft = m_store->read(QStringLiteral("TreskoForm1Left"), QStringLiteral("100"));
    m_gespeichertTop = m_store->read(QStringLiteral("TreskoForm1Top"), QStringLiteral("100"));
    // The window keeps its designed size; only its place is stored.
    m_geladenerPlatz = QRect(QPoint(platform::twipsToPixelsX(int(platform::vbVal(m_gespeichertLeft))),
                                    platform::twipsToPixelsY(int(platform::vbVal(m_gespeichertTop)))),
                             size());
    kit::placeWindow(this, m_geladenerPlatz);

    m_cboExtension->setEditText(m_store->read(QStringLiteral("TreskoLastExtension")));
    for (const QString& eintrag : listeLesen(*m_store, QStringLiteral("TreskoExtensionAnzahl"), false))
        m_cboExtension->addSorted(eintrag);
    m_cboKomprimierProg->setEditText(m_store->read(QStringLiteral("TreskoLastKomprimierProg")));
    for (const QString& eintrag : listeLesen(*m_store, QStringLiteral("TreskoKomprimierProgAnzahl"), false))
        m_cboKomprimierProg->addSorted(eintrag);
    m_chkBeenden->setChecked(platform::vbVal(m_store->read(QStringLiteral("TreskoBeenden"), "0")) != 0);
    m_chkDosfenster->setChecked(platform::vbVal(m_store->read(QStringLiteral("TreskoDosfenster"), "0")) != 0);
    m_cboParameter->setEditText(m_store->read(QStringLiteral("TreskoLastParameter")));
    for (const QString& eintrag : listeLesen(*m_store, QStringLiteral("TreskoParameterAnzahl"), true))
        m_cboParameter->addSorted(eintrag);
}

void ZipForm::VersNr() {
    m_label1.at(7)->setText(QStringLiteral("Version: ") + platform::suiteVersionText());
    m_label1.at(7)->adjustSize();
    m_label1.at(8)->setText(HerstellerAdresse);
    m_label1.at(8)->adjustSize();
}

void ZipForm::closeEvent(QCloseEvent* event) {
    entladen();
    QWidget::closeEvent(event);
}

void ZipForm::entladen() {
    if (!m_store || m_entladen)
        return;
    m_entladen = true;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        // A place the user did not change is written back as it was stored.
        const bool bewegt = !kit::isAtPlace(this, m_geladenerPlatz);
        m_store->write(QStringLiteral("TreskoForm1Left"),
                       bewegt ? QString::number(platform::pixelsToTwipsX(pos().x())) : m_gespeichertLeft);
        m_store->write(QStringLiteral("TreskoForm1Top"),
                       bewegt ? QString::number(platform::pixelsToTwipsY(pos().y())) : m_gespeichertTop);
    }
    m_store->write(QStringLiteral("TreskoLastExtension"), m_cboExtension->currentText());
    listeSchreiben(*m_store, QStringLiteral("TreskoExtensionAnzahl"), m_cboExtension->entries());
    m_store->write(QStringLiteral("TreskoLastParameter"), m_cboParameter->currentText());
    listeSchreiben(*m_store, QStringLiteral("TreskoParameterAnzahl"), m_cboParameter->entries());
    m_store->write(QStringLiteral("TreskoLastKomprimierProg"), m_cboKomprimierProg->currentText());
    listeSchreiben(*m_store, QStringLiteral("TreskoKomprimierProgAnzahl"), m_cboKomprimierProg->entries());
}

void ZipForm::listeEditieren(SortedComboBox* box, int key) {
    if (key == Qt::Key_Return) {
        QString text = box->currentText();
        if (box == m_cboExtension && !text.startsWith(QLatin1Char('.'))) {
            text.prepend(QLatin1Char('.'));
            box->setEditText(text);
        }
        box->addSorted(text);
    } else if (key == Qt::Key_Delete && box->pickedIndex() != -1) {
        box->removeEntry(box->pickedIndex());
    }
}

void ZipForm::hilfeZeigen() {
    const QStringList zeilen = {
        QStringLiteral(
            "Tresko.exe sichert jeden Ordner (inkl. Unterordner) in welchen es zuvor hinein kopiert wurde!"),
        QString(),
        QStringLiteral("Bei rsync und cp benötigen Sie Adminrechte zum Kopieren bzw. Spiegeln von "
                       "Dateien, die Sie nicht lesen dürfen."),
        QString(),
        QStringLiteral("In PullDownListen den Text mit <Enter> einfügen, und mit <Entf.> wieder entfernen."),
        QString(),
        QStringLiteral("Standardparameter für gängige Archivprogramme:"),
        QString(),
        // The copy tools offered here, with the parameters and the log they really get.
        QStringLiteral("rsync:"),
        rsyncParameter(),
        QString(),
        QStringLiteral("cp:"),
        CpParameter,
        QString(),
        QStringLiteral("WZZIP:"),
        QStringLiteral(".zip"),
        QStringLiteral("*"),
        QStringLiteral("-p -r"),
        QString(),
        QStringLiteral("Winzip:"),
        QStringLiteral(".zip"),
        QStringLiteral("*"),
        QStringLiteral("-a -r"),
        QString(),
        QStringLiteral("Winrar:"),
        QStringLiteral(".rar"),
        QStringLiteral("*"),
        QStringLiteral("a -r"),
        QString(),
        QStringLiteral("7-Zip:"),
        QStringLiteral(".7z"),
        QStringLiteral("*"),
        QStringLiteral("a -r"),
    };
    kit::MsgVemo(nullptr, zeilen.join(QStringLiteral("\r\n")), 1, 0, QStringLiteral("Tresko (Tresko.exe)"), 1,
                 kit::defaultBackColor(), kit::defaultForeColor());
}

void ZipForm::webseiteOeffnen() {
    platform::openDocument(QString::fromLatin1(kit::kHerstellerSeite) + QLatin1Char('/') + WebSeite);
}

} // namespace backup
