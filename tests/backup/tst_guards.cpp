// What keeps the copy tools from deleting, overwriting or losing what is not the backup's own:
// targets that hold the source, the first-start proposal, the question before a mirror, path
// histories that could not be read, and a log the tool could not write.
#include "TreskoFixture.h"
#include "backup/CommandLine.h"
#include "backup/MirrorGuard.h"
#include "backup/TreskoControls.h"
#include "backup/TreskoModul.h"
#include "kit/MsgVemo.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace backup;

class TstGuards : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void zielMitQuelleAbgelehnt_data();
    void zielMitQuelleAbgelehnt();
    void vorschlagNeuOderLeer_data();
    void vorschlagNeuOderLeer();
    void erstStartLaesstFotosStehen();
    void spiegelFragtZuerst_data();
    void spiegelFragtZuerst();
    void verlaufNichtUeberschrieben_data();
    void verlaufNichtUeberschrieben();
    void protokollNichtGeschrieben_data();
    void protokollNichtGeschrieben();
};

// Qt Test calls this after each row, and spiegelFragtZuerst() also calls it between its runs,
// because the tests count the windows in laufFenster() from none. Dropping the answers keeps an
// unused one from answering a box of the next row.
void TstGuards::cleanup() {
    platform::clearAnswers();
    for (RunWindow* fenster : laufFenster()) {
        // A window is deleted only once its run has ended. After 60 seconds the macro fails the
        // test and leaves cleanup(), so this window and those after it stay.
        QTRY_VERIFY_WITH_TIMEOUT(!fenster->laeuft(), 60000);
        delete fenster;
    }
}

// The real tool of that name, offered by the window and picked from its list as a user would.
static QString echtesWerkzeug(const QString& name) {
    const QString pfad = QStandardPaths::findExecutable(name);
    if (!pfad.isEmpty())
        platform::setSystemProgramFolders({QFileInfo(pfad).absolutePath()});
    return pfad;
}

// A QVERIFY that fails in here marks the test as failed but leaves only this function, so the
// caller's next lines still run.
static void werkzeugPicken(backup::ZipForm* f, const QString& pfad) {
    auto* werkzeuge = kind<SortedComboBox>(f, "cboKomprimierProg");
    const int i = int(werkzeuge->entries().indexOf(pfad));
    QVERIFY2(i >= 0, qPrintable(pfad));
    werkzeuge->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    emit werkzeuge->activated(i);
    QVERIFY(f->kopierModus());
}

// Sends the event straight to the box, so no window needs the real focus. sendEvent() returns
// after the event was handled, which is why it may live on the stack.
static void pfadVerlassen(QWidget* box) {
    QFocusEvent verlassen(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &verlassen);
}

// Seven targets, each tried with rsync and with cp, make 14 rows. Six must be refused; the last
// one shows that a link on the way is allowed if it leads outside the source.
void TstGuards::zielMitQuelleAbgelehnt_data() {
    QTest::addColumn<QString>("werkzeug");
    QTest::addColumn<QString>("quelle"); // "@" stands for the temporary folder
    QTest::addColumn<QString>("ziel");
    QTest::addColumn<QString>("meldung"); // empty: the copy starts

    for (const char* werkzeug : {"rsync", "cp"}) {
        // Opens a row such as "rsync: the source itself" and fills its first column; the caller
        // streams in the other three. It returns a pointer because a plain auto return type would
        // drop the reference and try to copy the row.
        const auto zeile = [&](const char* name) {
            QTestData& zeile = QTest::newRow(
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(werkzeug), QLatin1String(name))));
            return &(zeile << QString::fromLatin1(werkzeug));
        };
        *zeile("the source itself") << "@/Projekt/"
                                    << "@/Projekt"
                                    << "ist der Quellordner";
        *zeile("the folder holding the source") << "@/Projekt/"
                                                << "@"
                                                << "enthält den Quellordner";
        *zeile("a link to the folder holding the source") << "@/Projekt/"
                                                          << "@/verweis"
                                                          << "enthält den Quellordner";
        *zeile("a link to the source") << "@/Projekt/"
                                       << "@/quellverweis"
                                       << "ist der Quellordner";
        *zeile("a source named by a link, the target above it") << "@/quellverweis/"
                                                                << "@"
                                                                << "enthält den Quellordner";
        *zeile("a new folder inside the source by a link") << "@/Projekt/"
                                                           << "@/quellverweis/neu"
                                                           << "liegt im Quellordner";
        *zeile("a new folder beside the source by a link") << "@/Projekt/"
                                                           << "@/verweis/neu"
                                                           << "";
    }
}

// A target has to be judged by where it leads, not by how it is written. With verweis leading to
// the temporary folder and quellverweis to Projekt, "@/verweis/neu" is neu beside Projekt and gets
// its copy, while "@/quellverweis/neu" would be Projekt/neu and is refused before a tool starts.
void TstGuards::zielMitQuelleAbgelehnt() {
    QFETCH(QString, werkzeug);
    QFETCH(QString, quelle);
    QFETCH(QString, ziel);
    QFETCH(QString, meldung);
    TreskoUmgebung u;
    const QString tool = echtesWerkzeug(werkzeug);
    QVERIFY2(!tool.isEmpty(), qPrintable(werkzeug + " is needed"));
    // The path ends in a separator, which is cut so that "@/Projekt/" gets a single slash there
    // and "@" none.
    const QString tmp = u.pfad("").chopped(1);
    quelle.replace("@", tmp);
    ziel.replace("@", tmp);
    // Each file holds its own relative path, so the last loop notices one that was lost or
    // overwritten. The last two lie outside the source, where a mirror onto the temporary folder
    // would delete them.
    const QStringList dateien{"Projekt/a.txt", "Projekt/sub/b.txt", "daneben.txt", "home/eigenes.txt"};
    for (const QString& datei : dateien)
        QVERIFY(dateiSchreiben(u.pfad(datei), datei.toUtf8()));
    QVERIFY(QFile::link(tmp, u.pfad("verweis")));
    QVERIFY(QFile::link(u.pfad("Projekt"), u.pfad("quellverweis")));
    u.store().write("TreskoQuellpfad", quelle);
    auto f = u.laden();
    werkzeugPicken(f.get(), tool);
    kind<QComboBox>(f.get(), "txtZielpfad")->setEditText(ziel);
    platform::clearShownLog();
    if (!meldung.isEmpty())
        platform::enqueueAnswer("Ok");

    kind<QToolButton>(f.get(), "Command_Packen")->click();
    if (meldung.isEmpty()) {
        QCOMPARE(laufFenster().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!laufFenster().first()->laeuft(), 60000);
        QCOMPARE(laufFenster().first()->zustand(), RunWindow::Zustand::Fertig);
        // This target has no trailing slash and is itself the folder of the copy. A target with
        // one, as in erstStartLaesstFotosStehen(), gets a folder Projekt inside it.
        QCOMPARE(dateiInhalt(u.pfad("neu/sub/b.txt")), QByteArray("Projekt/sub/b.txt"));
    } else {
        QCOMPARE(platform::shownLog().size(), 1);
        const QString text = platform::shownLog().first().at(2);
        QVERIFY2(text.contains(meldung), qPrintable(text));
        // Where a link leads there, the box says so.
        if (ziel.contains("verweis") || quelle.contains("verweis"))
            QVERIFY2(text.contains("Verknüpfung"), qPrintable(text));
        QVERIFY(startProtokoll().isEmpty());
        QVERIFY(laufFenster().isEmpty());
        QVERIFY(!QFileInfo::exists(u.pfad("Projekt/neu")));
    }
    for (const QString& datei : dateien)
        QCOMPARE(dateiInhalt(u.pfad(datei)), datei.toUtf8());
}

// The rows fix an order: a Documents folder if there is one, then the home folder, then
// Sicherungen/ in it. A place is passed over when its Projekt already holds something; a missing
// or empty one will do.
void TstGuards::vorschlagNeuOderLeer_data() {
    QTest::addColumn<QStringList>("vorhanden"); // in the home folder; a trailing "/" makes a folder
    QTest::addColumn<QString>("vorschlag");     // relative to the home folder; empty: none

    QTest::newRow("nothing of the name") << QStringList() << "";
    QTest::newRow("an empty folder of the name") << QStringList{"Projekt/"} << "";
    QTest::newRow("the user's photos in a folder of the name")
        << QStringList{"Projekt/urlaub-2025.jpg"} << "Sicherungen/";
    QTest::newRow("only a hidden file") << QStringList{"Projekt/.einstellungen"} << "Sicherungen/";
    QTest::newRow("a file of the name") << QStringList{"Projekt"} << "Sicherungen/";
    QTest::newRow("a documents folder") << QStringList{"Documents/"} << "Documents/";
    QTest::newRow("the documents folder holds one, the home not")
        << QStringList{"Documents/Projekt/brief.odt"} << "";
    // An empty text already stands for the home folder itself, so "no proposal" needs a marker of
    // its own.
    QTest::newRow("full everywhere") << QStringList{"Projekt/a.txt", "Sicherungen/Projekt/b.txt"}
                                     << "<keiner>";
}

void TstGuards::vorschlagNeuOderLeer() {
    QFETCH(QStringList, vorhanden);
    QFETCH(QString, vorschlag);
    TreskoUmgebung u;
    for (const QString& eintrag : vorhanden) {
        if (eintrag.endsWith('/'))
            QVERIFY(QDir().mkpath(u.pfad("home/" + eintrag)));
        else
            QVERIFY(dateiSchreiben(u.pfad("home/" + eintrag), "x"));
    }
    const QString erwartet = vorschlag == "<keiner>" ? QString() : u.pfad("home/" + vorschlag);
    QCOMPARE(zielVorschlag(u.pfad("Projekt/"), "Projekt"), erwartet);
}

// A first start from form to copy: no target is stored, so the form has to fill in the proposal.
// The photo in home/Projekt rules out the home folder, and the copy goes to
// home/Sicherungen/Projekt.
void TstGuards::erstStartLaesstFotosStehen() {
    TreskoUmgebung u;
    const QString rsync = echtesWerkzeug("rsync");
    QVERIFY2(!rsync.isEmpty(), "rsync is needed");
    QVERIFY(dateiSchreiben(u.pfad("Projekt/a.txt"), "a"));
    QVERIFY(dateiSchreiben(u.pfad("home/Projekt/urlaub-2025.jpg"), "Foto"));
    auto f = u.laden();
    QCOMPARE(f->zielOrdner(), u.pfad("home/Sicherungen/"));
    // One click mirrors as proposed, into a new folder: no question, and the photo stays.
    werkzeugPicken(f.get(), rsync);
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    QCOMPARE(laufFenster().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!laufFenster().first()->laeuft(), 60000);
    QCOMPARE(laufFenster().first()->zustand(), RunWindow::Zustand::Fertig);
    QCOMPARE(dateiInhalt(u.pfad("home/Sicherungen/Projekt/a.txt")), QByteArray("a"));
    QCOMPARE(dateiInhalt(u.pfad("home/Projekt/urlaub-2025.jpg")), QByteArray("Foto"));
}

void TstGuards::spiegelFragtZuerst_data() {
    QTest::addColumn<QString>("antwort");
    QTest::newRow("no") << "Nein";
    QTest::newRow("box closed") << "";
    QTest::newRow("yes") << "Ja";
}

// With "Ja" the test goes on after the first mirror: the same mirror again, the same after a
// restart, and last another source onto the same target. The calls in msgVemoCalls() add up over
// all of these, so a count of 1 means no new question and 2 means the second one.
void TstGuards::spiegelFragtZuerst() {
    QFETCH(QString, antwort);
    TreskoUmgebung u;
    const QString rsync = echtesWerkzeug("rsync");
    QVERIFY2(!rsync.isEmpty(), "rsync is needed");
    QVERIFY(dateiSchreiben(u.pfad("Projekt/a.txt"), "neu"));
    QVERIFY(dateiSchreiben(u.pfad("Projekt/sub/b.txt"), "b"));
    // These exist only in the target, so --delete would remove them: three files, and alt as the
    // one folder. The a.txt written below is also in the source; it is overwritten, not deleted,
    // and does not count.
    const QStringList fremde{"ziel/Projekt/fremd1.txt", "ziel/Projekt/fremd2.txt", "ziel/Projekt/alt/x.txt"};
    for (const QString& datei : fremde)
        QVERIFY(dateiSchreiben(u.pfad(datei), "fremd"));
    // Of another size: rsync takes files of the same size and nearly the same time as unchanged.
    QVERIFY(dateiSchreiben(u.pfad("ziel/Projekt/a.txt"), "alte Fassung"));
    u.store().write("TreskoZielpfad", u.pfad("ziel/"));
    auto f = u.laden();
    werkzeugPicken(f.get(), rsync);
    QVERIFY(kind<QComboBox>(f.get(), "cboParameter")->currentText().contains("--delete"));
    platform::clearShownLog();
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer(antwort);

    auto* packen = kind<QToolButton>(f.get(), "Command_Packen");
    packen->click();
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    const kit::MsgVemoCall frage = kit::msgVemoCalls().first();
    QVERIFY2(frage.text.contains("3 Dateien und 1 Ordner"), qPrintable(frage.text));
    QVERIFY2(frage.text.contains(u.pfad("ziel/Projekt")), qPrintable(frage.text));
    // Yes and No, "Nein" the default.
    QCOMPARE(frage.style, 22);
    QCOMPARE(frage.defaultButton, 2);

    if (antwort != "Ja") {
        QVERIFY(startProtokoll().isEmpty());
        QVERIFY(laufFenster().isEmpty());
        for (const QString& datei : fremde)
            QVERIFY2(QFile::exists(u.pfad(datei)), qPrintable(datei));
        QCOMPARE(dateiInhalt(u.pfad("ziel/Projekt/a.txt")), QByteArray("alte Fassung"));
        // Counting wrote no log.
        QVERIFY(!QFileInfo::exists(u.pfad("home/Tresko.log")));
        return;
    }
    QCOMPARE(laufFenster().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!laufFenster().first()->laeuft(), 60000);
    QCOMPARE(laufFenster().first()->zustand(), RunWindow::Zustand::Fertig);
    for (const QString& datei : fremde)
        QVERIFY2(!QFile::exists(u.pfad(datei)), qPrintable(datei));
    QCOMPARE(dateiInhalt(u.pfad("ziel/Projekt/a.txt")), QByteArray("neu"));

    // The folder this mirror filled: the next runs ask nothing, a file put there since goes.
    cleanup();
    // Put there after the first mirror, so no question has covered it. The cleanup() before it
    // removed the first run's window, and the window count starts again.
    QVERIFY(dateiSchreiben(u.pfad("ziel/Projekt/spaeter.txt"), "x"));
    packen->click();
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    QCOMPARE(laufFenster().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!laufFenster().first()->laeuft(), 60000);
    QVERIFY(!QFile::exists(u.pfad("ziel/Projekt/spaeter.txt")));
    // Also after a restart of the program.
    cleanup();
    f->close();
    // The old form goes with this assignment, and packen with it, so the button is looked up
    // afresh.
    f = u.laden();
    werkzeugPicken(f.get(), rsync);
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!laufFenster().first()->laeuft(), 60000);

    // The same target mirrored from another source is asked about again.
    cleanup();
    QVERIFY(dateiSchreiben(u.pfad("Anders/c.txt"), "c"));
    auto* quelle = kind<QComboBox>(f.get(), "txtQuellpfad");
    quelle->setEditText(u.pfad("Anders/"));
    pfadVerlassen(quelle);
    platform::enqueueAnswer("Nein");
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    QCOMPARE(kit::msgVemoCalls().size(), 2);
    // ziel/Projekt now holds a.txt and sub/b.txt from the first source, while Anders has only
    // c.txt, so sub is the one folder that would go.
    QVERIFY2(kit::msgVemoCalls().last().text.contains("1 Ordner"),
             qPrintable(kit::msgVemoCalls().last().text));
    QVERIFY(laufFenster().isEmpty());
    QVERIFY(QFile::exists(u.pfad("ziel/Projekt/sub/b.txt")));
}

void TstGuards::verlaufNichtUeberschrieben_data() {
    QTest::addColumn<QString>("quellpfad"); // what Quellpfad.dat is: "", "long line", "fifo", "zero"
    QTest::addColumn<QString>("zielpfad");
    QTest::addColumn<QStringList>("gruende");

    QTest::newRow("twenty paths and one line over the cap")
        << "long line"
        << "" << QStringList{"enthält eine Zeile mit mehr als"};
    QTest::newRow("a FIFO") << ""
                            << "fifo" << QStringList{"keine gewöhnliche Datei"};
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "" << QStringList{"keine gewöhnliche Datei"};
    QTest::newRow("both, told in one box")
        << "long line"
        << "zero" << QStringList{"enthält eine Zeile mit mehr als", "keine gewöhnliche Datei"};
}

// Puts unreadable histories in place, then gives the form a new path for each box and closes it. A
// history that could not be read must not be saved, because the form does not know all that the
// file holds.
void TstGuards::verlaufNichtUeberschrieben() {
    QFETCH(QString, quellpfad);
    QFETCH(QString, zielpfad);
    QFETCH(QStringList, gruende);
    TreskoUmgebung u;
    const QString ordner = QFileInfo(u.store().fileName()).absolutePath() + "/";
    QVERIFY(QDir().mkpath(ordner));
    QByteArray zwanzig;
    for (int i = 0; i < 20; ++i)
        zwanzig += "/daten/pfad" + QByteArray::number(i) + "/\r\n";
    // The twenty good lines come first, so saving just what could be read would lose the long one.
    // The later check therefore compares the whole content.
    const QByteArray langeZeile = zwanzig + QByteArray(70000, 'x') + "\r\n";
    // A program that writes through the link replaces what it leads to: as root, a device node of
    // the test's own stands in for /dev/zero, so that a fault cannot take the system's.
    QString nullGeraet = QStringLiteral("/dev/zero");
    if (::geteuid() == 0) {
        nullGeraet = u.pfad("zero");
        // Major 1 and minor 5 are the numbers of /dev/zero on Linux; making a device node takes
        // root's rights.
        QCOMPARE(::mknod(QFile::encodeName(nullGeraet).constData(), S_IFCHR | 0666, ::makedev(1, 5)), 0);
    }
    const auto anlegen = [&](const QString& datei, const QString& art) {
        const QString pfad = ordner + datei;
        if (art == "long line")
            return dateiSchreiben(pfad, langeZeile);
        // Opening a FIFO to read normally blocks until someone opens it to write, so a start that
        // did not look at the kind of file first could hang.
        if (art == "fifo")
            return ::mkfifo(QFile::encodeName(pfad).constData(), 0600) == 0;
        // The device never comes to an end, so reading it to the end would not finish.
        if (art == "zero")
            return QFile::link(nullGeraet, pfad);
        return dateiSchreiben(pfad, "/gut/\r\n");
    };
    QVERIFY(anlegen("Quellpfad.dat", quellpfad));
    QVERIFY(anlegen("Zielpfad.dat", zielpfad));
    // Looks at a FIFO or a link without opening it, since that could hang the test itself. A
    // history of the good kind gives true, because it is meant to take the new path.
    const auto unveraendert = [&](const QString& datei, const QString& art) {
        const QString pfad = ordner + datei;
        const QFileInfo info(pfad);
        if (art == "long line")
            return dateiInhalt(pfad) == langeZeile;
        if (art == "fifo") {
            struct stat st {};
            return ::lstat(QFile::encodeName(pfad).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
        }
        if (art == "zero")
            return info.isSymLink() && info.symLinkTarget() == nullGeraet;
        return true;
    };

    // The second start has to report the same reasons, so the first must have left the files as
    // they were.
    for (int start = 0; start < 2; ++start) {
        platform::clearShownLog();
        platform::enqueueAnswer("Ok");
        auto f = u.laden();
        // Said once a start, with the reasons the reading gave.
        QCOMPARE(platform::shownLog().size(), 1);
        const QString text = platform::shownLog().first().at(2);
        for (const QString& grund : gruende)
            QVERIFY2(text.contains(grund), qPrintable(text));
        for (const auto& [datei, art] : {std::pair{QStringLiteral("Quellpfad.dat"), quellpfad},
                                         std::pair{QStringLiteral("Zielpfad.dat"), zielpfad}}) {
            if (!art.isEmpty())
                QVERIFY2(text.contains(ordner + datei), qPrintable(text));
        }
        // A new path is offered for the rest of the start, and nothing is written over the files.
        for (const char* name : {"txtQuellpfad", "txtZielpfad"}) {
            auto* box = kind<HistoryBox>(f.get(), name);
            box->setEditText("/neu/pfad/");
            pfadVerlassen(box);
            QVERIFY(box->history().contains("/neu/pfad/"));
        }
        f->close();
        // Checked after closing, so a write on leaving a box and one on closing the form would
        // both show.
        QVERIFY(unveraendert("Quellpfad.dat", quellpfad));
        QVERIFY(unveraendert("Zielpfad.dat", zielpfad));
    }
    // A file that was read keeps taking new paths.
    if (quellpfad.isEmpty())
        QVERIFY(dateiInhalt(ordner + "Quellpfad.dat").contains("/neu/pfad/"));
}

void TstGuards::protokollNichtGeschrieben_data() {
    QTest::addColumn<QString>("fall");
    QTest::newRow("written") << "geschrieben";
    QTest::newRow("log folder missing") << "ordner fehlt";
    // The measured case: a root run left a log of root's, and the user's next run cannot open it.
    if (::geteuid() == 0)
        QTest::newRow("root's log, run as the user") << "von root";
}

// A copy that worked but could not write its log has to end as failed, with the log named. The
// three cases share the run at the end; the branches before it only change where the log lies or
// who runs the tool.
void TstGuards::protokollNichtGeschrieben() {
    QFETCH(QString, fall);
    TreskoUmgebung u;
    QString rsync = echtesWerkzeug("rsync");
    QVERIFY2(!rsync.isEmpty(), "rsync is needed");
    QString log = u.pfad("home/Tresko.log");
    QVERIFY(dateiSchreiben(u.pfad("Projekt/a.txt"), "a"));
    QVERIFY(QDir().mkpath(u.pfad("ziel")));
    if (fall == "ordner fehlt") {
        log = u.pfad("fehlt/Tresko.log");
    } else if (fall == "von root") {
        // setpriv changes the user for one command. In the script, exec puts it in the shell's
        // place, and "$@" passes each argument on unchanged, blanks included.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        QVERIFY2(!setpriv.isEmpty(), "setpriv is needed");
        // The tool runs as the user nobody, on folders of that user's.
        rsync = u.skriptWerkzeug("benutzer/rsync", "exec " + setpriv.toUtf8() +
                                                       " --reuid=65534 --regid=65534 --clear-groups " +
                                                       rsync.toUtf8() + " \"$@\"");
        platform::setSystemProgramFolders({u.pfad("benutzer")});
        QVERIFY(dateiSchreiben(log, "alt\n"));
        // The log is open to its owner alone and is left out of the chown() below, so it stays
        // root's inside a folder that belongs to the user.
        QVERIFY(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QDir().mkpath(u.pfad("ziel/Projekt")));
        // The user must be able to pass through the temporary folder to reach the script, and
        // needs the read right on it because the interpreter opens a script as a file.
        for (const QString& pfad : {u.pfad(""), u.pfad("benutzer"), u.pfad("benutzer/rsync")})
            QVERIFY(QFile::setPermissions(pfad, QFile::permissions(pfad) | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
        // That user has to read the source and write the target; otherwise the copy itself would
        // fail and hide what the log does.
        for (const QString& pfad : {u.pfad("home"), u.pfad("Projekt"), u.pfad("Projekt/a.txt"),
                                    u.pfad("ziel"), u.pfad("ziel/Projekt")})
            QCOMPARE(::chown(QFile::encodeName(pfad).constData(), 65534, 65534), 0);
    }
    u.store().write("TreskoZielpfad", u.pfad("ziel/"));
    auto f = u.laden();
    werkzeugPicken(f.get(), rsync);
    // The target holds no files in any row, so --delete has nothing to remove and no answer is
    // queued for a question.
    kind<QComboBox>(f.get(), "cboParameter")->setEditText("-a --delete -v --log-file=" + log);
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    QCOMPARE(laufFenster().size(), 1);
    RunWindow* lauf = laufFenster().first();
    QTRY_VERIFY_WITH_TIMEOUT(!lauf->laeuft(), 60000);
    // The copy itself went through either way.
    QCOMPARE(dateiInhalt(u.pfad("ziel/Projekt/a.txt")), QByteArray("a"));
    if (fall == "geschrieben") {
        QVERIFY2(lauf->zustand() == RunWindow::Zustand::Fertig,
                 qPrintable(lauf->statusText() + lauf->ausgabe()));
        // rsync logs its totals, with the word "sent", at the end of a run, so the word shows a
        // log kept to the end.
        QVERIFY(dateiInhalt(log).contains("sent"));
        return;
    }
    QCOMPARE(lauf->zustand(), RunWindow::Zustand::Fehlgeschlagen);
    QVERIFY2(lauf->statusText().contains("Protokoll") && lauf->statusText().contains(log),
             qPrintable(lauf->statusText()));
    QVERIFY(lauf->windowTitle().contains("fehlgeschlagen"));
}

// The tests drive real forms and boxes, which need a QApplication.
QTEST_MAIN(TstGuards)
#include "tst_guards.moc"
