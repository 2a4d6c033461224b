// The copy restarted with administrator rights, in a settings folder its user controls: it reads,
// writes, makes or hands over no file outside that folder, whatever links the folder holds, and
// the mirror's log belongs to the user. The cases need root; the user is nobody (65534).
#include "TreskoFixture.h"
#include "backup/AdminNeustart.h"
#include "backup/CommandLine.h"
#include "backup/TreskoControls.h"
#include "backup/TreskoModul.h"
#include "backup/UserFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

using namespace backup;

namespace {

constexpr int Nobody = 65534;

// Changes the owner of the entry itself, not of what it points to. The cases need links that
// belong to the user while the files behind them stay root's, and a plain chown would hand over
// the target instead.
bool demBenutzer(const QString& pfad) {
    return ::lchown(QFile::encodeName(pfad).constData(), Nobody, Nobody) == 0;
}

// What a folder holds, with the owner of each entry.
QStringList eintraege(const QString& ordner) {
    // Each entry becomes "name:uid", such as "secret.txt:0", so one list comparison catches added,
    // missing and handed-over entries at once, though not changed contents. QDir::System is needed
    // because Qt leaves dangling links out without it. The order is case-sensitive, so
    // "Quellpfad.dat" comes before "anderer.ini". A folder that does not exist gives an empty
    // list.
    QStringList liste;
    for (const QString& name : QDir(ordner).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        liste << name + ":" + QString::number(besitzer(ordner + "/" + name));
    return liste;
}

// A folder of root's that only root may enter, with a secret and a subfolder.
QStringList rootOrdnerAnlegen(const QString& ordner) {
    // The test process runs as root, so everything made here gets uid 0, and the mode ends as
    // 0700. The returned list is the state before the run, which callers compare with a second
    // listing afterwards. It holds names and owners only, so the content of secret.txt has to be
    // compared separately.
    QDir().mkpath(ordner + "/sub");
    dateiSchreiben(ordner + "/secret.txt", "geheim");
    QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return eintraege(ordner);
}

} // namespace

// The test process is the restarted copy: root, told by PKEXEC_UID that nobody asked, with nobody's
// configuration folder named on its command line.
class Neustart {
public:
    // The home and configuration folders are handed to the user, but Folivo is left out on
    // purpose: each case decides whether it is a real folder, a link or absent. pkexec tells the
    // program it starts the uid of its caller in PKEXEC_UID, so setting that variable puts this
    // process in the same position.
    Neustart() {
        QDir().mkpath(u.pfad("home/.config"));
        demBenutzer(u.pfad("home"));
        demBenutzer(u.pfad("home/.config"));
        platform::SettingsStore::setFolderForTests({});
        qputenv("PKEXEC_UID", QByteArray::number(Nobody));
    }
    // Closes the user's folder even when a failed check left the case early. Cases that inspect
    // the final state call UserFolder::close() themselves first, so a second call has to do no
    // harm.
    ~Neustart() {
        UserFolder::close();
        qunsetenv("PKEXEC_UID");
    }
    QString konfig() const { return u.pfad("home/.config"); }
    QString folivo() const { return u.pfad("home/.config/Folivo"); }
    // Builds the argument list as the restarted program receives it, program name first. What is
    // passed is the configuration folder, the parent of Folivo, and not Folivo itself. Without an
    // argument it is the user's own one.
    bool uebernehmen(const QString& ordner = {}) const {
        return benutzerEinstellungenUebernehmen(
            {QStringLiteral("Tresko"), "--einstellungen=" + (ordner.isEmpty() ? konfig() : ordner)});
    }
    // A file of the user's in the user's settings folder.
    bool benutzerDatei(const QString& name, const QByteArray& inhalt) const {
        // Root creates the folder and the file, so both must be handed over afterwards, or the
        // case would start with root's files in the user's folder. Calling it again for a second
        // file is harmless. The result covers only the file, not the folder.
        QDir().mkpath(folivo());
        demBenutzer(folivo());
        return dateiSchreiben(folivo() + "/" + name, inhalt) && demBenutzer(folivo() + "/" + name);
    }

    // Members are destroyed after the destructor's body has run, so the temporary folders still
    // exist while UserFolder::close() works on them.
    TreskoUmgebung u;
};

// A case prepares the user's folder before uebernehmen(), because the links are judged there or
// when the window loads. The Neustart object must be declared before the window, so that the
// window is destroyed first and its last settings can still go back to the user's folder.
class TstRootCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fremderOrdnerAbgelehnt_data();
    void fremderOrdnerAbgelehnt();
    void verlaufVerweiseNichtGefolgt();
    void einstellungenVerweisNichtGefolgt();
    void dateienGehoerenDemBenutzer_data();
    void dateienGehoerenDemBenutzer();
    void vertauschtNachDerPruefung();
    void protokollDesBenutzers_data();
    void protokollDesBenutzers();
    void neustartImFremdenOrdner_data();
    void neustartImFremdenOrdner();
};

void TstRootCopy::init() {
    // Without root the lchown calls to another uid would fail, and the cases would report faults
    // that lie in the set-up. The check runs before each data row, so each row is reported as
    // skipped.
    if (::geteuid() != 0)
        QSKIP("the copy restarted as root needs root; the suite's CI runs its tests as root");
}

void TstRootCopy::cleanup() {
    platform::clearAnswers();
    // Run windows outlive the case that opened them. Deleting them here keeps the next case from
    // finding a foreign window in laufFenster(), whose size the log cases check. A tool still at
    // work gets up to 60 seconds first.
    for (RunWindow* fenster : laufFenster()) {
        QTRY_VERIFY_WITH_TIMEOUT(!fenster->laeuft(), 60000);
        delete fenster;
    }
}

void TstRootCopy::fremderOrdnerAbgelehnt_data() {
    QTest::addColumn<QString>("fall");
    QTest::newRow("Folivo is a link to a folder of root's") << "Folivo";
    QTest::newRow("a link of the user's on the way to the settings") << "unterwegs";
}

void TstRootCopy::fremderOrdnerAbgelehnt() {
    QFETCH(QString, fall);
    Neustart n;
    const QString root = n.u.pfad("rootordner");
    const QStringList vorher = rootOrdnerAnlegen(root);
    QString ordner;
    if (fall == "Folivo") {
        QVERIFY(QFile::link(root, n.folivo()));
        QVERIFY(demBenutzer(n.folivo()));
    } else {
        // The user's home holds a link to a folder of root's, in which the named settings folder is.
        QVERIFY(QFile::setPermissions(root, QFile::permissions(root) | QFileDevice::ExeOther));
        QVERIFY(QDir().mkpath(root + "/.config/Folivo"));
        QVERIFY(demBenutzer(root + "/.config"));
        QVERIFY(QFile::link(root, n.u.pfad("home/weg")));
        QVERIFY(demBenutzer(n.u.pfad("home/weg")));
        ordner = n.u.pfad("home/weg/.config");
    }
    // Listed after the set-up because the second case adds .config to root's folder, which makes
    // the earlier list out of date. In the first case this path does not exist and the list is
    // simply empty.
    const QStringList vorherFolivo = eintraege(root + "/.config/Folivo");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    platform::clearShownLog();
    // The answer must be queued before the call, since the message is shown from inside
    // uebernehmen().
    platform::enqueueAnswer("Ok");

    QVERIFY(!n.uebernehmen(ordner));
    QCOMPARE(platform::shownLog().size(), 1);
    const QString text = platform::shownLog().first().at(2);
    QVERIFY2(text.contains("Verknüpfung") && text.contains("nicht gestartet"), qPrintable(text));
    // A refusal may leave nothing half done: no folder is open and the environment is as it was,
    // so later code cannot work in the refused place by accident.
    QVERIFY(!UserFolder::isOpen());
    QCOMPARE(qgetenv("XDG_CONFIG_HOME"), xdg);
    if (fall == "unterwegs")
        QCOMPARE(eintraege(root + "/.config/Folivo"), vorherFolivo);
    else
        QCOMPARE(eintraege(root), vorher);
    QCOMPARE(dateiInhalt(root + "/secret.txt"), QByteArray("geheim"));
}

// Covers both ways a followed link does damage. Quellpfad.dat leads to a file of root's, whose
// content could be shown or overwritten, and Zielpfad.dat leads to a file that does not exist,
// which a write through the link would create.
void TstRootCopy::verlaufVerweiseNichtGefolgt() {
    Neustart n;
    const QString geheim = n.u.pfad("geheim.dat");
    QVERIFY(dateiSchreiben(geheim, "/geheim/pfad/\r\n"));
    // Mode 0600 does not hold back this process, which is root. If the content stays out of the
    // history, it is because the link was not followed and not because access was denied.
    QVERIFY(QFile::setPermissions(geheim, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(n.benutzerDatei("Projekt.ini", "[Options]\nTreskoZielpfad=" + n.u.pfad("ziel/").toUtf8() + "\n"));
    QVERIFY(QFile::link(geheim, n.folivo() + "/Quellpfad.dat"));
    QVERIFY(QFile::link(n.u.pfad("fehlt.dat"), n.folivo() + "/Zielpfad.dat"));
    QVERIFY(demBenutzer(n.folivo() + "/Quellpfad.dat") && demBenutzer(n.folivo() + "/Zielpfad.dat"));
    QVERIFY(n.uebernehmen());
    // Cleared after uebernehmen(), so the single message expected below must come from loading the
    // window. A linked history is reported there, while a linked Projekt.ini is already reported
    // by uebernehmen().
    platform::clearShownLog();
    platform::enqueueAnswer("Ok");
    auto f = n.u.laden();

    // Told once, naming the user's files, not the copies worked on.
    QCOMPARE(platform::shownLog().size(), 1);
    const QString text = platform::shownLog().first().at(2);
    QVERIFY2(text.contains(n.folivo() + "/Quellpfad.dat") && text.contains(n.folivo() + "/Zielpfad.dat") &&
                 text.contains("Verknüpfung"),
             qPrintable(text));
    // The settings of the user's own file were taken; what the links lead to was not read.
    QCOMPARE(f->zielOrdner(), n.u.pfad("ziel/"));
    auto* quelle = kind<HistoryBox>(f.get(), "txtQuellpfad");
    auto* ziel = kind<HistoryBox>(f.get(), "txtZielpfad");
    QVERIFY2(!quelle->history().contains("/geheim/pfad/"), qPrintable(quelle->history().join(",")));
    // Leaving a box after typing makes it store its history, which is the moment a write could go
    // through the link. The event is sent directly because the test has no user moving the focus.
    // Both boxes are used so that the existing and the missing target are each put to the test.
    for (HistoryBox* box : {quelle, ziel}) {
        box->setEditText(n.u.pfad("getippt/"));
        QFocusEvent verlassen(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &verlassen);
    }
    f->close();
    UserFolder::close();

    // Compared only after UserFolder::close(), when the last write back is done. Content, owner
    // and link target are checked separately, because a write, a change of owner and a replaced
    // link would each show in just one of them.
    QCOMPARE(dateiInhalt(geheim), QByteArray("/geheim/pfad/\r\n"));
    QCOMPARE(besitzer(geheim), 0);
    QCOMPARE(QFileInfo(n.folivo() + "/Quellpfad.dat").symLinkTarget(), geheim);
    QCOMPARE(QFileInfo(n.folivo() + "/Zielpfad.dat").symLinkTarget(), n.u.pfad("fehlt.dat"));
    QVERIFY(!QFileInfo::exists(n.u.pfad("fehlt.dat")));
    // The settings went back as the user's file.
    QVERIFY(dateiInhalt(n.folivo() + "/Projekt.ini").contains(n.u.pfad("getippt/").toUtf8()));
    QCOMPARE(eintraege(n.folivo()),
             (QStringList{"Projekt.ini:65534", "Quellpfad.dat:65534", "Zielpfad.dat:65534"}));
}

void TstRootCopy::einstellungenVerweisNichtGefolgt() {
    Neustart n;
    const QString geheim = n.u.pfad("geheim.ini");
    const QByteArray inhalt = "[Options]\nTreskoZielpfad=/geheim/\n";
    QVERIFY(dateiSchreiben(geheim, inhalt));
    QVERIFY(QDir().mkpath(n.folivo()));
    QVERIFY(demBenutzer(n.folivo()));
    QVERIFY(QFile::link(geheim, n.folivo() + "/Projekt.ini"));
    QVERIFY(demBenutzer(n.folivo() + "/Projekt.ini"));
    platform::clearShownLog();
    platform::enqueueAnswer("Ok");
    // Returns true although the settings file is a link: the copy tells the user, goes on without
    // those settings and still starts. A linked folder, in contrast, makes the same call fail.
    QVERIFY(n.uebernehmen());
    QCOMPARE(platform::shownLog().size(), 1);
    const QString text = platform::shownLog().first().at(2);
    QVERIFY2(text.contains("Einstellungen werden nicht gelesen") &&
                 text.contains(n.folivo() + "/Projekt.ini") && text.contains("Verknüpfung"),
             qPrintable(text));
    auto f = n.u.laden();
    // The linked file names /geheim/ as target folder, so this value in the window would prove
    // that the file was read after all.
    QVERIFY(f->zielOrdner() != QStringLiteral("/geheim/"));
    f->close();
    UserFolder::close();
    QCOMPARE(dateiInhalt(geheim), inhalt);
    QCOMPARE(besitzer(geheim), 0);
    QCOMPARE(QFileInfo(n.folivo() + "/Projekt.ini").symLinkTarget(), geheim);
}

void TstRootCopy::dateienGehoerenDemBenutzer_data() {
    QTest::addColumn<bool>("ordnerDa");
    QTest::newRow("settings folder there") << true;
    QTest::newRow("settings folder made") << false;
}

void TstRootCopy::dateienGehoerenDemBenutzer() {
    QFETCH(bool, ordnerDa);
    Neustart n;
    const QString fremd = n.u.pfad("fremd");
    QVERIFY(dateiSchreiben(fremd, "fremd"));
    // With no folder there beforehand, these two files are the only ones the copy may leave, and
    // both must be the user's even though root's process made the folder and filled them.
    QStringList erwartet{"Projekt.ini:65534", "Quellpfad.dat:65534"};
    if (ordnerDa) {
        QVERIFY(n.benutzerDatei("Projekt.ini", "[Options]\nTreskoBeenden=0\n"));
        QVERIFY(dateiSchreiben(n.folivo() + "/anderer.ini", "[Options]\n"));
        // The uid 1234 is neither root nor the user. If the whole folder were handed over at the
        // end instead of just the files written, this entry would turn from 1234 into 65534, and
        // the file behind "verweis" would change hands if links were followed.
        QCOMPARE(::chown(QFile::encodeName(n.folivo() + "/anderer.ini").constData(), 1234, 1234), 0);
        QVERIFY(QFile::link(fremd, n.folivo() + "/verweis"));
        QVERIFY(demBenutzer(n.folivo() + "/verweis"));
        erwartet =
            QStringList{"Projekt.ini:65534", "Quellpfad.dat:65534", "anderer.ini:1234", "verweis:65534"};
    }
    QVERIFY(n.uebernehmen());
    auto f = n.u.laden();
    auto* quelle = kind<HistoryBox>(f.get(), "txtQuellpfad");
    quelle->setEditText(n.u.pfad("Projekt/"));
    QFocusEvent verlassen(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(quelle, &verlassen);
    // Each change is back in the user's folder while the copy still runs.
    QTRY_VERIFY(dateiInhalt(n.folivo() + "/Quellpfad.dat").contains(n.u.pfad("Projekt/").toUtf8()));
    f->close();
    UserFolder::close();

    QCOMPARE(besitzer(n.folivo()), Nobody);
    QCOMPARE(eintraege(n.folivo()), erwartet);
    QVERIFY(dateiInhalt(n.folivo() + "/Projekt.ini").contains("TreskoQuellpfad"));
    QCOMPARE(besitzer(fremd), 0);
    QCOMPARE(dateiInhalt(fremd), QByteArray("fremd"));
    // Nothing of the copy's own work is left in the user's configuration folder.
    QCOMPARE(eintraege(n.konfig()), QStringList{"Folivo:65534"});
}

// The user keeps control of the folder while the copy runs, so a check at the start is not enough.
// First the file and then the folder is exchanged after uebernehmen() has accepted them, and each
// following write must still miss root's files.
void TstRootCopy::vertauschtNachDerPruefung() {
    Neustart n;
    QVERIFY(n.benutzerDatei("Projekt.ini", "[Options]\nA=1\n"));
    const QString geheim = n.u.pfad("geheim.ini");
    QVERIFY(dateiSchreiben(geheim, "geheim"));
    const QString root = n.u.pfad("rootordner");
    const QStringList vorher = rootOrdnerAnlegen(root);
    QVERIFY(n.uebernehmen());
    platform::SettingsStore store(QStringLiteral("Projekt"));
    QCOMPARE(store.read("A"), QStringLiteral("1"));

    // The file turned into a link after it was read: the link is replaced, not followed.
    QVERIFY(QFile::remove(n.folivo() + "/Projekt.ini"));
    QVERIFY(QFile::link(geheim, n.folivo() + "/Projekt.ini"));
    QVERIFY(demBenutzer(n.folivo() + "/Projekt.ini"));
    QVERIFY(store.write("B", "2"));
    QString fehler;
    // Writing back is called directly, so the result can be checked at once without waiting for
    // the copy to notice the change itself.
    QVERIFY2(UserFolder::writeBack(&fehler), qPrintable(fehler));
    QCOMPARE(dateiInhalt(geheim), QByteArray("geheim"));
    QCOMPARE(besitzer(geheim), 0);
    QVERIFY(!QFileInfo(n.folivo() + "/Projekt.ini").isSymLink());
    QCOMPARE(besitzer(n.folivo() + "/Projekt.ini"), Nobody);
    QVERIFY(dateiInhalt(n.folivo() + "/Projekt.ini").contains("B=2"));

    // The folder swapped for a link to root's: the writes stay in the folder that was checked.
    QVERIFY(QDir().rename(n.folivo(), n.folivo() + ".alt"));
    QVERIFY(QFile::link(root, n.folivo()));
    QVERIFY(store.write("C", "3"));
    QVERIFY2(UserFolder::writeBack(&fehler), qPrintable(fehler));
    QCOMPARE(eintraege(root), vorher);
    QVERIFY(dateiInhalt(n.folivo() + ".alt/Projekt.ini").contains("C=3"));
}

void TstRootCopy::protokollDesBenutzers_data() {
    QTest::addColumn<QString>("vorher");  // the log before the run
    QTest::addColumn<QString>("meldung"); // empty: the mirror runs

    QTest::newRow("no log yet") << ""
                                << "";
    QTest::newRow("the user's log") << "benutzer"
                                    << "";
    QTest::newRow("a log of root's from an earlier run") << "root"
                                                         << "gehört nicht Ihnen";
    QTest::newRow("a link to a file of root's") << "verweis"
                                                << "Verknüpfung";
}

void TstRootCopy::protokollDesBenutzers() {
    QFETCH(QString, vorher);
    QFETCH(QString, meldung);
    Neustart n;
    const QString rsync = QStandardPaths::findExecutable("rsync");
    QVERIFY2(!rsync.isEmpty(), "rsync is needed");
    // The system folders are narrowed to the one that holds the rsync found above, so that the
    // tool list offers exactly this path for the index search further down.
    platform::setSystemProgramFolders({QFileInfo(rsync).absolutePath()});
    const QString log = n.u.pfad("home/Tresko.log");
    const QString geheim = n.u.pfad("geheim.log");
    QVERIFY(dateiSchreiben(geheim, "geheim\n"));
    if (vorher == "benutzer") {
        QVERIFY(dateiSchreiben(log, "alt\n"));
        QVERIFY(demBenutzer(log));
    } else if (vorher == "root") {
        QVERIFY(dateiSchreiben(log, "root\n"));
        QVERIFY(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (vorher == "verweis") {
        // Root creates this link and it is not handed over, so the link is root's too. The
        // expected message still names the link and not the owner.
        QVERIFY(QFile::link(geheim, log));
    }
    // Stays empty for "no log yet" and for the link. The startsWith check at the end is then true
    // for the first of these, so one comparison serves both rows that run.
    const QByteArray logVorher = vorher == "benutzer" || vorher == "root" ? dateiInhalt(log) : QByteArray();
    QVERIFY(dateiSchreiben(n.u.pfad("Projekt/a.txt"), "a"));
    QVERIFY(QDir().mkpath(n.u.pfad("ziel")));
    QVERIFY(n.benutzerDatei("Projekt.ini", "[Options]\nTreskoZielpfad=" + n.u.pfad("ziel/").toUtf8() + "\n"));
    QVERIFY(n.uebernehmen());
    auto f = n.u.laden();
    auto* werkzeuge = kind<SortedComboBox>(f.get(), "cboKomprimierProg");
    const int i = int(werkzeuge->entries().indexOf(rsync));
    QVERIFY(i >= 0);
    werkzeuge->setCurrentIndex(i);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test has to send it for the window to react to the new tool.
    emit werkzeuge->activated(i);
    kind<QComboBox>(f.get(), "cboParameter")->setEditText("-a --delete -v --log-file=" + log);
    platform::clearShownLog();
    if (!meldung.isEmpty())
        platform::enqueueAnswer("Ok");

    kind<QToolButton>(f.get(), "Command_Packen")->click();
    if (!meldung.isEmpty()) {
        QCOMPARE(platform::shownLog().size(), 1);
        QVERIFY2(platform::shownLog().first().at(2).contains(meldung),
                 qPrintable(platform::shownLog().first().at(2)));
        // No run window means the log was judged before rsync was started. Had the tool started
        // first, it could already have written to root's file.
        QVERIFY(laufFenster().isEmpty());
        QCOMPARE(dateiInhalt(geheim), QByteArray("geheim\n"));
        if (vorher == "root") {
            QCOMPARE(dateiInhalt(log), logVorher);
            QCOMPARE(besitzer(log), 0);
        } else {
            QVERIFY(QFileInfo(log).isSymLink());
        }
        return;
    }
    QCOMPARE(laufFenster().size(), 1);
    RunWindow* lauf = laufFenster().first();
    QTRY_VERIFY_WITH_TIMEOUT(!lauf->laeuft(), 60000);
    QVERIFY2(lauf->zustand() == RunWindow::Zustand::Fertig, qPrintable(lauf->statusText() + lauf->ausgabe()));
    QCOMPARE(dateiInhalt(n.u.pfad("ziel/Projekt/a.txt")), QByteArray("a"));
    // The log is the user's, what it held stays, and the run's lines follow.
    QCOMPARE(besitzer(log), Nobody);
    const QByteArray inhalt = dateiInhalt(log);
    // rsync ends its log with a summary line containing "sent", which shows that the log was
    // written up to the end of the run.
    QVERIFY2(inhalt.startsWith(logVorher) && inhalt.contains("sent"), inhalt.constData());
    // The window names the log as the user knows it.
    QVERIFY(kind<QLineEdit>(lauf, "txtBefehl")->text().contains("--log-file=" + log));
}

void TstRootCopy::neustartImFremdenOrdner_data() {
    QTest::addColumn<QString>("fall");
    QTest::newRow("Folivo is a link to a folder of root's") << "Folivo";
    QTest::newRow("the histories are links") << "Verlauf";
}

// The measured cases, with pkexec played by a script that starts the real program as root for nobody.
void TstRootCopy::neustartImFremdenOrdner() {
    QFETCH(QString, fall);
    Neustart n;
    const QString root = n.u.pfad("rootordner");
    const QStringList vorher = rootOrdnerAnlegen(root);
    const QString geheim = n.u.pfad("geheim.dat");
    QVERIFY(dateiSchreiben(geheim, "/geheim/pfad/\r\n"));
    if (fall == "Folivo") {
        QVERIFY(QFile::link(root, n.folivo()));
        QVERIFY(demBenutzer(n.folivo()));
    } else {
        QVERIFY(QDir().mkpath(n.folivo()));
        QVERIFY(demBenutzer(n.folivo()));
        QVERIFY(QFile::link(geheim, n.folivo() + "/Quellpfad.dat"));
        QVERIFY(QFile::link(n.u.pfad("fehlt.dat"), n.folivo() + "/Zielpfad.dat"));
        QVERIFY(demBenutzer(n.folivo() + "/Quellpfad.dat") && demBenutzer(n.folivo() + "/Zielpfad.dat"));
    }
    QDir().mkpath(n.u.pfad("roothome"));
    QDir().mkpath(n.u.pfad("roottmp"));
    // The exec makes the script's process become the program, so terminate() reaches the program
    // itself and exitCode() is its own. With env -i it sees only the variables listed here, much
    // as pkexec passes on a bare environment. HOME and TMPDIR lie apart from the user's home, so
    // root's own files cannot be mistaken for files left in the user's folder.
    const QString pkexec = n.u.skriptWerkzeug(
        "pfad/pkexec", "exec env -i HOME=\"" + n.u.pfad("roothome").toUtf8() + "\" TMPDIR=\"" +
                           n.u.pfad("roottmp").toUtf8() +
                           "\" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen FOLIVO_TEST=1 FOLIVO_ANSWERS= "
                           "PKEXEC_UID=65534 \"" FOLIVO_BIN_DIR "/Tresko\" \"$@\"");
    QProcess kopie;
    kopie.setProcessChannelMode(QProcess::ForwardedChannels);
    kopie.start(pkexec, {"--einstellungen=" + n.konfig()});
    QVERIFY(kopie.waitForStarted());
    // A failed check returns from the function at once, so the program must be ended by a guard.
    // It is declared after kopie and n, and therefore runs before the process object and the
    // temporary folders go away.
    const auto beenden = qScopeGuard([&] {
        if (kopie.state() != QProcess::NotRunning) {
            kopie.terminate();
            kopie.waitForFinished(30000);
        }
    });

    if (fall == "Folivo") {
        // Refused with a message, before anything was written.
        QVERIFY(kopie.waitForFinished(30000));
        QCOMPARE(kopie.exitCode(), 1);
    } else {
        // The restarted copy shows its command line and so stores its last tool: as the user's file.
        const QString einstellungen =
            n.folivo() + "/" + platform::safeFileName(ProgrammOrdnerNameAus(QStringLiteral(FOLIVO_BIN_DIR))) +
            ".ini";
        // The file is named after the folder the real program lies in, so it is not the
        // Projekt.ini of the other cases. Its appearance is the sign that the copy has started and
        // written its settings back.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(einstellungen), 30000);
        QCOMPARE(besitzer(einstellungen), Nobody);
        // Still running means the owner was right during the run, and not put right only when the
        // program closed.
        QCOMPARE(kopie.state(), QProcess::Running);
        QCOMPARE(QFileInfo(n.folivo() + "/Quellpfad.dat").symLinkTarget(), geheim);
        QCOMPARE(QFileInfo(n.folivo() + "/Zielpfad.dat").symLinkTarget(), n.u.pfad("fehlt.dat"));
        QVERIFY(!QFileInfo::exists(n.u.pfad("fehlt.dat")));
        // Nothing of root's in the user's folder (a new file is the user's before it is filled).
        for (const QString& eintrag : eintraege(n.folivo()))
            QVERIFY2(!eintrag.endsWith(":0"), qPrintable(eintrag));
    }
    // Holds for both rows. With Folivo as a link this is the folder it leads to, so even a single
    // new file in it would show up here.
    QCOMPARE(eintraege(root), vorher);
    QCOMPARE(dateiInhalt(geheim), QByteArray("/geheim/pfad/\r\n"));
    QCOMPARE(besitzer(geheim), 0);
}

QTEST_MAIN(TstRootCopy)
#include "tst_rootcopy.moc"
