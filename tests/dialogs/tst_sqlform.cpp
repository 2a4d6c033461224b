/*
 * Drives SQLform with clicks and keys and checks the bytes of the statement file, the entries of
 * the list and the SQL text left in the viewer state. A test first writes the file, then opens the
 * form, because the list is filled on opening. Answers for message boxes have to be queued before
 * the step that raises the box. Each data row gets a new home, box watch and state from init(),
 * and cleanup() fails the row if the watch noted an unexpected box. File contents are compared as
 * bytes, so line ends and encoding count.
 */
#include "DialogTestKit.h"
#include "dialogs/SQLform.h"
#include "dialogs/SortedList.h"
#include "kit/Wheel.h"
#include "viewer/ViewerState.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using dialogs::SQLform;

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() run around every single row.
class TestSqlForm : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHome> home;
    std::unique_ptr<BoxWatch> watch;
    // Shared with the form: tests preset SqlAnweisung and SpeicherPfad here before open() and read
    // the outcome here after the form is left. The form is a local of the test, so it is gone
    // before cleanup() runs.
    viewer::ViewerState state;

    // Joined without a separator. init() puts the same storage() string into SpeicherPfad, so the
    // tests and the form reach the same file.
    QString file() const { return home->storage() + "sql.dat"; }
    // The statement file, the settings and the state must be in place before this call, since the
    // form reads them while it opens.
    std::unique_ptr<SQLform> open() {
        auto form = std::make_unique<SQLform>(state);
        form->show();
        return form;
    }
    // Selects an entry by clicking the middle of its row. The match respects case because the list
    // can hold "select 1" and "SELECT 1" side by side.
    static void pick(SQLform& f, const QString& text) {
        const auto items = f.ListSQL->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY(!items.isEmpty());
        QTest::mouseClick(f.ListSQL->viewport(), Qt::LeftButton, {},
                          f.ListSQL->visualItemRect(items[0]).center());
    }

private slots:
    void init() {
        home = std::make_unique<DialogHome>();
        watch = std::make_unique<BoxWatch>();
        // The reset comes before SpeicherPfad is set, otherwise it would wipe the path again.
        state = {};
        state.SpeicherPfad = home->storage();
    }
    void cleanup() {
        // Checked while the watch still exists. The message joins the unexpected boxes, so a
        // failing row shows what popped up.
        QVERIFY2(watch->unexpected().isEmpty(), qPrintable(watch->unexpected().join("\n")));
        watch.reset();
        home.reset();
    }

    void loadsTheFileSorted_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("missing") << QByteArray("<none>") << QStringList{};
        // The last line has no line end and still counts as an entry.
        QTest::newRow("sorted ignoring case") << QByteArray("b\r\nA\r\nc") << QStringList{"A", "b", "c"};
        // Three lines, x, blank and y, give three entries with the blank one sorted first. The
        // line end after y does not add a fourth.
        QTest::newRow("blank lines stay") << QByteArray("x\r\n\r\ny\r\n") << QStringList{"", "x", "y"};
        // The single byte FC is ü in the Windows code page but is not valid UTF-8, so this line
        // can only be read as ANSI.
        QTest::newRow("ansi umlaut") << QByteArray("select * from Buch where Autor = 'M\xfcller'\r\n")
                                     << QStringList{"select * from Buch where Autor = 'Müller'"};
        // E2 82 AC and C3 A4 are valid UTF-8 for € and ä, so the file is decoded as UTF-8. The row
        // also ends its line with a bare line feed.
        QTest::newRow("utf-8 read as such")
            << QByteArray("select '\xe2\x82\xac \xc3\xa4'\n") << QStringList{"select '€ ä'"};
    }
    void loadsTheFileSorted() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, shown);
        if (bytes != "<none>")
            DialogHome::write(file(), bytes);
        auto form = open();
        QCOMPARE(form->ListSQL->texts(), shown);
        QVERIFY(form->optSql[0]->isChecked());
        QCOMPARE(boxesShown(), QStringList{});
    }

    // Forty entries make the list long enough to scroll. One wheel notch has to move it by one
    // row, where Qt's usual default is three.
    void wheelMovesTheListOneLine() {
        QByteArray bytes;
        for (int i = 0; i < 40; ++i)
            bytes += "select * from Buch where ID = " + QByteArray::number(100 + i) + "\r\n";
        DialogHome::write(file(), bytes);
        auto form = open();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QListWidget* list = form->ListSQL;
        // The row under the point one pixel inside the viewport is the topmost visible one.
        auto top = [list] { return list->indexAt(QPoint(1, 1)).row(); };
        QCOMPARE(top(), 0);
        // An angle delta of -120 is one notch downwards. The event goes to the viewport because
        // that is where a scroll area receives wheel input.
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &e);
        QCOMPARE(top(), 1);
        form->hide();
        // Hiding the form must release its wheel hook. Destroying the form would be too late for
        // this check, as it is still alive here.
        QCOMPARE(kit::wheelMouseHookCount(), 0);
    }

    void bigFilesLoadWhole() {
        QByteArray bytes;
        for (int i = 0; i < 10000; ++i)
            bytes += "select * from Buch where ID = " + QByteArray::number(i) + "\r\n";
        // 8 characters before the run, 100000 x and the closing apostrophe make 100009.
        const QByteArray longLine = "select '" + QByteArray(100000, 'x') + "'";
        bytes += longLine + "\r\n";
        DialogHome::write(file(), bytes);
        auto form = open();
        QCOMPARE(form->ListSQL->count(), 10001);
        pick(*form, QString::fromLatin1(longLine));
        // A QLineEdit holds 32767 characters unless its limit is raised, so this fails if the form
        // cuts the long statement.
        QCOMPARE(form->TextSQL->text().size(), longLine.size());
        // Adding rewrites the file in list order, every line whole.
        form->TextSQL->setText("delete from Buch where ID = 1");
        QTest::mouseClick(form->CommandUebernehmen, Qt::LeftButton);
        const QByteArray after = DialogHome::bytes(file());
        // "delete" sorts before every "select" line, so the new statement must be the first line
        // of the file.
        QVERIFY(after.startsWith("delete from Buch where ID = 1\r\n"));
        QVERIFY(after.contains("\r\n" + longLine + "\r\n"));
        // 10000 numbered lines, the long one and the added one give 10002 line ends.
        QCOMPARE(after.count("\r\n"), 10002);
    }

    void binaryFileIsNeverOverwritten() {
        // The length is given because the data starts with a zero byte, where a plain string
        // constructor would stop. Nine written bytes plus the literal's closing zero make ten.
        const QByteArray binary("\x00\x01\x02PK\x03\x04\xff\xfe", 10);
        DialogHome::write(file(), binary);
        // Queued before open(), because the box about the unreadable content already appears
        // during loading. The second answer is for the refused save.
        platform::enqueueAnswer("Ok");
        auto form = open();
        QCOMPARE(form->ListSQL->count(), 0);
        platform::enqueueAnswer("Ok");
        form->TextSQL->setText("select 1");
        QTest::mouseClick(form->CommandUebernehmen, Qt::LeftButton);
        // After a failed load the list is empty, so saving it would replace the foreign file with
        // one statement. The save has to be refused and the bytes stay as they were.
        QCOMPARE(DialogHome::bytes(file()), binary);
        const QStringList boxes = boxesShown();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[0].startsWith("SQLform_Laden: 57 Die Datei enthält keine SQL-Anweisungen"),
                 qPrintable(boxes[0]));
        QVERIFY(boxes[0].endsWith(file()));
        QVERIFY2(boxes[1].startsWith("SQLform_Speichern: 75 "), qPrintable(boxes[1]));
    }

    void addingWritesAnsiCrLfAndChoosesTheOption_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("execute");
        QTest::addColumn<QByteArray>("fileAfter");
        // The execute column tells whether optSql[1] is chosen. Lower-case "update" chooses it,
        // while the next row with "UPDATE" does not, so the test for the word respects case.
        QTest::newRow("update") << "update T set x=1" << true
                                << QByteArray("A\r\nb\r\nc\r\nupdate T set x=1\r\n");
        QTest::newRow("UPDATE in capitals")
            << "UPDATE T set x=1" << false << QByteArray("A\r\nb\r\nc\r\nUPDATE T set x=1\r\n");
        // The word is looked for anywhere in the text: "into" inside the quoted pattern is enough
        // to choose optSql[1], although the statement only reads.
        QTest::newRow("into in a condition")
            << "select * from T where s like '*into*'" << true
            << QByteArray("A\r\nb\r\nc\r\nselect * from T where s like '*into*'\r\n");
        // In the Windows code page ö is F6, ß is DF and € is 80. The literal is split before the e
        // because a hex escape would otherwise swallow it as another digit.
        QTest::newRow("umlaut and euro to the code page") << "select 'Größe €'" << false
                                                          << QByteArray("A\r\nb\r\nc\r\nselect 'Gr\xf6\xdf"
                                                                        "e \x80'\r\n");
        // Ł and ź do not exist in the Western code page, so the text is stored as UTF-8: C5 81, C3
        // B3 and C5 BA. The older lines are plain ASCII and keep their bytes.
        QTest::newRow("a sign the code page lacks: the file as UTF-8")
            << "select 'Łódź'" << false
            << QByteArray("A\r\nb\r\nc\r\nselect '\xc5\x81\xc3\xb3"
                          "d\xc5\xba'\r\n");
        // One line of the file is one statement, so a break inside the text would split it in two
        // on the next load. The CR LF pair gives a single blank.
        QTest::newRow("pasted line break becomes a blank")
            << "select *\r\nfrom T" << false << QByteArray("A\r\nb\r\nc\r\nselect * from T\r\n");
    }
    void addingWritesAnsiCrLfAndChoosesTheOption() {
        QFETCH(QString, statement);
        QFETCH(bool, execute);
        QFETCH(QByteArray, fileAfter);
        // Unsorted and without a final line end, so the expected bytes also show that saving sorts
        // the lines and ends each of them with CR LF.
        DialogHome::write(file(), "b\r\nA\r\nc");
        auto form = open();
        form->TextSQL->setText(statement);
        QTest::mouseClick(form->CommandUebernehmen, Qt::LeftButton);
        QCOMPARE(DialogHome::bytes(file()), fileAfter);
        QCOMPARE(form->optSql[1]->isChecked(), execute);
        QCOMPARE(form->ListSQL->selectedItems().size(), 1);
    }

    void duplicatesAreRefusedCaseVariantsAdded() {
        DialogHome::write(file(), "select 1\r\n");
        auto form = open();
        platform::enqueueAnswer("Ok");
        form->TextSQL->setText("select 1");
        QTest::mouseClick(form->CommandUebernehmen, Qt::LeftButton);
        QCOMPARE(boxesShown(), QStringList{"Hinweis: Der Eintrag ist schon vorhanden!\r\n\r\nselect 1"});
        QCOMPARE(DialogHome::bytes(file()), QByteArray("select 1\r\n"));
        // Sorting ignores case but the duplicate check does not: "SELECT 1" is a new entry beside
        // "select 1".
        form->TextSQL->setText("SELECT 1");
        QTest::mouseClick(form->CommandUebernehmen, Qt::LeftButton);
        QCOMPARE(DialogHome::bytes(file()), QByteArray("SELECT 1\r\nselect 1\r\n"));
        // Empty text adds nothing, and no answer is queued because no box is due.
        form->TextSQL->clear();
        QTest::mouseClick(form->CommandUebernehmen, Qt::LeftButton);
        QCOMPARE(form->ListSQL->count(), 2);
    }

    // Only "Ja" removes the line. Refusing and closing the box both have to leave the file
    // untouched.
    void deleting_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::newRow("Nein keeps") << "Nein" << QByteArray("a\r\nb\r\n");
        QTest::newRow("closed box keeps") << "" << QByteArray("a\r\nb\r\n");
        QTest::newRow("Ja deletes") << "Ja" << QByteArray("b\r\n");
    }
    void deleting() {
        QFETCH(QString, answer);
        QFETCH(QByteArray, fileAfter);
        DialogHome::write(file(), "a\r\nb\r\n");
        auto form = open();
        pick(*form, "a");
        platform::enqueueAnswer(answer);
        QTest::mouseClick(form->CommandLoeschen, Qt::LeftButton);
        QCOMPARE(boxesShown(), QStringList{"Kelvrin: a\r\n\r\nSoll die SQL-Anweisung gelöscht werden?"});
        QCOMPARE(kit::msgVemoCalls()[0].style, 22);
        QCOMPARE(kit::msgVemoCalls()[0].defaultButton, 2);
        QCOMPARE(DialogHome::bytes(file()), fileAfter);
    }

    // The Delete key in the list removes the entry without asking, unlike CommandLoeschen, so no
    // answer is queued. With nothing selected neither of them changes the file.
    void deleteKeyAndNoSelection() {
        DialogHome::write(file(), "a\r\nb\r\n");
        auto form = open();
        QTest::mouseClick(form->CommandLoeschen, Qt::LeftButton); // nothing selected: nothing at all
        QTest::keyClick(form->ListSQL, Qt::Key_Delete);
        QCOMPARE(DialogHome::bytes(file()), QByteArray("a\r\nb\r\n"));
        pick(*form, "b");
        QTest::keyClick(form->ListSQL, Qt::Key_Delete);
        QCOMPARE(DialogHome::bytes(file()), QByteArray("a\r\n"));
        // Deleting also clears the text box, which the click on "b" had filled.
        QCOMPARE(form->TextSQL->text(), QString());
        QCOMPARE(boxesShown(), QStringList{});
    }

    // OK and Enter hand the statement back, with its trailing blank kept. The other three ways out
    // hand back an empty text. recordSource is compared only where a statement comes back.
    void leaving_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("handedBack");
        QTest::addColumn<bool>("recordSource");
        QTest::newRow("OK") << "ok"
                            << "update T set x = 1 " << false;
        QTest::newRow("Enter") << "enter"
                               << "update T set x = 1 " << false;
        QTest::newRow("Exit") << "exit"
                              << "" << true;
        QTest::newRow("frame") << "frame"
                               << "" << true;
        QTest::newRow("Escape") << "escape"
                                << "" << true;
    }
    void leaving() {
        QFETCH(QString, how);
        QFETCH(QString, handedBack);
        QFETCH(bool, recordSource);
        DialogHome::write(file(), "update T set x = 1 \r\n");
        // The preset statement shows up in the text box. Leaving without OK must blank it, not
        // just leave "select 1" standing.
        state.SqlAnweisung = "select 1";
        auto form = open();
        QCOMPARE(form->TextSQL->text(), QString("select 1"));
        // The exact match needs the trailing blank, so this also proves that loading does not trim
        // lines.
        pick(*form, "update T set x = 1 ");
        QVERIFY(form->optSql[1]->isChecked());
        if (how == "ok")
            QTest::mouseClick(form->CommandOK, Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(form->TextSQL, Qt::Key_Return);
        else if (how == "exit")
            QTest::mouseClick(form->CommandExit, Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(form->TextSQL, Qt::Key_Escape);
        else
            form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(state.SqlAnweisung, handedBack);
        if (!handedBack.isEmpty())
            QCOMPARE(state.SqlAlsRecordSource, recordSource);
    }

    void otherFileAndFailedWrite() {
        // Only the file name of the setting is used. The folders before it are dropped, and the
        // file is looked for in the storage folder.
        home->setSetting("SQLfilename", "../../elsewhere/sqlausleih.dat");
        DialogHome::write(home->storage() + "sqlausleih.dat", "select * from Ausleihtabelle\r\n");
        auto form = open();
        QCOMPARE(form->statementPath(), home->storage() + "sqlausleih.dat");
        QCOMPARE(form->ListSQL->texts(), QStringList{"select * from Ausleihtabelle"});
        // Destroys the first form before the path changes. Assigning straight from open() would
        // build the second form while the first is still alive.
        form.reset();

        // Loading from this path gives no box, as a missing file is an empty list. Only the save
        // fails, which is why exactly one box is expected.
        state.SpeicherPfad = home->root() + "nicht-da/";
        form = open();
        platform::enqueueAnswer("Ok");
        form->TextSQL->setText("select 2");
        QTest::mouseClick(form->CommandUebernehmen, Qt::LeftButton);
        const QStringList boxes = boxesShown();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("SQLform_Speichern: 75 Die Datei kann nicht geschrieben werden"),
                 qPrintable(boxes[0]));
        // The failed write does not take the entry back out of the list.
        QCOMPARE(form->ListSQL->texts(), QStringList{"select 2"});
    }
};

// Supplies main() with a QApplication. The .moc include below is needed because the class with
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSqlForm)
#include "tst_sqlform.moc"
