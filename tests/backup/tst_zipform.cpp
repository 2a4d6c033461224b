/*
 * Drives the Tresko backup window through its real widgets and checks what the user would see,
 * what lands in the settings and what command is started. A test that needs the window creates a
 * TreskoUmgebung first, writes settings and stub tools into its temporary folder, and only then
 * calls laden(), because the window reads both while loading. Widgets are found by object name,
 * and dialogs take their answers from a queue that must be filled before the click that opens
 * them. Tools are scripts that record their arguments, so a test compares the recorded list
 * instead of a real backup. Closing one window and loading a second from the same environment
 * stands for a restart.
 */
#include "TreskoFixture.h"
#include "backup/AdminNeustart.h"
#include "backup/CommandLine.h"
#include "backup/TreskoControls.h"
#include "backup/TreskoModul.h"
#include "platform/HelpWindow.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/Twips.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

using namespace backup;

// Qt Test runs these slots in the order of declaration and pairs a slot with the one of the same
// name ending in _data, calling it once per row. A renamed test whose data slot keeps its old name
// therefore loses its rows.
class TstZipForm : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void erstStart();
    void programmCheck_data();
    void programmCheck();
    void werkzeugMitSeinenParametern_data();
    void werkzeugMitSeinenParametern();
    void listenUeberNeustart();
    void listenEditieren();
    void fensterOrt();
    void kontrollkaestchen();
    void kopierziel_data();
    void kopierziel();
    void getipptUndGeklickt_data();
    void getipptUndGeklickt();
    void zerstoertMitFokusImPfad();
    void zielordnerWaehlen_data();
    void zielordnerWaehlen();
    void quellordnerWaehlen();
    void pfadVerlassen_data();
    void pfadVerlassen();
    void werkzeugWaehlen();
    void adminNeustart_data();
    void adminNeustart();
    void neustartArbeitetMitDenEinstellungenDesBenutzers();
    void einstellungenPruefen_data();
    void einstellungenPruefen();
    void zweiterStartEndetStill();
    void verlaufDateien_data();
    void verlaufDateien();
    void hilfeUndVerweise();
};

// Lets a test tell a key that was not written from one stored with an empty value, since both
// would otherwise read as empty text.
static QString settingOrMissing(const platform::SettingsStore& s, const QString& key) {
    return s.read(key, QStringLiteral("<fehlt>"));
}

// Qt Test calls this after each test function and each data row, also after a failed one. Queued
// answers are dropped first, so that one left over by a test that stopped early cannot answer a
// dialog of the next test.
void TstZipForm::cleanup() {
    platform::clearAnswers();
    for (RunWindow* fenster : laufFenster()) {
        // A run window is deleted only once its tool has ended. On a timeout the macro leaves this
        // function at once, so that window and those after it stay undeleted.
        QTRY_VERIFY_WITH_TIMEOUT(!fenster->laeuft(), 60000);
        delete fenster;
    }
}

void TstZipForm::erstStart() {
    // The environment is declared before the window here and in the tests below. Locals are
    // destroyed in reverse order, so the window goes while its settings and folders still exist.
    TreskoUmgebung u;
    auto f = u.laden();
    // The home folder, as no documents folder exists there.
    QCOMPARE(f->zielOrdner(), u.pfad("home/"));
    // Where the copy would land on the source itself, a folder of its own is proposed.
    qputenv("HOME", u.pfad("").chopped(1).toUtf8());
    // With HOME at the temporary folder, say /tmp/t, the plain proposal for source /tmp/t/Projekt/
    // and name Projekt would be /tmp/t/Projekt, the source itself, hence Sicherungen/. The name
    // Anders gives /tmp/t/Anders, which does not collide, so the home folder stays. The window was
    // loaded before HOME changed, so the checks on it further down still expect home/.
    QCOMPARE(zielVorschlag(u.pfad("Projekt/"), "Projekt"), u.pfad("Sicherungen/"));
    QCOMPARE(zielVorschlag(u.pfad("Projekt/"), "Anders"), u.pfad(""));
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QStringLiteral("Tresko"));
    QCOMPARE(f->programmOrdnerName(), QStringLiteral("Projekt"));
    QVERIFY(QFileInfo(f->settings()->fileName()).fileName().contains(QLatin1String("Projekt")));
    // The source preset is the program's own folder, absolute.
    QCOMPARE(kind<QComboBox>(f.get(), "txtQuellpfad")->currentText(), u.pfad("Projekt/"));
    QCOMPARE(f->quellOrdner(), u.pfad("Projekt/"));
    QCOMPARE(kind<QLineEdit>(f.get(), "Text_Archivname")->text(), QStringLiteral("Projekt"));
    QCOMPARE(kind<QComboBox>(f.get(), "txtZielpfad")->currentText(), u.pfad("home/Projekt"));
    QCOMPARE(kind<QLineEdit>(f.get(), "Text_Extension")->text(), QStringLiteral("*"));
    // The two leading blanks are the separators after an empty tool and empty parameters. Without
    // a copy tool the order is target first, then the source folder with its file mask.
    QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text(),
             "  " + u.pfad("home/Projekt ") + u.pfad("Projekt/*"));
    QVERIFY(startProtokoll().isEmpty());
    // No stub tool was placed in this environment, so the check at start finds nothing to offer.
    QCOMPARE(kind<QComboBox>(f.get(), "cboKomprimierProg")->count(), 0);
    // Every caption stays inside the window, whatever font stands in for the designed one.
    for (QLabel* label : f->findChildren<QLabel*>(QRegularExpression("^Label1_")))
        QVERIFY2(label->geometry().right() < f->width(), qPrintable(label->text()));
}

// The tool is recognised by its whole file name regardless of case: /alt/CP stands for cp, so
// sys/cp is not added beside it, while scp merely ends in those letters. The expected lists are in
// sorted order of the full paths, which puts a temporary folder such as /tmp/t after /alt and
// before /usr.
void TstZipForm::programmCheck_data() {
    QTest::addColumn<QStringList>("gespeicherteWerkzeuge");
    QTest::addColumn<QStringList>("erwarteteWerkzeuge"); // relative to the temporary folder, or absolute

    QTest::newRow("empty list gets both") << QStringList() << QStringList{"sys/cp", "sys/rsync"};
    QTest::newRow("cp elsewhere counts") << QStringList{"/alt/CP"} << QStringList{"/alt/CP", "sys/rsync"};
    QTest::newRow("a name only holding cp does not count")
        << QStringList{"/usr/bin/scp"} << QStringList{"sys/cp", "sys/rsync", "/usr/bin/scp"};
}

void TstZipForm::programmCheck() {
    QFETCH(QStringList, gespeicherteWerkzeuge);
    QFETCH(QStringList, erwarteteWerkzeuge);
    TreskoUmgebung u;
    // Both stubs must be there before laden(), as the tool check runs while the window loads.
    u.stubWerkzeug("sys/cp");
    u.stubWerkzeug("sys/rsync");
    auto s = u.store();
    listeSchreiben(s, "TreskoKomprimierProgAnzahl", gespeicherteWerkzeuge);
    s.write("TreskoZielpfad", u.pfad("ziel/"));

    auto f = u.laden();
    QStringList erwartet;
    for (const QString& w : erwarteteWerkzeuge)
        erwartet << (w.startsWith('/') ? w : u.pfad(w));
    QCOMPARE(kind<SortedComboBox>(f.get(), "cboKomprimierProg")->entries(), erwartet);
    // The box ends showing the mirror, and the empty parameter box took its defaults.
    QCOMPARE(kind<QComboBox>(f.get(), "cboKomprimierProg")->currentText(), u.pfad("sys/rsync"));
    QVERIFY(f->kopierModus());
    QCOMPARE(kind<QComboBox>(f.get(), "cboParameter")->currentText(), rsyncParameter());
    QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text(),
             "rsync " + rsyncParameter() + " " + u.pfad("Projekt/") + " " + u.pfad("ziel/Projekt"));
}

// The rows cover settings whose tool, parameters and lists do not belong together, as they are
// after a run that did not end normally or after a tool was installed in between.
void TstZipForm::werkzeugMitSeinenParametern_data() {
    QTest::addColumn<QStringList>("gespeicherteWerkzeuge");
    QTest::addColumn<QString>("letztesWerkzeug"); // relative to the temporary folder, or absolute
    QTest::addColumn<QString>("letzteParameter");
    QTest::addColumn<QString>("werkzeug");
    QTest::addColumn<QString>("parameter");

    // Killed after cp was picked: the lists were never stored, the last tool and parameters were.
    QTest::newRow("killed after picking cp")
        << QStringList() << "sys/cp" << CpParameter << "sys/cp" << CpParameter;
    // The stored tool keeps its place and its parameters. Finding cp and rsync adds them to the
    // list but does not switch the box to them.
    QTest::newRow("a copy tool newly installed") << QStringList{"/opt/7z"} << "/opt/7z"
                                                 << "a -r"
                                                 << "/opt/7z"
                                                 << "a -r";
    // Archive parameters with no tool to go with them must not end up beside rsync. The box falls
    // to rsync, and its own defaults replace "a -r".
    QTest::newRow("parameters without a tool") << QStringList() << ""
                                               << "a -r"
                                               << "sys/rsync"
                                               << "<rsync>";
}

void TstZipForm::werkzeugMitSeinenParametern() {
    QFETCH(QStringList, gespeicherteWerkzeuge);
    QFETCH(QString, letztesWerkzeug);
    QFETCH(QString, letzteParameter);
    QFETCH(QString, werkzeug);
    QFETCH(QString, parameter);
    TreskoUmgebung u;
    // The mirror's defaults name the log in the home folder of the moment.
    if (parameter == "<rsync>")
        parameter = rsyncParameter();
    u.stubWerkzeug("sys/cp");
    u.stubWerkzeug("sys/rsync");
    // Empty text has to pass unchanged, because pfad("") is the temporary folder itself and would
    // turn "no tool" into a folder path.
    auto absolut = [&](const QString& w) { return w.isEmpty() || w.startsWith('/') ? w : u.pfad(w); };
    auto s = u.store();
    // With no stored tools the list keys are left out altogether, instead of writing an empty
    // list, to match settings in which the lists were not stored at all.
    if (!gespeicherteWerkzeuge.isEmpty())
        listeSchreiben(s, "TreskoKomprimierProgAnzahl", gespeicherteWerkzeuge);
    s.write("TreskoLastKomprimierProg", absolut(letztesWerkzeug));
    s.write("TreskoLastParameter", letzteParameter);
    s.write("TreskoZielpfad", u.pfad("ziel/"));

    auto f = u.laden();
    // Both copy tools are offered, and the box shows a tool beside its own parameters.
    const QStringList angeboten = kind<SortedComboBox>(f.get(), "cboKomprimierProg")->entries();
    QVERIFY(angeboten.contains(u.pfad("sys/cp")) && angeboten.contains(u.pfad("sys/rsync")));
    QCOMPARE(kind<QComboBox>(f.get(), "cboKomprimierProg")->currentText(), absolut(werkzeug));
    QCOMPARE(kind<QComboBox>(f.get(), "cboParameter")->currentText(), parameter);
    // The command line shows the tool by its file name only, so "sys/cp" must appear as "cp"
    // followed by a blank and the parameters.
    QVERIFY(kind<QLineEdit>(f.get(), "txtCode")
                ->text()
                .startsWith(platform::fileNameOf(werkzeug) + " " + parameter));
    // Read without closing the window: loading alone already stores the pair that the boxes ended
    // up with.
    QCOMPARE(u.store().read("TreskoLastKomprimierProg"), absolut(werkzeug));
    QCOMPARE(u.store().read("TreskoLastParameter"), parameter);
}

// Checks the list format in both directions. The lists are stored unsorted and with blank entries,
// read into the boxes, and written back when the window closes.
void TstZipForm::listenUeberNeustart() {
    TreskoUmgebung u;
    {
        auto s = u.store();
        listeSchreiben(s, "TreskoExtensionAnzahl", {".zip", "", ".7z"});
        // Blank parameter entries are dropped on loading, so only "a -r" is left of these three.
        // The extension list above keeps its empty entry, since an archive name may go without an
        // extension.
        listeSchreiben(s, "TreskoParameterAnzahl", {"", " ", "a -r"});
        s.write("TreskoKomprimierProgAnzahl", "-1");
        s.write("TreskoLastParameter", "-x");
    }
    auto f = u.laden();
    QCOMPARE(kind<SortedComboBox>(f.get(), "cboExtension")->entries(), (QStringList{"", ".7z", ".zip"}));
    QCOMPARE(kind<SortedComboBox>(f.get(), "cboParameter")->entries(), QStringList{"a -r"});
    QCOMPARE(kind<SortedComboBox>(f.get(), "cboKomprimierProg")->entries(), QStringList());
    // The last parameters are shown in the edit field without joining the list, which still holds
    // only "a -r".
    QCOMPARE(kind<QComboBox>(f.get(), "cboParameter")->currentText(), QStringLiteral("-x"));
    f->close();

    const auto s = u.store();
    // The value under the Anzahl key is the index of the last entry, not the number of entries:
    // three extensions give 2, one parameter set gives 0, and an empty list gives -1. The entries
    // follow under the same key with their index appended, in sorted order, so index 1 is now .7z.
    QCOMPARE(s.read("TreskoExtensionAnzahl"), QStringLiteral("2"));
    QCOMPARE(s.read("TreskoExtensionAnzahl1"), QStringLiteral(".7z"));
    QCOMPARE(s.read("TreskoParameterAnzahl"), QStringLiteral("0"));
    QCOMPARE(s.read("TreskoParameterAnzahl0"), QStringLiteral("a -r"));
    QCOMPARE(s.read("TreskoKomprimierProgAnzahl"), QStringLiteral("-1"));
    // A window that was not moved keeps its stored place to the twip.
    QCOMPARE(s.read("TreskoForm1Left"), QStringLiteral("100"));
    // Entry keys of the longer list before stay.
    QCOMPARE(s.read("TreskoParameterAnzahl2"), QStringLiteral("a -r"));
}

// Three windows in turn share one set of settings: one stored off the screen and left alone, one
// moved by the user, and one moved and then maximized. Only the second may change the stored
// place.
void TstZipForm::fensterOrt() {
    TreskoUmgebung u;
    u.store().write("TreskoForm1Left", "999999");
    u.store().write("TreskoForm1Top", "-50000");
    auto f = u.laden();
    const QRect frei = f->screen()->availableGeometry();
    // The frame has its real size only after the window is on the screen, so the position check
    // waits for that and then keeps trying while the window settles.
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QTRY_VERIFY2(frei.contains(f->frameGeometry()), qPrintable(QDebug::toString(f->frameGeometry())));
    // Quitting unloads the window; a place the user did not change stays as stored.
    kind<QComboBox>(f.get(), "cboParameter")->setEditText("a -x");
    kind<QPushButton>(f.get(), "Command_Exit")->click();
    QVERIFY(!f->isVisible());
    // The window was shown inside the screen, but that shift was made by the program, so the
    // far-off values are still the stored ones. The parameters typed before quitting are stored
    // all the same.
    QCOMPARE(u.store().read("TreskoForm1Left"), QStringLiteral("999999"));
    QCOMPARE(u.store().read("TreskoForm1Top"), QStringLiteral("-50000"));
    QCOMPARE(u.store().read("TreskoLastParameter"), QStringLiteral("a -x"));

    auto g = u.laden();
    g->move(frei.topLeft() + QPoint(40, 20));
    g->close();
    // Places are stored in twips, so the pixel position is converted with the same functions
    // before it is compared.
    QCOMPARE(u.store().read("TreskoForm1Left"), QString::number(platform::pixelsToTwipsX(frei.left() + 40)));
    QCOMPARE(u.store().read("TreskoForm1Top"), QString::number(platform::pixelsToTwipsY(frei.top() + 20)));

    auto h = u.laden();
    h->move(frei.topLeft() + QPoint(80, 60));
    h->setWindowState(Qt::WindowMaximized);
    h->close();
    // The maximized window stored no place. The value is still the offset of 40 pixels from the
    // window before, not the 80 this one was moved to.
    QCOMPARE(u.store().read("TreskoForm1Left"), QString::number(platform::pixelsToTwipsX(frei.left() + 40)));
}

// Return or Enter in an editable list box adds the text as an entry. The keys go once to the box
// and otherwise to its line edit, as both ways have to work.
void TstZipForm::listenEditieren() {
    TreskoUmgebung u;
    auto f = u.laden();
    auto* ext = kind<SortedComboBox>(f.get(), "cboExtension");
    ext->setEditText("");
    QTest::keyClick(ext->lineEdit(), Qt::Key_Return);
    ext->setEditText("zip");
    QTest::keyClick(ext, Qt::Key_Return);
    QCOMPARE(ext->currentText(), QStringLiteral(".zip"));
    QTest::keyClick(ext->lineEdit(), Qt::Key_Enter);
    // The extension box puts a dot in front where it is missing: empty text becomes ".", "zip"
    // becomes ".zip", and the third key press adds ".zip" as it stands. Doubles are kept, which
    // gives three entries.
    QCOMPARE(ext->entries(), (QStringList{".", ".zip", ".zip"}));

    // Delete with nothing picked leaves the list; a picked entry goes.
    QTest::keyClick(ext->lineEdit(), Qt::Key_Delete);
    QCOMPARE(ext->count(), 3);
    ext->setCurrentIndex(0);
    // Setting the index from code does not emit activated, the signal that marks a choice by the
    // user. It is emitted by hand so that the box takes entry 0 as picked, and Delete then removes
    // "." and leaves the two others.
    emit ext->activated(0);
    QCOMPARE(ext->pickedIndex(), 0);
    QTest::keyClick(ext->lineEdit(), Qt::Key_Delete);
    QCOMPARE(ext->entries(), (QStringList{".zip", ".zip"}));

    auto* par = kind<SortedComboBox>(f.get(), "cboParameter");
    par->setEditText("b -x");
    QTest::keyClick(par->lineEdit(), Qt::Key_Return);
    par->setEditText("A -r");
    QTest::keyClick(par->lineEdit(), Qt::Key_Return);
    // Entries are sorted whatever the order of typing, and this box adds no dot.
    QCOMPARE(par->entries(), (QStringList{"A -r", "b -x"}));
}

// A mouse click on a check box is stored at once as "1". A tick made with the keyboard is not
// stored, not even on closing, so the next window shows the second box unticked.
void TstZipForm::kontrollkaestchen() {
    TreskoUmgebung u;
    auto f = u.laden();
    auto* beenden = kind<QCheckBox>(f.get(), "chkBeenden");
    auto* dos = kind<QCheckBox>(f.get(), "chkDosfenster");
    // The point near the left edge lies on the tick mark's square; the middle of a wide check box
    // may lie beyond its caption, where a click does nothing.
    QTest::mouseClick(beenden, Qt::LeftButton, {}, QPoint(6, beenden->height() / 2));
    QVERIFY(beenden->isChecked());
    QCOMPARE(settingOrMissing(u.store(), "TreskoBeenden"), QStringLiteral("1"));
    // The keyboard ticks the box but stores nothing.
    dos->setFocus();
    QTest::keyClick(dos, Qt::Key_Space);
    QVERIFY(dos->isChecked());
    QCOMPARE(settingOrMissing(u.store(), "TreskoDosfenster"), QStringLiteral("<fehlt>"));
    f->close();

    auto g = u.laden();
    QVERIFY(kind<QCheckBox>(g.get(), "chkBeenden")->isChecked());
    QVERIFY(!kind<QCheckBox>(g.get(), "chkDosfenster")->isChecked());
}

// Rows marked false must be turned down before anything is started or created. The target has to
// be an absolute path at least two levels deep, its parent must exist, and it may be neither a
// file nor the source or a folder inside it.
void TstZipForm::kopierziel_data() {
    QTest::addColumn<QString>("ziel"); // "@" stands for the temporary folder
    QTest::addColumn<bool>("gestartet");

    QTest::newRow("empty target refused") << "" << false;
    QTest::newRow("root refused") << "/" << false;
    QTest::newRow("right under the root refused") << "/Projekt" << false;
    QTest::newRow("no folder refused") << "Projekt" << false;
    // The run makes at most the last folder of the target. Here "fehlt" is missing too, so nothing
    // is created, while "@/neu" below needs only one level.
    QTest::newRow("parent missing") << "@/fehlt/neu" << false;
    QTest::newRow("one level made") << "@/neu" << true;
    QTest::newRow("existing folder") << "@/sys" << true;
    QTest::newRow("source itself refused") << "@/Projekt" << false;
    QTest::newRow("inside the source refused") << "@/Projekt/Sicherung" << false;
    // The path has to be resolved before it is compared: sys/../Projekt/neu lies in the source
    // although its text begins with sys.
    QTest::newRow("inside the source by dot dot refused") << "@/sys/../Projekt/neu" << false;
    // Containment is decided at folder borders. "Projekt2" begins with the text "Projekt" but is a
    // folder beside the source, so this copy is allowed.
    QTest::newRow("name beginning like the source") << "@/Projekt2" << true;
    QTest::newRow("existing file refused") << "@/sys/rsync" << false;
}

void TstZipForm::kopierziel() {
    QFETCH(QString, ziel);
    QFETCH(bool, gestartet);
    TreskoUmgebung u;
    const QString tool = u.stubWerkzeug("sys/rsync");
    // The trailing separator is cut off, so that "@/neu" becomes /tmp/t/neu and not /tmp/t//neu,
    // which would not match the recorded argument.
    ziel.replace("@", u.pfad("").chopped(1));
    auto f = u.laden();
    QCOMPARE(kind<QComboBox>(f.get(), "cboKomprimierProg")->currentText(), tool);
    kind<QComboBox>(f.get(), "cboParameter")->setEditText("/MIR /NP");
    kind<QComboBox>(f.get(), "txtZielpfad")->setEditText(ziel);
    platform::clearShownLog();
    // Only a refused target opens a message box, and its answer must be waiting before the click.
    // In the other rows the queue stays empty, so an unexpected message does not find an answer
    // prepared here.
    if (!gestartet)
        platform::enqueueAnswer("Ok");

    kind<QToolButton>(f.get(), "Command_Packen")->click();
    if (gestartet) {
        // The tool runs as a process of its own, so its record appears some time after the click.
        // The parameter text is split at blanks, "/MIR /NP" giving two arguments, and the target
        // is passed as typed.
        QTRY_COMPARE(TreskoUmgebung::stubArgumente(tool),
                     (QStringList{"/MIR", "/NP", u.pfad("Projekt/"), ziel}));
        QVERIFY(QFileInfo(ziel).isDir());
        QCOMPARE(u.store().read("TreskoLastParameter"), QStringLiteral("/MIR /NP"));
    } else {
        QVERIFY(startProtokoll().isEmpty());
        QCOMPARE(platform::shownLog().size(), 1);
        QCOMPARE(platform::shownLog().first().at(0), QStringLiteral("MsgVemo"));
        // These are the folders that a run checking too late would have made for the rows with a
        // missing parent or a target in the source.
        QVERIFY(!QFileInfo::exists(u.pfad("fehlt")));
        QVERIFY(!QFileInfo::exists(u.pfad("Projekt/Sicherung")));
        QVERIFY(!QFileInfo::exists(u.pfad("Projekt/neu")));
        // A failed run writes none of its settings.
        QCOMPARE(u.store().read("TreskoLastParameter"), rsyncParameter());
    }
}

// Each row types into one path box and leaves the other at its stored or preset value, so the
// expected pair shows that the typed half was taken and the other half kept.
void TstZipForm::getipptUndGeklickt_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("getippt"); // "@" stands for the temporary folder
    QTest::addColumn<QString>("archiv");
    QTest::addColumn<QString>("quelle");

    QTest::newRow("source") << "txtQuellpfad"
                            << "@/neu/"
                            << "@/ziel/Projekt.rar"
                            << "@/neu/*";
    QTest::newRow("target") << "txtZielpfad"
                            << "@/neu/Projekt.rar"
                            << "@/neu/Projekt.rar"
                            << "@/Projekt/*";
}

// A path typed and then the start button clicked: the box is left first, so the run takes it.
void TstZipForm::getipptUndGeklickt() {
    QFETCH(QString, box);
    QFETCH(QString, getippt);
    QFETCH(QString, archiv);
    QFETCH(QString, quelle);
    TreskoUmgebung u;
    const QString tmp = u.pfad("").chopped(1);
    for (QString* text : {&getippt, &archiv, &quelle})
        text->replace("@", tmp);
    const QString tool = u.stubWerkzeug("Programme/WinRAR.exe");
    {
        auto s = u.store();
        s.write("TreskoLastKomprimierProg", tool);
        s.write("TreskoLastParameter", "a");
        s.write("TreskoLastExtension", ".rar");
        s.write("TreskoZielpfad", u.pfad("ziel/"));
    }
    auto f = u.laden();
    // Focus events come only to an active window. Without this wait the path box might not get the
    // loss of focus that the test depends on.
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto* pfadBox = kind<HistoryBox>(f.get(), box.toLatin1().constData());
    pfadBox->setFocus();
    pfadBox->lineEdit()->clear();
    QTest::keyClicks(pfadBox, getippt);
    auto* packen = kind<QToolButton>(f.get(), "Command_Packen");
    // A mouse press is delivered as an event and can move the focus before the button reacts,
    // whereas click() would only trigger the button. The point near the left edge aims at the
    // button itself, which also carries a menu.
    QTest::mouseClick(packen, Qt::LeftButton, {}, QPoint(10, packen->height() / 2));

    QTRY_COMPARE(TreskoUmgebung::stubArgumente(tool), (QStringList{"a", archiv, quelle}));
}

// Destroying a window whose path box has the focus and holds unsaved text can deliver a loss of
// focus in the middle of the destruction. The test passes if the window gets through that without
// a crash, so nothing is compared after reset().
void TstZipForm::zerstoertMitFokusImPfad() {
    TreskoUmgebung u;
    auto f = u.laden();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto* pfadBox = kind<HistoryBox>(f.get(), "txtZielpfad");
    pfadBox->setFocus();
    QTest::keyClicks(pfadBox, "x");
    // Makes sure of the starting point; without the focus in the box the destruction below would
    // not exercise anything. The line edit passes its focus to the box, so the box is the widget
    // reported.
    QCOMPARE(QApplication::focusWidget(), pfadBox);
    f.reset();
}

// An empty answer stands for a cancelled dialog and must leave text, folder and setting as they
// were. "/" is a real choice, and joining the archive name must not double the separator:
// "/Projekt.zip", not "//Projekt.zip".
void TstZipForm::zielordnerWaehlen_data() {
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<QString>("zieltext");
    QTest::addColumn<QString>("zielOrdner");
    QTest::addColumn<QString>("gespeichert");

    QTest::newRow("chosen") << "/data/Sicherung"
                            << "/data/Sicherung/Projekt.zip"
                            << "/data/Sicherung/"
                            << "/data/Sicherung/";
    QTest::newRow("root is a choice") << "/"
                                      << "/Projekt.zip"
                                      << "/"
                                      << "/";
    QTest::newRow("cancelled") << ""
                               << "/alt/Projekt.zip"
                               << "/alt/"
                               << "/alt/";
}

void TstZipForm::zielordnerWaehlen() {
    QFETCH(QString, antwort);
    QFETCH(QString, zieltext);
    QFETCH(QString, zielOrdner);
    QFETCH(QString, gespeichert);
    TreskoUmgebung u;
    u.store().write("TreskoLastExtension", ".zip");
    u.store().write("TreskoZielpfad", "/alt/");
    auto f = u.laden();
    const QString codeVorher = kind<QLineEdit>(f.get(), "txtCode")->text();
    platform::enqueueAnswer(antwort);
    kind<QPushButton>(f.get(), "cmdZielpfad")->click();
    QCOMPARE(kind<QComboBox>(f.get(), "txtZielpfad")->currentText(), zieltext);
    QCOMPARE(f->zielOrdner(), zielOrdner);
    // The choice is stored immediately, without a run or a close.
    QCOMPARE(u.store().read("TreskoZielpfad"), gespeichert);
    QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text().contains(zieltext), true);
    if (antwort.isEmpty())
        QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text(), codeVorher);
    QVERIFY(startProtokoll().isEmpty());
}

void TstZipForm::quellordnerWaehlen() {
    TreskoUmgebung u;
    auto f = u.laden();
    platform::enqueueAnswer("/daten/mit blank");
    kind<QPushButton>(f.get(), "cmdQuellpfad")->click();
    // The dialog gives the folder without a trailing separator, and the window adds it. Because
    // the path contains a blank, the command line puts it in quotes with the mask inside them.
    QCOMPARE(kind<QComboBox>(f.get(), "txtQuellpfad")->currentText(), QStringLiteral("/daten/mit blank/"));
    QCOMPARE(f->quellOrdner(), QStringLiteral("/daten/mit blank/"));
    QCOMPARE(u.store().read("TreskoQuellpfad"), QStringLiteral("/daten/mit blank/"));
    QVERIFY(kind<QLineEdit>(f.get(), "txtCode")->text().endsWith(" \"/daten/mit blank/*\""));
}

// The target folder is the typed text up to and including its last separator, so
// ".../Neu/Projekt.zip" gives ".../Neu/" and a bare file name gives an empty folder. For the
// source the whole text counts, without the blanks around it.
void TstZipForm::pfadVerlassen_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("gespeichert");

    QTest::newRow("target folder of a file") << "txtZielpfad"
                                             << "/data/Sicherung/Neu/Projekt.zip"
                                             << "/data/Sicherung/Neu/";
    QTest::newRow("target without separator") << "txtZielpfad"
                                              << "Projekt.zip"
                                              << "";
    QTest::newRow("source trimmed") << "txtQuellpfad"
                                    << "  /q/r/  "
                                    << "/q/r/";
}

void TstZipForm::pfadVerlassen() {
    QFETCH(QString, box);
    QFETCH(QString, getippt);
    QFETCH(QString, gespeichert);
    TreskoUmgebung u;
    auto f = u.laden();
    auto* pfadBox = kind<HistoryBox>(f.get(), box.toLatin1().constData());
    pfadBox->setEditText(getippt);
    // The event is sent straight to the box, so this test needs neither an active window nor
    // another widget to take the focus.
    QFocusEvent verlassen(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(pfadBox, &verlassen);

    const bool ziel = box == QLatin1String("txtZielpfad");
    QCOMPARE(ziel ? f->zielOrdner() : f->quellOrdner(), gespeichert);
    QCOMPARE(u.store().read(ziel ? "TreskoZielpfad" : "TreskoQuellpfad"), gespeichert);
    // Leaving the box changes the setting but not the text: "  /q/r/  " stays on display with its
    // blanks, while the setting and the history hold "/q/r/".
    QCOMPARE(pfadBox->currentText(), getippt);
    // The box offers what was typed next time, also after a restart.
    QVERIFY(pfadBox->history().contains(getippt.trimmed()));
    f->close();
    auto g = u.laden();
    QVERIFY(kind<HistoryBox>(g.get(), box.toLatin1().constData())->history().contains(getippt.trimmed()));
}

// Three dialogs in a row: the same tool twice, then a cancel. The list keeps doubles, so it holds
// the tool twice, and the cancel adds nothing and does not clear the last tool.
void TstZipForm::werkzeugWaehlen() {
    TreskoUmgebung u;
    const QString tool = u.stubWerkzeug("bin/7z");
    auto f = u.laden();
    platform::enqueueAnswer(tool);
    kind<QPushButton>(f.get(), "cmdVerzPfad")->click();
    platform::enqueueAnswer(tool);
    kind<QPushButton>(f.get(), "cmdVerzPfad")->click();
    platform::enqueueAnswer("");
    kind<QPushButton>(f.get(), "cmdVerzPfad")->click();

    QCOMPARE(kind<SortedComboBox>(f.get(), "cboKomprimierProg")->entries(), (QStringList{tool, tool}));
    QCOMPARE(u.store().read("TreskoLastKomprimierProg"), tool);
    // The parameters and the extension follow from the tool's file name: 7z brings "a -r" and
    // turns the target into Projekt.7z.
    QCOMPARE(kind<QComboBox>(f.get(), "cboParameter")->currentText(), QStringLiteral("a -r"));
    // The target proposed at the first start, in the user's home.
    QCOMPARE(kind<QComboBox>(f.get(), "txtZielpfad")->currentText(), u.pfad("home/Projekt.7z"));
    QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text(),
             "7z a -r " + u.pfad("home/Projekt.7z ") + u.pfad("Projekt/*"));
    QVERIFY(startProtokoll().isEmpty());
}

// Covers a missing pkexec, one that succeeds, and one that ends with 126, the code pkexec gives
// when the authorization is dismissed or not granted. In the last case the message comes after the
// window has already closed.
void TstZipForm::adminNeustart_data() {
    QTest::addColumn<int>("pkexecEnde"); // -1: no pkexec on the path
    QTest::addColumn<bool>("meldung");

    QTest::newRow("pkexec missing") << -1 << true;
    QTest::newRow("restarted") << 0 << false;
    QTest::newRow("refused") << 126 << true;
}

void TstZipForm::adminNeustart() {
    QFETCH(int, pkexecEnde);
    QFETCH(bool, meldung);
    TreskoUmgebung u;
    const QByteArray altPath = qgetenv("PATH");
    QDir().mkpath(u.pfad("pfad"));
    QString pkexec;
    if (pkexecEnde >= 0) {
        pkexec = u.stubWerkzeug("pfad/pkexec", pkexecEnde);
        // The folder with the stub comes first, so it is found before a pkexec installed on the
        // machine. The system folders stay on the path for the commands that the stub and the
        // restart use. In the other branch the path holds nothing but an empty folder.
        qputenv("PATH", u.pfad("pfad").toUtf8() + ":/usr/bin:/bin");
    } else {
        qputenv("PATH", u.pfad("pfad").toUtf8());
    }
    const QString name = instanzName(u.pfad("Projekt/"));
    platform::SingleInstance instanz(name);
    // The test plays the running program: it holds the lock and then hands it to the window, which
    // has to let it go for the restarted copy.
    QVERIFY(instanz.tryToBeFirst());
    auto f = u.laden();
    f->setInstanz(&instanz);
    kind<QComboBox>(f.get(), "cboParameter")->setEditText("a -neu");
    platform::clearShownLog();
    if (meldung)
        platform::enqueueAnswer("Ok");

    // The window's own restart entry is the first action. The one appended below differs from its
    // key only in case and must do nothing.
    QMenu* menu = kind<QToolButton>(f.get(), "Command_Packen")->menu();
    // Only the key "Admin", exactly, restarts.
    menu->addAction("andere")->setData("admin");
    menu->actions().last()->trigger();
    QVERIFY(f->isVisible());
    menu->actions().first()->trigger();

    if (pkexecEnde < 0) {
        QVERIFY(f->isVisible());
        QCOMPARE(platform::shownLog().size(), 1);
        QVERIFY(platform::shownLog().first().at(2).contains("pkexec"));
    } else {
        // The command begins with env and ends with the program and the option for the settings
        // folder. The folder travels as an argument because pkexec starts the program with root's
        // home, where the user's settings would not be found.
        QTRY_VERIFY(!TreskoUmgebung::stubArgumente(pkexec).isEmpty());
        const QStringList args = TreskoUmgebung::stubArgumente(pkexec);
        QCOMPARE(args.at(args.size() - 2), QCoreApplication::applicationFilePath());
        QCOMPARE(args.last(), "--einstellungen=" + u.pfad("home/.config"));
        QVERIFY(args.first().endsWith("/env"));
        QVERIFY(!f->isVisible());
        // The settings were stored, and the copy found the lock free.
        QCOMPARE(u.store().read("TreskoLastParameter"), QStringLiteral("a -neu"));
        // A second lock of the same name can only be taken if the window has released the first,
        // although that object still exists here.
        platform::SingleInstance zweite(name);
        QVERIFY(zweite.tryToBeFirst());
        auto* prozess = f->findChild<QProcess*>();
        QVERIFY(prozess);
        // Messages are counted only after the process has ended, because a refusal is reported in
        // response to its exit code.
        QTRY_COMPARE(prozess->state(), QProcess::NotRunning);
        QTRY_COMPARE(platform::shownLog().size(), meldung ? 1 : 0);
    }
    qputenv("PATH", altPath);
    // This switch and PATH belong to the whole test process, so both are put back for the tests
    // that follow.
    QApplication::setQuitOnLastWindowClosed(true);
}

void TstZipForm::neustartArbeitetMitDenEinstellungenDesBenutzers() {
    TreskoUmgebung u;
    // The real settings folder below the user's configuration folder, as the restarted copy finds it.
    platform::SettingsStore::setFolderForTests({});
    const QByteArray altPath = qgetenv("PATH");
    QDir().mkpath(u.pfad("pfad"));
    // This folder plays root's home. The script below goes through the arguments once and appends
    // each to the list, with the path of this test replaced by that of Tresko. The closing shift
    // drops the original n arguments, leaving the replaced list in the old order with blanks
    // inside arguments intact.
    QDir().mkpath(u.pfad("root"));
    // Like pkexec: a clean environment with root's home, the asking user named in PKEXEC_UID; the
    // program it starts is Tresko in place of this test.
    const QString pkexec = u.skriptWerkzeug(
        "pfad/pkexec",
        "n=$#\nfor a in \"$@\"; do [ \"$a\" = \"" + QCoreApplication::applicationFilePath().toUtf8() +
            "\" ] && a=\"" FOLIVO_BIN_DIR "/Tresko\"; set -- \"$@\" \"$a\"; done\nshift $n\n"
            "exec env -i HOME=\"" +
            u.pfad("root").toUtf8() + "\" TMPDIR=\"" + u.pfad("root").toUtf8() +
            "\" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen FOLIVO_TEST=1 PKEXEC_UID=$(id -u) \"$@\"");
    qputenv("PATH", u.pfad("pfad").toUtf8() + ":/usr/bin:/bin");
    auto f = u.laden();
    QMenu* menu = kind<QToolButton>(f.get(), "Command_Packen")->menu();
    menu->actions().first()->trigger();
    auto* prozess = f->findChild<QProcess*>();
    QVERIFY(prozess);
    QVERIFY(prozess->waitForStarted());

    // The restarted copy shows its command line and so stores its last tool: in the user's folder,
    // in the settings file of the folder it lies in.
    const QString seineEinstellungen =
        platform::SettingsStore(ProgrammOrdnerNameAus(QStringLiteral(FOLIVO_BIN_DIR))).fileName();
    // Confirms that the expected file lies in the temporary home before waiting for it. Its name
    // comes from the folder the real program lies in, not from Projekt.
    QVERIFY(seineEinstellungen.startsWith(u.pfad("home/.config/Folivo/")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(seineEinstellungen), 30000);
    // Nothing lands in root's configuration folder.
    QVERIFY(!QFileInfo::exists(u.pfad("root/.config")));
    // The program must still be running, which shows that it accepted the folder and opened
    // normally. The script and env replace themselves by exec, so the process started by the
    // window is by now Tresko itself and terminate() reaches it.
    QCOMPARE(prozess->state(), QProcess::Running);
    prozess->terminate();
    QVERIFY(prozess->waitForFinished(30000));
    Q_UNUSED(pkexec);
    qputenv("PATH", altPath);
    QApplication::setQuitOnLastWindowClosed(true);
}

// A settings folder is accepted only if it is named once, as an absolute path without detours, and
// is an existing real folder of the user's own. Naming none is allowed and yields an empty folder.
void TstZipForm::einstellungenPruefen_data() {
    QTest::addColumn<QStringList>("argumente"); // "@" stands for the temporary folder
    QTest::addColumn<bool>("erlaubt");
    QTest::addColumn<QString>("ordner");

    QTest::newRow("none named") << QStringList{"Tresko"} << true << "";
    QTest::newRow("own folder") << QStringList{"Tresko", "--einstellungen=@/eigen"} << true << "@/eigen";
    QTest::newRow("missing folder") << QStringList{"Tresko", "--einstellungen=@/fehlt"} << false << "";
    QTest::newRow("relative") << QStringList{"Tresko", "--einstellungen=eigen"} << false << "";
    // Refused although it leads to the same folder as "@/eigen": the path has to be written in its
    // plain form, and the link below is turned down in the same way.
    QTest::newRow("a way round") << QStringList{"Tresko", "--einstellungen=@/eigen/../eigen"} << false << "";
    QTest::newRow("a link to an own folder")
        << QStringList{"Tresko", "--einstellungen=@/verweis"} << false << "";
    QTest::newRow("a file") << QStringList{"Tresko", "--einstellungen=@/datei"} << false << "";
    QTest::newRow("named twice") << QStringList{"Tresko", "--einstellungen=@/eigen",
                                                "--einstellungen=@/eigen"}
                                 << false << "";
    // For root this folder would be its own and the refusal would not hold, so the row exists only
    // for other users.
    if (::getuid() != 0)
        QTest::newRow("root's folder") << QStringList{"Tresko", "--einstellungen=/root"} << false << "";
}

void TstZipForm::einstellungenPruefen() {
    QFETCH(QStringList, argumente);
    QFETCH(bool, erlaubt);
    QFETCH(QString, ordner);
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkpath("eigen"));
    QVERIFY(QFile::link(tmp.path() + "/eigen", tmp.path() + "/verweis"));
    QFile datei(tmp.path() + "/datei");
    QVERIFY(datei.open(QIODevice::WriteOnly));
    // The rows are built before the temporary folder exists, so the placeholder is filled in here,
    // inside the option text as well.
    argumente.replaceInStrings("@", tmp.path());
    // Only root believes PKEXEC_UID; for anyone else it changes nothing.
    qputenv("PKEXEC_UID", "0");
    QString genommen, fehler;
    QCOMPARE(backup::einstellungenPruefen(argumente, &genommen, &fehler), erlaubt);
    qunsetenv("PKEXEC_UID");
    // A refused call must leave the folder empty, and an error text is set exactly when the call
    // refuses.
    QCOMPARE(genommen, QString(ordner).replace("@", tmp.path()));
    QCOMPARE(fehler.isEmpty(), erlaubt);
}

// The instance name depends only on the last part of the path, with or without a trailing
// separator: /a/Projekt/ and /b/Projekt give the same name, /a/Anders/ another.
void TstZipForm::zweiterStartEndetStill() {
    // Copies in folders of the same name share one settings file, so only one of them runs.
    QCOMPARE(instanzName("/a/Projekt/"), instanzName("/b/Projekt"));
    QVERIFY(instanzName("/a/Projekt/") != instanzName("/a/Anders/"));
    // Takes the lock under the name the real program derives from its own folder, so that the
    // program started below finds itself to be the second.
    platform::SingleInstance erste(instanzName(QStringLiteral(FOLIVO_BIN_DIR)));
    QVERIFY(erste.tryToBeFirst());
    QProcess tresko;
    tresko.start(QStringLiteral(FOLIVO_BIN_DIR "/Tresko"), {});
    // A program that wrongly went on would show its window and not end. It is killed before the
    // check, since a failing check leaves the function and the process would stay behind.
    const bool beendet = tresko.waitForFinished(60000);
    if (!beendet)
        tresko.kill();
    QVERIFY(beendet);
    QCOMPARE(tresko.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tresko.exitCode(), 0);
}

void TstZipForm::verlaufDateien_data() {
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QStringList>("verlauf");

    // The byte DC is Ü in Windows-1252 but followed by "b" it is not valid UTF-8, which tells the
    // two encodings apart. The literal is split after it because the compiler would otherwise read
    // the "b" as a further hex digit. The expected list is sorted, so "/" comes before "C".
    QTest::newRow("windows-1252 of the earlier version") << QByteArray("C:\\Daten\\\xdc"
                                                                       "bung\\\r\n/daten/x\r\n")
                                                         << QStringList{"/daten/x", "C:\\Daten\\Übung\\"};
    QTest::newRow("utf-8") << QByteArray("/daten/\xc3\x9c"
                                         "bung/\n/daten/\xd0\x96/\n")
                           << QStringList{"/daten/Übung/", "/daten/Ж/"};
    // Empty lines are skipped and a repeated path is listed once, so three lines leave one entry.
    QTest::newRow("blank lines and doubles") << QByteArray("\r\n/a/\r\n/a/\r\n") << QStringList{"/a/"};
}

void TstZipForm::verlaufDateien() {
    QFETCH(QByteArray, inhalt);
    QFETCH(QStringList, verlauf);
    TreskoUmgebung u;
    // The history file lies beside the settings file and must be complete before laden(). The
    // inner block closes it, which also flushes what was written.
    const QString datei = QFileInfo(u.store().fileName()).absolutePath() + "/Zielpfad.dat";
    {
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    auto f = u.laden();
    auto* ziel = kind<HistoryBox>(f.get(), "txtZielpfad");
    QCOMPARE(ziel->history(), verlauf);

    // A path Windows-1252 cannot hold comes back unchanged, and nothing older is lost.
    ziel->setEditText("/sicherung/Ж/");
    QFocusEvent verlassen(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(ziel, &verlassen);
    f->close();
    auto g = u.laden();
    QStringList erwartet = verlauf;
    erwartet << "/sicherung/Ж/";
    // Both lists are sorted the same way before the comparison, so that only the content counts
    // and not the place the new entry takes.
    erwartet.sort(Qt::CaseInsensitive);
    QStringList gelesen = kind<HistoryBox>(g.get(), "txtZielpfad")->history();
    gelesen.sort(Qt::CaseInsensitive);
    QCOMPARE(gelesen, erwartet);
}

// Checks the info message line by line, then the link in the window, and last the help opened with
// F1.
void TstZipForm::hilfeUndVerweise() {
    TreskoUmgebung u;
    auto f = u.laden();
    platform::clearShownLog();
    platform::enqueueAnswer("Ok");
    kind<QPushButton>(f.get(), "cmdInfo")->click();
    QCOMPARE(platform::shownLog().size(), 1);
    QCOMPARE(platform::shownLog().first().at(1), QStringLiteral("Tresko (Tresko.exe)"));
    // The third field of a logged message is its text, with lines ended by carriage return and
    // line feed. The fixed number of lines makes the positions used below reliable.
    const QStringList zeilen = platform::shownLog().first().at(2).split("\r\n");
    QCOMPARE(zeilen.size(), 33);
    QCOMPARE(
        zeilen.first(),
        QStringLiteral(
            "Tresko.exe sichert jeden Ordner (inkl. Unterordner) in welchen es zuvor hinein kopiert wurde!"));
    QCOMPARE(zeilen.last(), QStringLiteral("a -r"));
    // The tools offered here with their parameters, and the log where the mirror really writes it.
    QCOMPARE(zeilen.mid(8, 5), QStringList({"rsync:", rsyncParameter(), "", "cp:", CpParameter}));
    QVERIFY(zeilen.at(9).endsWith("--log-file=" + u.pfad("home/Tresko.log")));
    for (const QString& zeile : zeilen)
        QVERIFY2(!zeile.contains("Robocopy") && !zeile.contains("Xcopy") && !zeile.contains("C:\\"),
                 qPrintable(zeile));

    // From here on calls to the system's opener are only recorded, so no browser starts during the
    // test. It is switched off again after the link check.
    platform::setShellRecorderForTests(true);
    platform::clearShellCalls();
    auto* adresse = kind<QLabel>(f.get(), "Label1_8");
    auto* beschriftung = kind<QLabel>(f.get(), "Label1_3");
    QCOMPARE(kind<QLabel>(f.get(), "Label1_7")->text(), QStringLiteral("Version: " FOLIVO_SUITE_VERSION));
    // The press lands on the caption but colours the address label, so the two act as one link.
    // The address turns red while the button is held; after the release it is blue and exactly one
    // page has been opened.
    QTest::mousePress(beschriftung, Qt::LeftButton);
    QCOMPARE(adresse->palette().color(QPalette::WindowText), QColor(Qt::red));
    QTest::mouseRelease(beschriftung, Qt::LeftButton);
    QCOMPARE(adresse->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(platform::shellCalls().size(), 1);
    QVERIFY(platform::shellCalls().first().endsWith("/backup.html"));
    platform::setShellRecorderForTests(false);

    // F1 shows the tool's page of the help that comes with the programs, from the suite's program
    // folder: the folder Tresko was copied into to back it up holds no help.
    QVERIFY(!QFileInfo::exists(u.pfad("Projekt/Buch.chm")));
    QTest::keyClick(f.get(), Qt::Key_F1);
    platform::HelpBrowser* hilfe = nullptr;
    // The help sits in a window of its own and not below the Tresko window, so every top-level
    // window is searched and the first browser found is kept.
    for (QWidget* w : QApplication::topLevelWidgets())
        hilfe = hilfe ? hilfe : w->findChild<platform::HelpBrowser*>();
    QVERIFY(hilfe && hilfe->isVisible());
    QVERIFY(hilfe->toPlainText().contains("Tresko – einen Ordner sichern"));
    // Closed here because the help window does not belong to f and would otherwise stay open after
    // the test.
    hilfe->window()->close();
}

// Supplies main() with a QApplication, which the widgets need. The generated file is included at
// the end because the class with Q_OBJECT is declared in this source file and must be known before
// its meta-object code.
QTEST_MAIN(TstZipForm)
#include "tst_zipform.moc"
