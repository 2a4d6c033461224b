// Runs of equal texts down a table sorted by a keyed column, told from the column's distinct values:
// the same runs as comparing every record with the one above it, or no answer at all.
#include "data/Database.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/TextRuns.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace data;

namespace {

const QString kByAuthor = QStringLiteral("select * from Buch order by Autor");

// Books as stored: "Autor|Titel", '~' alone for a book without author.
QString makeCatalogue(const QTemporaryDir& dir, const QStringList& books) {
    const QString path = dir.filePath("runs.mdb");
    QFile::remove(path);
    Database db;
    if (!db.open(path, Database::Mode::Create) || !createCatalogue(db))
        return {};
    db.beginTransaction();
    for (const QString& b : books) {
        const QString autor = b.section(u'|', 0, 0);
        db.insertRow(kBuchTable, {{"Autor", autor == u"~" ? QVariant() : QVariant(autor)},
                                  {"Titel", b.section(u'|', 1)}});
    }
    db.commit();
    return path;
}

// Every record compared with the one above it.
std::vector<int> runsOfEveryRecord(Recordset& rs, int field) {
    std::vector<int> starts;
    for (int r = 0; r < rs.recordCount(); ++r)
        if (r == 0 || rs.text(r, field) != rs.text(r - 1, field))
            starts.push_back(r);
    return starts;
}

QStringList many(int names, int booksEach) {
    QStringList books;
    for (int b = 0; b < booksEach; ++b)
        for (int n = 0; n < names; ++n)
            books << QStringLiteral("Name %1|%2").arg(n).arg(b);
    return books;
}

} // namespace

class TestTextRuns : public QObject {
    Q_OBJECT
private slots:
    void sameRunsAsEveryRecord_data();
    void sameRunsAsEveryRecord();
    void noAnswerWhereItCannotTell_data();
    void noAnswerWhereItCannotTell();

private:
    QTemporaryDir m_dir;
};

void TestTextRuns::sameRunsAsEveryRecord_data() {
    QTest::addColumn<QStringList>("books");
    QTest::newRow("no books") << QStringList{};
    QTest::newRow("one book") << QStringList{"Fontane|a"};
    QTest::newRow("few names over many books") << many(3, 40);
    // The collation holds these equal; their titles put them in turn, so each is a run of its own.
    QTest::newRow("other case, in turn by title")
        << QStringList{"Busch|d", "busch|b", "BUSCH|c", "Busch|a", "Raabe|e", "busch|f", "Busch|g"};
    QTest::newRow("other case, together by title")
        << QStringList{"Busch|a", "busch|c", "Busch|b", "busch|d", "Raabe|e"};
    QTest::newRow("composed and decomposed umlaut")
        << QStringList{"Müller|b", QStringLiteral("Mu\u0308ller|a"), "Müller|c", "Muller|d", "MÜLLER|e"};
    QTest::newRow("umlaut and sharp s spellings")
        << QStringList{"Müller|a", "Mueller|b", "Muller|c", "Müller|d", "Strauß|e", "Strauss|f", "Strauß|g"};
    // Null and the empty text are shown alike and stand next to each other.
    QTest::newRow("no author, empty and blank") << QStringList{"~|c", "|a", " |b", "~|d", "|e", "A|f"};
    QTest::newRow("trailing blank") << QStringList{"Kafka|a", "Kafka |b", "Kafka|c"};
}

void TestTextRuns::sameRunsAsEveryRecord() {
    QFETCH(QStringList, books);
    Database db;
    QVERIFY(db.open(makeCatalogue(m_dir, books)));
    Recordset rs(db);
    QVERIFY(rs.open(kByAuthor));
    QCOMPARE(rs.recordCount(), books.size());
    const int autor = rs.fieldIndex("Autor");
    const std::optional<std::vector<int>> starts = keyedTextRunStarts(rs, autor);
    QVERIFY(starts.has_value());
    QCOMPARE(*starts, runsOfEveryRecord(rs, autor));
    QCOMPARE(starts->empty(), books.isEmpty());
    QVERIFY(!db.lastError().isError());
}

void TestTextRuns::noAnswerWhereItCannotTell_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("before"); // made before the keys are read
    QTest::addColumn<QString>("after");  // made by another program after the keys were read
    QTest::addColumn<int>("names");
    QTest::newRow("sorted by another column") << "select * from Buch order by Titel"
                                              << ""
                                              << "" << 3;
    QTest::newRow("sorted by more than the author") << "select * from Buch order by Autor, Titel"
                                                    << ""
                                                    << "" << 3;
    QTest::newRow("a filter") << "select * from Buch where Titel <> 'x' order by Autor"
                              << ""
                              << "" << 3;
    QTest::newRow("no index on the author") << kByAuthor << "drop index BuchAutorTitel"
                                            << "" << 3;
    QTest::newRow("a book deleted") << kByAuthor << ""
                                    << "delete from Buch where rowid = 2" << 3;
    QTest::newRow("an author changed") << kByAuthor << ""
                                       << "update Buch set Autor = 'Name 1' where rowid = 1" << 3;
    // More names than seeks are worth: every record is read instead.
    QTest::newRow("many names") << kByAuthor << ""
                                << "" << 1100;
}

void TestTextRuns::noAnswerWhereItCannotTell() {
    QFETCH(QString, source);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, names);
    const QString path = makeCatalogue(m_dir, many(names, 2));
    Database db;
    QVERIFY(db.open(path));
    QVERIFY(before.isEmpty() || db.execute(before));
    Recordset rs(db);
    QVERIFY(rs.open(source));
    QCOMPARE(rs.recordCount(), names * 2);
    if (!after.isEmpty()) {
        Database other;
        QVERIFY(other.open(path));
        QVERIFY2(other.execute(after), qPrintable(other.lastError().text()));
    }
    QVERIFY(!keyedTextRunStarts(rs, rs.fieldIndex("Autor")).has_value());
    QVERIFY(!db.lastError().isError());
}

QTEST_GUILESS_MAIN(TestTextRuns)
#include "tst_textruns.moc"
