// The librarian's daily questions: what is due today, what is still out, what is overdue, for all
// customers or one, and which loans hold a text in one field.
#include "LendingFixture.h"

#include "kit/MsgVemo.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace {

// A blank in Zurueck marks a loan still out, so the last argument is needed only for one that came
// back. All loans share the street, so one search for it hits the whole book.
QVariantMap due(const QString& kd, const QString& name, const QString& rueckgabe,
                const QString& zurueck = " ") {
    return {{"KD", kd},
            {"Name", name},
            {"Rueckgabe", rueckgabe},
            {"Zurueck", zurueck},
            {"Ausleihung", "2024.11.01"},
            {"ISBN", "3-12-345678-9"},
            {"Strasse", "Hauptstr. 5"}};
}

// Today is 2024.12.15 in every test.
QList<QVariantMap> book() {
    // The dates lie on both sides of today, and customer 4 has loans before and after it but none
    // on it.
    return {due("1", "Gestern", "2024.12.14"),
            due("2", "Heute offen", "2024.12.15"),
            due("3", "Heute zurück", "2024.12.15", "2024.12.15"),
            due("4", "Morgen", "2024.12.16"),
            due("4", "Übermorgen", "2024.12.17"),
            due("4", "Vorgestern", "2024.12.13"),
            due("O'Hara", "Apostroph", "2024.12.13")};
}

} // namespace

class TestLendingQueries : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row. Answers wait in a queue outside the window, so one left over would
    // be taken by a box of a later test.
    void cleanup() { QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused"); }
    void dueDates_data();
    void dueDates();
    void fieldSearch_data();
    void fieldSearch();
};

void TestLendingQueries::dueDates_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("kd");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("today") << 1 << "" << QStringList{"Heute offen", "Heute zurück"};
    // Open means not yet due: Heute offen is still out too, but falls due today and so is missing
    // here. The later date comes first, 12.17 before 12.16.
    QTest::newRow("open") << 8 << "" << QStringList{"Übermorgen", "Morgen"};
    QTest::newRow("overdue") << 7 << "" << QStringList{"Gestern", "Vorgestern", "Apostroph"};
    QTest::newRow("customer: open") << 17 << "4" << QStringList{"Übermorgen", "Morgen"};
    QTest::newRow("customer: overdue") << 18 << "4" << QStringList{"Vorgestern"};
    QTest::newRow("customer with apostrophe") << 18 << "O'Hara" << QStringList{"Apostroph"};
    QTest::newRow("customer: today, none") << 16 << "4" << QStringList{};
    // Button 18 asks for one customer, so without a number it finds nothing instead of everyone's
    // overdue loans.
    QTest::newRow("empty number: none") << 18 << "" << QStringList{};
}

void TestLendingQueries::dueDates() {
    QFETCH(int, button);
    QFETCH(QString, kd);
    QFETCH(QStringList, names);
    LendingFixture fx;
    Desk desk(fx, book());
    lending::frmAusleihung& w = *desk.window;
    desk.paste(3, kd);
    // A marker: it stays only when no loan is found, since the first hit overwrites field 7.
    desk.type(7, "Vorher");
    desk.click(button);
    QCOMPARE(desk.column("Name"), names);
    QCOMPARE(w.staBar[2]->text(), QString("Datensätze: %1").arg(names.size()));
    // The first loan fills the fields, the book being lent stays.
    QCOMPARE(w.kunde(7), names.isEmpty() ? QString("Vorher") : names.first());
    QCOMPARE(w.kunde(17), QString("Effi Briest"));
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingQueries::fieldSearch_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    QTest::newRow("street") << 10 << "haupt" << 7;
    // Any part of the name matches: Morgen and Übermorgen both hold the text, the second in lower
    // case.
    QTest::newRow("name with pattern sign, any case") << 7 << "Morg*" << 2;
    QTest::newRow("empty field: everything") << 9 << "" << 7;
    QTest::newRow("nothing") << 7 << "Niemand" << 0;
    QTest::newRow("apostrophe") << 3 << "O'Hara" << 1;
}

void TestLendingQueries::fieldSearch() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(int, found);
    LendingFixture fx;
    Desk desk(fx, book());
    lending::frmAusleihung& w = *desk.window;
    // An old date shows whether the search reset field 0: a hit puts today there, no hit leaves
    // the text as typed.
    desk.type(0, "01.01.2020");
    desk.paste(field, typed);
    QCOMPARE(w.AktivesFeld, field);
    QTest::keyClick(&w, Qt::Key_F2);
    // Row 0 holds the headings, so seven hits make eight rows.
    QCOMPARE(w.grid().rows() - 1, found);
    QCOMPARE(w.staBar[2]->text(), QString("Datensätze: %1").arg(found));
    // The dates are those of a new loan again.
    QCOMPARE(w.kunde(0), found ? QString("2024.12.15") : QString("01.01.2020"));
    QCOMPARE(w.kunde(17), QString("Effi Briest"));
}

QTEST_MAIN(TestLendingQueries)
#include "tst_lending_queries.moc"
