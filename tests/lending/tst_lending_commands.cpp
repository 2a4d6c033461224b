// Commands of the lending window that lead to other windows and tools: stored statements, the
// quick-start guide.
#include "LendingFixture.h"

#include "dialogs/SQLform.h"
#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// Ways to end the dialog: Ok and Exit click its buttons, while Frame calls close() on the form,
// which presses neither.
enum class Leave { Ok, Exit, Frame };

// Answers the stored-statement dialog as soon as it shows: the statement typed, the choice made,
// and the way it is left.
void answerStatement(const QString& sql, bool execute, Leave leave) {
    // The command lets pending events run before the dialog shows: wait for it.
    auto* poll = new QTimer;
    // The lambda captures by value, so a plain int would be a const copy. The shared pointer keeps
    // one counter across all ticks, and it is freed together with the lambda.
    auto tries = std::make_shared<int>(0);
    // The timer has to be running before the menu command starts, because the form is filled in
    // while that command is still waiting on its modal dialog. A test therefore calls this
    // function first and run() second.
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* form = qobject_cast<dialogs::SQLform*>(QApplication::activeModalWidget());
        if (!form) {
            // At one tick every 10 ms the 501st miss gives up, after roughly five seconds. qFail()
            // marks the test as failed but does not leave the test function, so the checks after
            // run() still execute.
            if (++*tries > 500) {
                poll->deleteLater();
                QTest::qFail("no stored-statement dialog", __FILE__, __LINE__);
            }
            return;
        }
        // Stop comes first because deleteLater() only acts once control is back in the event loop.
        // A click that opens a message box runs a nested loop, where a timer still running could
        // tick again.
        poll->stop();
        poll->deleteLater();
        form->TextSQL->setText(sql);
        // Option 1 executes the statement, option 0 uses it as the record source of the grid.
        form->optSql[execute ? 1 : 0]->setChecked(true);
        if (leave == Leave::Ok)
            QTest::mouseClick(form->CommandOK, Qt::LeftButton);
        else if (leave == Leave::Exit)
            QTest::mouseClick(form->CommandExit, Qt::LeftButton);
        else
            form->close();
    });
    poll->start(10);
}

// Two of the three loans belong to KD 1 and one to KD 2, so an update on KD = '1' must touch two
// rows and a select on Bonn must find one. All share kIsbn, and the grid starts with all three.
QList<QVariantMap> people() {
    return {{{"Name", "Roth"}, {"Ort", "Köln"}, {"KD", "1"}, {"ISBN", kIsbn}},
            {{"Name", "Berg"}, {"Ort", "Bonn"}, {"KD", "2"}, {"ISBN", kIsbn}},
            {{"Name", "Roth"}, {"Ort", "Köln"}, {"KD", "1"}, {"ISBN", kIsbn}}};
}

} // namespace

// Each test builds its own fixture and window, queues the answers the user would give, and only
// then runs the menu command. Results are read back from the grid, the database file, the recorded
// message boxes and the recorded shell calls.
class TestLendingCommands : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and every data row. The recorder is switched off first
    // because a failing QVERIFY2 returns at once. An answer still queued means that a box the test
    // expected never came up.
    void cleanup() {
        platform::setShellRecorderForTests(false);
        QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused");
    }
    void statementShownInTheGrid();
    void statementExecuted_data();
    void statementExecuted();
    void executeShowsWhatTheTableHolds_data();
    void executeShowsWhatTheTableHolds();
    void failingStatementChangesNothing();
    void earlierStatementNotRunAgain();
    void quickStartGuide();
    void quickStartGuideMissing();
    void shippedQuickStartGuide();
};

void TestLendingCommands::statementShownInTheGrid() {
    LendingFixture fx;
    Desk d(fx, people());
    // Only Berg lives in Bonn, so the grid must shrink from three rows to one.
    answerStatement("select * from Ausleihtabelle where Ort = 'Bonn'", false, Leave::Ok);
    run(*d.window, "mnuSQLanweisung");
    QCOMPARE(d.column("Name"), QStringList{"Berg"});
    QCOMPARE(fx.setting("SQLfilename"), QString("sqlausleih.dat"));
    // Showing a result is silent; no answer was queued for a box either.
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingCommands::statementExecuted_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("count");
    QTest::newRow("zwei") << "update Ausleihtabelle set Ort = 'X' where KD = '1'" << 2;
    // A statement that matches no row is still a success and reports a count of 0.
    QTest::newRow("keiner") << "update Ausleihtabelle set Ort = 'X' where KD = 'niemand'" << 0;
}

void TestLendingCommands::statementExecuted() {
    QFETCH(QString, sql);
    QFETCH(int, count);
    LendingFixture fx;
    Desk d(fx, people());
    answerStatement(sql, true, Leave::Ok);
    // Queued before run(), since the box with the count comes up inside the command.
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuSQLanweisung");
    const kit::MsgVemoCall box = kit::msgVemoCalls().last();
    QCOMPARE(box.text, QString("%1 Datensätze bearbeitet!").arg(count));
    QCOMPARE(box.title, QString("SQL-Befehl ausgeführt"));
    QCOMPARE(box.style, 1);
    // Counted in the database itself first, then in the grid, so a stale grid cannot hide behind a
    // correct table or the other way round.
    QCOMPARE(LendingFixture::rows(d.path, {"Ort"}).count("X"), count);
    // The grid shows the changed rows.
    QCOMPARE(d.column("Ort").count("X"), count);
}

void TestLendingCommands::executeShowsWhatTheTableHolds_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("count");
    // True when the table itself no longer exists after the statement, not just its rows.
    QTest::addColumn<bool>("gone");
    QTest::newRow("emptied") << "delete from Ausleihtabelle"
                             << "3 Datensätze bearbeitet!" << false;
    // Dropping a table handles no rows, so the count is 0 although three loans vanish with it.
    QTest::newRow("dropped") << "drop table Ausleihtabelle"
                             << "0 Datensätze bearbeitet!" << true;
}

void TestLendingCommands::executeShowsWhatTheTableHolds() {
    QFETCH(QString, sql);
    QFETCH(QString, count);
    QFETCH(bool, gone);
    LendingFixture fx;
    Desk d(fx, people());
    // The starting point: without three names here, the empty grid at the end would prove nothing.
    QCOMPARE(d.column("Name").size(), 3);
    answerStatement(sql, true, Leave::Ok);
    platform::enqueueAnswer("Ok");
    // With the table dropped a second box follows the count: the error that names the missing
    // table. It needs an answer of its own.
    if (gone)
        platform::enqueueAnswer("Ok");
    run(*d.window, "mnuSQLanweisung");
    const QList<kit::MsgVemoCall> boxes = kit::msgVemoCalls();
    QCOMPARE(boxes.first().text, count);
    QCOMPARE(boxes.size(), gone ? 2 : 1);
    if (gone) {
        QCOMPARE(boxes.last().title, QString("frmAusleihung_mnuSQLanweisung_Click"));
        QVERIFY2(boxes.last().text.contains("Ausleihtabelle"), qPrintable(boxes.last().text));
    }
    // No row of the loans that went is left in view.
    QCOMPARE(d.window->grid().rows() - 1, 0);
    // The counter in the status bar has to follow the grid down to 0, even when the table could
    // not be read again.
    QCOMPARE(d.window->staBar[2]->text(), QString("Datensätze: 0"));
}

void TestLendingCommands::failingStatementChangesNothing() {
    LendingFixture fx;
    Desk d(fx, people());
    const QStringList before = LendingFixture::rows(d.path, {"Name", "Ort"});
    // The table has no column Nichtda, so the statement fails and the command reports an error
    // instead of a count.
    answerStatement("update Ausleihtabelle set Nichtda = 1", true, Leave::Ok);
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuSQLanweisung");
    QCOMPARE(kit::msgVemoCalls().last().title, QString("frmAusleihung_mnuSQLanweisung_Click"));
    QCOMPARE(kit::msgVemoCalls().last().style, 4);
    QCOMPARE(LendingFixture::rows(d.path, {"Name", "Ort"}), before);
    // A record source that is no query is refused; the grid keeps its rows.
    answerStatement("delete from Ausleihtabelle", false, Leave::Ok);
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuSQLanweisung");
    QCOMPARE(kit::msgVemoCalls().last().title, QString("frmAusleihung_mnuSQLanweisung_Click"));
    QCOMPARE(LendingFixture::rows(d.path, {"Name", "Ort"}), before);
    // The delete was typed with option 0, so it must neither run against the table nor empty the
    // grid.
    QCOMPARE(d.column("Name").size(), 3);
}

void TestLendingCommands::earlierStatementNotRunAgain() {
    LendingFixture fx;
    Desk d(fx, people());
    answerStatement("update Ausleihtabelle set Ort = 'X' where KD = '1'", true, Leave::Ok);
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuSQLanweisung");
    // Shows that the statement does work when left by Ok; otherwise the zero at the end would say
    // nothing.
    QCOMPARE(LendingFixture::rows(d.path, {"Ort"}).count("X"), 2);
    // Put back, then the dialog left by Exit and by its frame: nothing runs.
    data::Database db;
    // A connection of the test's own undoes the update, and it is closed before the window's
    // command runs again.
    QVERIFY(db.open(d.path));
    QVERIFY(db.execute("update Ausleihtabelle set Ort = 'Köln' where KD = '1'"));
    db.close();
    // The box of the first run is dropped here, so that the last check sees only what Exit and
    // Frame cause.
    kit::clearMsgVemoCalls();
    for (Leave leave : {Leave::Exit, Leave::Frame}) {
        // The statement is typed and the execute option chosen just as before; only the way of
        // leaving differs.
        answerStatement("update Ausleihtabelle set Ort = 'X' where KD = '1'", true, leave);
        run(*d.window, "mnuSQLanweisung");
    }
    QCOMPARE(LendingFixture::rows(d.path, {"Ort"}).count("X"), 0);
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingCommands::quickStartGuide() {
    LendingFixture fx;
    Desk d(fx);
    QFile guide(fx.storage() + "schnellstart_folivo.pdf");
    QVERIFY(guide.open(QIODevice::WriteOnly));
    // A bare header is enough, as the test checks only which path is opened.
    guide.write("%PDF-1.4\n");
    guide.close();
    // With the recorder on, the open request is read back through shellCalls().
    platform::setShellRecorderForTests(true);
    platform::clearShellCalls();
    run(*d.window, "mnuSchnellstart");
    // Comparing the whole list also rules out a second call.
    QCOMPARE(platform::shellCalls(), QStringList{"open " + fx.storage() + "schnellstart_folivo.pdf"});
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingCommands::quickStartGuideMissing() {
    LendingFixture fx;
    Desk d(fx);
    // No guide is written to the storage folder in this test. The command must then open nothing
    // and show a box that ends with the full path it looked for, after an empty line.
    platform::setShellRecorderForTests(true);
    platform::clearShellCalls();
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuSchnellstart");
    QVERIFY(platform::shellCalls().isEmpty());
    const kit::MsgVemoCall box = kit::msgVemoCalls().last();
    QCOMPARE(box.title, QString("frmAusleihung_mnuSchnellstart_Click"));
    QVERIFY(box.text.endsWith("\r\n\r\n" + fx.storage() + "schnellstart_folivo.pdf"));
}

void TestLendingCommands::shippedQuickStartGuide() {
    LendingFixture fx;
    Desk d(fx);
    // The guide the build puts beside the programs.
    const QString guide = QStringLiteral(FOLIVO_BIN_DIR "/schnellstart_folivo.pdf");
    QVERIFY2(QFileInfo(guide).isFile(), qPrintable(guide));
    // The folder is passed with its closing slash, and the expected call has exactly one slash
    // before the file name.
    platform::setProgramFolder(QStringLiteral(FOLIVO_BIN_DIR "/"));
    platform::setShellRecorderForTests(true);
    platform::clearShellCalls();
    run(*d.window, "mnuSchnellstart");
    QCOMPARE(platform::shellCalls(), QStringList{"open " + guide});
    QVERIFY(kit::msgVemoCalls().isEmpty());

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // The skip comes after the checks on the file and the shell call, so those hold on machines
    // without the tool too.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed: the guide's text is not checked");
    QProcess reader;
    reader.start(pdftotext, {"-enc", "UTF-8", guide, "-"});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    // Lines may break anywhere between words.
    const QString text = QString::fromUtf8(reader.readAllStandardOutput()).simplified();
    // simplified() has turned every run of white space into one blank, so a phrase broken over two
    // lines is still found.
    for (const char* part : {"Schnellstart", "Ein Buch ausleihen", "Ausleihung abschließen",
                             "Rückgabedatum einfügen u. speichern", "Nachträgliche Änderungen speichern"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
}

// Supplies main() with the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestLendingCommands)
#include "tst_lending_commands.moc"
