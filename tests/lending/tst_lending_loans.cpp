// A librarian lends and takes back books in the lending window: what the fields show is what
// lands in the table, dates in their stored form, and a return lands on the loan shown.
#include "LendingFixture.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "lending/LoanStore.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QStringList kAll = {"Ausleihung", "Zurueck", "Rueckgabe", "KD",      "Ausweis", "Anrede", "Vorname",
                          "Name",       "PLZ",     "Ort",       "Strasse", "Telefon", "Fax",    "Email",
                          "Info",       "ISBN",    "Autor",     "Titel",   "ISBN13"};

QVariantMap loan(const QString& kd, const QString& name, const QString& date, const QString& back = " ") {
    return {{"KD", kd}, {"Name", name}, {"Ausleihung", date}, {"Zurueck", back}, {"ISBN", "3-12-345678-9"}};
}

} // namespace

class TestLendingLoans : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused"); }
    void dateText_data();
    void dateText();
    void loanAsTyped();
    void loanShowsTheCustomersLoans_data();
    void loanShowsTheCustomersLoans();
    void infoQuestion_data();
    void infoQuestion();
    void saveQuestionBeforeLoan_data();
    void saveQuestionBeforeLoan();
    void saveQuestionOnExit_data();
    void saveQuestionOnExit();
    void exitKeepsWhatCouldNotBeStored();
    void loanWaitsForTheRecordBeforeIt();
    void customerFromTheListWholly();
    void customerFieldsStoredAsShown_data();
    void customerFieldsStoredAsShown();
    void olderDatabaseStoresWhatItHas();
    void returnMarksTheLoanShown_data();
    void returnMarksTheLoanShown();
    void clearFieldsAndActivate();
};

void TestLendingLoans::dateText_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("German short form") << "."
                                       << "15.12.2024"
                                       << "2024.12.15";
    QTest::newRow("ISO, no leading zeros") << "."
                                           << "2024-3-5"
                                           << "2024.03.05";
    QTest::newRow("stored form stays") << "."
                                       << "2024.01.14"
                                       << "2024.01.14";
    QTest::newRow("two-digit year") << "."
                                    << "5.3.24"
                                    << "2024.03.05";
    QTest::newRow("two-digit year of the last century") << "."
                                                        << "1.1.45"
                                                        << "1945.01.01";
    QTest::newRow("no such day") << "."
                                 << "31.02.2024"
                                 << "31.02.2024";
    QTest::newRow("a word") << "."
                            << "heute"
                            << "heute";
    QTest::newRow("one blank") << "."
                               << " "
                               << " ";
    QTest::newRow("other separator") << "/"
                                     << "15.12.2024"
                                     << "2024/12/15";
    QTest::newRow("dash separator") << "-"
                                    << "2024/12/15"
                                    << "2024-12-15";
}

void TestLendingLoans::dateText() {
    QFETCH(QString, separator);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    lending::setDatumsTrennerForTests(separator);
    QCOMPARE(lending::alsDatumstext(typed), stored);
    lending::setDatumsTrennerForTests({});
}

void TestLendingLoans::loanAsTyped() {
    LendingFixture fx;
    Desk desk(fx);
    lending::frmAusleihung& w = *desk.window;
    // Activating the window presets a new loan of the current book.
    QCOMPARE(w.kunde(0), QString("2024.12.15"));
    QCOMPARE(w.kunde(1), QString(" "));
    QCOMPARE(w.kunde(2), QString("2025.01.14"));
    QCOMPARE(w.kunde(17), QString("Effi Briest"));

    desk.type(3, "17");
    desk.type(5, "Frau");
    desk.type(6, "Erika");
    desk.type(7, "Musterfrau");
    desk.type(9, "Köln");
    desk.type(13, "erika@example.org");
    desk.click(10);

    const QStringList rows = LendingFixture::rows(desk.path, kAll);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(),
             QString("2024.12.15| |2025.01.14|17| |Frau|Erika|Musterfrau| |Köln| | | |erika@example.org| "
                     "|3-12-345678-9|Fontane, Theodor|Effi Briest|978-3-12-345678-0"));
    QCOMPARE(desk.column("Name"), QStringList{"Musterfrau"});
    QCOMPARE(w.staBar[2]->text(), QString("Datensätze: 1"));
    QCOMPARE(w.kunde(7), QString("Musterfrau")); // the fields keep the customer for the next book
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingLoans::loanShowsTheCustomersLoans_data() {
    QTest::addColumn<QString>("kd");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected"); // Name column, newest loan first
    QTest::newRow("customer number contained") << "17"
                                               << "Neu" << QStringList{"Neu", "B", "C", "A"};
    QTest::newRow("no number: by name") << " "
                                        << "Huber" << QStringList{"Huber", "Huber", "Hubertus"};
}

void TestLendingLoans::loanShowsTheCustomersLoans() {
    QFETCH(QString, kd);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    LendingFixture fx;
    Desk desk(fx, {loan("17", "A", "2024.01.05"), loan("117", "B", "2024.11.30"),
                   loan("170", "C", "2024.06.01"), loan("5", "D", "2024.12.01"),
                   loan(" ", "Huber", "2024.02.02"), loan(" ", "Hubertus", "2023.02.02")});
    desk.type(3, kd);
    desk.type(7, name);
    desk.click(10);
    QCOMPARE(desk.column("Name"), expected);
}

void TestLendingLoans::infoQuestion_data() {
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("newNumber");
    QTest::addColumn<QString>("answer"); // "" no question expected
    QTest::addColumn<QString>("stored");
    QTest::newRow("one character: no question") << "x" << false << ""
                                                << "x";
    QTest::newRow("kept on Ja") << "Band 2 fehlt" << false << "Ja"
                                << "Band 2 fehlt";
    QTest::newRow("emptied on Nein") << "Band 2 fehlt" << false << "Nein"
                                     << " ";
    QTest::newRow("kept when closed") << "Band 2 fehlt" << false << ""
                                      << "Band 2 fehlt";
    QTest::newRow("new customer number: no question") << "Neukunde" << true << ""
                                                      << "Neukunde";
    QTest::newRow("line breaks and 10000 characters")
        << QString("Zeile 1\nZeile 2") + QString(10000, u'ä') << false << "Ja"
        << QString("Zeile 1\nZeile 2") + QString(10000, u'ä');
}

void TestLendingLoans::infoQuestion() {
    QFETCH(QString, info);
    QFETCH(bool, newNumber);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    LendingFixture fx;
    Desk desk(fx);
    desk.window->setKunde(14, info);
    desk.window->NeueKundennummer = newNumber;
    const bool asked = info.size() > 1 && !newNumber;
    if (asked)
        platform::enqueueAnswer(answer);
    kit::clearMsgVemoCalls();
    desk.type(7, "Muster");
    desk.click(10);
    QCOMPARE(kit::msgVemoCalls().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(kit::msgVemoCalls().first().title, QString("Infotext beibehalten"));
        QCOMPARE(kit::msgVemoCalls().first().style, 22);
    }
    QCOMPARE(LendingFixture::rows(desk.path, {"Info"}), QStringList{stored});
    QVERIFY(!desk.window->NeueKundennummer);
}

void TestLendingLoans::saveQuestionBeforeLoan_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("rows");
    QTest::newRow("Exit: nothing") << "Exit" << 0;
    QTest::newRow("Nein: the loan") << "Nein" << 1;
    QTest::newRow("closed: nothing") << "" << 0;
    QTest::newRow("Ja: the fields first, then the loan") << "Ja" << 2;
}

void TestLendingLoans::saveQuestionBeforeLoan() {
    QFETCH(QString, answer);
    QFETCH(int, rows);
    LendingFixture fx;
    Desk desk(fx);
    desk.type(7, "Muster");
    desk.window->setKunde(0, "01.12.2024");
    desk.window->DatensatzSpeichernFragen = true;
    platform::enqueueAnswer(answer);
    desk.click(10);
    QCOMPARE(LendingFixture::rows(desk.path, {"Name"}).size(), rows);
    if (rows == 0) {
        QCOMPARE(desk.window->kunde(0), QString("01.12.2024"));
        QVERIFY(desk.window->DatensatzSpeichernFragen);
    } else {
        QVERIFY(!desk.window->DatensatzSpeichernFragen);
        QCOMPARE(LendingFixture::rows(desk.path, {"Ausleihung"}).last(), QString("2024.12.15"));
    }
    if (answer == "Ja")
        QCOMPARE(LendingFixture::rows(desk.path, {"Ausleihung"}).first(), QString("2024.12.01"));
}

void TestLendingLoans::saveQuestionOnExit_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("rows");
    QTest::newRow("Exit: stays open") << "Exit" << false << 0;
    QTest::newRow("closed box: stays open") << "" << false << 0;
    QTest::newRow("Nein: closes unsaved") << "Nein" << true << 0;
    QTest::newRow("Ja: stores, then closes") << "Ja" << true << 1;
}

void TestLendingLoans::saveQuestionOnExit() {
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(int, rows);
    LendingFixture fx;
    Desk desk(fx);
    desk.state.SqlAnweisung = "select * from Ausleihtabelle";
    desk.type(7, "Muster");
    desk.window->DatensatzSpeichernFragen = true;
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer(answer);
    desk.click(13);
    QCOMPARE(kit::msgVemoCalls().first().text, QString("Datensatz speichern?"));
    QCOMPARE(desk.window->isVisible(), !closed);
    QCOMPARE(LendingFixture::rows(desk.path, {"Name"}).size(), rows);
    QCOMPARE(desk.state.SqlAnweisung.isEmpty(), closed);
    if (!closed) {
        QCOMPARE(desk.window->kunde(7), QString("Muster"));
        QVERIFY(desk.window->DatensatzSpeichernFragen);
    }
}

void TestLendingLoans::exitKeepsWhatCouldNotBeStored() {
    LendingFixture fx;
    Desk desk(fx);
    desk.type(7, "Muster");
    desk.window->DatensatzSpeichernFragen = true;
    {
        // Another program took the loan table away meanwhile.
        data::Database db;
        QVERIFY(db.open(desk.path));
        QVERIFY(db.execute("drop table Ausleihtabelle"));
    }
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ja");
    platform::enqueueAnswer("Ok");
    desk.click(13);
    QCOMPARE(kit::msgVemoCalls().size(), 2);
    QCOMPARE(kit::msgVemoCalls().last().title, QString("frmAusleihung_AusleihungSpeichern"));
    QVERIFY(desk.window->isVisible());
    QCOMPARE(desk.window->kunde(7), QString("Muster"));
    QVERIFY(desk.window->DatensatzSpeichernFragen);
}

// "Ja" to storing the record first: when that record cannot be stored, no loan is recorded
// either; the fields keep what was typed and one box says why.
void TestLendingLoans::loanWaitsForTheRecordBeforeIt() {
    LendingFixture fx;
    Desk desk(fx);
    {
        // Another program refuses records lent before today, as the imported one is.
        data::Database db;
        QVERIFY(db.open(desk.path));
        QVERIFY(db.execute("CREATE TRIGGER nurHeute BEFORE INSERT ON Ausleihtabelle "
                           "WHEN NEW.Ausleihung <> '2024.12.15' "
                           "BEGIN SELECT RAISE(ABORT, 'Nur Ausleihungen von heute'); END"));
    }
    desk.type(7, "Muster");
    desk.type(11, "0228-111");
    desk.window->setKunde(0, "01.12.2024");
    desk.window->setKunde(2, "31.12.2024");
    desk.window->DatensatzSpeichernFragen = true;
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ja");
    platform::enqueueAnswer("Ok");
    desk.click(10);
    QCOMPARE(LendingFixture::rows(desk.path, {"Name"}), QStringList{});
    QCOMPARE(kit::msgVemoCalls().size(), 2);
    QCOMPARE(kit::msgVemoCalls().last().title, QString("frmAusleihung_AusleihungSpeichern"));
    QVERIFY2(kit::msgVemoCalls().last().text.contains("wurde nicht gespeichert"),
             qPrintable(kit::msgVemoCalls().last().text));
    QCOMPARE(desk.window->kunde(0), QString("01.12.2024"));
    QCOMPARE(desk.window->kunde(2), QString("31.12.2024"));
    QCOMPARE(desk.window->kunde(7), QString("Muster"));
    QCOMPARE(desk.window->kunde(11), QString("0228-111"));
    QVERIFY(desk.window->DatensatzSpeichernFragen);
}

// The customer list has 11 columns in an order of its own: a customer chosen there brings all of
// their data, and a field the list lacks keeps nothing of the customer chosen before.
void TestLendingLoans::customerFromTheListWholly() {
    LendingFixture fx;
    const QVariantMap adler = {{"KD", "1"},
                               {"Vorname", "Anna"},
                               {"Name", "Adler"},
                               {"Ort", "Bonn"},
                               {"Telefon", "0228-111"},
                               {"Fax", "0228-112"},
                               {"Email", "adler@example.org"},
                               {"Info", "Stammkundin"},
                               {"Ausleihung", "2024.11.01"},
                               {"Rueckgabe", "2024.12.01"},
                               {"ISBN", "3-10-038190-4"},
                               {"Titel", "Der Process"}};
    const QVariantMap berg = {{"KD", "2"},
                              {"Vorname", "Bernd"},
                              {"Name", "Berg"},
                              {"Ort", "Aachen"},
                              {"Telefon", "0241-555"},
                              {"Email", "berg@example.org"},
                              {"Ausleihung", "2024.11.02"},
                              {"Rueckgabe", "2024.12.02"},
                              {"ISBN", "3-15-000007-5"},
                              {"Titel", "Faust"}};
    Desk desk(fx, {adler, berg});
    lending::frmAusleihung& w = *desk.window;
    QTest::keyClick(&w, Qt::Key_F5);
    desk.clickGridRow(desk.gridRowOf("Name", "Adler"));
    QCOMPARE(w.kunde(13), QString("adler@example.org"));
    QAction* list = w.findChild<QAction*>("mnuKundenliste");
    list->trigger();
    QCOMPARE(w.grid().cols(), 11);
    desk.clickGridRow(desk.gridRowOf("Name", "Berg"));
    QCOMPARE(w.kunde(11), QString("0241-555"));
    QCOMPARE(w.kunde(14), QString());
    desk.click(10);
    QVERIFY(kit::msgVemoCalls().isEmpty());
    QCOMPARE(LendingFixture::rows(desk.path, {"KD", "Vorname", "Name", "Ort", "Telefon", "Fax", "Email",
                                              "Info", "Ausleihung", "Rueckgabe", "Titel"})
                 .last(),
             QString("2|Bernd|Berg|Aachen|0241-555| |berg@example.org| |2024.12.15|2025.01.14|Effi Briest"));
}

void TestLendingLoans::customerFieldsStoredAsShown_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("quotes") << 7 << "O'Hara \"Kiki\""
                            << "O'Hara \"Kiki\"";
    QTest::newRow("wildcards") << 7 << "M*ller #1 [a]"
                               << "M*ller #1 [a]";
    QTest::newRow("umlauts") << 9 << "Großenhain-Süd"
                             << "Großenhain-Süd";
    QTest::newRow("longer than the field") << 7 << QString(10000, u'x') << QString(50, u'x');
    QTest::newRow("customer number cut at 10") << 3 << "123456789012"
                                               << "1234567890";
    QTest::newRow("statement text") << 7 << "x'); DROP TABLE Ausleihtabelle; --"
                                    << "x'); DROP TABLE Ausleihtabelle; --";
}

void TestLendingLoans::customerFieldsStoredAsShown() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    LendingFixture fx;
    Desk desk(fx);
    if (typed.size() > 100)
        desk.window->setKunde(field, typed); // pasted
    else if (typed.contains(u'\''))
        desk.paste(field, typed);
    else
        desk.type(field, typed);
    QCOMPARE(desk.window->kunde(field), stored);
    desk.click(10);
    QCOMPARE(LendingFixture::rows(desk.path, {lending::feldSpalten().at(field)}), QStringList{stored});
    // The customer's loans are found again by what was stored.
    QCOMPARE(desk.window->grid().rows(), 2);
}

void TestLendingLoans::olderDatabaseStoresWhatItHas() {
    LendingFixture fx;
    Desk desk(fx, {}, true);
    desk.type(6, "Erika");
    desk.type(7, "Muster");
    desk.click(10);
    QCOMPARE(LendingFixture::rows(desk.path, {"Name", "Titel", "Autor", "ISBN"}),
             QStringList{"Muster|Effi Briest|Fontane, Theodor|3-12-345678-9"});
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingLoans::returnMarksTheLoanShown_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("booked");
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::newRow("Ja") << "Ja" << true << false;
    QTest::newRow("Nein") << "Nein" << false << false;
    QTest::newRow("closed") << "" << false << false;
    QTest::newRow("Ja, changed by another program") << "Ja" << false << true;
}

void TestLendingLoans::returnMarksTheLoanShown() {
    QFETCH(QString, answer);
    QFETCH(bool, booked);
    QFETCH(bool, changedMeanwhile);
    LendingFixture fx;
    // One customer holding the same book twice, lent the same day, and a book given back earlier.
    QVariantMap first = loan("8", "Muster", "2024.12.01");
    first["Info"] = "erstes";
    QVariantMap second = loan("8", "Muster", "2024.12.01");
    second["Info"] = "zweites";
    Desk desk(fx, {first, second, loan("8", "Muster", "2024.10.01", "2024.10.20")});
    lending::frmAusleihung& w = *desk.window;
    const int row = desk.gridRowOf("Info", "zweites");
    QVERIFY(row > 0);
    desk.clickGridRow(row);
    QCOMPARE(w.kunde(14), QString("zweites"));
    if (changedMeanwhile) {
        data::Database other;
        QVERIFY(other.open(desk.path));
        QVERIFY(other.execute("UPDATE Ausleihtabelle SET Info = 'anders' WHERE Info = 'zweites'"));
    }
    platform::enqueueAnswer(answer);
    if (changedMeanwhile)
        platform::enqueueAnswer("Ok");
    desk.click(12);
    const QStringList after = LendingFixture::rows(desk.path, {"Info", "Zurueck"});
    const QString secondNow = changedMeanwhile ? "anders| " : booked ? "zweites|2024.12.15" : "zweites| ";
    QCOMPARE(after, (QStringList{"erstes| ", secondNow, " |2024.10.20"}));
    if (changedMeanwhile) {
        // The number's one wording, then what happened, and that nothing was stored.
        const QString text = kit::msgVemoCalls().last().text;
        QVERIFY2(text.startsWith("3021 Kein aktueller Datensatz. Die Ausleihung wurde inzwischen") &&
                     text.endsWith("Das Rückgabedatum wurde nicht gespeichert."),
                 qPrintable(text));
        return;
    }
    QCOMPARE(kit::msgVemoCalls().last().text, QString("Datenänderung speichern?"));
    if (booked) {
        // The customer's loans, newest first, and the fields show the newest one.
        QCOMPARE(desk.column("Ausleihung"), (QStringList{"2024.12.01", "2024.12.01", "2024.10.01"}));
        QCOMPARE(w.kunde(7), QString("Muster"));
        QCOMPARE(w.kunde(17), QString("Effi Briest"));
    } else {
        QCOMPARE(w.kunde(1), QString(" "));
    }
}

void TestLendingLoans::clearFieldsAndActivate() {
    LendingFixture fx;
    Desk desk(fx);
    lending::frmAusleihung& w = *desk.window;
    desk.type(7, "Muster");
    desk.type(0, "01.01.2020");
    w.txtSuchen->setText("Effi");
    desk.click(0);
    for (int i = 3; i <= 14; ++i)
        QCOMPARE(w.kunde(i), QString(" "));
    QCOMPARE(w.kunde(0), QString("2024.12.15"));
    QCOMPARE(w.kunde(2), QString("2025.01.14"));
    QCOMPARE(w.kunde(16), QString("Fontane, Theodor"));
    QCOMPARE(w.txtSuchen->text(), QString());
    QCOMPARE(QApplication::focusWidget(), w.txtSuchen);

    // Coming back to the window resets the dates, whatever was typed there.
    desk.type(0, "01.01.2020");
    desk.type(7, "Muster");
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.kunde(0), QString("2024.12.15"));
    QCOMPARE(w.kunde(7), QString("Muster"));
}

QTEST_MAIN(TestLendingLoans)
#include "tst_lending_loans.moc"
