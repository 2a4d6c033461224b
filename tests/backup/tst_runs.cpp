/*
 * Drives the backup window with stub, scripted and real tools and checks what is started, shown
 * and stored. The usual case writes settings through the fixture's store, loads the window, which
 * takes tool, target and parameters from them, and clicks Command_Packen. It then compares the
 * arguments the stub recorded, the start log, the run window and the resulting files. Run windows
 * live on after the backup window, so cleanup has to remove them before the next case counts them.
 * Answers to message boxes are queued before the step that shows them.
 */
#include "TreskoFixture.h"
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
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>

using namespace backup;

class TstRuns : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void archivStart_data();
    void archivStart();
    void anzeigenStartetNichts();
    void vorgeschlagenesZielBeimErstenStart_data();
    void vorgeschlagenesZielBeimErstenStart();
    void werkzeugUnbrauchbar_data();
    void werkzeugUnbrauchbar();
    void echteSicherungMit7z();
    void echteKopie_data();
    void echteKopie();
    void fehlgeschlagenerLauf_data();
    void fehlgeschlagenerLauf();
    void laufendesProgrammSchliessen();
};

void TstRuns::cleanup() {
    platform::clearAnswers();
    for (RunWindow* fenster : laufFenster()) {
        // Waits first so that no tool still writes into temporary folders while the next case
        // begins. When the 60 seconds run out, the macro reports the failure and leaves cleanup,
        // and the remaining windows stay.
        QTRY_VERIFY_WITH_TIMEOUT(!fenster->laeuft(), 60000);
        delete fenster;
    }
}

void TstRuns::archivStart_data() {
    QTest::addColumn<bool>("beenden");
    QTest::addColumn<bool>("dosfenster");
    QTest::newRow("stays open") << false << false;
    QTest::newRow("ends after the start, minimised") << true << true;
}

void TstRuns::archivStart() {
    QFETCH(bool, beenden);
    QFETCH(bool, dosfenster);
    TreskoUmgebung u;
    const QString tool = u.stubWerkzeug("Programme/WinRAR.exe");
    // Shell syntax in a folder name must reach the tool as part of one argument.
    const QString quelle = u.pfad("a b; touch pwn $(touch pwn2)/");
    QDir().mkpath(quelle);
    const QString ziel = u.pfad("ziel/");
    {
        // The store lives only in this block, so it is gone before the window opens the settings
        // itself.
        auto s = u.store();
        s.write("TreskoLastKomprimierProg", tool);
        s.write("TreskoLastParameter", "a -r");
        s.write("TreskoLastExtension", ".rar");
        s.write("TreskoQuellpfad", quelle);
        s.write("TreskoZielpfad", ziel);
        s.write("TreskoBeenden", beenden ? "1" : "0");
        s.write("TreskoDosfenster", dosfenster ? "1" : "0");
    }
    auto f = u.laden();
    // The display at start-up starts nothing and never ends the tool.
    QVERIFY(f->isVisible());
    QVERIFY(startProtokoll().isEmpty());
    // The folder comes from TreskoZielpfad and the ending from TreskoLastExtension. The name is
    // Projekt, although the source folder set above is called something else.
    QCOMPARE(kind<QComboBox>(f.get(), "txtZielpfad")->currentText(), ziel + "Projekt.rar");

    kind<QToolButton>(f.get(), "Command_Packen")->click();
    // Exactly four arguments: the parameter text "a -r" is split at the blank, while the source
    // stays in one piece with its blanks and semicolon. The star arrives unexpanded, since no
    // shell takes part.
    const QStringList erwartet{"a", "-r", ziel + "Projekt.rar", quelle + "*"};
    QTRY_COMPARE(TreskoUmgebung::stubArgumente(tool), erwartet);
    // The shown command is text for reading, so the source with blanks is put in quotes there,
    // whereas the target without blanks is not. The tool itself receives no quotes.
    QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text(),
             "WinRAR.exe a -r " + ziel + "Projekt.rar \"" + quelle + "*\"");
    QCOMPARE(startProtokoll().size(), 1);
    QCOMPARE(startProtokoll().first().fensterstil, dosfenster ? FensterMinimiert : FensterNormal);
    QCOMPARE(laufFenster().size(), 1);
    RunWindow* lauf = laufFenster().first();
    QCOMPARE(lauf->isMinimized(), dosfenster);
    QTRY_COMPARE(lauf->zustand(), RunWindow::Zustand::Fertig);
    QVERIFY(lauf->isVisible());
    // Had a shell run the folder name, its touch commands would have left these files, in the
    // working folder or the temporary one.
    QVERIFY(!QFile::exists(u.pfad("pwn")) && !QFile::exists("pwn") && !QFile::exists("pwn2"));
    // TreskoBeenden closes only the backup window. The run window above is visible in both rows,
    // so the result can still be read.
    QCOMPARE(f->isVisible(), !beenden);
    QCOMPARE(u.store().read("TreskoLastParameter"), QStringLiteral("a -r"));
}

void TstRuns::anzeigenStartetNichts() {
    TreskoUmgebung u;
    const QString tool = u.stubWerkzeug("bin/7z");
    u.store().write("TreskoLastKomprimierProg", tool);
    auto f = u.laden();
    // The empty parameter box took the 7z defaults at start-up.
    QCOMPARE(kind<QComboBox>(f.get(), "cboExtension")->currentText(), QStringLiteral(".7z"));
    // Loading may already have stored parameter and ending. With both keys removed, the values
    // read at the end can only come from the click on cmdCodeAnzeigen.
    auto s = u.store();
    s.remove("TreskoLastParameter");
    s.remove("TreskoLastExtension");
    kind<QComboBox>(f.get(), "cboParameter")->setEditText("a -mx9");
    kind<QPushButton>(f.get(), "cmdCodeAnzeigen")->click();
    QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text(),
             "7z a -mx9 " + u.pfad("home/Projekt.7z ") + u.pfad("Projekt/*"));
    QVERIFY(startProtokoll().isEmpty());
    // The stub writes its arguments to a file beside itself when it is called, so a missing file
    // proves that it never ran, independently of the start log.
    QVERIFY(!QFile::exists(tool + ".args"));
    QCOMPARE(u.store().read("TreskoLastParameter"), QStringLiteral("a -mx9"));
    QCOMPARE(u.store().read("TreskoLastExtension"), QStringLiteral(".7z"));
    QCOMPARE(u.store().read("TreskoLastKomprimierProg"), tool);
}

void TstRuns::vorgeschlagenesZielBeimErstenStart_data() {
    QTest::addColumn<QString>("werkzeug");
    QTest::addColumn<QString>("ziel"); // relative to the temporary folder

    QTest::newRow("mirror") << "sys/rsync"
                            << "Sicherungen/Projekt";
    QTest::newRow("archive") << "bin/7z"
                             << "Sicherungen/Projekt.7z";
}

void TstRuns::vorgeschlagenesZielBeimErstenStart() {
    QFETCH(QString, werkzeug);
    QFETCH(QString, ziel);
    TreskoUmgebung u;
    // The program lies right in the home folder, so a copy there would land on itself: the
    // proposal is a folder "Sicherungen" that does not exist yet.
    qputenv("HOME", u.pfad("").chopped(1).toUtf8());
    const QString tool = u.stubWerkzeug(werkzeug);
    u.store().write("TreskoLastKomprimierProg", tool);
    auto f = u.laden();
    QCOMPARE(f->zielOrdner(), u.pfad("Sicherungen/"));
    // The proposal alone must not create anything on the disk. The folder appears only with the
    // click below, which is checked once the tool has received its target.
    QVERIFY(!QFileInfo::exists(u.pfad("Sicherungen")));

    // The first click works as proposed.
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    // The mirror gets the folder Sicherungen/Projekt, the archiver the file
    // Sicherungen/Projekt.7z. The tool runs on its own, so its record is waited for.
    QTRY_VERIFY(TreskoUmgebung::stubArgumente(tool).contains(u.pfad(ziel)));
    QVERIFY(QFileInfo(u.pfad("Sicherungen")).isDir());
    QCOMPARE(startProtokoll().size(), 1);
}

void TstRuns::werkzeugUnbrauchbar_data() {
    QTest::addColumn<QString>("tool"); // "@" stands for the temporary folder
    QTest::addColumn<QString>("meldung");

    QTest::newRow("missing") << "@/nicht/da/7z"
                             << "nicht gefunden";
    QTest::newRow("not executable") << "@/Projekt/liesmich.txt"
                                    << "kein ausführbares Programm";
    QTest::newRow("a folder") << "@/Projekt"
                              << "kein ausführbares Programm";
    // A bare name has no path whose existence could be checked beforehand. The fault shows only
    // when the start is tried, hence a different message from the three rows above.
    QTest::newRow("unknown name") << "kein-solches-programm-xyz"
                                  << "konnte nicht gestartet werden";
}

void TstRuns::werkzeugUnbrauchbar() {
    QFETCH(QString, tool);
    QFETCH(QString, meldung);
    TreskoUmgebung u;
    // "@/nicht/da/7z" becomes the temporary folder followed by /nicht/da/7z. The slash at the end
    // of pfad("") is dropped so that it does not appear twice.
    tool.replace("@", u.pfad("").chopped(1));
    // A newly created file has no execute permission, which is what the "not executable" row
    // needs. It exists in each row, so that the rows differ in nothing but the tool.
    QFile text(u.pfad("Projekt/liesmich.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    u.store().write("TreskoLastKomprimierProg", tool);
    u.store().write("TreskoLastParameter", "a");
    auto f = u.laden();
    // Changed behind the window's back after loading, while the window still shows "a". If the
    // failed start stored its parameters, "alt" would be overwritten, so finding it afterwards
    // proves that nothing was saved.
    u.store().write("TreskoLastParameter", "alt");
    platform::clearShownLog();
    platform::enqueueAnswer("Ok");
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    QCOMPARE(platform::shownLog().size(), 1);
    QVERIFY2(platform::shownLog().first().at(2).contains(meldung),
             qPrintable(platform::shownLog().first().at(2)));
    QCOMPARE(u.store().read("TreskoLastParameter"), QStringLiteral("alt"));
    QVERIFY(f->isVisible());
}

// Lists the archive through 7z itself, whose -slt output has one "Path = " line for each entry and
// one for the archive, which is skipped. The prefix is 7 characters long, so "Path = sub
// ordner/inner" gives "sub ordner/inner". Any failure returns an empty list, which lets the caller
// keep asking while the archive is still being written.
static QStringList archivInhalt(const QString& sieben, const QString& archiv) {
    QProcess liste;
    liste.start(sieben, {"l", "-slt", archiv});
    if (!liste.waitForFinished(60000) || liste.exitCode() != 0)
        return {};
    QStringList pfade;
    for (const QString& zeile : QString::fromUtf8(liste.readAllStandardOutput()).split('\n')) {
        if (zeile.startsWith("Path = ") && zeile.mid(7) != archiv)
            pfade << zeile.mid(7);
    }
    pfade.sort();
    return pfade;
}

void TstRuns::echteSicherungMit7z() {
    const QString sieben = QStandardPaths::findExecutable("7z");
    QVERIFY2(!sieben.isEmpty(), "7z (p7zip-full) is needed");
    TreskoUmgebung u;
    // Chosen for names that are easily lost: without an ending, with blanks, with umlauts, hidden,
    // and one and two folders deep.
    const QStringList dateien{"ohne_endung", "mit blank.txt",    "Ümläut ßtraße.doc",
                              ".versteckt",  "sub ordner/inner", "sub ordner/tief/x.y"};
    for (const QString& datei : dateien) {
        const QString pfad = u.pfad("Projekt/" + datei);
        QDir().mkpath(QFileInfo(pfad).absolutePath());
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datei.toUtf8());
    }
    QDir().mkpath(u.pfad("ziel"));
    u.store().write("TreskoLastKomprimierProg", sieben);
    u.store().write("TreskoZielpfad", u.pfad("ziel/"));
    auto f = u.laden();
    const QString archiv = u.pfad("ziel/Projekt.7z");
    QCOMPARE(kind<QLineEdit>(f.get(), "txtCode")->text(), "7z a -r " + archiv + " " + u.pfad("Projekt/*"));

    kind<QToolButton>(f.get(), "Command_Packen")->click();
    // 7z records folders as entries of their own, so the six files become eight expected paths.
    // Both sides are sorted, since the order in the archive does not matter.
    QStringList erwartet = dateien + QStringList{"sub ordner", "sub ordner/tief"};
    erwartet.sort();
    QTRY_COMPARE_WITH_TIMEOUT(archivInhalt(sieben, archiv), erwartet, 60000);
}

void TstRuns::echteKopie_data() {
    QTest::addColumn<QString>("werkzeug");
    QTest::addColumn<bool>("spiegelt");
    QTest::newRow("mirror") << "rsync" << true;
    QTest::newRow("updating copy") << "cp" << false;
}

void TstRuns::echteKopie() {
    QFETCH(QString, werkzeug);
    QFETCH(bool, spiegelt);
    const QString pfad = QStandardPaths::findExecutable(werkzeug);
    QVERIFY2(!pfad.isEmpty(), qPrintable(werkzeug + " is needed"));
    TreskoUmgebung u;
    platform::setSystemProgramFolders({QFileInfo(pfad).absolutePath()});
    // Covers a hidden file, a folder with a blank and a name starting with a dash, which a tool
    // could take for an option if it were passed on its own.
    for (const QString& datei : QStringList{"a.txt", ".versteckt", "mit blank/-b.txt"}) {
        QDir().mkpath(QFileInfo(u.pfad("Projekt/" + datei)).absolutePath());
        QFile f(u.pfad("Projekt/" + datei));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datei.toUtf8());
    }
    QDir().mkpath(u.pfad("ziel/Projekt"));
    // This file exists only in the target. It is what makes the mirror ask first and what tells
    // the two tools apart at the end.
    QFile alt(u.pfad("ziel/Projekt/alt.txt"));
    QVERIFY(alt.open(QIODevice::WriteOnly));
    alt.close();
    u.store().write("TreskoZielpfad", u.pfad("ziel/"));
    auto f = u.laden();
    // Both were offered; the user picks the one of this row.
    auto* werkzeuge = kind<SortedComboBox>(f.get(), "cboKomprimierProg");
    const int i = int(werkzeuge->entries().indexOf(pfad));
    QVERIFY(i >= 0);
    werkzeuge->setCurrentIndex(i);
    emit werkzeuge->activated(i);
    QVERIFY(f->kopierModus());

    // The mirror asks first: the target holds a file that no run of it put there.
    platform::clearShownLog();
    if (spiegelt)
        platform::enqueueAnswer("Ja");
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    // The updating copy deletes nothing and must start without a question. No answer is queued for
    // it, so the count has to be 0 there and 1 for the mirror.
    QCOMPARE(platform::shownLog().size(), spiegelt ? 1 : 0);
    QCOMPARE(laufFenster().size(), 1);
    RunWindow* lauf = laufFenster().first();
    QTRY_VERIFY_WITH_TIMEOUT(!lauf->laeuft(), 60000);
    QVERIFY2(lauf->zustand() == RunWindow::Zustand::Fertig, qPrintable(lauf->statusText() + lauf->ausgabe()));
    QVERIFY(lauf->statusText().contains("ohne Fehler"));
    // Both tools name what they copied.
    QVERIFY2(lauf->ausgabe().contains("a.txt"), qPrintable(lauf->ausgabe()));
    for (const QString& datei : QStringList{"a.txt", ".versteckt", "mit blank/-b.txt"})
        QVERIFY2(QFile::exists(u.pfad("ziel/Projekt/" + datei)), qPrintable(datei));
    // Only the mirror removes what the source lacks.
    QCOMPARE(QFile::exists(u.pfad("ziel/Projekt/alt.txt")), !spiegelt);
}

void TstRuns::fehlgeschlagenerLauf_data() {
    QTest::addColumn<bool>("dosfenster");
    QTest::newRow("normal window") << false;
    QTest::newRow("minimised window comes back") << true;
}

void TstRuns::fehlgeschlagenerLauf() {
    QFETCH(bool, dosfenster);
    TreskoUmgebung u;
    const QString tool =
        u.skriptWerkzeug("bin/7z", "echo \"Creating archive: $3\"\necho \"Keine Berechtigung\" >&2\nexit 2");
    u.store().write("TreskoLastKomprimierProg", tool);
    u.store().write("TreskoZielpfad", u.pfad("ziel/"));
    u.store().write("TreskoDosfenster", dosfenster ? "1" : "0");
    auto f = u.laden();
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    QCOMPARE(laufFenster().size(), 1);
    RunWindow* lauf = laufFenster().first();
    QTRY_COMPARE(lauf->zustand(), RunWindow::Zustand::Fehlgeschlagen);
    QVERIFY(lauf->isVisible());
    // Expected in both rows: a window that started minimised has to come back by itself, or the
    // user would not notice the failed backup.
    QVERIFY(!lauf->isMinimized());
    QVERIFY(lauf->windowTitle().contains("fehlgeschlagen"));
    QVERIFY2(lauf->statusText().contains("Rückgabewert 2"), qPrintable(lauf->statusText()));
    const QString ausgabe = kind<QPlainTextEdit>(lauf, "txtAusgabe")->toPlainText();
    QVERIFY2(ausgabe.contains("Keine Berechtigung"), qPrintable(ausgabe));
    QVERIFY(ausgabe.contains("Creating archive: " + u.pfad("ziel/Projekt.7z")));
    QCOMPARE(kind<QLineEdit>(lauf, "txtBefehl")->text(), kind<QLineEdit>(f.get(), "txtCode")->text());
}

void TstRuns::laufendesProgrammSchliessen() {
    TreskoUmgebung u;
    // With exec the sleep takes the place of the shell, so ending the tool leaves no child process
    // behind. Its 60 seconds are far longer than the waits below, so the tool cannot finish by
    // itself in the middle of the test.
    const QString tool = u.skriptWerkzeug("bin/7z", "echo gestartet\nexec sleep 60");
    u.store().write("TreskoLastKomprimierProg", tool);
    u.store().write("TreskoZielpfad", u.pfad("ziel/"));
    u.store().write("TreskoBeenden", "1");
    auto f = u.laden();
    kind<QToolButton>(f.get(), "Command_Packen")->click();
    // The backup window has ended; the tool's window stays while the tool runs.
    QVERIFY(!f->isVisible());
    QCOMPARE(laufFenster().size(), 1);
    // The window deletes itself after it is closed. The QPointer turns null at that moment, where
    // a plain pointer would be left dangling.
    QPointer<RunWindow> lauf = laufFenster().first();
    QTRY_VERIFY(lauf->ausgabe().contains("gestartet"));

    platform::clearShownLog();
    platform::enqueueAnswer("Nein");
    // close() returns false when the window refuses the close event. After "Nein" the tool and the
    // window must both go on as before.
    QVERIFY(!lauf->close());
    QVERIFY(lauf && lauf->laeuft() && lauf->isVisible());
    QCOMPARE(platform::shownLog().size(), 1);
    QVERIFY(platform::shownLog().first().at(2).contains("läuft noch"));

    platform::enqueueAnswer("Ja");
    QVERIFY(lauf->close());
    // The deletion comes later, through the event loop, so it is waited for rather than checked
    // straight after close().
    QTRY_VERIFY(lauf.isNull());
}

QTEST_MAIN(TstRuns)
#include "tst_runs.moc"
