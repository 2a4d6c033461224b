// Keeping the loans in order: later changes, deleting marked loans, the ISBN clean-up, customer
// numbers and the customer queries, the loan period and the help page.
#include "LendingFixture.h"

#include "kit/MsgVemo.h"
#include "platform/Help.h"
#include "platform/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Dates are text with the year first, so they sort by time as plain strings. Zurueck holds a
// single blank rather than an empty string, and the tests read it back as " " for a loan that has
// no return date.
QVariantMap loan(const QString& kd, const QString& name, const QString& rueckgabe,
                 const QString& ort = "Bonn") {
    return {{"KD", kd},
            {"Name", name},
            {"Rueckgabe", rueckgabe},
            {"Zurueck", " "},
            {"Ort", ort},
            {"Ausleihung", "2024.11.01"},
            {"ISBN", "3-12-345678-9"}};
}

// Five loans; the refresh lists them by name: Anton, Berta, Cäsar, Dora, Emil.
QList<QVariantMap> five() {
    // The stored order differs from the order by name, so a test that expects names in order also
    // proves the sorting. Number 2 belongs to both Anton and Dora, and O'Neil carries an
    // apostrophe that a query by number has to cope with.
    return {loan("1", "Berta", "2024.12.20"), loan("2", "Anton", "2024.12.21"),
            loan("2", "Dora", "2024.12.22"), loan("3", "Cäsar", "2024.12.23"),
            loan("O'Neil", "Emil", "2024.12.24")};
}

// Sorted here, so that a comparison tells which loans are left in the file and not where they are
// stored.
QStringList names(const QString& path) {
    QStringList out = LendingFixture::rows(path, {"Name"});
    out.sort();
    return out;
}

} // namespace

class TestLendingMaintenance : public QObject {
    Q_OBJECT
private slots:
    // Runs after every data row of every test. An answer that is still queued means that an
    // expected box never came up, so a test whose own checks all pass can still fail here.
    void cleanup() { QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused"); }
    void deleteMarked_data();
    void deleteMarked();
    void deleteNeedsYes_data();
    void deleteNeedsYes();
    void deleteInCustomerListRefused();
    void laterChanges();
    void laterChangesKeepTheLoansBook();
    void laterChangesWithoutALoan_data();
    void laterChangesWithoutALoan();
    void laterChangesAfterARefresh();
    void clickOnTheCurrentRowChoosesIt_data();
    void clickOnTheCurrentRowChoosesIt();
    void isbnHyphensRemoved();
    void helpOpensLendingPage();
    void customerNumbers_data();
    void customerNumbers();
    void counterThatIsNoNumber_data();
    void counterThatIsNoNumber();
    void startNumberRefused_data();
    void startNumberRefused();
    void newStartAsksFirst();
    void twoWindowsNeverShareANumber();
    void customerQueries();
    void loanPeriod_data();
    void loanPeriod();
};

// The rows from and to are grid rows counted from 1 below the header, in the order by name. The
// column left names the loans that must survive, and refused says whether the message about the
// last record is expected.
void TestLendingMaintenance::deleteMarked_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("refused");
    QTest::newRow("rows 3 to 5 downwards") << 3 << 5 << QStringList{"Anton", "Berta"} << false;
    QTest::newRow("rows 5 up to 3") << 5 << 3 << QStringList{"Anton", "Berta"} << false;
    QTest::newRow("one row") << 2 << 2 << QStringList{"Anton", "Cäsar", "Dora", "Emil"} << false;
    // With all five rows marked, the four from Anton to Dora go and Emil, the last by name, stays.
    // The direction of marking must make no difference, which the next row checks.
    QTest::newRow("every row keeps the last") << 1 << 5 << QStringList{"Emil"} << true;
    QTest::newRow("every row marked upwards") << 5 << 1 << QStringList{"Emil"} << true;
}

void TestLendingMaintenance::deleteMarked() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, left);
    QFETCH(bool, refused);
    LendingFixture fx;
    Desk desk(fx, five());
    lending::frmAusleihung& w = *desk.window;
    // The file starts with Berta; only after this refresh do the row numbers of the data table fit
    // the names.
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(desk.column("Name"), (QStringList{"Anton", "Berta", "Cäsar", "Dora", "Emil"}));
    // Marked as a user marks: a click, then a click with Shift held.
    desk.clickGridRow(from);
    QTableView* view = w.MSFlexGrid1;
    // The view's model counts from 0 without the header, the grid from 1 with it: grid row 5 is
    // model row 4.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view->visualRect(view->model()->index(to - 1, 0)).center());
    // Answers are queued before the command runs, because the boxes take them while it is running.
    // They are used in the order of the boxes: first the question, then the refusal.
    platform::enqueueAnswer("Ja");
    if (refused)
        platform::enqueueAnswer("Ok");
    run(w, "mnuEintragKill");
    // The file and the grid are compared separately: a delete that reached only one of them would
    // leave the user looking at loans that no longer match the table.
    QCOMPARE(names(desk.path), left);
    QCOMPARE(desk.column("Name"), left);
    const QList<kit::MsgVemoCall> calls = kit::msgVemoCalls();
    // The question is asked once for the whole block, not once per row. Only the refused cases add
    // a second message.
    QCOMPARE(calls.size(), refused ? 2 : 1);
    QCOMPARE(calls.first().title, QString("Tabelleneinträge löschen"));
    QCOMPARE(calls.first().defaultButton, 2);
    if (refused)
        QCOMPARE(calls.last().text, QString("Der letzte Datensatz darf nicht gelöscht werden."));
}

// Both rows must leave all five loans in the file.
void TestLendingMaintenance::deleteNeedsYes_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("Nein") << "Nein";
    QTest::newRow("box closed") << "";
}

void TestLendingMaintenance::deleteNeedsYes() {
    QFETCH(QString, answer);
    LendingFixture fx;
    Desk desk(fx, five());
    desk.clickGridRow(1);
    platform::enqueueAnswer(answer);
    run(*desk.window, "mnuEintragKill");
    QCOMPARE(names(desk.path).size(), 5);

    // An empty table: nothing to delete, no error.
    LendingFixture empty;
    // This desk has no loans, so its grid consists of the header row alone, which is why rows() is
    // 1 below. The question still has to come up, or the queued "Ja" would be left over and
    // cleanup() would fail.
    Desk none(empty);
    platform::enqueueAnswer("Ja");
    run(*none.window, "mnuEintragKill");
    QCOMPARE(none.window->grid().rows(), 1);
    QCOMPARE(kit::msgVemoCalls().size(), 1);
}

void TestLendingMaintenance::deleteInCustomerListRefused() {
    LendingFixture fx;
    Desk desk(fx, five());
    lending::frmAusleihung& w = *desk.window;
    run(w, "mnuKundenliste");
    // The 11 columns show that the customer list has taken the place of the loans before a row is
    // clicked; otherwise the delete would act on a real loan.
    QCOMPARE(w.grid().cols(), 11);
    desk.clickGridRow(1);
    // The question comes first even here, and the refusal follows the "Ja". Both answers have to
    // be used.
    platform::enqueueAnswer("Ja");
    platform::enqueueAnswer("Ok");
    run(w, "mnuEintragKill");
    QVERIFY(kit::msgVemoCalls().last().text.startsWith("Löschen nicht möglich!"));
    QCOMPARE(names(desk.path).size(), 5);
}

void TestLendingMaintenance::laterChanges() {
    LendingFixture fx;
    Desk desk(fx, five());
    lending::frmAusleihung& w = *desk.window;
    QTest::keyClick(&w, Qt::Key_F5);
    // The row is looked up by name, so the test does not depend on where the refresh puts Emil.
    desk.clickGridRow(desk.gridRowOf("Name", "Emil"));
    // The click has copied the loan into the entry fields; field 3 holds the customer number,
    // field 9 the town and field 1 the return date.
    QCOMPARE(w.kunde(3), QString("O'Neil"));
    desk.type(9, "Köln");
    // Typed with the day first, stored with the year first: 17.12.2024 becomes 2024.12.17 in the
    // file.
    desk.type(1, "17.12.2024");
    platform::enqueueAnswer("Ja");
    run(w, "mnuAenderungSpeichern");
    // Emil is the last loan stored as well as the last by name, so last() finds him without
    // sorting.
    QCOMPARE(LendingFixture::rows(desk.path, {"Name", "Ort", "Zurueck"}).last(),
             QString("Emil|Köln|2024.12.17"));
    // The customer's loans are shown, found by the number with its apostrophe.
    QCOMPARE(desk.column("Name"), QStringList{"Emil"});
    QCOMPARE(w.kunde(9), QString("Köln"));

    // Without a customer number the loans of the name are shown; "Nein" stores nothing.
    QTest::keyClick(&w, Qt::Key_F5);
    // Dora shares number 2 with Anton. A search by number would list both, so Dora alone in the
    // grid proves that the name was used once the number was emptied.
    desk.clickGridRow(desk.gridRowOf("Name", "Dora"));
    desk.type(3, "");
    platform::enqueueAnswer("Ja");
    run(w, "mnuAenderungSpeichern");
    QCOMPARE(desk.column("Name"), QStringList{"Dora"});
    desk.type(9, "Wien");
    platform::enqueueAnswer("Nein");
    run(w, "mnuAenderungSpeichern");
    // The whole Ort column is searched, so the declined change must not have landed on some other
    // loan either.
    QVERIFY(!LendingFixture::rows(desk.path, {"Ort"}).contains("Wien"));
}

// Loans of books other than the one the catalogue shows (the Desk's "Effi Briest").
QList<QVariantMap> otherBooks() {
    // Roth is stored before Berg, but Berg comes first by name. After a refresh Berg is therefore
    // grid row 1 and Roth row 2, and several tests build on that.
    QVariantMap roth = loan("1", "Roth", "2024.12.20", "Köln");
    roth["ISBN"] = "3-10-038190-4";
    roth["Autor"] = "Kafka, Franz";
    roth["Titel"] = "Der Process";
    roth["ISBN13"] = "978-3-10-038190-1";
    QVariantMap berg = loan("2", "Berg", "2024.12.21", "Bonn");
    // Berg gets no ISBN13 and neither loan an Info; both are expected back as a single blank when
    // the rows are read.
    berg["ISBN"] = "3-15-000007-5";
    berg["Autor"] = "Goethe, Johann Wolfgang";
    berg["Titel"] = "Faust";
    return {roth, berg};
}

// The order in which whole rows are read and joined with "|". Comparing all of these columns shows
// up a change that spills into a column nobody typed in.
const QStringList kLoanColumns = {"Ausleihung", "Zurueck", "Rueckgabe", "KD",     "Name", "Ort",
                                  "ISBN",       "Autor",   "Titel",     "ISBN13", "Info"};

void TestLendingMaintenance::laterChangesKeepTheLoansBook() {
    LendingFixture fx;
    Desk desk(fx, otherBooks());
    lending::frmAusleihung& w = *desk.window;
    QTest::keyClick(&w, Qt::Key_F5);
    desk.clickGridRow(desk.gridRowOf("Name", "Roth"));
    // Only the town is typed. Of all the columns compared below just Ort may change, from Köln to
    // Prag; a save that took the book from the catalogue would put Effi Briest into Roth's loan.
    desk.type(9, "Prag");
    platform::enqueueAnswer("Ja");
    run(w, "mnuAenderungSpeichern");
    QCOMPARE(
        LendingFixture::rows(desk.path, kLoanColumns),
        (QStringList{"2024.11.01| |2024.12.20|1|Roth|Prag|3-10-038190-4|Kafka, Franz|Der Process|"
                     "978-3-10-038190-1| ",
                     "2024.11.01| |2024.12.21|2|Berg|Bonn|3-15-000007-5|Goethe, Johann Wolfgang|Faust| | "}));
    // After saving, the grid lists the loans of customer 1, so Faust, lent to customer 2, is gone
    // from it.
    QCOMPARE(desk.column("Titel"), QStringList{"Der Process"});
}

// The column told holds only the start of the expected message; the test compares with startsWith.
void TestLendingMaintenance::laterChangesWithoutALoan_data() {
    QTest::addColumn<bool>("customerList");
    QTest::addColumn<QString>("told");
    QTest::newRow("right after a refresh") << false << "Es ist keine Ausleihung gewählt";
    QTest::newRow("in the customer list") << true << "In der Kundenliste";
}

void TestLendingMaintenance::laterChangesWithoutALoan() {
    QFETCH(bool, customerList);
    QFETCH(QString, told);
    LendingFixture fx;
    Desk desk(fx, otherBooks());
    lending::frmAusleihung& w = *desk.window;
    // Taken before any command runs, and compared after each refused save, so a loan touched by
    // either of them is noticed.
    const QStringList before = LendingFixture::rows(desk.path, kLoanColumns);
    QTest::keyClick(&w, Qt::Key_F5);
    // The refresh's blanks alone are no change of the first loan: the user is told, not asked.
    kit::clearMsgVemoCalls();
    // Just one answer is queued and one message expected. If the window asked whether to save, the
    // count or the text below would no longer fit.
    platform::enqueueAnswer("Ok");
    run(w, "mnuAenderungSpeichern");
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    // The customer list is not open yet at this point, so both data rows expect the same text
    // here; told applies to the second save.
    QVERIFY2(kit::msgVemoCalls().first().text.startsWith("Es ist keine Ausleihung gewählt"),
             qPrintable(kit::msgVemoCalls().first().text));
    QCOMPARE(LendingFixture::rows(desk.path, kLoanColumns), before);
    if (customerList) {
        // A row of the customer list is clicked, so a row is chosen, yet it is no single loan. The
        // save must say so with a message of its own.
        run(w, "mnuKundenliste");
        desk.clickGridRow(1);
    }
    desk.type(9, "Prag");
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    run(w, "mnuAenderungSpeichern");
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    QVERIFY2(kit::msgVemoCalls().first().text.startsWith(told), qPrintable(kit::msgVemoCalls().first().text));
    QCOMPARE(LendingFixture::rows(desk.path, kLoanColumns), before);
    // A refused save keeps what was typed, so the user can choose the loan and need not type it
    // again.
    QCOMPARE(w.kunde(9), QString("Prag"));
}

// The refresh leaves no loan chosen: what is typed then never lands on the loan chosen before,
// which is the refresh's first row here.
void TestLendingMaintenance::laterChangesAfterARefresh() {
    LendingFixture fx;
    Desk desk(fx, otherBooks());
    lending::frmAusleihung& w = *desk.window;
    const QStringList before = LendingFixture::rows(desk.path, kLoanColumns);
    QTest::keyClick(&w, Qt::Key_F5);
    // Roth stands in grid row 2, so the Up key leads to Berg in row 1. The next check shows that
    // moving by key fills the fields just as a click does.
    desk.clickGridRow(desk.gridRowOf("Name", "Roth"));
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Up);
    QCOMPARE(w.kunde(7), QString("Berg"));
    QTest::keyClick(&w, Qt::Key_F5);
    // Berg is in row 1 again, so the row the refresh makes current is the very loan that was
    // chosen before. This is the case in which a stale choice could go unnoticed.
    QCOMPARE(desk.gridRowOf("Name", "Berg"), 1);
    // The name field is back to a single blank, the sign that no loan is shown in the fields.
    QCOMPARE(w.kunde(7), QString(" "));
    desk.type(9, "Prag");
    // Only messages of the save that follows may count towards the size checked below.
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    run(w, "mnuAenderungSpeichern");
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    QVERIFY2(kit::msgVemoCalls().first().text.startsWith("Es ist keine Ausleihung gewählt"),
             qPrintable(kit::msgVemoCalls().first().text));
    QCOMPARE(LendingFixture::rows(desk.path, kLoanColumns), before);
}

// The two ways to a new query; the test branches on this word, and any value other than "search"
// takes the refresh.
void TestLendingMaintenance::clickOnTheCurrentRowChoosesIt_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("full-text search") << "search";
    QTest::newRow("refresh") << "refresh";
}

// Every new query makes its first row current without choosing it; a click on that row chooses
// it all the same, and a later change lands on it, not on the loan chosen before.
void TestLendingMaintenance::clickOnTheCurrentRowChoosesIt() {
    QFETCH(QString, query);
    LendingFixture fx;
    QList<QVariantMap> rows = otherBooks();
    // Adler is stored last but comes first by name, so the refresh puts him in row 1. Of the three
    // loans only his has Effi in the title, so the search leaves him as the only row.
    QVariantMap adler = loan("3", "Adler", "2024.12.22", "Aachen");
    adler["Titel"] = "Effi Briest";
    adler["Autor"] = "Fontane, Theodor";
    rows << adler;
    Desk desk(fx, rows);
    lending::frmAusleihung& w = *desk.window;
    QTest::keyClick(&w, Qt::Key_F5);
    // Roth is chosen first, so that a click which fails to choose Adler would show here as Roth's
    // data or a change on Roth's loan.
    desk.clickGridRow(desk.gridRowOf("Name", "Roth"));
    QCOMPARE(w.kunde(7), QString("Roth"));
    if (query == "search") {
        w.txtSuchen->setFocus();
        w.txtSuchen->setText("Effi");
        QTest::keyClick(w.txtSuchen, Qt::Key_Return);
        QCOMPARE(desk.column("Name"), QStringList{"Adler"});
    } else {
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(desk.gridRowOf("Name", "Adler"), 1);
    }
    // Row 1 is current before the click. The click therefore does not change the current row, and
    // code that waits only for such a change would miss it.
    QCOMPARE(w.grid().row(), 1);
    desk.clickGridRow(1);
    QCOMPARE(w.kunde(7), QString("Adler"));
    QCOMPARE(w.kunde(9), QString("Aachen"));
    desk.type(1, "17.12.2024");
    platform::enqueueAnswer("Ja");
    run(w, "mnuAenderungSpeichern");
    // Listed in stored order. The return date belongs to Adler alone, and the blanks of Roth and
    // Berg show that nothing was written to them.
    QCOMPARE(LendingFixture::rows(desk.path, {"Name", "Zurueck", "Titel"}),
             (QStringList{"Roth| |Der Process", "Berg| |Faust", "Adler|2024.12.17|Effi Briest"}));
}

void TestLendingMaintenance::isbnHyphensRemoved() {
    LendingFixture fx;
    QVariantMap a = loan("1", "A", "2024.12.20");
    // Blanks go as well as hyphens, at the ends and inside: " 3-12 345-678-9 " becomes
    // "3123456789".
    a["ISBN"] = " 3-12 345-678-9 ";
    a["ISBN13"] = "978-3-12-345678-0";
    QVariantMap b = loan("2", "B", "2024.12.20");
    // Nothing is left of this value once the hyphen and the blanks are gone. The column then has
    // to hold a single blank, not an empty string.
    b["ISBN"] = " - ";
    b["ISBN13"] = "9783123456780";
    Desk desk(fx, {a, b});
    platform::enqueueAnswer("Ja");
    run(*desk.window, "mnuISBNBindestriche");
    QCOMPARE(LendingFixture::rows(desk.path, {"ISBN", "ISBN13"}),
             (QStringList{"3123456789|9783123456780", " |9783123456780"}));
    // This question comes with defaultButton 1, while the one before deleting expects 2.
    QCOMPARE(kit::msgVemoCalls().first().defaultButton, 1);

    platform::enqueueAnswer("Nein");
    // The first run has already cleaned the table, so it is written anew under the same path.
    // After "Nein" even the outer blanks must still be there.
    fx.makeLending(desk.path, {a});
    run(*desk.window, "mnuISBNBindestriche");
    QCOMPARE(LendingFixture::rows(desk.path, {"ISBN"}), QStringList{" 3-12 345-678-9 "});
}

void TestLendingMaintenance::helpOpensLendingPage() {
    LendingFixture fx;
    Desk desk(fx, five());
    // The window looks for the help file in the fixture's storage folder, the path that the
    // recorded call at the end names.
    QVERIFY(QFile::copy(QStringLiteral(FOLIVO_BIN_DIR "/Buch.chm"), fx.storage() + "Buch.chm"));
    QTest::keyClick(desk.window.get(), Qt::Key_F1);
    // Stays null when no top-level window holds a help browser. The loop keeps the first one
    // found, and the check below tests the pointer before using it.
    platform::HelpBrowser* hilfe = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        hilfe = hilfe ? hilfe : top->findChild<platform::HelpBrowser*>();
    QVERIFY(hilfe && hilfe->isVisible());
    QVERIFY2(hilfe->toPlainText().contains("Tabelle importieren…"),
             qPrintable(hilfe->toPlainText().left(300)));
    // Closed here so that the help window does not stay open during the tests that follow.
    hilfe->window()->close();

    // With the recorder on, the call is noted as file and page, joined with "|". It is switched
    // off before the comparison, because a failing QCOMPARE leaves the function at once and would
    // keep it on for later tests.
    platform::setHelpRecorderForTests(true);
    run(*desk.window, "mnuHilfe");
    const QStringList calls = platform::helpCalls();
    platform::setHelpRecorderForTests(false);
    QCOMPARE(calls, QStringList{fx.storage() + "Buch.chm|ausleihtool.html"});
}

// counter and mask are the two settings at the start, handed the numbers given out one after the
// other, and after the counter stored at the end.
void TestLendingMaintenance::customerNumbers_data() {
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("handed");
    QTest::addColumn<QString>("after");
    QTest::newRow("no start yet") << ""
                                  << "" << QStringList{"0", "1"} << "2";
    // The mask sets the least number of digits: 7 is shown as 07, and 10 fills both places.
    QTest::newRow("start 07") << "07"
                              << "00" << QStringList{"07", "08", "09", "10"} << "11";
    // A number longer than the mask is not cut: 99 is followed by 100.
    QTest::newRow("past the mask") << "98"
                                   << "00" << QStringList{"98", "99", "100"} << "101";
    // Blanks in the stored counter are dropped, also between digits, so " 1 2" counts as 12.
    QTest::newRow("counter with blanks") << " 1 2"
                                         << "" << QStringList{"12"} << "13";
}

void TestLendingMaintenance::customerNumbers() {
    QFETCH(QString, counter);
    QFETCH(QString, mask);
    QFETCH(QStringList, handed);
    QFETCH(QString, after);
    LendingFixture fx;
    fx.setSetting("Kundennummer", counter);
    fx.setSetting("Kundennummerlang", mask);
    Desk desk(fx);
    lending::frmAusleihung& w = *desk.window;
    // Each "Ja" takes one number and moves the counter on by one. The text compared includes the
    // line breaks behind the number, so that 1 cannot pass for 10.
    for (const QString& n : handed) {
        platform::enqueueAnswer("Ja");
        QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w.kunde(3), n);
        QVERIFY(
            kit::msgVemoCalls().last().text.startsWith("Die nächste Kundennummer lautet: " + n + "\r\n\r\n"));
    }
    QVERIFY(w.NeueKundennummer);
    // The counter holds the next number to give out, not the last one given: after 07 to 10 it
    // reads 11.
    QCOMPARE(fx.setting("Kundennummer"), after);
    // Shown and declined: the counter stays.
    platform::enqueueAnswer("Nein");
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(fx.setting("Kundennummer"), after);
}

void TestLendingMaintenance::counterThatIsNoNumber_data() {
    QTest::addColumn<QString>("counter");
    // The largest 32-bit signed integer. The counter must always be able to move on by one, so the
    // highest number in use is 2147483646.
    QTest::newRow("past the largest") << "2147483647";
    QTest::newRow("20 digits") << "12345678901234567890";
    QTest::newRow("negative") << "-5";
}

// A counter edited by hand into no number is refused with a message; nothing is handed out.
void TestLendingMaintenance::counterThatIsNoNumber() {
    QFETCH(QString, counter);
    LendingFixture fx;
    fx.setSetting("Kundennummer", counter);
    Desk desk(fx);
    // Typed beforehand as a witness: if the refused command wrote anything into the number field,
    // the 42 would be gone.
    desk.type(3, "42");
    platform::enqueueAnswer("Ok");
    QTest::keyClick(desk.window.get(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY2(kit::msgVemoCalls().last().text.startsWith("Der Zähler der Kundennummern („" + counter +
                                                        "“) ist keine gültige Zahl."),
             qPrintable(kit::msgVemoCalls().last().text));
    QCOMPARE(desk.window->kunde(3), QString("42"));
    // The faulty counter is left exactly as it was and not reset to some start.
    QCOMPARE(fx.setting("Kundennummer"), counter);
}

void TestLendingMaintenance::startNumberRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("letters") << "A100";
    QTest::newRow("fraction") << "12.5";
    QTest::newRow("20 digits") << "12345678901234567890";
    // One more than the highest start number that the message allows.
    QTest::newRow("beyond the largest") << "2147483647";
    QTest::newRow("negative") << "-5";
}

void TestLendingMaintenance::startNumberRefused() {
    QFETCH(QString, typed);
    LendingFixture fx;
    Desk desk(fx);
    // The first answer goes into the input box as the start number, the second closes the refusal.
    platform::enqueueAnswer(typed);
    platform::enqueueAnswer("Ok");
    run(*desk.window, "mnuKDstart");
    const kit::MsgVemoCall refusal = kit::msgVemoCalls().last();
    QCOMPARE(refusal.text,
             QString("„%1“ ist keine gültige Startnummer.\r\n\r\nBitte geben Sie eine ganze Zahl von 0 "
                     "bis 2147483646 ein, mit höchstens 10 Ziffern (z. B. 1000 oder 0001).")
                 .arg(typed));
    // The second argument is what setting() gives back when there is no entry. Seeing it here
    // proves that nothing at all was written.
    QCOMPARE(fx.setting("Kundennummer", "<leer>"), QString("<leer>"));

    // A whole number is taken, with its leading zeros as the mask.
    platform::enqueueAnswer(" 0042 ");
    run(*desk.window, "mnuKDstart");
    // The blanks around the number are dropped, its zeros are kept. The mask gets one zero for
    // each digit typed, so 0042 gives 0000.
    QCOMPARE(fx.setting("Kundennummer"), QString("0042"));
    QCOMPARE(fx.setting("Kundennummerlang"), QString("0000"));
}

void TestLendingMaintenance::newStartAsksFirst() {
    LendingFixture fx;
    fx.setSetting("Kundennummer", "500");
    fx.setSetting("Kundennummerlang", "000");
    Desk desk(fx);
    // One answer is queued per round. If the window went on to ask for a number after being
    // declined, it would find no answer waiting.
    for (const QString answer : {"Nein", ""}) {
        platform::enqueueAnswer(answer);
        run(*desk.window, "mnuKDstart");
        QCOMPARE(fx.setting("Kundennummer"), QString("500"));
    }
    platform::enqueueAnswer("Ja");
    platform::enqueueAnswer("7");
    run(*desk.window, "mnuKDstart");
    // The safety question is the last message, so the new start was taken without a refusal.
    QCOMPARE(kit::msgVemoCalls().last().title, QString("Sicherheitsabfrage"));
    QCOMPARE(fx.setting("Kundennummer"), QString("7"));
    // The old mask of three zeros is replaced too; otherwise 7 would be handed out as 007.
    QCOMPARE(fx.setting("Kundennummerlang"), QString("0"));
}

void TestLendingMaintenance::twoWindowsNeverShareANumber() {
    LendingFixture fx;
    fx.setSetting("Kundennummer", "100");
    Desk first(fx);
    // Opens the same lending file as the first window, and both read the counter from the settings
    // of one fixture.
    Desk second(fx, first.path);
    // While the first window's question stands, the second one hands out the number it shows.
    platform::allowRealBoxes(true);
    // The timer fires while the first window's box is open and runs its own event loop. The queued
    // "Ja" serves the second window, which takes 100; then the first window's box is found by its
    // object name and its button clicked.
    QTimer::singleShot(50, [&] {
        platform::enqueueAnswer("Ja");
        second.window->mnuKDanzeigen_Click();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmMsgVemo" && top->isVisible())
                if (auto* ja = top->findChild<QPushButton*>("cmdButton1"))
                    ja->click();
    });
    // Does not return until the timer's code has clicked the button in the box.
    first.window->mnuKDanzeigen_Click();
    platform::allowRealBoxes(false);
    QCOMPARE(second.window->kunde(3), QString("100"));
    // The first window's question was asked while the counter stood at 100, but by the time of the
    // "Ja" that number was gone. It has to take 101, so the counter must be read again after the
    // answer.
    QCOMPARE(first.window->kunde(3), QString("101"));
    QCOMPARE(fx.setting("Kundennummer"), QString("102"));
}

void TestLendingMaintenance::customerQueries() {
    LendingFixture fx;
    QList<QVariantMap> rows = five();
    // A second loan of the same customer at the same address, already returned. It must appear
    // among the customer's loans but add no line to the customer list.
    rows << loan("2", "Anton", "2024.12.01");
    rows.last()["Zurueck"] = "2024.12.02";
    Desk desk(fx, rows);
    lending::frmAusleihung& w = *desk.window;
    desk.type(3, "2");
    desk.click(15);
    // All three loans with number 2, whatever the name. Anton's open loan comes before the
    // returned one, although it is due later.
    QCOMPARE(desk.column("Name"), (QStringList{"Anton", "Anton", "Dora"}));
    QCOMPARE(desk.column("Zurueck"), (QStringList{" ", "2024.12.02", " "}));
    QCOMPARE(w.staBar[2]->text(), QString("Datensätze: 3"));
    QCOMPARE(w.kunde(7), QString("Anton"));
    desk.type(3, "");
    // An empty number field must find no loans, not all of them.
    run(w, "mnuKunde");
    QCOMPARE(w.staBar[2]->text(), QString("Datensätze: 0"));

    // One line per customer and address; the book being lent stays in its fields.
    run(w, "mnuKundenliste");
    // Six loans give five lines, the header taken off: Anton's two fall together, while Dora keeps
    // her own line in spite of the shared number 2.
    QCOMPARE(w.grid().rows() - 1, 5);
    QCOMPARE(w.grid().textMatrix(0, 0), QString("KD"));
    QCOMPARE(w.kunde(17), QString("Effi Briest"));
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

// A refused input leaves the period at 30 days, so 30 in the column days means that nothing was
// changed.
void TestLendingMaintenance::loanPeriod_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("days");
    QTest::newRow("14") << "14" << 14;
    QTest::newRow("negative accepted") << "-5" << -5;
    // The comma is the decimal sign, and a half goes to the even neighbour: 2,5 becomes 2, not 3.
    QTest::newRow("half to even") << "2,5" << 2;
    QTest::newRow("zero refused") << "0" << 30;
    QTest::newRow("letters refused") << "zwei" << 30;
    QTest::newRow("too large") << "40000" << 30;
    QTest::newRow("empty") << "" << 30;
}

void TestLendingMaintenance::loanPeriod() {
    QFETCH(QString, typed);
    QFETCH(int, days);
    LendingFixture fx;
    Desk desk(fx);
    platform::enqueueAnswer(typed);
    run(*desk.window, "mnuRueckgabeZeitraum");
    QCOMPARE(desk.window->AusleihTage, days);
    // The new period dates the next loan.
    desk.click(0);
    // The loan day is 15 December 2024: 14 days give 29 December, -5 gives 10 December, and the
    // unchanged 30 give 14 January 2025.
    QCOMPARE(desk.window->kunde(2), lending::Datumstext(QDate(2024, 12, 15).addDays(days)));
}

QTEST_MAIN(TestLendingMaintenance)
#include "tst_lending_maintenance.moc"
