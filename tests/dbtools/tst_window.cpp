// The maintenance window as the user meets it: start-up, opening, help, version and quit.
#include "Fixtures.h"

#include "dbtools/Animation.h"
#include "dbtools/ImageButton.h"
#include "dbtools/LogPane.h"
#include "dbtools/MaintenanceProgram.h"
#include "platform/Help.h"
#include "platform/HelpWindow.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/Twips.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using dbtools::Build;
using dbtools::frmDatenbank;

// Each slot runs against a program folder built anew by init() and drives the real window. Answers
// to boxes are queued before the call that shows them, because the boxes are asked inside that
// call. What was shown, started or opened as help is then read back from logs in platform that are
// shared by the whole process.
class WindowTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so a file put directly into it outlasts the slot or data
    // row that made it. That is why the slots that create databases here remove them at their end.
    QTemporaryDir m_dir;
    QString m_programFolder;

private slots:
    void init() {
        m_programFolder = m_dir.path() + QStringLiteral("/programm");
        // Drops what the last row left behind, such as a copied Folivo or Buch.chm. Without this
        // the "Folivo missing" row of quit() would find the program of the row before, and
        // QFile::copy, which refuses to overwrite, would fail in helpOpensTheManual().
        QDir(m_programFolder).removeRecursively();
        fixtures::prepareProgramFolder(m_programFolder);
        // An answer left over from a slot that stopped early would otherwise be taken by the first
        // box of the next one.
        platform::clearAnswers();
        platform::clearShownLog();
        platform::setShellRecorderForTests(true);
        platform::clearShellCalls();
        // Switched on for each run because helpOpensTheManual() leaves it off. The recorded help
        // calls are not cleared here, so tests compare with the count they read beforehand.
        platform::setHelpRecorderForTests(true);
    }

    void startup_data() {
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("Datenbank Ok") << int(Build::Datenbank) << "Ok" << true;
        // An empty answer stands for a box closed without pressing a button. For the safety notice
        // that counts like "Ok", and only "Exit" ends the program.
        QTest::newRow("Datenbank closed box") << int(Build::Datenbank) << "" << true;
        QTest::newRow("Datenbank Exit") << int(Build::Datenbank) << "Exit" << false;
        QTest::newRow("Korbanet Ok") << int(Build::Korbanet) << "Ok" << true;
        QTest::newRow("Korbanet Exit") << int(Build::Korbanet) << "Exit" << false;
    }
    void startup() {
        QFETCH(int, build);
        QFETCH(QString, answer);
        QFETCH(bool, runs);
        // A harmless executable under the name of the catalogue program. Because it is there, the
        // empty list of shell calls after "Exit" shows that nothing was started by choice, not for
        // want of a file.
        QFile::copy(QStringLiteral("/bin/true"), m_programFolder + QStringLiteral("/Folivo"));
        frmDatenbank window(Build(build), fixtures::testVersion());
        // Attached before Form_Load(), since on "Exit" the signal has already been sent when that
        // call returns.
        QSignalSpy ended(&window, &frmDatenbank::processEnded);
        platform::enqueueAnswer(answer);
        QCOMPARE(window.Form_Load(), runs);

        // An entry of the log holds the title at index 1 and the text at index 2. The size is
        // checked first, so exactly one box came up and at(0) is valid.
        const QList<QStringList> shown = platform::shownLog();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(1), QStringLiteral("Sicherheitshinweis"));
        QCOMPARE(shown.at(0).at(2),
                 QStringLiteral("Stellen Sie sicher, dass keine PC- und keine Netzwerkbenutzer "
                                "mehr mit der Datenbank verbunden sind!"));
        QCOMPARE(window.windowTitle(), dbtools::traits(Build(build)).caption);
        QVERIFY(!window.windowIcon().isNull()); // an icon of its own
        if (!runs) {
            QVERIFY(window.hasEnded());
            QCOMPARE(ended.count(), 1);
            QVERIFY(platform::shellCalls().isEmpty()); // "Exit" does not start the catalogue program
            return;
        }
        QVERIFY(window.isVisible());
        // Until a database is open the status line shows the program folder, with its closing
        // slash.
        QCOMPARE(window.statusLine()->text(), m_programFolder + u'/');
        QVERIFY(!window.animation()->isVisible());
        QVERIFY(!window.imageButton(1)->isVisible());
        QVERIFY(!window.imageButton(2)->isVisible());
        QVERIFY(!window.buttonLabel(1)->isVisible());
        QVERIFY(!window.updateAction()->isEnabled());
        QVERIFY(!window.compactAction()->isEnabled());
        // Ctrl+U and Ctrl+K do nothing before a database is open.
        QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        // The shortcuts would show themselves in one of two ways, as a line in the log pane or as
        // a further box. Neither may appear, so the count below is still the 1 of the safety
        // notice.
        QVERIFY(window.logPane()->toPlainText().isEmpty());
        QCOMPARE(platform::shownLog().size(), 1);
        QCOMPARE(window.imageButton(3)->toolTip(), QStringLiteral(" Bedienungsanleitung "));
        QCOMPARE(window.buttonLabel(2)->text(), QStringLiteral("Kompress"));
        const auto& t = dbtools::traits(Build(build));
        // The design sizes are in twips and apply to the area inside the frame, so the central
        // widget is measured and not the window. Width and height have conversions of their own
        // because the resolution can differ by axis.
        QCOMPARE(window.centralWidget()->size(),
                 QSize(platform::twipsToPixelsX(t.innerWidth), platform::twipsToPixelsY(t.innerHeight)));
    }

    // A copy of Datenbank already runs (here: its single-instance server in this process).
    void secondStartEndsSilently() {
        // Held under the name "Datenbank", which makes the process started below the second copy.
        // It has to stay alive until the end of the slot, as the Korbanet part counts its
        // activations too.
        platform::SingleInstance running(QStringLiteral("Datenbank"));
        QVERIFY(running.tryToBeFirst());
        QSignalSpy activated(&running, &platform::SingleInstance::activationRequested);
        // Starts a built program as a real process. The queued "Exit" lets a program that gets as
        // far as its safety notice end by itself instead of waiting for a user, and the offscreen
        // platform spares it a display. The caller owns the process through the returned pointer.
        auto start = [](const QString& program) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("FOLIVO_ANSWERS"), QStringLiteral("Exit"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process->setProcessEnvironment(env);
            process->start(QStringLiteral(FOLIVO_BIN_DIR "/") + program, {});
            return process;
        };
        auto second = start(QStringLiteral("Datenbank"));
        QSignalSpy ended(second.get(), &QProcess::finished);
        // Waits with the event loop running, so the instance server in this process can receive
        // the request of the child. A blocking waitForFinished() would keep it from doing so.
        QVERIFY(ended.wait(20000));
        QCOMPARE(second->exitCode(), 0);
        // The exit code is 0 both for a second copy and for a program ended at its notice. Only
        // the one activation request shows that the child found the running copy.
        QCOMPARE(activated.count(), 1);

        // Another program is no second copy: Korbanet starts and ends at its safety notice.
        auto other = start(QStringLiteral("Korbanet"));
        QSignalSpy otherEnded(other.get(), &QProcess::finished);
        QVERIFY(otherEnded.wait(20000));
        QCOMPARE(other->exitCode(), 0);
        QCOMPARE(activated.count(), 1);
    }

    void missingAnimationIsAStartupError() {
        QFile::remove(m_programFolder + QStringLiteral("/Working.gif"));
        frmDatenbank window(Build::Datenbank, fixtures::testVersion());
        // This answer goes to the error box, which here takes the place of the safety notice. The
        // load still returns true and the window opens, so a missing animation does not stop the
        // program.
        platform::enqueueAnswer(QStringLiteral("Ok"));
        QVERIFY(window.Form_Load());
        const QList<QStringList> shown = platform::shownLog();
        QCOMPARE(shown.size(), 1); // no safety notice after the error
        QCOMPARE(shown.at(0).at(1), QStringLiteral("frmDatenbank_Form_Load"));
        QVERIFY(shown.at(0).at(2).startsWith(QStringLiteral("53 ")));
        QVERIFY(window.isVisible());
    }

    void open_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("mdb") << "Buch.mdb"
                             << "Buch";
        // The name is the file name without its last four characters, whatever the extension is.
        // "Buch.mdb" has 8 and leaves "Buch", while "Buch.accdb" has 10 and leaves "Buch.a".
        QTest::newRow("four-letter extension") << "Buch.accdb"
                                               << "Buch.a";
        QTest::newRow("blanks, quotes, umlauts") << "Bücher 'alt' \"neu\".mdb"
                                                 << "Bücher 'alt' \"neu\"";
    }
    void open() {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        // The blank and the umlaut test the folder part of the path as the rows test the file
        // name. The closing slash belongs to it, since DatenbankOrdner() is compared with this
        // very string.
        const QString folder = m_dir.path() + QStringLiteral("/Daten ä/");
        QDir().mkpath(folder);
        fixtures::makeCatalogue(folder + fileName, 5);
        auto window = fixtures::loadWindow(Build::Datenbank);
        fixtures::openDatabase(*window, folder + fileName);
        QCOMPARE(window->DatenbankPfad(), folder + fileName);
        QCOMPARE(window->DatenbankOrdner(), folder);
        QCOMPARE(window->DatenbankName(), name);
        QVERIFY(window->DatenbankOffen());
        QCOMPARE(window->statusLine()->text(), folder + fileName);
        QCOMPARE(fixtures::logTexts(*window),
                 QStringList({folder + fileName,
                              "Datenbank geladen, klicken Sie nun auf das Icon Update oder Kompress."}));
        QVERIFY(window->imageButton(1)->isVisible());
        QVERIFY(window->buttonLabel(2)->isVisible());
        QVERIFY(window->updateAction()->isEnabled());
        QVERIFY(window->compactAction()->isEnabled());
        QCOMPARE(platform::shownLog().size(), 2); // safety notice and the open dialog, no error
        QFile::remove(folder + fileName);
    }

    void openCancelledChangesNothing() {
        const QString path = m_dir.path() + QStringLiteral("/Buch.mdb");
        fixtures::makeCatalogue(path, 3);
        auto window = fixtures::loadWindow(Build::Datenbank);
        fixtures::openDatabase(*window, path);
        // An empty path plays the cancelled open dialog. The path, the open state and the two log
        // lines of the first opening must all survive it.
        fixtures::openDatabase(*window, QString());
        QCOMPARE(window->DatenbankPfad(), path);
        QVERIFY(window->DatenbankOffen());
        QCOMPARE(fixtures::logTexts(*window).size(), 2);
        QFile::remove(path);
    }

    void openRefused_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("wording"); // the one the viewer uses for the same number
        QTest::newRow("text file") << "notizen.txt" << QByteArray("Das ist keine Datenbank.\r\n") << 3343
                                   << "Nicht erkennbares Datenbankformat '";
        QTest::newRow("zero length") << "Leer.mdb" << QByteArray() << 3343
                                     << "Nicht erkennbares Datenbankformat '";
        // The content "-" is a marker and is never written: openRefused() then creates no file. An
        // empty QByteArray, as in the row above, does create one, of zero bytes.
        QTest::newRow("missing") << "Fehlt.mdb" << QByteArray("-") << 3024 << "Datei '";
        // "a.b" has three characters, fewer than the four that are cut off to form the name. The
        // empty wording limits the check to the number and the blank behind it.
        QTest::newRow("name too short") << "a.b" << QByteArray("x") << 5 << "";
    }
    void openRefused() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, number);
        QFETCH(QString, wording);
        const QString path = m_dir.path() + u'/' + fileName;
        if (content != "-")
            fixtures::writeBytes(path, content);
        auto window = fixtures::loadWindow(Build::Datenbank);
        fixtures::openDatabase(*window, path, true);
        const QList<QStringList> shown = platform::shownLog();
        // The safety notice and the open dialog are logged before the error, so the error is the
        // last entry. Its text starts with the number, a blank and the wording, for example "3343
        // Nicht erkennbares Datenbankformat '".
        QCOMPARE(shown.last().at(1), QStringLiteral("frmDatenbank_mnuOeffnen_Click"));
        QVERIFY2(shown.last().at(2).startsWith(QString::number(number) + u' ' + wording),
                 qPrintable(shown.last().at(2)));
        QVERIFY(!window->DatenbankOffen());
        // Nothing is open, so there is nothing to update or compact.
        QVERIFY(!window->updateAction()->isEnabled());
        QVERIFY(!window->compactAction()->isEnabled());
        QVERIFY(!window->imageButton(1)->isVisible());
        QVERIFY(!window->imageButton(2)->isVisible());
        if (content == "-")
            QVERIFY(!QFile::exists(path)); // opening never creates a file
        else
            QCOMPARE(fixtures::fileBytes(path), content);
        // Path, folder and name are derived in one go. When the name cannot be formed, the path
        // must not be left set on its own.
        if (number == 5)
            QCOMPARE(window->DatenbankPfad(), QString()); // names are kept together or not at all
        QFile::remove(path);
    }

    void korbanetPresetsTheLendingDatabase() {
        auto window = fixtures::loadWindow(Build::Korbanet);
        // Korbanet offers a particular file in its folder, whereas Datenbank offers just the
        // folder, which the closing slash marks.
        QCOMPARE(window->openDialogStart(), m_programFolder + QStringLiteral("/Ausleihung.mdb"));
        auto datenbank = fixtures::loadWindow(Build::Datenbank);
        QCOMPARE(datenbank->openDialogStart(), m_programFolder + u'/');
    }

    void versionBox_data() {
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("title");
        QTest::newRow("Datenbank") << int(Build::Datenbank) << QStringLiteral("Info´s - Kelvrin");
        QTest::newRow("Korbanet") << int(Build::Korbanet) << QStringLiteral("Info´s - VEMODATA Software");
    }
    void versionBox() {
        QFETCH(int, build);
        QFETCH(QString, title);
        auto window = fixtures::loadWindow(Build(build));
        platform::enqueueAnswer(QStringLiteral("Ok"));
        window->mnuVersion_Click();
        const QStringList box = platform::shownLog().last();
        QCOMPARE(box.at(1), title);
        QCOMPARE(box.at(2),
                 QStringLiteral("Produkt: Testprodukt\r\n\r\nHersteller: Testhaus\r\n\r\nCopyright: 2025 "
                                "Testhaus. Alle Rechte vorbehalten.\r\n\r\nVersion: 2025.9.138\r\n\r\n"
                                "Online: https://example.org"));
        // The programs carry the suite's one version.
        QVERIFY(dbtools::versionText(dbtools::programVersion(Build(build)))
                    .contains(QStringLiteral("\r\n\r\nVersion: " FOLIVO_SUITE_VERSION "\r\n\r\n")));
        // Numbers that are not set count as 0, so a minor of 9 alone gives "0.9.0". The label
        // "Online: " stays even when no address follows it.
        dbtools::VersionInfo empty;
        empty.minor = 9;
        QVERIFY(dbtools::versionText(empty).endsWith(QStringLiteral("Version: 0.9.0\r\n\r\nOnline: ")));
    }

    void helpOpensTheManual() {
        auto window = fixtures::loadWindow(Build::Korbanet);
        const qsizetype before = platform::helpCalls().size();
        QTest::keyClick(window.get(), Qt::Key_F1);
        QCOMPARE(platform::helpCalls().size(), before + 1);
        // A recorded call joins the help file and the page with "|". The file need not exist for
        // this: the copy below succeeds only because the folder has no Buch.chm yet.
        QCOMPARE(platform::helpCalls().last(), m_programFolder + QStringLiteral("/Buch.chm|datman.htm"));

        // With the help that comes with the programs, the window shows the page.
        platform::setHelpRecorderForTests(false);
        QVERIFY(QFile::copy(QStringLiteral(FOLIVO_BIN_DIR "/Buch.chm"), m_programFolder + "/Buch.chm"));
        QTest::keyClick(window.get(), Qt::Key_F1);
        // The browser sits inside a help window of its own, so all top-level windows are searched
        // and the first one found is kept. The null check comes first in the condition below
        // because a failed search leaves the pointer null.
        platform::HelpBrowser* hilfe = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            hilfe = hilfe ? hilfe : w->findChild<platform::HelpBrowser*>();
        QVERIFY(hilfe && hilfe->isVisible());
        QVERIFY(
            hilfe->toPlainText().contains(QStringLiteral("Datenbank und Korbanet – Datenbanken pflegen")));
        hilfe->window()->close();
    }

    void quit_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("started");
        QTest::newRow("Folivo present") << "Folivo" << false << true;
        QTest::newRow("Folivo.exe present") << "Folivo.exe" << false << true;
        QTest::newRow("Folivo missing") << "" << false << false;
        // The program file is present in this row and still must not start: only the Exit command
        // leads back to the catalogue, while the close box simply ends the window.
        QTest::newRow("close box") << "Folivo" << true << false;
    }
    void quit() {
        QFETCH(QString, program);
        QFETCH(bool, closeBox);
        QFETCH(bool, started);
        if (!program.isEmpty())
            QFile::copy(QStringLiteral("/bin/true"), m_programFolder + u'/' + program);
        auto window = fixtures::loadWindow(Build::Datenbank);
        QSignalSpy ended(window.get(), &frmDatenbank::processEnded);
        if (closeBox)
            window->close();
        else
            QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
        // Both ways out must report the end exactly once, even though Ctrl+E also closes the
        // window.
        QCOMPARE(ended.count(), 1);
        QVERIFY(!window->isVisible());
        const QStringList calls = platform::shellCalls();
        QCOMPARE(calls.size(), started ? 1 : 0);
        if (started)
            QVERIFY(calls.first().startsWith(QStringLiteral("start ") + m_programFolder + u'/' + program));
    }

    void imageButtonPressLooksPressed() {
        auto window = fixtures::loadWindow(Build::Datenbank);
        dbtools::ImageButton* button = window->imageButton(3);
        const qsizetype before = platform::helpCalls().size();
        const QPoint home = button->pos();
        QTest::mousePress(button, Qt::LeftButton);
        // The pressed button moves right and down by 20 twips, and the horizontal conversion
        // serves both directions. The release has to bring it back to the exact start, or it would
        // wander with each click.
        QCOMPARE(button->pos(), home + QPoint(platform::twipsToPixelsX(20), platform::twipsToPixelsX(20)));
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(button->pos(), home);
        QCOMPARE(platform::helpCalls().size(), before + 1); // a click runs help
    }
};

// Supplies main() with a QApplication that exists before the test object does. The moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
