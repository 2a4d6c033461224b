/*
 * Runs the data control against real SQLite files: it opens record sources, moves through them,
 * writes edits back, executes action statements and reads files that are damaged or cannot be
 * read. A fresh catalogue of six books is built before each run, with triggers that log the
 * columns an UPDATE names. A test sets the database name and record source, calls refresh() to
 * read, and then checks the control, its signals or a second Database connection. That connection
 * sees what was stored, not what the control still holds. Functions ending in _data supply the
 * rows for the test of the same name.
 */
#include "data/DataControl.h"
#include "data/FaultVfs.h"
#include "data/GridModel.h"
#include "data/Schema.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace data;

// Qt Test runs the test slots in the order declared. It calls init() before each test and again
// before each data row, so each starts from a new catalogue and sees no writes of another.
class TestDataControl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void refreshAndCount();
    void refusedRecordSourceKeepsTable_data();
    void refusedRecordSourceKeepsTable();
    void moves();
    void bookmarkFindsRecordInAnotherOrder();
    void writeBackOnlyChangedFields();
    void failedWriteKeepsEditAndRecord();
    void distinctIsReadOnlyAndComplete();
    void executeRollsBackOnFailure();
    void executeRefusesSelect();
    void largeTableOpensLazily();
    void everyRecordInOneStatement_data();
    void everyRecordInOneStatement();
    void pendingEditWrittenWhenLeft_data();
    void pendingEditWrittenWhenLeft();
    void writesKeepEveryRowOnceInTheList_data();
    void writesKeepEveryRowOnceInTheList();
    void statementsOfTheWindows_data();
    void statementsOfTheWindows();
    void unreadableRowIsNoEmptyRecord();
    void damagedRowHidesNoneReadWithIt();

private:
    // Adds `count` generated books; `values` may use their number i (1 ..).
    void appendBooks(int count, const QString& columns, const QString& values);
    // File of the running test, set by init() from the name of the test function. The rows of one
    // data-driven test therefore use the same name one after another.
    QString m_path;
    // Shared by all tests of the run and deleted with the test object, so further files a test
    // needs can be put here as well.
    QTemporaryDir m_dir;
};

namespace {
// Makes reads of a file fail from the given byte offset for as long as the object lives. A failed
// QVERIFY or QCOMPARE returns from the test at once, so the reset sits in the destructor;
// otherwise the fault would carry over into the tests that follow.
struct ReadFault {
    explicit ReadFault(qint64 from) { detail::setReadFailFrom(from); }
    ~ReadFault() { detail::setReadFailFrom(-1); }
};
} // namespace

// The recursive query yields the numbers 1 to count. The new books follow the six of init(), so
// book i gets rowid i + 6: with a count of 300 the last one is rowid 306, and tests look rows up
// by such numbers.
void TestDataControl::appendBooks(int count, const QString& columns, const QString& values) {
    Database db;
    QVERIFY(db.open(m_path));
    // The two-argument arg() fills %2 and %3 in one pass, so nothing inside `columns` can be
    // mistaken for a place marker. `values` becomes part of the SQL text instead of being bound,
    // which is what lets it be an expression over i.
    QVERIFY(db.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Buch (%2) SELECT %3 FROM n")
            .arg(count)
            .arg(columns, values)));
}

void TestDataControl::init() {
    m_path = m_dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction()));
    QFile::remove(m_path);
    QVERIFY(createEmptyDatabase(m_path, Kind::Catalogue));
    Database db;
    QVERIFY(db.open(m_path));
    // One transaction holds the books, the Log table and the triggers, so they are stored together
    // by the commit() at the end.
    db.beginTransaction();
    // The order of insertion fixes the rowids: Zweig 1, ärger 2, Müller 3, Abel 4, von Arnim 5,
    // Öhler 6. Sorted by author they stand differently: Abel, ärger, Müller, Öhler, von Arnim,
    // Zweig at positions 0 to 5. Tests rely on both sequences.
    const QStringList autoren{"Zweig", "ärger", "Müller", "Abel", "von Arnim", "Öhler"};
    // The length 6 keeps the zero byte inside the picture; without it the array would end after
    // "PNG". The ISBN "0012" would lose its zeros if it were ever turned into a number, so a test
    // can notice that.
    for (const QString& a : autoren)
        db.insertRow(
            kBuchTable,
            {{"Autor", a}, {"Titel", "Titel " + a}, {"ISBN", "0012"}, {"Bild", QByteArray("\x89PNG\0x", 6)}});
    // Changes per column, so a test sees exactly which fields were written.
    QVERIFY(db.execute("CREATE TABLE Log (col TEXT)"));
    // AFTER UPDATE OF fires when the column is named in the SET clause, even if its value stays
    // the same, so a field written needlessly shows up in Log. Bild is not among BuchSpalten() and
    // gets no trigger.
    for (const QString& c : BuchSpalten())
        QVERIFY(db.execute(
            QStringLiteral(
                "CREATE TRIGGER t_%1 AFTER UPDATE OF [%1] ON Buch BEGIN INSERT INTO Log VALUES ('%1'); END")
                .arg(c)));
    QVERIFY(db.commit());
}

// One refresh() lands on the first record and sends repositioned once. A source that matches
// nothing is still a success: the count is 0, bof() and eof() hold together, and there is no
// current record.
void TestDataControl::refreshAndCount() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch order by Autor");
    QSignalSpy moved(&dc, &DataControl::repositioned);
    QVERIFY2(dc.refresh(), qPrintable(dc.lastError().text()));
    QCOMPARE(dc.recordCount(), 6);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(dc.absolutePosition(), 0);
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("Abel"));
    QCOMPARE(dc.fieldText("ISBN"), QStringLiteral("0012"));
    QCOMPARE(dc.field("Bild").toByteArray(), QByteArray("\x89PNG\0x", 6));
    // fieldText() shows Null as an empty string, so a caller that must know about Null has to ask
    // field(), which returns an invalid QVariant.
    QVERIFY(!dc.field("Verlag").isValid()); // Null
    QCOMPARE(dc.fieldText("Verlag"), QString());
    QCOMPARE(dc.fieldNames(), BuchSpalten() + QStringList{"Bild"});
    // The star matches any run of characters and case does not count, so 'z*' finds "Zweig".
    dc.setRecordSource("select * from Buch where Autor like 'z*' order by Autor, Titel");
    QVERIFY(dc.refresh());
    QCOMPARE(dc.recordCount(), 1);
    dc.setRecordSource("select * from Buch where Autor like 'q*'");
    QVERIFY(dc.refresh());
    QCOMPARE(dc.recordCount(), 0);
    QVERIFY(dc.bof() && dc.eof());
    QVERIFY(!dc.hasCurrentRecord());
}

// Pairs each refused source with its error number. The first row puts a delete behind a valid
// SELECT: the text has to be refused as a whole, before either part takes effect.
void TestDataControl::refusedRecordSourceKeepsTable_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("number");
    QTest::newRow("two statements") << "select * from Buch; delete from Buch" << JetError::NotSelect;
    QTest::newRow("action statement") << "delete from Buch" << JetError::NotSelect;
    QTest::newRow("syntax error") << "select * from Buch wher Autor = 1" << JetError::SyntaxError;
    QTest::newRow("missing table") << "select * from Buecher" << JetError::QueryInput;
}

// The move to the second record comes first so that a kept position ("ärger") can be told from a
// new start at "Abel". A refused refresh() leaves the former list, position and values in use and
// reports the error once, by signal and in lastError(). The last check counts the books through a
// connection of its own, to prove that the delete did not run.
void TestDataControl::refusedRecordSourceKeepsTable() {
    QFETCH(QString, source);
    QFETCH(int, number);
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch order by Autor");
    QVERIFY(dc.refresh());
    QVERIFY(dc.moveNext());
    dc.setRecordSource(source);
    QSignalSpy errors(&dc, &DataControl::errorOccurred);
    QVERIFY(!dc.refresh());
    QCOMPARE(dc.lastError().number, number);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(dc.recordCount(), 6);
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("ärger"));
    Database db;
    QVERIFY(db.open(m_path));
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 6);
}

void TestDataControl::moves() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch order by Autor");
    QVERIFY(dc.refresh());
    QSignalSpy moved(&dc, &DataControl::repositioned);
    QVERIFY(dc.moveLast());
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("Zweig"));
    // False here means that there is no record to show, not that nothing happened: the control now
    // stands behind the last record, and movePrevious() leads back to it.
    QVERIFY(!dc.moveNext());
    QVERIFY(dc.eof());
    QVERIFY(!dc.hasCurrentRecord());
    QVERIFY(dc.movePrevious());
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("Zweig"));
    QVERIFY(dc.setAbsolutePosition(2));
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("Müller"));
    QVERIFY(!dc.setAbsolutePosition(-1)); // the header row of a grid: the record stays
    QVERIFY(!dc.setAbsolutePosition(6));
    QCOMPARE(dc.absolutePosition(), 2);
    QVERIFY(dc.moveFirst());
    QVERIFY(!dc.movePrevious());
    QVERIFY(dc.bof());
    // The six signals are moveLast, the step to eof, the step back, position 2, moveFirst and the
    // step to bof. The refused positions -1 and 6 send none.
    QCOMPARE(moved.count(), 6);
}

// A bookmark names the record and not its position, so it outlives a refresh() in another order.
// Öhler stands at 3 of six ascending and therefore at 5 - 3 = 2 descending.
void TestDataControl::bookmarkFindsRecordInAnotherOrder() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch order by Autor");
    QVERIFY(dc.refresh());
    QVERIFY(dc.setAbsolutePosition(3));
    const qint64 mark = dc.bookmark().value();
    const QString autor = dc.fieldText("Autor");
    dc.setRecordSource("select * from Buch order by Autor desc");
    QVERIFY(dc.refresh());
    QVERIFY(dc.setBookmark(mark));
    QCOMPARE(dc.fieldText("Autor"), autor);
    QCOMPARE(dc.absolutePosition(), 2);
}

void TestDataControl::writeBackOnlyChangedFields() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch order by Autor");
    QVERIFY(dc.refresh());
    int validations = 0;
    // The signal comes while the record is being left but before it is written, so a field set in
    // the handler goes into the same write-back. The counter limits this to the first move; a
    // later one would put the text into another record.
    connect(&dc, &DataControl::validating, this, [&] {
        ++validations;
        if (validations == 1) // a bound box hands over its edit when the record is left
            dc.setField("Info", QStringLiteral("{\\rtf1 neu}"));
    });
    dc.setField("Titel", dc.fieldText("Titel")); // same value: no change
    dc.setField("Verlag", QVariant());           // Null stays Null: no change
    QVERIFY(!dc.isDirty());
    dc.setField("Titel", QStringLiteral("Neuer Titel"));
    // Field names are matched without regard to case: the field was set as "Titel".
    QVERIFY(dc.isFieldChanged("titel"));
    QVERIFY(dc.moveNext());
    Database db;
    QVERIFY(db.open(m_path));
    // The inner select sorts the names, so the joined text does not depend on which trigger fired
    // first. Exactly two names prove that the unchanged Verlag and all other columns stayed out of
    // the UPDATE.
    QCOMPARE(db.scalar("select group_concat(col, ',') from (select col from Log order by col)").toString(),
             QStringLiteral("Info,Titel"));
    QCOMPARE(db.scalar("select Titel from Buch where Autor = 'Abel'").toString(),
             QStringLiteral("Neuer Titel"));
    QCOMPARE(db.scalar("select ISBN from Buch where Autor = 'Abel'").toString(), QStringLiteral("0012"));
    QVERIFY(dc.movePrevious());
    QCOMPARE(dc.fieldText("Titel"), QStringLiteral("Neuer Titel"));
    QVERIFY(dc.moveNext()); // leaving an unchanged record writes nothing
    QCOMPARE(db.scalar("select count(*) from Log").toInt(), 2);
}

void TestDataControl::failedWriteKeepsEditAndRecord() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch order by Autor");
    QVERIFY(dc.refresh());
    {
        // The trigger makes each later UPDATE of Buch fail. The block closes this connection
        // before the control tries to write, so the failure comes from the trigger and not from a
        // lock.
        Database db;
        QVERIFY(db.open(m_path));
        QVERIFY(db.execute(
            "CREATE TRIGGER nein BEFORE UPDATE ON Buch BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    }
    dc.setField("Titel", QStringLiteral("geändert"));
    QSignalSpy errors(&dc, &DataControl::errorOccurred);
    // A write that fails also stops the move: the position stays 0 and the edit stays in the
    // control, so it is not lost. cancelUpdate() drops the edit and brings back the stored title.
    // With nothing left to write, the next move succeeds although the trigger is still there.
    QVERIFY(!dc.moveNext());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(dc.absolutePosition(), 0);
    QCOMPARE(dc.fieldText("Titel"), QStringLiteral("geändert"));
    dc.cancelUpdate();
    QCOMPARE(dc.fieldText("Titel"), QStringLiteral("Titel Abel"));
    QVERIFY(dc.moveNext());
}

// All six books share the ISBN "0012", so DISTINCT leaves one record that stands for no single row
// and cannot be written back. setField() still takes the value; the refusal comes from
// updateRecord(), with the number ReadOnly.
void TestDataControl::distinctIsReadOnlyAndComplete() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select distinct ISBN from Buch");
    QVERIFY(dc.refresh());
    QCOMPARE(dc.recordCount(), 1);
    QCOMPARE(dc.fieldText("ISBN"), QStringLiteral("0012"));
    QVERIFY(!dc.recordset()->isUpdatable());
    dc.setField("ISBN", QStringLiteral("1"));
    QVERIFY(!dc.updateRecord());
    QCOMPARE(dc.lastError().number, JetError::ReadOnly);
}

void TestDataControl::executeRollsBackOnFailure() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    int n = 0;
    // The pattern '*er*' matches ärger, Müller and Öhler, hence 3. Both values are bound to the
    // question marks, so the apostrophes in them need no doubling, unlike those in the literal of
    // the last check.
    QVERIFY(dc.execute("update Buch set Verlag = ? where Autor like ?", {"Verlag 'A'", "*er*"}, &n));
    QCOMPARE(n, 3);
    // n still holds 3 here, and SQLite's own change counter keeps its old value over an ALTER
    // TABLE, so execute() has to set the 0 itself.
    QVERIFY(dc.execute("ALTER TABLE Buch ADD COLUMN Neu Text", {}, &n));
    QCOMPARE(n, 0); // a statement that changes no record reports 0
    // The column does not exist, so the statement fails. Afterwards no transaction may be left
    // open, and the three books changed by the first statement keep their value.
    QVERIFY(!dc.execute("update Buch set Verlag = 'x' where Fehlt = 1"));
    QCOMPARE(dc.lastError().number, JetError::UnknownField);
    QVERIFY(!dc.database()->inTransaction());
    QCOMPARE(dc.database()->scalar("select count(*) from Buch where Verlag = 'Verlag ''A'''").toInt(), 3);
}

// execute() takes action statements only: a SELECT is refused with an error number instead of
// being run with its records dropped.
void TestDataControl::executeRefusesSelect() {
    DataControl dc;
    dc.setDatabaseName(m_path);
    QVERIFY(!dc.execute("select * from Buch"));
    QCOMPARE(dc.lastError().number, 3065);
}

void TestDataControl::largeTableOpensLazily() {
    appendBooks(200000, "Autor, Titel", "'Autor ' || i, 'Titel ' || i");
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch");
    QVERIFY(dc.refresh());
    QCOMPARE(dc.recordCount(), 200006);
    // the keys of all rows, read with the count, and the rows of the first block only
    const qint64 keys = 200006 * qint64(sizeof(qint64));
    // The keys take 200006 * 8 = 1600048 bytes. Beyond them 1 MB is allowed after opening and 2 MB
    // after the jump to the end. The authors and titles alone come to more than 4 MB, so
    // moveLast() passes only if it leaves out the rows in between.
    QVERIFY(dc.recordset()->cachedBytes() < keys + 1'000'000);
    QVERIFY(dc.moveLast());
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("Autor 200000"));
    QVERIFY(dc.recordset()->cachedBytes() < keys + 2'000'000);
}

// Each expected entry is one record with its fields joined by "|", so "Zweig|" is an author
// followed by a Null Verlag. An empty list means that forEachRecord() has to return false, as it
// does for the field Fehlt, which the table lacks.
void TestDataControl::everyRecordInOneStatement_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("expected"); // sorted; "" for Null and pictures
    QTest::newRow("filtered, ordered")
        << "select * from Buch where Autor like '*e*' order by Autor DESC" << QStringList{"Autor", "Verlag"}
        << QStringList{"Zweig|", "Müller|", "Öhler|", "ärger|", "Abel|"};
    QTest::newRow("some columns") << "select Titel, Autor from Buch where Autor like 'z*'"
                                  << QStringList{"Titel", "Autor"} << QStringList{"Titel Zweig|Zweig"};
    QTest::newRow("read whole (distinct)")
        << "select distinct ISBN from Buch" << QStringList{"ISBN"} << QStringList{"0012"};
    QTest::newRow("picture") << "select * from Buch where Autor = 'Abel'" << QStringList{"Bild", "Autor"}
                             << QStringList{"|Abel"};
    QTest::newRow("missing field") << "select * from Buch" << QStringList{"Fehlt"} << QStringList{};
}

void TestDataControl::everyRecordInOneStatement() {
    QFETCH(QString, source);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, expected);
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource(source);
    QVERIFY2(dc.refresh(), qPrintable(dc.lastError().text()));
    QStringList seen;
    // The texts arrive in the order of `fields`, not of the table: the picture case asks for Bild
    // before Autor and gets "|Abel".
    const bool ok =
        dc.recordset()->forEachRecord(fields, [&](const QStringList& texts) { seen << texts.join(u'|'); });
    QCOMPARE(ok, !expected.isEmpty());
    // Both lists are sorted before they are compared, so the test makes no demand on the order in
    // which the records are handed out.
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(seen, expected);
}

void TestDataControl::pendingEditWrittenWhenLeft_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("close") << "close";
    QTest::newRow("other database") << "other database";
    QTest::newRow("destroyed") << "destroyed";
}

// An edit still held by the control reaches the file however the record is left.
void TestDataControl::pendingEditWrittenWhenLeft() {
    QFETCH(QString, how);
    {
        // The control is held by pointer because one case destroys it early with reset(). In the
        // other cases it goes at the end of the block, so the checks always read a file the
        // control has let go of.
        auto dc = std::make_unique<DataControl>();
        dc->setDatabaseName(m_path);
        dc->setRecordSource("select * from Buch order by Autor");
        QVERIFY(dc->refresh());
        dc->setField("Info", QStringLiteral("{\\rtf1 behalten}"));
        if (how == u"refresh")
            QVERIFY(dc->refresh());
        else if (how == u"close")
            dc->close();
        else if (how == u"other database")
            dc->setDatabaseName(m_dir.filePath("andere.mdb"));
        else
            dc.reset();
    }
    Database db;
    QVERIFY(db.open(m_path));
    QCOMPARE(db.scalar("select Info from Buch where Autor = 'Abel'").toString(),
             QStringLiteral("{\\rtf1 behalten}"));
    // One entry in Log means that the edit was written a single time, even where close() is
    // followed by the destructor.
    QCOMPARE(db.scalar("select count(*) from Log").toInt(), 1);
}

// The same change of the sort key arrives in three ways: as an edit of the current record, as a
// statement through the control, and directly through its Database.
void TestDataControl::writesKeepEveryRowOnceInTheList_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("write-back of the sort key") << "write-back";
    QTest::newRow("execute on the sort key") << "execute";
    QTest::newRow("row written beside the control") << "database";
}

// Rows written while the list is still read lazily must neither repeat nor drop out of it.
void TestDataControl::writesKeepEveryRowOnceInTheList() {
    QFETCH(QString, how);
    {
        Database db;
        QVERIFY(db.open(m_path));
        // Padding to four digits makes text order equal number order, B0001 to B3000. Only "Abel"
        // and "ärger" sort before them, so B0001 stands at position 2, and the new name B2999x
        // belongs just before the last generated book.
        QVERIFY(
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO Buch (Autor, Titel) SELECT 'B' || substr('0000' || i, -4), 'T' FROM n"));
    }
    DataControl dc;
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(dc.refresh());
    const int count = dc.recordCount();
    QVERIFY(dc.setAbsolutePosition(2)); // after "Abel" and "ärger"
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("B0001"));
    if (how == u"write-back") {
        dc.setField("Autor", QStringLiteral("B2999x")); // moves far behind the rows read so far
        QVERIFY(dc.moveNext());
    } else if (how == u"execute") {
        QVERIFY(dc.execute("update Buch set Autor = 'B2999x' where Autor = 'B0001'"));
    } else {
        QVERIFY(dc.database()->updateRow(kBuchTable, dc.bookmark().value(), {{"Autor", "B2999x"}}));
    }
    // Going to the end reads the tail of the list, where the changed row would turn up a second
    // time if reading simply went on by the new sort key.
    QVERIFY(dc.moveLast());
    QCOMPARE(dc.recordCount(), count);
    QSet<qint64> seen;
    for (int i = 0; i < count; ++i)
        seen.insert(dc.recordset()->rowid(i).value());
    // A set drops repeats. With 3006 positions, one row listed twice would leave at most 3005
    // different rowids.
    QCOMPARE(seen.size(), count);
}

// The expected lists for Ausleihtabelle follow from the five loans that statementsOfTheWindows()
// inserts, so a change to those loans has to be carried over here.
void TestDataControl::statementsOfTheWindows_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");   // a SELECT shows this column of every row, in order
    QTest::addColumn<QStringList>("rows"); // an action statement: {rows affected, then the names left}

    const QString a = QStringLiteral("select * from Ausleihtabelle ");
    // Dates are stored as text, year first and with leading zeros, so < and > on the strings give
    // the order in time. A loan that is still out holds a single blank in Zurueck.
    const QString d = QStringLiteral("2026/12/17"); // today as the lending window writes it
    // Both loans are due on this day. Müller's is still out, and its blank sorts before abel's
    // "2026/11/20", so Müller comes first although his customer number is the higher one.
    QTest::newRow("due today") << a + "where Rueckgabe like '" + d + "' order by Zurueck, KD"
                               << "Name" << QStringList{"Müller", "abel"};
    QTest::newRow("due today, customer")
        << a + "where Rueckgabe like '" + d + "' and KD = '2' order by Zurueck, KD"
        << "Name" << QStringList{"Müller"};
    QTest::newRow("open, due later") << a + "where Zurueck like ' ' and Rueckgabe > '" + d +
                                            "' order by Rueckgabe DESC, KD"
                                     << "Name" << QStringList{"Zweig"};
    // Zurueck is blank for both loans, so the second key decides: Ärmel, due 2026/12/01, comes
    // before O'Neill, due 2026/11/15.
    QTest::newRow("open, overdue") << a + "where Rueckgabe < '" + d +
                                          "' and Zurueck = ' ' order by Zurueck, Rueckgabe DESC, KD"
                                   << "Name" << QStringList{"Ärmel", "O'Neill"};
    QTest::newRow("open, overdue, customer")
        << a + "where Rueckgabe < '" + d +
               "' and Zurueck = ' ' and KD = '1' order by Zurueck, Rueckgabe DESC, KD"
        << "Name" << QStringList{"Ärmel"};
    QTest::newRow("letter filter") << a + "where Name like 'm*' order by Name, Ausleihung"
                                   << "Name" << QStringList{"Müller"};
    // Two apostrophes inside an SQL literal stand for one, so the pattern is *o'n*, which finds
    // O'Neill without regard to case.
    QTest::newRow("field search with apostrophe") << a + "where Name like '*o''n*' order by Ausleihung DESC"
                                                  << "Name" << QStringList{"O'Neill"};
    QTest::newRow("search over columns, open loans first")
        << a + "where Name like '*el*' or Ort like '*el*' order by Zurueck"
        << "Name" << QStringList{"Ärmel", "abel"};
    QTest::newRow("refresh order") << a + "order by Name"
                                   << "Name" << QStringList{"abel", "Ärmel", "Müller", "O'Neill", "Zweig"};
    QTest::newRow("newest loan first")
        << a + "order by Ausleihung DESC"
        << "Name" << QStringList{"Zweig", "Müller", "abel", "O'Neill", "Ärmel"};
    QTest::newRow("header sort") << a + "order by Ausleihung ASC"
                                 << "Name" << QStringList{"Ärmel", "O'Neill", "abel", "Müller", "Zweig"};
    // DISTINCT compares whole rows. The three loans of customer 1 carry different names and so
    // remain three records.
    QTest::newRow("customer list")
        << "select distinct KD, Anrede, Vorname, Name, PLZ, Ort, Strasse, Telefon, Fax, Email, Ausweis from "
           "Ausleihtabelle order by Name"
        << "KD" << QStringList{"1", "1", "2", "3", "1"};
    // Customer 1 has three loans, but abel's is already back, so two are affected. The empty
    // column name tells the test to execute the statement instead of opening it.
    QTest::newRow("execute: return") << "update Ausleihtabelle set Zurueck = '" + d +
                                            "' where KD = '1' and Zurueck = ' '"
                                     << QString()
                                     << QStringList{"2", "abel", "Ärmel", "Müller", "O'Neill", "Zweig"};
    QTest::newRow("execute: delete") << "delete from Ausleihtabelle where Name like 'z*'" << QString()
                                     << QStringList{"1", "abel", "Ärmel", "Müller", "O'Neill"};
    QTest::newRow("execute: insert") << "insert into Ausleihtabelle (Name, KD) values ('Neu', '9')"
                                     << QString() << QStringList{"1",   "abel",    "Ärmel", "Müller",
                                                                 "Neu", "O'Neill", "Zweig"};
    QTest::newRow("execute: nothing changed")
        << "update Ausleihtabelle set KD = '5' where Name = 'Niemand'" << QString()
        << QStringList{"0", "abel", "Ärmel", "Müller", "O'Neill", "Zweig"};

    const QString b = QStringLiteral("select * from Buch ");
    // Umlauts sort with their base letters and case is ignored: ärger follows Abel, and Öhler
    // comes before von Arnim.
    QTest::newRow("catalogue") << b + "order by Autor, Titel"
                               << "Autor"
                               << QStringList{"Abel", "ärger", "Müller", "Öhler", "von Arnim", "Zweig"};
    QTest::newRow("catalogue letter") << b + "where Autor like 'z*' order by Autor, Titel"
                                      << "Autor" << QStringList{"Zweig"};
    QTest::newRow("catalogue header sort")
        << b + "order by Autor DESC"
        << "Autor" << QStringList{"Zweig", "von Arnim", "Öhler", "Müller", "ärger", "Abel"};
    QTest::newRow("column search") << b + "where Autor like '*Ö*' or Titel like '*ö*' order by Autor, Titel"
                                   << "Autor" << QStringList{"Öhler"};
    // All titles begin with "Titel", so the author term decides, and only Müller and von Arnim
    // contain an m.
    QTest::newRow("multi-term search") << b + "where Autor like '*m*' and Titel like '*titel*' order by Autor"
                                       << "Autor" << QStringList{"Müller", "von Arnim"};
}

// The statements the windows build run on a real file with the old engine's results.
void TestDataControl::statementsOfTheWindows() {
    QFETCH(QString, sql);
    QFETCH(QString, column);
    QFETCH(QStringList, rows);
    // The table named in the statement picks the file. Loans get a file of their own, which is
    // deleted and built anew for each data row because the action statements change it.
    const bool lending = sql.contains(QStringLiteral("Ausleihtabelle"));
    QString path = m_path;
    if (lending) {
        path = m_dir.filePath(QStringLiteral("ausleihe.mdb"));
        QFile::remove(path);
        QVERIFY(createEmptyDatabase(path, Kind::Lending));
        Database db;
        QVERIFY(db.open(path));
        const QList<QStringList> loans{{"2026/12/01", " ", "2026/12/17", "2", "Müller", "Ulm"},
                                       {"2026/11/01", "2026/11/20", "2026/12/17", "1", "abel", "Bonn"},
                                       {"2026/12/10", " ", "2026/12/31", "1", "Zweig", "Hof"},
                                       {"2026/10/01", " ", "2026/11/15", "3", "O'Neill", "Köln"},
                                       {"2026/09/01", " ", "2026/12/01", "1", "Ärmel", "Essen"}};
        for (const QStringList& l : loans) {
            QVariantMap row;
            // All columns start as a blank, since a loan in the list above fills only six of them.
            for (const QString& c : AusleihSpalten())
                row.insert(c, QStringLiteral(" "));
            row.insert("Ausleihung", l[0]);
            row.insert("Zurueck", l[1]);
            row.insert("Rueckgabe", l[2]);
            row.insert("KD", l[3]);
            row.insert("Name", l[4]);
            row.insert("Ort", l[5]);
            QVERIFY(db.insertRow(kAusleihTable, row) > 0);
        }
    }
    DataControl dc;
    dc.setDatabaseName(path);
    QStringList got;
    if (column.isEmpty()) {
        // Starts at -1 so that a count never set cannot pass for "0 rows affected".
        int n = -1;
        QVERIFY2(dc.execute(sql, {}, &n), qPrintable(dc.lastError().text()));
        got << QString::number(n);
        dc.setRecordSource(lending ? "select * from Ausleihtabelle order by Name" : "select * from Buch");
        column = "Name";
    } else {
        dc.setRecordSource(sql);
    }
    QVERIFY2(dc.refresh(), qPrintable(dc.lastError().text()));
    // hasCurrentRecord() covers an empty result; after the last record moveNext() returns false
    // and ends the loop.
    for (bool more = dc.hasCurrentRecord(); more; more = dc.moveNext())
        got << dc.fieldText(column);
    QCOMPARE(got, rows);
}

void TestDataControl::unreadableRowIsNoEmptyRecord() {
    // Rows of a page each, so the last ones lie at the end of the file.
    appendBooks(300, "Autor, Titel, Info", "'Spät ' || i, 'Titel ' || i, printf('%.3000c', 'x')");
    DataControl dc;
    dc.setDatabaseName(m_path);
    // In an order of the index, so the keys are read without the table's pages.
    dc.setRecordSource("select * from Buch order by Autor desc");
    QVERIFY(dc.refresh());
    QCOMPARE(dc.recordCount(), 306);
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("Zweig"));
    // Rowid 306 is the last generated book, "Spät 300". findRowid() turns it into a position in
    // the list, which cannot be 0 because Zweig stands there.
    const int last = dc.recordset()->findRowid(306);
    QVERIFY(last > 0);
    GridModel model(&dc);
    const int autor = model.columnOfField("Autor");
    QVERIFY(autor >= 0);
    QSignalSpy errors(&dc, &DataControl::errorOccurred);
    // The pages read so far must not answer from memory.
    QVERIFY(dc.database()->execute("PRAGMA cache_size = 2"));
    // Reads in the second half of the file fail from here on. Declared after the control, the
    // fault is lifted before the control is destroyed.
    ReadFault fault(QFileInfo(m_path).size() / 2);
    QVERIFY(!dc.setAbsolutePosition(last));
    QCOMPARE(errors.count(), 1);
    QVERIFY(dc.lastError().isError());
    QCOMPARE(errors.first().first().toString(), dc.lastError().text());
    // The record shown stays, with its own values; nothing is there to be written back.
    QCOMPARE(dc.absolutePosition(), 0);
    QCOMPARE(dc.fieldText("Autor"), QStringLiteral("Zweig"));
    QVERIFY(!dc.isDirty());
    // The grid marks the row as unreadable instead of showing blanks, which would look like a book
    // without an author.
    QCOMPARE(model.cellText(last, autor), kUnreadableCell);
    QVERIFY(!dc.recordset()->isRowReadable(last));
    QCOMPARE(model.cellText(0, autor), QStringLiteral("Zweig"));
}

namespace {
// Damages the file: the chain of overflow pages holding a long run of `fill` points past its end.
bool pointChainPastTheEnd(const QString& path, char fill) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The SQLite header stores the page size in bytes 16 and 17, high byte first, and writes 65536
    // as 1 because it does not fit into two bytes. The uchar casts keep bytes from 0x80 upward
    // from turning negative.
    const int pageSize = ((uchar(bytes[16]) << 8) | uchar(bytes[17])) == 1
                             ? 65536
                             : (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    for (qsizetype at = pageSize; at + pageSize <= bytes.size(); at += pageSize) {
        // An overflow page begins with the four-byte number of the next page, which is zero on the
        // last one, followed by content. A page is taken if 64 bytes of the run follow the number
        // and the chain goes on.
        if (bytes.mid(at + 4, 64) == QByteArray(64, fill) && bytes.mid(at, 4) != QByteArray(4, '\0')) {
            // The new page number is 0x00fffff0, or 16777200, far beyond the size of these files.
            // The length 4 is needed because the first byte is zero.
            bytes.replace(at, 4, QByteArray("\x00\xff\xff\xf0", 4));
            return file.seek(0) && file.write(bytes) == bytes.size();
        }
    }
    // No such page was found; the caller's QVERIFY then fails instead of testing an undamaged
    // file.
    return false;
}
} // namespace

void TestDataControl::damagedRowHidesNoneReadWithIt() {
    appendBooks(40, "Autor, Titel", "'Autor ' || i, 'Titel ' || i");
    {
        DataControl keyed; // keys made for every book
        keyed.setDatabaseName(m_path);
        keyed.setRecordSource("select * from Buch");
        QVERIFY(keyed.refresh());
        // Rowid 20 is the book "Autor 14". Its memo of 20000 equal letters spills into overflow
        // pages, which are then found by the letter Q. The control is destroyed right after this,
        // so its connection is closed when the bytes are changed.
        QVERIFY(keyed.database()->execute("UPDATE Buch SET Info = printf('%.20000c', 'Q') WHERE rowid = 20"));
    }
    // The memo's chain of pages pointed past the end of the file.
    QVERIFY(pointChainPastTheEnd(m_path, 'Q'));

    DataControl dc;
    dc.setReadOnly(true);
    dc.setDatabaseName(m_path);
    dc.setRecordSource("select * from Buch");
    // Set up before refresh(), so a signal sent while the file is being opened counts as well.
    QSignalSpy told(&dc, &DataControl::damageFound);
    QVERIFY(dc.refresh());
    GridModel model(&dc);
    const int titel = model.columnOfField("Titel");
    const int broken = dc.recordset()->findRowid(20);
    // The rowids run from 1 without gaps, so rowid 20 stands at position 19, and position 18 holds
    // rowid 19, the book "Titel 13".
    QCOMPARE(broken, 19);
    for (int r = 0; r < dc.recordCount(); ++r) {
        const QString shown = model.cellText(r, titel);
        QVERIFY2(r == broken ? shown == kUnreadableCell : shown.startsWith("Titel "), qPrintable(shown));
    }
    // A book read with it shows its fields; the damaged one is not shown as an empty one.
    QVERIFY(dc.setAbsolutePosition(18));
    QCOMPARE(dc.fieldText("Titel"), QStringLiteral("Titel 13"));
    QVERIFY(!dc.setAbsolutePosition(broken));
    QCOMPARE(dc.fieldText("Titel"), QStringLiteral("Titel 13"));
    // Told once for the file, not at each look or refresh.
    QVERIFY(dc.refresh());
    for (int r = 0; r < dc.recordCount(); ++r)
        model.cellText(r, titel);
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.first().first().toString().contains(u"beschädigt"),
             qPrintable(told.first().first().toString()));

    // Opened writable with keys of another collation version: making them anew fails at a book
    // whose author cannot be read (the memo is not read for them); nothing of it stays, and the
    // user hears why.
    {
        // SQLite is called directly here, so the file is changed without going through Database.
        // The connection is closed again before the bytes are patched from outside.
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(raw,
                         "DROP INDEX BuchAutorTitel; UPDATE Buch SET Autor = printf('%.20000c', 'R') WHERE "
                         "rowid = 30; PRAGMA user_version = 7",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    QVERIFY(pointChainPastTheEnd(m_path, 'R'));
    DataControl writable;
    writable.setDatabaseName(m_path);
    // Books the damaged one is not read with.
    writable.setRecordSource("select * from Buch where rowid < 10 order by Autor, Titel");
    QSignalSpy keying(&writable, &DataControl::damageFound);
    QVERIFY(writable.refresh());
    QCOMPARE(keying.count(), 1);
    QVERIFY(keying.first().first().toString().contains(u"beschädigt"));
    QCOMPARE(writable.recordCount(), 9);
    // This is still the 7 written by the raw connection: the attempt that failed did not store a
    // version of its own.
    QCOMPARE(writable.database()->scalar("PRAGMA user_version").toInt(), 7);
}

// No widgets are used, so an application object without a GUI is enough. The .moc file is included
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDataControl)
#include "tst_datacontrol.moc"
