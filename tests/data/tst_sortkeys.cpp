// German sort keys beside the catalogue's text: the same order as the collation, kept by every
// write, added to catalogues that lack them, and readable by the engine's own shell.
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/JetSql.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/SortKeyWriter.h"
#include "data/SortKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace data;

namespace {

// Comparison functions promise just the sign of their result, so results are reduced to -1, 0 or 1
// before two of them are held against each other; -7 and -1 count as the same answer.
int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The order of this list matters: keysFollowTheCollation_data cuts it by position, and other tests
// derive row counts from its 70 entries. A name put in the middle shifts the groups behind it.
// Several tests also look up single names such as Lodz, Vondel or Angst by exact spelling, so
// those have to stay and stay unique.
const QStringList& germanNames() {
    static const QStringList names{"Müller",
                                   "Mueller",
                                   "Muller",
                                   "müller",
                                   "MÜLLER",
                                   "Mülheim",
                                   "Mull",
                                   "Ärger",
                                   "Arger",
                                   "Aerger",
                                   "arg",
                                   "Öl",
                                   "Ol",
                                   "Oel",
                                   "Ölberg",
                                   "Übel",
                                   "Ubel",
                                   "über",
                                   "Uebel",
                                   "Straße",
                                   "Strasse",
                                   "Strassburg",
                                   "Straßburg",
                                   "Strasze",
                                   "Maß",
                                   "Mass",
                                   "Masse",
                                   "Maßstab",
                                   "von Goethe",
                                   "Von Goethe",
                                   "van der Berg",
                                   "Van Der Berg",
                                   "de la Motte",
                                   "Goethe",
                                   "Vondel",
                                   "d'Annunzio",
                                   "O'Brien",
                                   "Obrien",
                                   "Zweig",
                                   "zweig",
                                   "ZWEIG",
                                   "Zürich",
                                   "Zuerich",
                                   "Zuse",
                                   "a",
                                   "A",
                                   "ä",
                                   "Ä",
                                   "",
                                   "1984",
                                   "2001",
                                   "10",
                                   "Éluard",
                                   "Eluard",
                                   "Ève",
                                   "Ça ira",
                                   "Çelik",
                                   "Ångström",
                                   "Angst",
                                   "Ærø",
                                   "Œuvre",
                                   "Oeuvre",
                                   "Łódź",
                                   "Lodz",
                                   "Кафка",
                                   "Kafka",
                                   "徐志摩",
                                   "-Strich",
                                   " Leer",
                                   "Ende."};
    return names;
}

// Inserts one book per author in list order, so in a new table the author at index i gets rowid i
// + 1. Titles run through Band 0, Band 1, Band 2 and start over, which gives authors that compare
// equal different titles and so makes the second sort column count.
void fillCatalogue(Database& db, const QStringList& authors) {
    db.beginTransaction();
    int i = 0;
    // A null QString becomes SQL NULL, while an empty but non-null one is stored as empty text.
    // The tests rely on the difference, since the two are keyed differently.
    for (const QString& a : authors)
        db.insertRow(kBuchTable, {{"Autor", a.isNull() ? QVariant() : QVariant(a)},
                                  {"Titel", QStringLiteral("Band %1").arg(i++ % 3)}});
    db.commit();
}

// Keeps the recordset's row order and its duplicates, so two columns taken from the same recordset
// match index by index, as verifyGermanOrder needs for its pairs.
QStringList column(Recordset& rs, const QString& name) {
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << rs.text(r, rs.fieldIndex(name));
    return out;
}

// Hashes the whole content, so two equal results mean that not a byte of the file changed between
// them, header and schema included. The tests take it while their own writing connections are
// closed.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Autor/Titel pairs ordered by the collation itself, ties of both allowed in any order.
void verifyGermanOrder(const QStringList& authors, const QStringList& titles) {
    // Compares neighbours only, which is enough for a consistent ordering, and passes lists of
    // none or one entry. Callers that must not accept an empty result check the row count
    // themselves. Both lists must be of equal length.
    for (int i = 1; i < authors.size(); ++i) {
        const int a = germanCompare(authors[i - 1], authors[i]);
        // QVERIFY2 returns from this helper alone. The test is marked as failed, but its function
        // goes on after the call.
        QVERIFY2(
            a < 0 || (a == 0 && germanCompare(titles[i - 1], titles[i]) <= 0),
            qPrintable(authors[i - 1] + " / " + titles[i - 1] + " before " + authors[i] + " / " + titles[i]));
    }
}

} // namespace

// Each test builds its own catalogue under m_dir, then compares what the keyed path delivers with
// germanCompare or with a catalogue that has no keys. The slots ending in _data supply the rows
// that QFETCH reads. Thread count, progress handler and write limit are set through free or static
// functions and outlive a test, so the tests that set them put them back.
class TestSortKeys : public QObject {
    Q_OBJECT
private slots:
    void keysFollowTheCollation_data();
    void keysFollowTheCollation();
    void sortsThroughKeys_data();
    void sortsThroughKeys();
    void manyMatches_data();
    void manyMatches();
    void writesKeepKeys();
    void catalogueWithoutKeys();
    void otherProgramsWrite();
    void compactedCopyKeepsItsOrder();
    void writerWithoutTriggers_data();
    void writerWithoutTriggers();
    void formerTriggersReplaced_data();
    void formerTriggersReplaced();
    void keysOfThreadsAsOfOne_data();
    void keysOfThreadsAsOfOne();
    void keyingFailsAsAWhole();

private:
    // Returns the path of a filled and closed catalogue, or an empty string if it can't be
    // created. With keys set to false the file has the bare Buch table and no key table.
    QString catalogue(const QString& name, const QStringList& authors, bool keys = true);
    QTemporaryDir m_dir;
    // Paths of the two large catalogues of manyMatches, empty until its first data row builds
    // them; the later rows reuse the files.
    QString m_many, m_manyPlain;
};

QString TestSortKeys::catalogue(const QString& name, const QStringList& authors, bool keys) {
    const QString path = m_dir.filePath(name);
    // A test with several data rows asks for the same name again, so the file of the previous row
    // has to go first or its books would be counted too.
    QFile::remove(path);
    Database db;
    if (!db.open(path, Database::Mode::Create))
        return {};
    // The schema comes before the books, so that the inserts of fillCatalogue already run against
    // the key table and its triggers. sortsThroughKeys expects the keys to be ready afterwards
    // without asking for them.
    if (keys) {
        createCatalogue(db);
    } else {
        // as a catalogue of an earlier release was made
        db.execute("CREATE TABLE Buch (" + BuchSpalten().join(" TEXT, ") + " TEXT, Bild BLOB)");
    }
    fillCatalogue(db, authors);
    return path;
}

void TestSortKeys::keysFollowTheCollation_data() {
    QTest::addColumn<QStringList>("names");
    // The slices are 0 to 18, 19 to 27, 28 to 37, 38 to 48 and 49 to the end, without gap or
    // overlap. The empty name at index 48 falls into the group for case.
    const QStringList all = germanNames();
    QTest::newRow("umlauts") << QStringList{all.mid(0, 19)};
    QTest::newRow("sharp s") << QStringList{all.mid(19, 9)};
    QTest::newRow("particles and apostrophes") << QStringList{all.mid(28, 10)};
    QTest::newRow("case") << QStringList{all.mid(38, 11)};
    QTest::newRow("digits, accents, other scripts, punctuation") << QStringList{all.mid(49)};
    QTest::newRow("all together") << all;
}

void TestSortKeys::keysFollowTheCollation() {
    QFETCH(QStringList, names);
    // Takes both orders of a pair and each name with itself, 4900 comparisons for the full list.
    // That also shows that names the collation holds equal get identical keys, and that swapping
    // the names swaps the sign.
    for (const QString& a : names)
        for (const QString& b : names) {
            const int byKey = sign(germanSortKey(a).compare(germanSortKey(b)));
            QVERIFY2(byKey == sign(germanCompare(a, b)),
                     qPrintable(QStringLiteral("%1 <> %2: key %3, collation %4")
                                    .arg(a, b)
                                    .arg(byKey)
                                    .arg(germanCompare(a, b))));
        }
}

void TestSortKeys::sortsThroughKeys_data() {
    QTest::addColumn<QString>("source");
    // The wording of these sources steers the checks: sortsThroughKeys looks for certain order
    // clauses in the text to decide which order to verify. A source with another clause, such as
    // the one on Verlag or those with Autor DESC, is checked just for its set of rows.
    const QString b = "select * from Buch ";
    QTest::newRow("default order") << b + "order by Autor, Titel";
    QTest::newRow("header sort ascending") << b + "order by Autor ASC";
    QTest::newRow("header sort descending") << b + "order by Titel DESC";
    QTest::newRow("letter m") << b + "where Autor like 'm*' order by Autor, Titel";
    QTest::newRow("letter z") << b + "where Autor like 'z*' order by Autor, Titel";
    QTest::newRow("letter ä") << b + "where Autor like 'ä*' order by Autor, Titel";
    // The titles start with a capital B, so this filter matches only if like ignores case; the
    // test's demand for a non-empty result depends on that.
    QTest::newRow("letter on the title") << b + "where Titel like 'b*' order by Autor, Titel";
    QTest::newRow("prefix of two letters") << b + "where Autor like 'st*' order by Autor, Titel";
    QTest::newRow("search") << b + "where Autor like '*er*' or Titel like '*2*' order by Autor, Titel";
    QTest::newRow("column without keys") << b + "order by Verlag, Autor DESC";
    // a term on the author alone: the matches are read along the author's index
    QTest::newRow("multi-term") << b + "where Autor like '*er*' and Verlag is null order by Autor";
    QTest::newRow("author term among others") << b + "where Titel like '*1*' and (Autor like '*a*' or "
                                                     "\"Buch\".Autor is null) order by Autor DESC, Titel";
}

// The keyed file gives the same rows in the collation's order as a file sorted by the collation.
void TestSortKeys::sortsThroughKeys() {
    QFETCH(QString, source);
    const QString keyed = catalogue("keyed.mdb", germanNames());
    const QString plain = catalogue("plain.mdb", germanNames(), false);
    Database k, p;
    // The plain catalogue is opened read-only so that nothing can add keys to it while it serves
    // as the reference sorted by the collation.
    QVERIFY(k.open(keyed) && p.open(plain, Database::Mode::ReadOnly));
    QVERIFY(sortKeysReady(k));
    QVERIFY(!sortKeysReady(p));
    Recordset rk(k), rp(p);
    QVERIFY2(rk.open(source), qPrintable(rk.lastError().text()));
    QVERIFY2(rp.open(source), qPrintable(rp.lastError().text()));
    QVERIFY(rk.isUpdatable());                  // still a key set on the table, not every row read whole
    QCOMPARE(rk.fieldNames(), rp.fieldNames()); // the keys stay out of sight
    const QStringList authors = column(rk, "Autor"), titles = column(rk, "Titel");
    // Sorting both author lists by plain string order takes the sequence out of the comparison.
    // What is left is whether the same authors came back the same number of times; the German
    // order is checked separately below.
    QStringList sortedHere = authors, sortedThere = column(rp, "Autor");
    sortedHere.sort();
    sortedThere.sort();
    QCOMPARE(sortedHere, sortedThere);
    QVERIFY(!authors.isEmpty());
    // The ascending header sort names the author alone, yet it goes through the same check as
    // Autor, Titel. Books whose authors compare equal must therefore come with their titles in
    // order there too.
    if (source.contains("order by Autor, Titel") || source.endsWith("Autor ASC"))
        verifyGermanOrder(authors, titles);
    // Only the titles are checked here; equal titles may carry their authors in any order.
    if (source.endsWith("Titel DESC"))
        for (int i = 1; i < titles.size(); ++i)
            QVERIFY(germanCompare(titles[i - 1], titles[i]) >= 0);
}

void TestSortKeys::manyMatches_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("descending");
    const QString b = "select * from Buch ";
    // more matches than are sorted by their text: the key index is walked
    QTest::newRow("most rows") << b + "where Titel like 'Band*' order by Autor, Titel"
                               << "Autor"
                               << "Titel" << false;
    // A like with a lone star does not match NULL, so the extra null test is what brings in the
    // books without an author and makes the filter cover the whole table.
    QTest::newRow("most rows, title descending")
        << b + "where Autor like '*' or Autor is null order by Titel DESC, Autor DESC"
        << "Titel"
        << "Autor" << true;
    QTest::newRow("most rows, read along the author's index")
        << b + "where (Autor like '*' or Autor is null) and Titel like 'Band*' order by Autor DESC, Titel "
               "DESC"
        << "Autor"
        << "Titel" << true;
    // few matches, sorted by their text, empty authors among them
    QTest::newRow("few rows")
        << b + "where Titel like 'Band 1*' and Verlag is null and rowid < 3000 order by Autor, Titel"
        << "Autor"
        << "Titel" << false;
    // 2499 books, of which those with rowids 1, 998 and 1995 have no author and must come last.
    QTest::newRow("few rows descending") << b + "where rowid < 2500 order by Autor DESC, Titel DESC"
                                         << "Autor"
                                         << "Titel" << true;
}

// Filters with many or few matches give the rows of the collation's path in the German order,
// empty values first (last when descending).
void TestSortKeys::manyMatches() {
    QFETCH(QString, source);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, descending);
    // 40000 rows are slow to insert, so the pair of files is made once. That works because the
    // data rows only read them; a test that changed them would disturb the rows after it.
    if (m_many.isEmpty()) {
        QStringList authors;
        // Every 997th author is NULL, starting with the first: indexes 0, 997 and so on up to
        // 39880, 41 in total. The other books walk through the name list, so each name occurs
        // several hundred times and long runs of equal authors put the title order to the test.
        for (int i = 0; i < 40000; ++i)
            authors << (i % 997 == 0 ? QString() : germanNames()[i % germanNames().size()]);
        m_many = catalogue("many.mdb", authors);
        m_manyPlain = catalogue("many-plain.mdb", authors, false);
    }
    Database k, p;
    QVERIFY(k.open(m_many) && p.open(m_manyPlain, Database::Mode::ReadOnly));
    Recordset rk(k), rp(p);
    QVERIFY2(rk.open(source), qPrintable(rk.lastError().text()));
    QVERIFY2(rp.open(source), qPrintable(rp.lastError().text()));
    // Rowids identify the books exactly, where names and titles repeat. Sorted, the two lists show
    // whether a book was lost, doubled or wrongly matched, whatever order the two paths gave.
    QList<qint64> idsHere, idsThere;
    for (int r = 0; r < rk.recordCount(); ++r)
        idsHere << rk.rowid(r).value();
    for (int r = 0; r < rp.recordCount(); ++r)
        idsThere << rp.rowid(r).value();
    // Guards the comparison against passing on two empty or tiny results, and makes sure that row
    // 0 exists for the checks below.
    QVERIFY(idsHere.size() > 100);
    std::sort(idsHere.begin(), idsHere.end());
    std::sort(idsThere.begin(), idsThere.end());
    QCOMPARE(idsHere, idsThere);
    const int a = rk.fieldIndex(first), b = rk.fieldIndex(second);
    // NULL sorts before any text: with x null and y not, 0 - 1 gives -1; two nulls give 0. The
    // collation is asked only when both values are there, so NULL is not mixed up with the empty
    // name.
    auto compare = [](const QVariant& x, const QVariant& y) {
        if (x.isNull() || y.isNull())
            return int(y.isNull()) - int(x.isNull());
        return sign(germanCompare(x.toString(), y.toString()));
    };
    // Records whether a book without an author turned up at all. Without it the rule for NULL
    // could go untested if a filter dropped those books from both catalogues alike.
    bool sawNull = rk.value(0, rk.fieldIndex("Autor")).isNull();
    for (int r = 1; r < rk.recordCount(); ++r) {
        int c = compare(rk.value(r - 1, a), rk.value(r, a));
        if (c == 0)
            c = compare(rk.value(r - 1, b), rk.value(r, b));
        sawNull = sawNull || rk.value(r, rk.fieldIndex("Autor")).isNull();
        // The comparison runs the same way for both directions and just the accepted sign changes.
        // Equal neighbours pass either way.
        QVERIFY2(descending ? c >= 0 : c <= 0,
                 qPrintable(QStringLiteral("row %1: %2 / %3").arg(r).arg(rk.text(r - 1, a), rk.text(r, a))));
    }
    QVERIFY(sawNull);
}

void TestSortKeys::writesKeepKeys() {
    // Mann sorts first and is therefore the current record after refresh, which the edit below
    // depends on.
    const QString path = catalogue("writes.mdb", {"Zweig", "Mann"});
    DataControl dc;
    dc.setDatabaseName(path);
    dc.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(dc.refresh());
    QVERIFY(!dc.fieldNames().contains("SortAutor"));
    // an edit through the bound record, an insert and an action statement
    QCOMPARE(dc.fieldText("Autor"), QString("Mann"));
    dc.setField("Autor", "Ärzte");
    QVERIFY(dc.updateRecord());
    QVERIFY(dc.database()->insertRow(kBuchTable, {{"Autor", "Übel"}, {"Titel", "x"}}) > 0);
    QVERIFY(dc.execute("update Buch set Autor = 'Öl' where Autor = 'Zweig'"));
    // Reads the books again in key order. Keys left over from before the writes would show here:
    // with the key of Zweig, Öl would come after Übel.
    QVERIFY(dc.refresh());
    Recordset* rs = dc.recordset();
    QCOMPARE(column(*rs, "Autor"), (QStringList{"Ärzte", "Öl", "Übel"}));
}

void TestSortKeys::catalogueWithoutKeys() {
    const QString path = catalogue("old.mdb", germanNames(), false);
    // read-only: opens and sorts on the slower path, the file stays as it was
    const QByteArray before = fileHash(path);
    {
        DataControl dc;
        dc.setReadOnly(true);
        dc.setDatabaseName(path);
        dc.setRecordSource("select * from Buch order by Autor, Titel");
        QVERIFY2(dc.refresh(), qPrintable(dc.lastError().text()));
        QCOMPARE(dc.recordCount(), int(germanNames().size()));
        verifyGermanOrder(column(*dc.recordset(), "Autor"), column(*dc.recordset(), "Titel"));
    }
    QCOMPARE(fileHash(path), before);
    // writable: keyed once, with progress, and nothing else changed
    QList<qint64> seen;
    // A total of 0 is reported as 100 to avoid dividing by zero. The handler holds a reference to
    // seen and stays installed beyond this statement, so it is taken out again below before seen
    // goes out of scope.
    setSortKeyProgressHandler([&](qint64 done, qint64 total) { seen << (total ? done * 100 / total : 100); });
    QStringList rowsBefore;
    {
        // Reads the books through a read-only connection, which leaves the catalogue without keys
        // for the writable open that follows.
        Database db;
        QVERIFY(db.open(path, Database::Mode::ReadOnly));
        // Ordering by rowid makes the two readings comparable line by line. It also shows that
        // keying left the books at their rowids.
        Query q(db, "select * from Buch order by rowid", {}, true);
        while (q.next())
            rowsBefore << q.text(0) + '|' + q.text(1) + '|' + q.text(2);
    }
    {
        DataControl dc;
        dc.setDatabaseName(path);
        dc.setRecordSource("select * from Buch order by Autor, Titel");
        // On a writable catalogue the refresh itself brings the keys up to date; the test makes no
        // separate call for it and finds them ready right after.
        QVERIFY(dc.refresh());
        QVERIFY(sortKeysReady(*dc.database()));
        QCOMPARE(dc.fieldNames(), BuchSpalten() + QStringList{"Bild"});
        verifyGermanOrder(column(*dc.recordset(), "Autor"), column(*dc.recordset(), "Titel"));
    }
    setSortKeyProgressHandler({});
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), 100);
    Database db;
    QVERIFY(db.open(path, Database::Mode::ReadOnly));
    QStringList rowsAfter;
    Query q(db, "select * from Buch order by rowid", {}, true);
    while (q.next())
        rowsAfter << q.text(0) + '|' + q.text(1) + '|' + q.text(2);
    QCOMPARE(rowsAfter, rowsBefore);
    QVERIFY(sortKeysReady(db));
    // the second writable open finds the keys and writes nothing
    db.close();
    const QByteArray keyed = fileHash(path);
    {
        DataControl dc;
        dc.setDatabaseName(path);
        dc.setRecordSource("select * from Buch");
        QVERIFY(dc.refresh());
    }
    QCOMPARE(fileHash(path), keyed);
}

namespace {
// Runs statements in the sqlite3 shell, which knows none of the program's functions.
QString runShell(const QString& path, const QString& sql, bool readOnly = false) {
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    QProcess p;
    // With -bail the shell stops at the first failing statement and exits with an error, so a
    // batch can't go on half done and still look successful.
    p.start(shell, (readOnly ? QStringList{"-readonly"} : QStringList{}) + QStringList{"-bail", path, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return "failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The whole catalogue in the order the program shows it, checked against the collation.
void verifyProgramOrder(const QString& path, bool readOnly, int rows) {
    DataControl dc;
    dc.setReadOnly(readOnly);
    dc.setDatabaseName(path);
    dc.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY2(dc.refresh(), qPrintable(dc.lastError().text()));
    QCOMPARE(dc.recordCount(), rows);
    QCOMPARE(sortKeysReady(*dc.database()), !readOnly);
    // The keys are the data layer's, ready or not: never a field of the grid.
    QCOMPARE(dc.fieldNames(), BuchSpalten() + QStringList{"Bild"});
    verifyGermanOrder(column(*dc.recordset(), "Autor"), column(*dc.recordset(), "Titel"));
}
} // namespace

// Other programs write the catalogue as they always could, and the order stays right.
void TestSortKeys::otherProgramsWrite() {
    if (QStandardPaths::findExecutable("sqlite3").isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    const QString path = catalogue("shell.mdb", germanNames());
    const int n = int(germanNames().size());
    verifyProgramOrder(path, false, n);
    // the program's keys read by the shell
    QStringList authors = runShell(path,
                                   "select Autor from BuchSchluessel join Buch on Buch.rowid = BuchZeile "
                                   "order by SchluesselAutor, SchluesselTitel;",
                                   true)
                              .split('\n');
    // The output ends in a newline, so split leaves one empty string behind the last author. The
    // empty name in the list is a line of its own and stays, which keeps the count at n.
    authors.removeLast();
    QCOMPARE(authors.size(), n);
    for (int i = 1; i < authors.size(); ++i)
        QVERIFY2(germanCompare(authors[i - 1], authors[i]) <= 0,
                 qPrintable(authors[i - 1] + " / " + authors[i]));
    // a book added, one deleted, one given another rowid, authors and titles changed, and keys
    // given, moved or deleted by a writer that is not the program
    const QString oneBook = "(select rowid from Buch where Autor = '%1')";
    // One book is deleted and two are added, Ärmel and Öde, which makes n + 1. The last statement
    // is the hard case: it gives Öde a wrong key and clears Neu, so that the row looks finished.
    // The key row 700000 belongs to no book, and moving the one of Zweig to 800000 leaves that
    // book without a key and another stray row.
    QCOMPARE(
        runShell(path, "insert into Buch (Autor, Titel) values ('Ärmel', 'neu');"
                       "delete from Buch where Autor = 'Lodz';"
                       "update Buch set rowid = 900000 where Autor = 'Vondel';"
                       "update Buch set Autor = 'Zuse' where Autor = 'Müller';"
                       "update Buch set Titel = 'Äpfel' where Autor = 'Kafka';"
                       "update BuchSchluessel set SchluesselAutor = x'ff' where BuchZeile = " +
                           oneBook.arg("Goethe") +
                           ";"
                           "update BuchSchluessel set BuchZeile = 800000 where BuchZeile = " +
                           oneBook.arg("Zweig") +
                           ";"
                           "delete from BuchSchluessel where BuchZeile = " +
                           oneBook.arg("Angst") +
                           ";"
                           "insert into BuchSchluessel (BuchZeile, SchluesselAutor) values (700000, x'00');"
                           "insert into Buch (rowid, Autor, Titel) values (700001, 'Öde', 'x');"
                           "update BuchSchluessel set SchluesselAutor = x'00', Neu = NULL "
                           "where BuchZeile = 700001;"),
        QString());
    // read-only, the missing keys are not made: the collation sorts, the file stays as it was
    const QByteArray before = fileHash(path);
    // The read-only pass has to come first, while the keys are still behind; the writable pass
    // after it repairs them.
    verifyProgramOrder(path, true, n + 1);
    QCOMPARE(fileHash(path), before);
    verifyProgramOrder(path, false, n + 1);
    // every book has its key row, and no other rows are left
    QCOMPARE(runShell(path,
                      "select count(*) from BuchSchluessel where BuchZeile not in (select rowid from Buch)"
                      " or Neu is not null;"
                      "select count(*) from Buch where rowid not in (select BuchZeile from BuchSchluessel);",
                      true),
             QString("0\n0\n"));
    // once made, they are not made again
    const QByteArray keyed = fileHash(path);
    verifyProgramOrder(path, false, n + 1);
    QCOMPARE(fileHash(path), keyed);
    // keys of another collation version, in a file that may only be read
    const QString version = runShell(path, "pragma user_version;", true).trimmed();
    QCOMPARE(runShell(path, QStringLiteral("pragma user_version = %1;").arg(version.toLongLong() + 1)),
             QString());
    verifyProgramOrder(path, true, n + 1);
}

// The keys belong to their books by rowid: a compacted copy, whose books had gaps between their
// rowids, keeps each book's rowid and so its keys.
void TestSortKeys::compactedCopyKeepsItsOrder() {
    const QString path = catalogue("gaps.mdb", germanNames() + germanNames());
    const QString copy = m_dir.filePath("compacted.mdb");
    QFile::remove(copy);
    {
        Database db;
        QVERIFY(db.open(path));
        QVERIFY(ensureSortKeys(db));
        // Deletes rowids 3, 6, 9 and so on from 140 books. If the copy closed the gaps, book 4
        // would become 3 and meet the key of another book.
        QVERIFY(db.execute("DELETE FROM Buch WHERE rowid % 3 = 0"));
        QVERIFY(ensureSortKeys(db));
        QVERIFY2(db.compactTo(copy), qPrintable(db.lastError().text()));
    }
    // Integer division gives the number of deleted books: 140 / 3 is 46, so 94 remain.
    const int books = int(2 * germanNames().size() - 2 * germanNames().size() / 3);
    verifyProgramOrder(copy, false, books);
    {
        Database db;
        QVERIFY(db.open(copy, Database::Mode::ReadOnly));
        QVERIFY(sortKeysReady(db));
        // Makes each key afresh from the text and compares it with the stored one. IS NOT also
        // treats NULL as a value, so a key missing where there should be one counts as a
        // difference, which <> would pass over.
        QCOMPARE(db.scalar("SELECT count(*) FROM BuchSchluessel JOIN Buch ON Buch.rowid = BuchZeile WHERE "
                           "SchluesselAutor IS NOT german_sort_key(Autor) OR SchluesselTitel IS NOT "
                           "german_sort_key(Titel)")
                     .toInt(),
                 0);
    }
}

void TestSortKeys::writerWithoutTriggers_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("books");
    const int n = int(germanNames().size());
    QTest::newRow("a book added") << "INSERT INTO Buch (Autor, Titel) VALUES ('Ärmel', 'neu')" << n + 1;
    // The comparison is exact: zweig and ZWEIG stay, so a single book goes.
    QTest::newRow("a book deleted") << "DELETE FROM Buch WHERE Autor = 'Zweig'" << n - 1;
}

// A writer with its triggers turned off leaves the key table behind: no book goes missing from
// the sorted grid and none that is gone shows, read-only or writable, also on a connection that
// was open while the other program wrote.
void TestSortKeys::writerWithoutTriggers() {
    QFETCH(QString, change);
    QFETCH(int, books);
    const QString path = catalogue("untriggered.mdb", germanNames());
    verifyProgramOrder(path, false, int(germanNames().size()));
    // This control keeps its connection across the foreign write. Its second refresh therefore has
    // to notice a change that was made behind its back, which a newly opened control would not
    // test.
    DataControl open;
    open.setDatabaseName(path);
    open.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(open.refresh());
    {
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        // The setting holds for this raw connection alone. The triggers stay in the file, but the
        // change below runs without them and tells the key table nothing.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        QCOMPARE(sqlite3_exec(raw, change.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    // Read-only goes first because it demands keys that are not ready; the writable refresh and
    // the writable pass below come after it.
    verifyProgramOrder(path, true, books);
    QVERIFY(open.refresh());
    QCOMPARE(open.recordCount(), books);
    verifyGermanOrder(column(*open.recordset(), "Autor"), column(*open.recordset(), "Titel"));
    verifyProgramOrder(path, false, books);
}

// Catalogues of earlier releases kept the keys in Buch's own columns, some with triggers that
// called a function of the program's name: their keys are not trusted and are made anew once,
// their key columns stay hidden, and nothing of the books changes.
void TestSortKeys::formerTriggersReplaced_data() {
    QTest::addColumn<bool>("functionTriggers");
    QTest::newRow("keys cleared by triggers") << false;
    QTest::newRow("keys made by the program's function") << true;
}

void TestSortKeys::formerTriggersReplaced() {
    QFETCH(bool, functionTriggers);
    const QString path = catalogue("former.mdb", germanNames(), false);
    const QString former =
        functionTriggers
            ? "CREATE TRIGGER BuchSortNeu AFTER INSERT ON Buch BEGIN UPDATE Buch SET SortAutor = "
              "german_sort_key(new.Autor), SortTitel = german_sort_key(new.Titel) WHERE rowid = new.rowid; "
              "END;"
              "CREATE TRIGGER BuchSortGeaendert AFTER UPDATE OF Autor, Titel ON Buch BEGIN UPDATE Buch SET "
              "SortAutor = german_sort_key(new.Autor), SortTitel = german_sort_key(new.Titel) WHERE rowid = "
              "new.rowid; END;"
            : "CREATE TRIGGER BuchSchluesselNeu AFTER INSERT ON Buch BEGIN UPDATE Buch SET SortAutor = NULL, "
              "SortTitel = NULL WHERE rowid = new.rowid; END;"
              "CREATE TRIGGER BuchSchluesselGeaendert AFTER UPDATE OF Autor, Titel ON Buch BEGIN UPDATE Buch "
              "SET SortAutor = NULL, SortTitel = NULL WHERE rowid = new.rowid; END;"
              "CREATE INDEX BuchSortFehlt ON Buch (SortAutor) WHERE SortAutor IS NULL;";
    {
        Database db;
        QVERIFY(db.open(path));
        // The old keys are random bytes, so any path that still sorted by them would give a wrong
        // order instead of passing by luck.
        const QString sql = "ALTER TABLE Buch ADD COLUMN SortAutor BLOB;"
                            "ALTER TABLE Buch ADD COLUMN SortTitel BLOB;"
                            "UPDATE Buch SET SortAutor = randomblob(8), SortTitel = randomblob(8);"
                            "CREATE INDEX BuchSortierung ON Buch (SortAutor, SortTitel);"
                            "CREATE INDEX BuchSortTitel ON Buch (SortTitel);" +
                            former;
        QVERIFY2(sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                 sqlite3_errmsg(db.handle()));
        // Moves the version on by one, so the old keys can't be accepted on the strength of a
        // matching version number.
        QVERIFY(db.execute(QStringLiteral("PRAGMA user_version = %1")
                               .arg(db.scalar("PRAGMA user_version").toLongLong() + 1)));
    }
    // Opens a connection of its own for each call and closes it again, so it reads what is in the
    // file at that moment. It joins all columns the query reports, in rowid order, which makes a
    // change to any of these values visible.
    auto books = [&] {
        Database db;
        db.open(path, Database::Mode::ReadOnly);
        QStringList out;
        Query q(db, "SELECT * FROM Buch ORDER BY rowid", {}, true);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.columnCount(); ++i)
                row << q.value(i).toString();
            out << row.join(u'|');
        }
        return out;
    };
    const QStringList before = books();
    const int n = int(germanNames().size());
    const QByteArray hash = fileHash(path);
    verifyProgramOrder(path, true, n);
    QCOMPARE(fileHash(path), hash);
    verifyProgramOrder(path, false, n);
    QCOMPARE(books(), before);
    Database db;
    QVERIFY(db.open(path, Database::Mode::ReadOnly));
    // Lists triggers and indexes that hang on Buch. Exactly the three current triggers may remain:
    // a leftover index or former trigger would appear in the list, and former triggers would go on
    // writing to the old key columns.
    QCOMPARE(db.scalar("select group_concat(name) from (select name from sqlite_master where type in "
                       "('trigger', 'index') and tbl_name = 'Buch' order by name)")
                 .toString(),
             QStringLiteral("BuchSchluesselNachAenderung,BuchSchluesselNachLoeschen,"
                            "BuchSchluesselNachNeuem"));
    db.close();
    if (QStandardPaths::findExecutable("sqlite3").isEmpty())
        return;
    // The shell doesn't know german_sort_key, so the insert succeeds only if no remaining trigger
    // calls it.
    QCOMPARE(runShell(path, "insert into Buch (Autor, Titel) values ('Ärmel', 'neu');"), QString());
    verifyProgramOrder(path, false, n + 1);
}

namespace {

// A catalogue without keys of more rows than the key threads take at once: rowids with gaps,
// below zero and at the top of the range, Null and empty names, umlauts and names the collation
// holds equal, and cells that are no clean text.
QString manyNamesWithoutKeys(const QString& path, int rows = 20000) {
    QFile::remove(path);
    Database db;
    if (!db.open(path, Database::Mode::Create) ||
        !db.execute("CREATE TABLE Buch (" + BuchSpalten().join(" TEXT, ") + " TEXT, Bild BLOB)"))
        return {};
    db.beginTransaction();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), "INSERT INTO Buch (rowid, Autor, Titel) VALUES (?, ?, ?)", -1, &st,
                       nullptr);
    const QStringList& names = germanNames();
    // The bytes live only until the lambda returns, while the statement is stepped later, so
    // SQLITE_TRANSIENT has SQLite take its own copy.
    auto bindText = [&](int at, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(st, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    for (qint64 i = 0; i < rows; ++i) {
        // Index 0 gets the lowest possible rowid, 1 and 2 get -1 and -2, and 3 the highest. From 4
        // on it is i * 3 + i % 7: index 6 gives 24, 7 gives 21 and 8 gives 25, so the values stay
        // distinct but don't come in insertion order.
        const qint64 rowid = i < 3 ? (i == 0 ? LLONG_MIN : -i) : (i == 3 ? LLONG_MAX : i * 3 + i % 7);
        sqlite3_bind_int64(st, 1, rowid);
        // NULL authors fall on indexes 5, 16, 27 and so on; keysOfThreadsAsOfOne works out their
        // number from this step, so the two must change together. The step of 13 for titles mixes
        // the cases: just one name missing, both, or none.
        if (i % 11 == 5)
            sqlite3_bind_null(st, 2);
        else
            bindText(2, names[int(i % names.size())]);
        if (i % 13 == 6)
            sqlite3_bind_null(st, 3);
        else
            bindText(3, names[int((i / 5) % names.size())] + QStringLiteral(" Band %1").arg(i % 4));
        sqlite3_step(st);
        // Reset keeps the old bindings, which does no harm because the three parameters are bound
        // anew in each round, NULL included.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Rowid 25 is index 8 (24 + 1) and rowid 33 is index 10 (30 + 3); neither has a NULL author,
    // so the count of missing keys stays right. In a TEXT column the numbers are stored as text,
    // but the blob stays a blob. The other author is text with a byte that can't occur in UTF-8.
    db.execute("UPDATE Buch SET Autor = x'c3c3283f', Titel = 1984 WHERE rowid = 25");
    db.execute("UPDATE Buch SET Autor = CAST(x'4dc3bc6c6cff' AS TEXT), Titel = 2.5 WHERE rowid = 33");
    db.commit();
    return path;
}

// Every row's keys, and how many differ from what the engine's own function makes of the text.
QStringList keysOf(const QString& path, qint64* unlikeTheFunction) {
    Database db;
    if (!db.open(path, Database::Mode::ReadOnly))
        return {};
    QStringList out;
    // Hex makes the keys comparable as text but gives an empty string for NULL and for an empty
    // blob alike; typeof tells the two apart.
    Query q(db,
            "SELECT BuchZeile, hex(SchluesselAutor), hex(SchluesselTitel), typeof(SchluesselAutor) FROM "
            "BuchSchluessel ORDER BY BuchZeile",
            {}, true);
    while (q.next())
        out << q.text(0) + u'|' + q.text(1) + u'|' + q.text(2) + u'|' + q.text(3);
    *unlikeTheFunction =
        db.scalar("SELECT count(*) FROM Buch LEFT JOIN BuchSchluessel ON BuchZeile = Buch.rowid WHERE "
                  "SchluesselAutor IS NOT german_sort_key(Autor) OR SchluesselTitel IS NOT "
                  "german_sort_key(Titel) "
                  "OR BuchZeile IS NULL")
            .toLongLong();
    return out;
}

} // namespace

void TestSortKeys::keysOfThreadsAsOfOne_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("change"); // by another program, in a keyed catalogue
    QTest::newRow("a catalogue without keys") << 20000 << QString();
    // Rowids that 3 divides keep their keys, so finished and missing keys lie side by side: with i
    // % 7 at 0, 3 or 6 a book is left alone, which changes about four in seven.
    QTest::newRow("keys missing in a keyed catalogue")
        << 20000 << "UPDATE Buch SET Titel = Titel || '.' WHERE rowid % 3 <> 0";
    QTest::newRow("so many keys missing that all are made anew")
        << 80000 << "UPDATE Buch SET Titel = Titel || '.'";
}

// The keys made by several threads are byte for byte those of one thread.
void TestSortKeys::keysOfThreadsAsOfOne() {
    QFETCH(int, rows);
    QFETCH(QString, change);
    const QString plain = manyNamesWithoutKeys(m_dir.filePath("threads.mdb"), rows);
    QVERIFY(!plain.isEmpty());
    if (!change.isEmpty()) {
        // The change is made once in the source file, and the block closes the connection before
        // the file is copied. Both runs thus start from identical bytes, the same keys missing in
        // each.
        Database db;
        QVERIFY(db.open(plain));
        QVERIFY(ensureSortKeys(db));
        // the triggers mark the changed books' keys
        QVERIFY(db.execute(change));
        QVERIFY(sortKeysMissing(db));
    }
    QStringList keys[2];
    for (int threads : {1, 4}) {
        const QString path = m_dir.filePath(QStringLiteral("threads_%1.mdb").arg(threads));
        // QFile::copy does not overwrite, so the file of the previous data row has to be removed.
        QFile::remove(path);
        QVERIFY(QFile::copy(plain, path));
        setSortKeyThreadsForTests(threads);
        QList<qint64> told;
        {
            Database db;
            QVERIFY(db.open(path));
            // Dividing by total without a check is fine here because each data row leaves keys to
            // be made. The percentages must not fall and must end at 100, also when four threads
            // finish their parts at different times.
            QVERIFY2(ensureSortKeys(db, [&](qint64 done, qint64 total) { told << done * 100 / total; }),
                     qPrintable(db.lastError().text()));
            QVERIFY(!sortKeysMissing(db));
        }
        // The thread number holds for the whole process, so it is put back before the checks that
        // may end the test.
        setSortKeyThreadsForTests(0);
        QVERIFY(!told.isEmpty());
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        QCOMPARE(told.last(), 100);
        // Starting at -1 makes the comparison with 0 fail if keysOf could not open the catalogue
        // and never set it.
        qint64 unlike = -1;
        // The condition serves as the index: one thread fills entry 0, four threads fill entry 1.
        keys[threads > 1] = keysOf(path, &unlike);
        QCOMPARE(unlike, 0);
    }
    QCOMPARE(keys[0].size(), rows);
    QCOMPARE(keys[1], keys[0]);
    // Null names have no key, empty ones have an empty one
    QCOMPARE(keys[0].filter(QRegularExpression(QStringLiteral("\\|null$"))).size(), (rows - 6) / 11 + 1);
    Database db;
    QVERIFY(db.open(m_dir.filePath("threads_4.mdb"), Database::Mode::ReadOnly));
    // With 20000 rows 260 books have an empty author: index 48 and every seventieth after it, less
    // those that the NULL rule takes. Their key must be an empty blob, not NULL.
    QVERIFY(
        db.scalar("SELECT count(*) FROM Buch JOIN BuchSchluessel ON BuchZeile = Buch.rowid WHERE Autor = '' "
                  "AND typeof(SchluesselAutor) = 'blob'")
            .toInt() > 100);
}

// A write failing while the threads make keys leaves the catalogue as it was.
void TestSortKeys::keyingFailsAsAWhole() {
    const QString path = manyNamesWithoutKeys(m_dir.filePath("full.mdb"));
    QVERIFY(!path.isEmpty());
    const QByteArray before = fileHash(path);
    setSortKeyThreadsForTests(4);
    {
        Database db;
        QVERIFY(db.open(path));
        // The limit is half the size of the catalogue, so it follows the file if the number of
        // rows changes. It is static and applies to Database as a whole, which is why it is lifted
        // right after the failing call and before the state is examined.
        Database::setFailWritesAfterForTests(QFileInfo(path).size() / 2);
        QVERIFY(!ensureSortKeys(db));
        Database::setFailWritesAfterForTests(-1);
        QVERIFY(db.lastError().isError());
        // The failed call must have ended its own transaction; an open one would keep the file
        // locked and block the next write.
        QVERIFY(!db.inTransaction());
        QVERIFY(sortKeysMissing(db));
    }
    setSortKeyThreadsForTests(0);
    // Compared after the block has closed the connection. Equal bytes show that neither the key
    // table nor a part of the keys stayed behind in the file.
    QCOMPARE(fileHash(path), before);
}

QTEST_GUILESS_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
