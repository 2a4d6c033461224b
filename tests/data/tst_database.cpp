/*
 * Exercises the catalogue's data layer against real database files: opening, locking, schema
 * changes, text values, pattern matching, sorting, compaction, copying and the limits on runaway
 * queries. A typical test builds a catalogue with makeCatalogue, opens it through Database, and
 * compares what scalar, Query or Recordset returns, or the number in lastError after a refusal.
 * Files live in one temporary directory shared by the whole run, so names must differ between
 * tests or be removed first. The write-failure hook, the time limit and the memory limit are
 * static settings of Database that outlive a single test, so a test that changes one has to put it
 * back.
 */
#include "../fixtures/UnusualFiles.h"
#include "data/Database.h"
#include "data/JetSql.h"
#include "data/Recordset.h"
#include "data/Schema.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

namespace {
// Returns an empty string when the file was created and the error text otherwise, which is why
// callers test isEmpty() or compare with QString(). The path must be free beforehand; tests that
// reuse a name remove the old file first.
QString makeCatalogue(const QString& path, int rows, SchemaWidth width = SchemaWidth::Full) {
    DbError e;
    if (!createEmptyDatabase(path, Kind::Catalogue, &e, width))
        return e.text();
    Database db;
    db.open(path);
    // One transaction around the loop makes a single commit of up to 3000 rows; in autocommit mode
    // SQLite would commit after each insert and slow the larger tests down badly.
    db.beginTransaction();
    // Names count from 0 but rowids from 1, so "Autor 0" sits in rowid 1 and "Autor 4" in rowid 5.
    // Tests that delete by rowid rely on this offset.
    for (int i = 0; i < rows; ++i)
        db.insertRow(kBuchTable, {{"Autor", QStringLiteral("Autor %1").arg(i)},
                                  {"Titel", QStringLiteral("Titel %1").arg(i)}});
    db.commit();
    return {};
}
} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the test of the same name, which then runs once per row. New slots should keep that
// order in mind, because files of earlier tests are still in the directory.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. A failed QVERIFY returns from its test at once,
    // possibly before the write-failure hook was switched off, and the tests after it would then
    // fail for no reason of their own.
    void init() { Database::setFailWritesAfterForTests(-1); }
    void openErrors_data();
    void openErrors();
    void specialFilesAreNoDatabase_data();
    void specialFilesAreNoDatabase();
    void lockedByAnotherProcess();
    void schemaUpdateErrors();
    void textStaysText();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void likeAndOrderInSql();
    void manyLikePatternsInOneStatement();
    void rowidsOfAnySize();
    void readOnlyRefusesWrites();
    void syntaxErrorAndTwoStatements();
    void deleteRowsAllOrNothing();
    void compaction();
    void compactionDiskFull();
    void safeCopy();
    void safeCopyDiskFull();
    void emptyDatabasesFromBuild();
    void compactAndCopyBesideOpenRecordset_data();
    void compactAndCopyBesideOpenRecordset();
    void closeWhileReadersLive();
    void longStatementsInterrupted_data();
    void longStatementsInterrupted();
    void wholeReadsBoundedInMemory_data();
    void wholeReadsBoundedInMemory();

private:
    // Lives as long as the test object and is deleted with it, so files pile up across tests and
    // data rows until the end.
    QTemporaryDir m_dir;
};

// With create false the content is ignored and no file is written, which separates a missing file
// from one that exists with zero bytes: the two must give different error numbers.
void TestDatabase::openErrors_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("number");
    QTest::newRow("missing file") << QByteArray() << false << JetError::FileNotFound;
    QTest::newRow("zero-length file") << QByteArray() << true << JetError::NotDatabase;
    QTest::newRow("text file") << QByteArray("Autor;Titel\r\nA;B\r\n") << true << JetError::NotDatabase;
    // The length is given because the header starts with a NUL, at which a plain C string would
    // end and leave nothing. It is 4 bytes, 15 letters and spaces, and a closing NUL: 20.
    QTest::newRow("earlier format") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) +
                                           QByteArray(4000, 0)
                                    << true << JetError::OldFormat;
    // The 16 bytes of the signature are right and only what follows is broken, so recognising the
    // header is not enough: open has to reach the damaged part and still report that this is no
    // database.
    QTest::newRow("damaged database")
        << QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\xff') << true << JetError::NotDatabase;
}

void TestDatabase::openErrors() {
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(int, number);
    // The row's tag goes into the name, so that "missing file" cannot meet a file written for
    // another row.
    const QString path = m_dir.filePath(QStringLiteral("bad_%1.mdb").arg(QTest::currentDataTag()));
    if (create) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Database db;
    QVERIFY(!db.open(path));
    QCOMPARE(db.lastError().number, number);
    // The text shown to users begins with the number and a space, as in "3376 Tabelle ...".
    QVERIFY(db.lastError().text().startsWith(QString::number(number) + u' '));
    QVERIFY(!db.isOpen());
    if (create) // the file is left as it was
        QCOMPARE(QFileInfo(path).size(), content.size());
}

void TestDatabase::specialFilesAreNoDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
}

// A FIFO without a writer would hold a look at the header for ever.
void TestDatabase::specialFilesAreNoDatabase() {
    QFETCH(QString, kind);
    const QString path = m_dir.filePath("Buch-" + kind + ".mdb");
    QVERIFY(makeSpecialFile(kind, path));
    // Both header checks have to return false without reading: a FIFO would block them, and
    // /dev/zero never comes to an end.
    QVERIFY(!Database::isSqliteFile(path));
    QVERIFY(!Database::isJetFile(path));
    Database db;
    QVERIFY(!db.open(path, Database::Mode::ReadOnly));
    // The path does exist, yet anything other than a regular file is reported as not found, with
    // the path in the message.
    QCOMPARE(db.lastError().number, JetError::FileNotFound);
    QVERIFY2(db.lastError().text().contains(path), qPrintable(db.lastError().text()));
}

void TestDatabase::lockedByAnotherProcess() {
    const QString path = m_dir.filePath("locked.mdb");
    QVERIFY(makeCatalogue(path, 3).isEmpty());
    // The lock has to belong to a separate process to resemble a second program, so the sqlite3
    // shell must be installed where the tests run.
    QProcess other;
    other.start("sqlite3", {path});
    QVERIFY(other.waitForStarted());
    const QString marker = m_dir.filePath("locked.marker");
    // The shell works through its input line by line, so the marker file appears only after BEGIN
    // EXCLUSIVE and the INSERT were carried out. Waiting for it replaces a guess at how long the
    // shell needs to take the lock.
    other.write("BEGIN EXCLUSIVE;\nINSERT INTO Buch (Autor) VALUES ('x');\n.system touch " + marker.toUtf8() +
                "\n");
    QTRY_VERIFY(QFileInfo::exists(marker));

    Database db;
    const bool opened = db.open(path);
    if (opened) // opening is lazy for some files; the first read meets the lock
        QVERIFY(!db.scalar("select count(*) from Buch").isValid());
    // Holds for both ways: either open itself failed on the lock, or the first read did.
    QCOMPARE(db.lastError().number, JetError::InUse);
    other.write("ROLLBACK;\n.quit\n");
    other.closeWriteChannel();
    // The lock is certain to be gone only once the shell has ended. Its inserted row was rolled
    // back, so the count below is 3 and not 4.
    QVERIFY(other.waitForFinished());
    QVERIFY(db.open(path));
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 3);
}

void TestDatabase::schemaUpdateErrors() {
    const QString path = m_dir.filePath("old.mdb");
    // The old width lacks Ausgabedatum, so the first ALTER succeeds and the second, identical one
    // meets the existing column.
    QVERIFY(makeCatalogue(path, 2, SchemaWidth::Old).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    QVERIFY(db.execute("ALTER TABLE Buch ADD COLUMN Ausgabedatum Text"));
    QVERIFY(db.hasColumn("Buch", "Ausgabedatum"));
    QVERIFY(!db.execute("ALTER TABLE Buch ADD COLUMN Ausgabedatum Text"));
    QCOMPARE(db.lastError().number, JetError::ColumnExists);
    QCOMPARE(db.lastError().description,
             QStringLiteral("Feld 'Ausgabedatum' ist bereits in Tabelle 'Buch' vorhanden."));
    QVERIFY(!db.execute("ALTER TABLE Ausleihtabelle ADD COLUMN Vorname Text"));
    QCOMPARE(db.lastError().number, JetError::TableMissing);
    QCOMPARE(db.lastError().text(), QStringLiteral("3376 Tabelle 'Ausleihtabelle' ist nicht vorhanden."));
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 2);
}

// Memo and text columns added later keep leading zeros as the old engine did.
void TestDatabase::textStaysText() {
    const QString path = m_dir.filePath("text.mdb");
    QVERIFY(makeCatalogue(path, 1, SchemaWidth::Old).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    // By SQLite's own rules a column declared Memo has numeric affinity, which would turn '0012'
    // into the number 12. The check of the type and of the zeros below fails if the type name
    // reaches the engine as it is.
    QVERIFY(db.execute("ALTER TABLE Buch ADD COLUMN Multimedia Memo"));
    QVERIFY(db.execute("ALTER TABLE Buch ADD COLUMN Rubrik Text"));
    QVERIFY(db.execute("update Buch set Multimedia = '0012', Rubrik = '007', Preis = '1.50'"));
    const QVariant m = db.scalar("select Multimedia from Buch");
    QCOMPARE(m.typeId(), QMetaType::QString);
    QCOMPARE(m.toString(), QStringLiteral("0012"));
    QCOMPARE(db.scalar("select Rubrik from Buch").toString(), QStringLiteral("007"));
    QCOMPARE(db.scalar("select Preis from Buch").toString(), QStringLiteral("1.50"));
}

void TestDatabase::valuesRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("quotes") << QStringLiteral("O'Brien sagt \"Hallo\"; DROP TABLE Buch; --");
    QTest::newRow("wildcards") << QStringLiteral("100% _sicher_ *?#[a]");
    // The length of 3 keeps the character after the NUL; without it the string would end at "a",
    // and a layer that cuts at NUL would go unnoticed.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("umlauts everywhere") << QStringLiteral("Ärger über Öl und Grüße, ÄÖÜäöüß");
    // 10,485,760 characters of two bytes each in UTF-8, so 20,971,520 bytes: a size counted in
    // characters instead of bytes would lose half the text.
    QTest::newRow("ten megabytes") << QString(10 * 1024 * 1024, QChar(u'ö'));
    QTest::newRow("blank") << QStringLiteral(" ");
}

void TestDatabase::valuesRoundTrip() {
    QFETCH(QString, value);
    const QString path = m_dir.filePath("values.mdb");
    // The data rows share one file name, so the catalogue of the row before has to go first.
    QFile::remove(path);
    QVERIFY(makeCatalogue(path, 0).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    const qint64 id = db.insertRow(kBuchTable, {{"Titel", value}});
    QVERIFY2(id > 0, qPrintable(db.lastError().text()));
    QCOMPARE(db.scalar("select Titel from Buch where rowid = ?", {id}).toString(), value);
    QVERIFY(db.updateRow(kBuchTable, id, {{"Autor", value}}));
    // Compares with = and a bound value, so the wildcards and quotes in the test data must count
    // as plain characters here.
    QCOMPARE(db.scalar("select count(*) from Buch where Autor = ?", {value}).toInt(), 1);
    QVERIFY(db.execute("ANALYZE")); // the engine's own statistics table is no table of ours
    QCOMPARE(db.tables(), QStringList{"Buch"});
}

void TestDatabase::likeAndOrderInSql() {
    const QString path = m_dir.filePath("like.mdb");
    QVERIFY(makeCatalogue(path, 0).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    const QStringList autoren{"Zweig",     "ärger", "Müller", "müller", "Mueller",
                              "von Arnim", "Abel",  "Öhler",  "Ofen"};
    for (const QString& a : autoren)
        db.insertRow(kBuchTable, {{"Autor", a}, {"Titel", "Das Kochbuch " + a}});
    db.insertRow(kBuchTable, {{"Titel", "ohne Autor"}});
    // Matching ignores case: Müller, müller and Mueller make 3.
    QCOMPARE(db.scalar("select count(*) from Buch where Autor like 'm*'").toInt(), 3);
    QCOMPARE(db.scalar("select count(*) from Buch where Autor like '*'").toInt(),
             autoren.size()); // Null never
    // Case is ignored but ä is not taken for a: "Das Kochbuch ärger" matches and "Das Kochbuch
    // Abel" does not, which gives 1.
    QCOMPARE(db.scalar("select count(*) from Buch where Titel like ?", {"*KOCHBUCH ä*"}).toInt(), 1);
    QStringList order;
    Query q(db, "select Autor from Buch where Autor is not null order by Autor");
    while (q.next())
        order << q.text(0);
    // Umlauts sort with their base letter and case does not separate words. So ärger falls between
    // Abel and Mueller, and Müller follows Mueller because u, e comes before u, l; bytewise order
    // would put ärger and Öhler after Zweig.
    QCOMPARE(order, (QStringList{"Abel", "ärger", "Mueller", "Müller", "müller", "Ofen", "Öhler", "von Arnim",
                                 "Zweig"}));
    QCOMPARE(db.scalar("select ucase(Autor) from Buch where Autor = 'ärger'").toString(),
             QStringLiteral("ÄRGER"));
    // Mid counts from 1: three characters from the second of "Zweig" are "wei".
    QCOMPARE(db.scalar("select Left(Autor, 2) & '|' & Mid(Autor, 2, 3) from Buch where Autor = 'Zweig'")
                 .toString(),
             QStringLiteral("Zw|wei"));
}

// Patterns that change from row to row and several in one row, more than the connection keeps
// compiled: each term matches as the pattern alone does.
void TestDatabase::manyLikePatternsInOneStatement() {
    const QString path = m_dir.filePath("likes.mdb");
    QVERIFY(makeCatalogue(path, 0).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    QVERIFY(db.execute("CREATE TABLE L (p TEXT, v TEXT)"));
    // Chosen for awkward matching: the clef takes two UTF-16 units, one text is empty, and the
    // long s and the Kelvin sign fold to plain s and k. No expected results are listed, since
    // jetLike supplies them below.
    const QStringList values{"Müller", "viel ärger", "Band 7", "Otto",    "a*b",       "straße",
                             "Ton 𝄞",  "",           " ",      "ſtrasse", "\u212Aafka"};
    QStringList patterns{"M*",     "*ÄRGER*", "Band #", "[!m-o]*", "a[*]b",
                         "STRA?E", "Ton ?",   "*",      "?",       "[äöü]*"};
    for (int i = 0; i < 90; ++i)
        patterns << QStringLiteral("*%1*").arg(QChar(u'a' + i % 26)) + QString(i / 26, u'?');
    QVERIFY(db.beginTransaction());
    for (const QString& p : patterns)
        for (const QString& v : values)
            QVERIFY(db.execute("INSERT INTO L VALUES (?, ?)", {p, v}));
    QVERIFY(db.execute("INSERT INTO L VALUES (NULL, 'x')"));
    QVERIFY(db.execute("INSERT INTO L VALUES ('*', NULL)"));
    QVERIFY(db.commit());
    // Each row evaluates four patterns, one that changes with the row and three fixed ones, so a
    // compiled pattern handed to the wrong term would show up as a wrong match.
    Query q(db, "SELECT p, v, v like p, v like 'M*', p like '*?', v like '*e*' FROM L ORDER BY rowid", {},
            true);
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString p = q.text(0), v = q.text(1);
        const QString at = p + " / " + v;
        if (q.isNull(0) || q.isNull(1)) {
            QVERIFY2(q.isNull(2), qPrintable(at)); // Null never matches
            continue;
        }
        // jetLike takes the pattern first and the text second, the reverse of the SQL order. In
        // the third term p is itself the text being matched.
        QCOMPARE(q.int64(2) != 0, jetLike(p, v));
        QCOMPARE(q.int64(3) != 0, jetLike("M*", v));
        QCOMPARE(q.int64(4) != 0, jetLike("*?", p));
        QCOMPARE(q.int64(5) != 0, jetLike("*e*", v));
    }
    // 100 patterns times 11 values plus the two rows with Null: 1102. This also catches a query
    // that stops early, which the loop alone would not notice.
    QCOMPARE(rows, int(patterns.size() * values.size()) + 2);
}

// Orders hold small rowids compactly; one beyond 32 bits or below zero still finds its row.
void TestDatabase::rowidsOfAnySize() {
    const QString path = m_dir.filePath("rowids.mdb");
    QVERIFY(makeCatalogue(path, 0).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    // Covers a small rowid, the largest value that fits 32 unsigned bits, one well beyond it
    // (12884901888) and a negative one.
    const QList<qint64> ids{5, 4294967295LL, 4294967296LL * 3, -7};
    for (qint64 id : ids)
        QVERIFY(db.execute("INSERT INTO Buch (rowid, Autor) VALUES (?, ?)", {id, QString::number(id)}));
    Recordset rs(db);
    QVERIFY(rs.open("select * from Buch"));
    QCOMPARE(rs.recordCount(), 4);
    // Without ORDER BY the rows are expected by ascending rowid: -7, 5, 4294967295, 12884901888.
    QList<qint64> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i) {
        QCOMPARE(rs.rowid(i).value(), sorted[i]);
        QCOMPARE(rs.text(i, rs.fieldIndex("Autor")), QString::number(sorted[i]));
        QCOMPARE(rs.findRowid(sorted[i]), i);
    }
    // The low 32 bits of this number are 5, a rowid that exists. A lookup that cut the number to
    // 32 bits would find that row instead of reporting -1.
    QCOMPARE(rs.findRowid(4294967296LL * 3 + 5), -1);
}

void TestDatabase::readOnlyRefusesWrites() {
    const QString path = m_dir.filePath("ro.mdb");
    QVERIFY(makeCatalogue(path, 1).isEmpty());
    Database db;
    QVERIFY(db.open(path, Database::Mode::ReadOnly));
    QVERIFY(db.isReadOnly());
    QVERIFY(!db.execute("update Buch set Autor = 'x'"));
    QCOMPARE(db.lastError().number, JetError::ReadOnly);
    QCOMPARE(db.scalar("select Autor from Buch").toString(), QStringLiteral("Autor 0"));
}

void TestDatabase::syntaxErrorAndTwoStatements() {
    const QString path = m_dir.filePath("syntax.mdb");
    QVERIFY(makeCatalogue(path, 1).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    QVERIFY(!db.execute("selec * from Buch"));
    QCOMPARE(db.lastError().number, JetError::SyntaxError);
    // The text is refused as a whole: had the first statement run before the second was noticed,
    // the count below would be 0.
    QVERIFY(!db.execute("delete from Buch; delete from Buch"));
    QCOMPARE(db.lastError().number, 3142);
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 1);
    QVERIFY(!db.scalar("select * from Fehlt").isValid());
    QCOMPARE(db.lastError().number, JetError::QueryInput);
}

void TestDatabase::deleteRowsAllOrNothing() {
    const QString path = m_dir.filePath("delete.mdb");
    QVERIFY(makeCatalogue(path, 5).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    // The failed call must also end the transaction it may have begun, or later work on this
    // connection would stay uncommitted.
    QVERIFY(!db.deleteRows("Fehlt", {1, 2}));
    QVERIFY(!db.inTransaction());
    // Rowids 2 and 4 hold "Autor 1" and "Autor 3", so 0, 2 and 4 remain.
    QVERIFY(db.deleteRows(kBuchTable, {2, 4}));
    QCOMPARE(db.scalar("select group_concat(Autor, ',') from Buch").toString(),
             QStringLiteral("Autor 0,Autor 2,Autor 4"));
}

void TestDatabase::compaction() {
    const QString path = m_dir.filePath("compact.mdb");
    const QString target = m_dir.filePath("compact_temp.mdb");
    QVERIFY(makeCatalogue(path, 200).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    // Rowids run from 1 to 200, so exactly 100 rows stay.
    QVERIFY(db.execute("delete from Buch where rowid > 100"));
    QVERIFY2(db.compactTo(target), qPrintable(db.lastError().text()));
    QVERIFY(!db.compactTo(target)); // never over an existing file
    Database copy;
    QVERIFY(copy.open(target));
    QCOMPARE(copy.scalar("select count(*) from Buch").toInt(), 100);
    QCOMPARE(copy.columns("Buch"), db.columns("Buch"));
}

void TestDatabase::compactionDiskFull() {
    const QString path = m_dir.filePath("full.mdb");
    const QString target = m_dir.filePath("full_temp.mdb");
    QVERIFY(makeCatalogue(path, 2000).isEmpty());
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Database db;
    QVERIFY(db.open(path));
    // The allowance has to be smaller than what 2000 rows need, or the compaction would finish and
    // the test would check nothing.
    Database::setFailWritesAfterForTests(20000);
    QVERIFY(!db.compactTo(target));
    Database::setFailWritesAfterForTests(-1);
    QCOMPARE(db.lastError().number, JetError::NoSpace);
    // A half-written target must not stay behind, where it could be taken for a good copy.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 2000);
    // The bytes are compared after closing, so that anything written on close would count as a
    // change too.
    db.close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestDatabase::safeCopy() {
    const QString path = m_dir.filePath("copy.mdb");
    const QString target = m_dir.filePath("copy_Kopie.mdb");
    QVERIFY(makeCatalogue(path, 50).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    // The rolled-back change must leave no trace in the copy: a title of 'ungespeichert' would not
    // match the 'Titel*' counted at the end.
    QVERIFY(db.beginTransaction());
    QVERIFY(db.execute("update Buch set Titel = 'ungespeichert'"));
    QVERIFY(db.rollback());
    QVERIFY2(db.copyTo(target), qPrintable(db.lastError().text()));
    QVERIFY2(db.copyTo(target), "a second copy replaces the first");
    // Shows that no intermediate or journal file is left beside the copy. The pattern would also
    // match the "copyfull" files of the next test, so this one has to run before it.
    const QStringList left = QDir(m_dir.path()).entryList({"copy*"}, QDir::Files);
    QCOMPARE(left, (QStringList{"copy.mdb", "copy_Kopie.mdb"}));
    Database copy;
    QVERIFY(copy.open(target));
    QCOMPARE(copy.scalar("select count(*) from Buch where Titel like 'Titel*'").toInt(), 50);
}

void TestDatabase::safeCopyDiskFull() {
    const QString path = m_dir.filePath("copyfull.mdb");
    const QString target = m_dir.filePath("copyfull_Kopie.mdb");
    QVERIFY(makeCatalogue(path, 2000).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    Database::setFailWritesAfterForTests(30000);
    QVERIFY(!db.copyTo(target));
    Database::setFailWritesAfterForTests(-1);
    QCOMPARE(db.lastError().number, JetError::NoSpace);
    // Neither the target nor a partial file under a related name may remain.
    QCOMPARE(QDir(m_dir.path()).entryList({"copyfull*"}, QDir::Files), QStringList{"copyfull.mdb"});
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 2000);
}

void TestDatabase::emptyDatabasesFromBuild() {
    Database buch;
    // Opened read-only because these files are products of the build, which must have been made
    // before this test runs. The comparisons below cover the order of the columns as well as their
    // names.
    QVERIFY2(buch.open(FOLIVO_BIN_DIR "/Buch_Leer.mdb", Database::Mode::ReadOnly),
             qPrintable(buch.lastError().text()));
    QCOMPARE(buch.columns(kBuchTable), BuchSpalten() + QStringList{kBildColumn});
    QCOMPARE(buch.scalar("select count(*) from Buch").toInt(), 0);
    Database ausleih;
    QVERIFY(ausleih.open(FOLIVO_BIN_DIR "/Ausleihung_leer.mdb", Database::Mode::ReadOnly));
    QCOMPARE(ausleih.columns(kAusleihTable), AusleihSpalten());
}

void TestDatabase::compactAndCopyBesideOpenRecordset_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("stored order") << "select * from Buch";
    QTest::newRow("sorted") << "select * from Buch order by Autor, Titel";
}

// A window's table, read only as far as it was shown, must not stop compaction or the copy.
void TestDatabase::compactAndCopyBesideOpenRecordset() {
    QFETCH(QString, source);
    const QString path = m_dir.filePath("offen.mdb");
    const QString compacted = m_dir.filePath("offen_temp.mdb");
    const QString copy = m_dir.filePath("offen_Kopie.mdb");
    // Both data rows use these names, and compactTo refuses a target that exists.
    for (const QString& p : {path, compacted, copy})
        QFile::remove(p);
    QVERIFY(makeCatalogue(path, 3000).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    Recordset rs(db);
    QVERIFY(rs.open(source));
    // Reads just the first row, so the recordset is still open and partly read while the file is
    // compacted and copied.
    QCOMPARE(rs.text(0, 1).left(5), QStringLiteral("Titel"));
    QVERIFY2(db.compactTo(compacted), qPrintable(db.lastError().text()));
    QVERIFY2(db.copyTo(copy), qPrintable(db.lastError().text()));
    for (const QString& p : {compacted, copy}) {
        Database other;
        QVERIFY(other.open(p, Database::Mode::ReadOnly));
        QCOMPARE(other.scalar("select count(*) from Buch").toInt(), 3000);
    }
    QCOMPARE(rs.recordCount(), 3000);
    // Row 2999 is the last of 3000; the recordset must still be able to fetch rows it had not
    // shown before the copies were made.
    QVERIFY(!rs.text(2999, 1).isEmpty());
}

// Closing a database ends its statements once; a reader left over reports no rows.
void TestDatabase::closeWhileReadersLive() {
    const QString path = m_dir.filePath("zu.mdb");
    QFile::remove(path);
    QVERIFY(makeCatalogue(path, 300).isEmpty());
    Database db;
    QVERIFY(db.open(path));
    Query q(db, "select Autor from Buch");
    // Takes one of 300 rows, which leaves the statement in the middle of its result when the
    // database closes.
    QVERIFY(q.next());
    Recordset rs(db);
    QVERIFY(rs.open("select * from Buch order by Autor"));
    QVERIFY(!rs.text(0, 0).isEmpty());
    db.close();
    QVERIFY(!q.next());
    // The recordset keeps its row count after the close, but the texts can no longer be fetched
    // and come back empty.
    QCOMPARE(rs.recordCount(), 300);
    QVERIFY(rs.text(299, 0).isEmpty());
    // The same object can be opened again while q and rs still exist. They are destroyed after
    // this, before db, so their cleanup must cope with statements already ended.
    QVERIFY(db.open(path));
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 300);
}

// A query that would run without end (a view calling itself) ends with an error after the limit
// and the connection stays usable; a writing statement is never cut off halfway.
void TestDatabase::longStatementsInterrupted_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("query") << "query";
    QTest::newRow("ordered record source") << "recordset";
    QTest::newRow("record source of rows without end") << "rows";
    QTest::newRow("query run as a statement") << "execute";
    QTest::newRow("writing statement runs to its end") << "write";
}

void TestDatabase::longStatementsInterrupted() {
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(QStringLiteral("endlos_%1.mdb").arg(kind));
    QCOMPARE(makeCatalogue(path, 3), QString());
    Database db;
    QVERIFY(db.open(path));
    // The recursion has no stopping condition; creating the view is harmless because nothing runs
    // until it is selected from.
    QVERIFY(
        db.execute("CREATE VIEW Endlos AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                   "SELECT n FROM r"));
    QVERIFY(db.execute("CREATE TABLE Ziel (n INTEGER)"));
    const int limit = Database::statementTimeLimit();
    Database::setStatementTimeLimit(300);
    DbError error;
    if (kind == "query") {
        // count(*) has to see the last row before it gives a result, so next() can return only
        // through the time limit.
        Query q(db, "select count(*) from Endlos");
        QVERIFY(!q.next());
        error = db.lastError();
    } else if (kind == "recordset" || kind == "rows") {
        Recordset rs(db);
        // (a DISTINCT source is read whole, its rows coming one by one without end)
        if (rs.open(kind == "rows" ? "select distinct n from Endlos"
                                   : "select * from Endlos order by n desc"))
            rs.recordCount();
        // The failure may be recorded by the recordset or by the database, depending on where the
        // reading was cut off.
        error = rs.lastError().isError() ? rs.lastError() : db.lastError();
    } else if (kind == "execute") {
        QVERIFY(!db.execute("select count(*) from Endlos"));
        error = db.lastError();
    } else {
        // LIMIT ends the recursion here, so the insert does finish. With the time limit down to 1
        // it must still write all 100000 rows.
        Database::setStatementTimeLimit(1);
        const bool written = db.execute("insert into Ziel select n from Endlos limit 100000");
        // Restored before the checks, because a failing QVERIFY2 leaves the function and would
        // hand the tiny limit to the next test.
        Database::setStatementTimeLimit(limit);
        QVERIFY2(written, qPrintable(db.lastError().text()));
        QCOMPARE(db.scalar("select count(*) from Ziel").toInt(), 100000);
        return;
    }
    Database::setStatementTimeLimit(limit);
    QCOMPARE(error.number, JetError::Timeout);
    QCOMPARE(error.description, QStringLiteral("Die Abfrage dauerte zu lange und wurde abgebrochen."));
    // The two counts show that the connection still answers after the interruption.
    QCOMPARE(db.scalar("select count(*) from Ziel").toInt(), 0);
    QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 3);
}

void TestDatabase::wholeReadsBoundedInMemory_data() {
    QTest::addColumn<QString>("source");
    // 40 rows joined three times without a condition give 40 * 40 * 40 = 64,000 rows, a finite
    // result that is too large only in total.
    QTest::newRow("join of a table with itself")
        << "select a.Autor, b.Titel, c.Autor from Buch a, Buch b, Buch c order by a.Autor";
    // Each row carries a blob of 100,000 bytes, so the bound of 1,000,000 set in the test is
    // reached after about ten rows, although the source never ends.
    QTest::newRow("rows of pictures without end") << "select distinct n, b from Bilder";
}

void TestDatabase::wholeReadsBoundedInMemory() {
    QFETCH(QString, source);
    const QString path = m_dir.filePath(QStringLiteral("gross_%1.mdb").arg(QTest::currentDataTag()));
    QCOMPARE(makeCatalogue(path, 40), QString());
    Database db;
    QVERIFY(db.open(path));
    QVERIFY(
        db.execute("CREATE VIEW Bilder AS WITH RECURSIVE r(n, b) AS (SELECT 1, zeroblob(100000) UNION ALL "
                   "SELECT n + 1, zeroblob(100000) FROM r) SELECT n, b FROM r"));
    const qint64 limit = Database::resultMemoryLimit();
    QVERIFY(limit > 0);
    Database::setResultMemoryLimit(1'000'000);
    Recordset rs(db);
    const bool opened = rs.open(source);
    // Put back at once, before any check can leave the function; the last query below therefore
    // runs under the normal bound.
    Database::setResultMemoryLimit(limit);
    QVERIFY(!opened);
    QCOMPARE(rs.lastError().number, JetError::TooLarge);
    QCOMPARE(rs.lastError().description,
             QStringLiteral("Die Abfrage liefert zu viele Daten und wurde abgebrochen."));
    // Under the bound the same kind of source reads whole as before.
    QVERIFY2(rs.open("select a.Autor, b.Titel from Buch a, Buch b where a.Autor = b.Autor"),
             qPrintable(rs.lastError().text()));
    QCOMPARE(rs.recordCount(), 40);
}

// Supplies a main with a core application but no GUI, so the tests need no display. The moc output
// is included after it because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
