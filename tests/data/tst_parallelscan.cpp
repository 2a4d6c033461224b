// Whole-table reads in parts side by side: the same rows as one statement, a stop ends every
// part, and a part that cannot read makes the caller read in one statement.
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FaultVfs.h"
#include "data/GridModel.h"
#include "data/ParallelTableScan.h"
#include "data/Recordset.h"
#include "data/Schema.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <map>
#include <sqlite3.h>
#include <thread>

using namespace data;
using Outcome = ParallelTableScan::Outcome;

class TestParallelScan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsCutAtQuantiles();
    void sameRowsAsOneStatement_data();
    void sameRowsAsOneStatement();
    void stopEndsEveryPart();
    void otherProgramsWaitForTheScan();
    void failsWhereItCannotShareASnapshot();
    void partThatCannotReadFails();
    void filterMatchesAsOneStatement_data();
    void filterMatchesAsOneStatement();

private:
    // The wanted rows' rowids in the grid's order.
    std::vector<qint64> gridRowids(int first, int last);
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DataControl> m_dc;
    int m_titel = -1;
};

namespace {
constexpr int kBooks = 12000;

struct ReadFault {
    explicit ReadFault(qint64 from) { detail::setReadFailFrom(from); }
    ~ReadFault() { detail::setReadFailFrom(-1); }
};

QString titleOf(sqlite3_stmt* row) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)));
}
} // namespace

void TestParallelScan::initTestCase() {
    m_path = m_dir.filePath("parts.mdb");
    QVERIFY(createEmptyDatabase(m_path, Kind::Catalogue));
    Database db;
    QVERIFY(db.open(m_path));
    // Gaps in the rowids, and titles out of stored order.
    QVERIFY(db.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Buch (Autor, Titel) SELECT 'A' || (i % 97), 'T' || i FROM n")
            .arg(kBooks)));
    QVERIFY(db.execute("DELETE FROM Buch WHERE rowid % 7 = 3 OR rowid BETWEEN 5000 AND 5400"));
}

void TestParallelScan::init() {
    ParallelTableScan::setThreadsForTests(4);
    m_dc = std::make_unique<DataControl>();
    m_dc->setDatabaseName(m_path);
    m_dc->setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(m_dc->refresh());
    m_titel = m_dc->recordset()->fieldIndex("Titel");
}

void TestParallelScan::cleanup() {
    ParallelTableScan::setThreadsForTests(0);
    m_dc.reset();
}

std::vector<qint64> TestParallelScan::gridRowids(int first, int last) {
    std::vector<qint64> ids;
    for (int r = first; r <= last; ++r)
        ids.push_back(m_dc->recordset()->rowid(r));
    return ids;
}

void TestParallelScan::runsCutAtQuantiles() {
    // Sparse rowids and dense ones are cut alike: runs of about equal count, in ascending order.
    for (const std::vector<qint64>& ids : {std::vector<qint64>{50, 10, 40, 30, 20, 60, 70},
                                           std::vector<qint64>{5, 1000000, 3, 2000000, 7, 9, 11}}) {
        const RowidPlaces places(ids);
        const auto runs = places.runs(3);
        QCOMPARE(runs.size(), size_t(3));
        int count = 0;
        for (size_t k = 0; k < runs.size(); ++k) {
            QVERIFY(runs[k].first <= runs[k].last);
            QVERIFY(k == 0 || runs[k - 1].last < runs[k].first);
            QVERIFY(runs[k].places == 2 || runs[k].places == 3);
            count += runs[k].places;
        }
        QCOMPARE(count, 7);
        for (size_t i = 0; i < ids.size(); ++i)
            QCOMPARE(places.placeOf(ids[i]), int(i));
        QCOMPARE(places.placeOf(8), -1);
    }
}

void TestParallelScan::sameRowsAsOneStatement_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("every row") << 0 << -1;
    QTest::newRow("a part of the grid") << 2500 << 9100;
}

void TestParallelScan::sameRowsAsOneStatement() {
    QFETCH(int, first);
    QFETCH(int, last);
    Recordset& rs = *m_dc->recordset();
    if (last < 0)
        last = rs.recordCount() - 1;
    const std::vector<qint64> ids = gridRowids(first, last);
    const RowidPlaces places(ids);
    std::map<qint64, QString> expected;
    QVERIFY(rs.forEachStoredRow({m_titel}, [&](sqlite3_stmt* row) {
        if (places.placeOf(sqlite3_column_int64(row, 0)) >= 0)
            expected[sqlite3_column_int64(row, 0)] = titleOf(row);
        return true;
    }));
    QCOMPARE(int(expected.size()), int(ids.size()));

    ParallelTableScan scan(rs, {m_titel}, places);
    QVERIFY(scan.parts() >= 2);
    std::vector<QString> titles(ids.size());
    std::vector<std::vector<int>> placesOfPart(size_t(scan.parts()));
    qint64 polled = -1;
    const Outcome outcome = scan.run(
        [&](int part, int place, sqlite3_stmt* row) {
            titles[size_t(place)] = titleOf(row);
            placesOfPart[size_t(part)].push_back(place);
            return true;
        },
        [&](qint64 done) {
            polled = done;
            return true;
        });
    QCOMPARE(outcome, Outcome::Done);
    QVERIFY(polled >= 0 && polled <= qint64(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        QCOMPARE(titles[i], expected[ids[i]]);
    // Each part got its share of the wanted rows.
    for (int k = 0; k < scan.parts(); ++k)
        QCOMPARE(int(placesOfPart[size_t(k)].size()), scan.placesIn(k));
}

void TestParallelScan::stopEndsEveryPart() {
    Recordset& rs = *m_dc->recordset();
    const std::vector<qint64> ids = gridRowids(0, rs.recordCount() - 1);
    const RowidPlaces places(ids);
    ParallelTableScan scan(rs, {m_titel}, places);
    std::atomic<bool> said{false};
    std::atomic<int> taken{0};
    const Outcome outcome = scan.run(
        [&](int, int, sqlite3_stmt*) {
            // Every part waits on its first row until the stop was asked for.
            for (int i = 0; i < 500 && !said.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++taken;
            return true;
        },
        [&](qint64) {
            said = true;
            return false;
        });
    QCOMPARE(outcome, Outcome::Stopped);
    QVERIFY2(taken.load() <= scan.parts(), qPrintable(QString::number(taken.load())));
}

void TestParallelScan::otherProgramsWaitForTheScan() {
    // While the parts read, a commit of another program waits: every part sees one state.
    Recordset& rs = *m_dc->recordset();
    const std::vector<qint64> ids = gridRowids(0, rs.recordCount() - 1);
    const RowidPlaces places(ids);
    ParallelTableScan scan(rs, {m_titel}, places);
    Database other;
    QVERIFY(other.open(m_path));
    std::atomic<int> committed{-1};
    const Outcome outcome = scan.run(
        [&](int part, int place, sqlite3_stmt*) {
            if (part == 0 && place >= 0 && committed.load() < 0)
                committed = other.execute("UPDATE Buch SET Titel = 'neu'") ? 1 : 0;
            return true;
        },
        [](qint64) { return true; });
    QCOMPARE(outcome, Outcome::Done);
    QCOMPARE(committed.load(), 0);
}

void TestParallelScan::failsWhereItCannotShareASnapshot() {
    Recordset& rs = *m_dc->recordset();
    const std::vector<qint64> ids = gridRowids(0, rs.recordCount() - 1);
    const RowidPlaces places(ids);
    ParallelTableScan scan(rs, {m_titel}, places);
    int taken = 0;
    // Changes of its own connection, not yet committed, that other connections would not see.
    QVERIFY(m_dc->database()->beginTransaction());
    QVERIFY(m_dc->database()->execute("UPDATE Buch SET Titel = 'offen' WHERE rowid = 1"));
    QCOMPARE(scan.run([&](int, int, sqlite3_stmt*) { return ++taken > 0; }, [](qint64) { return true; }),
             Outcome::Failed);
    QVERIFY(m_dc->database()->rollback());
    QCOMPARE(taken, 0);

    // One core or a small table: no parts at all.
    ParallelTableScan::setThreadsForTests(1);
    QCOMPARE(ParallelTableScan(rs, {m_titel}, places).parts(), 0);
    ParallelTableScan::setThreadsForTests(8);
    const std::vector<qint64> few = gridRowids(0, 3000);
    const RowidPlaces fewPlaces(few);
    QCOMPARE(ParallelTableScan(rs, {m_titel}, fewPlaces).parts(), 0);
}

void TestParallelScan::partThatCannotReadFails() {
    Recordset& rs = *m_dc->recordset();
    const std::vector<qint64> ids = gridRowids(0, rs.recordCount() - 1);
    const RowidPlaces places(ids);
    ParallelTableScan scan(rs, {m_titel}, places);
    // The last rows lie at the end of the file: the last part's reads fail.
    const ReadFault fault(QFileInfo(m_path).size() * 9 / 10);
    std::atomic<int> taken{0};
    QCOMPARE(scan.run(
                 [&](int, int, sqlite3_stmt*) {
                     ++taken;
                     return true;
                 },
                 [](qint64) { return true; }),
             Outcome::Failed);
    QVERIFY(taken.load() < int(ids.size()));
}

void TestParallelScan::filterMatchesAsOneStatement_data() {
    QTest::addColumn<bool>("large");
    QTest::addColumn<QString>("source");
    // The publisher is in no index: the engine tests row by row, as in a search over many columns.
    QTest::newRow("few, two columns")
        << false
        << "select * from Buch where Titel like '*7*' or Autor like '*3' or Verlag "
           "like '*7*' order by Autor, Titel";
    QTest::newRow("few, descending")
        << false
        << "select * from Buch where Titel like '*12*' and Verlag is null order by Autor DESC, Titel";
    QTest::newRow("none")
        << false << "select * from Buch where Titel like '*kein*' or Verlag like '*kein*' order by Titel";
    // More matches than are sorted by their texts: the key index is walked instead.
    QTest::newRow("many")
        << true << "select * from Buch where Titel like 'T*' or Verlag like '*x*' order by Autor, Titel";
}

void TestParallelScan::filterMatchesAsOneStatement() {
    QFETCH(bool, large);
    QFETCH(QString, source);
    QString path = m_path;
    if (large) {
        path = m_dir.filePath("large.mdb");
        if (!QFileInfo::exists(path)) {
            QVERIFY(createEmptyDatabase(path, Kind::Catalogue));
            Database db;
            QVERIFY(db.open(path));
            QVERIFY(db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                "INSERT INTO Buch (Autor, Titel) SELECT 'A' || (i % 89), 'T' || (i % 1000) FROM n"));
            QVERIFY(db.execute("DELETE FROM Buch WHERE rowid % 11 = 4"));
        }
    }
    auto keysWith = [&](int threads) {
        ParallelTableScan::setThreadsForTests(threads);
        DataControl dc;
        dc.setDatabaseName(path);
        dc.setRecordSource(source);
        std::vector<qint64> keys;
        if (dc.refresh())
            for (int r = 0; r < dc.recordset()->recordCount(); ++r)
                keys.push_back(dc.recordset()->rowid(r));
        return keys;
    };
    const std::vector<qint64> one = keysWith(1);
    QVERIFY(!source.contains("kein") ? one.size() > 100 : one.empty());
    QVERIFY(!large || one.size() > 32768);
    QVERIFY(keysWith(4) == one);
}

QTEST_GUILESS_MAIN(TestParallelScan)
#include "tst_parallelscan.moc"
