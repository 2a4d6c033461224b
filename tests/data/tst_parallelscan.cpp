// Whole-table reads in parts side by side: the same rows as one statement, a stop ends every
// part, and a part that cannot read makes the caller read in one statement.
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FaultVfs.h"
#include "data/GridModel.h"
#include "data/ParallelTableScan.h"
#include "data/Recordset.h"
#include "data/Schema.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <limits>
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
    void anotherProcessWaitsForTheWholeScan();
    void sumHoldsWhileAnotherProcessMovesBooks();
    void switchToWriteAheadLogFallsBack();
    void fileReplacedUnderItsNameFallsBack();
    void damagedDividerFallsBack();
    void rowidsAtTheEndsOfTheirRange();
    void failsWhereItCannotShareASnapshot();
    void partThatCannotReadFails();
    void filterMatchesAsOneStatement_data();
    void filterMatchesAsOneStatement();

private:
    // A copy of the fixture under another name, with a data control of its own.
    QString copyOfFixture(const QString& name);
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

// Another program's write through the engine alone: "ok", "busy" or the engine's message.
QString writeAsAnotherProgram(const QString& path, int busyMs, const QString& script, int repeat = 1) {
    QProcess p;
    p.start(QStringLiteral(SQLITE_WRITER), {path, QString::number(busyMs), script, QString::number(repeat)});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("did not end");
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

std::vector<qint64> allRowids(DataControl& dc) {
    std::vector<qint64> ids;
    for (int r = 0; r < dc.recordset()->recordCount(); ++r)
        ids.push_back(dc.recordset()->rowid(r).value());
    return ids;
}

// The varint at p (at most 9 bytes) and its length.
std::pair<quint64, int> varint(const uchar* p) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80))
            return {v, i + 1};
    }
    return {(v << 8) | p[8], 9};
}

// Writes v over a varint of `length` bytes; false when it does not fit that length.
bool putVarint(uchar* p, quint64 v, int length) {
    if (length > 8 || (length < 8 && v >> (7 * length)))
        return false;
    for (int i = length - 1; i >= 0; --i) {
        p[i] = uchar((v & 0x7f) | (i == length - 1 ? 0 : 0x80));
        v >>= 7;
    }
    return true;
}
} // namespace

QString TestParallelScan::copyOfFixture(const QString& name) {
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    return QFile::copy(m_path, path) ? path : QString();
}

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
        ids.push_back(m_dc->recordset()->rowid(r).value());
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
    // Rowids at both ends of what the engine allows, looked up and cut without overflowing.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    for (const std::vector<qint64>& ids : {std::vector<qint64>{kMax, 3, kMin, -9000000000000000000, 4},
                                           std::vector<qint64>{kMin, kMin + 1, kMin + 2, kMin + 3}}) {
        const RowidPlaces places(ids);
        for (size_t i = 0; i < ids.size(); ++i)
            QCOMPARE(places.placeOf(ids[i]), int(i));
        QCOMPARE(places.placeOf(0), -1);
        QCOMPARE(places.placeOf(kMax - 1), -1);
        int count = 0;
        for (const auto& run : places.runs(2))
            count += run.places;
        QCOMPARE(count, int(ids.size()));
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

void TestParallelScan::anotherProcessWaitsForTheWholeScan() {
    // Another process's commit, tried while the parts read, does not go through: the window's read
    // lock holds for the whole scan, also after the parts opened the file.
    Recordset& rs = *m_dc->recordset();
    const std::vector<qint64> ids = gridRowids(0, rs.recordCount() - 1);
    const RowidPlaces places(ids);
    ParallelTableScan scan(rs, {m_titel}, places);
    QString during;
    std::atomic<bool> tried{false};
    const Outcome outcome = scan.run(
        [&](int part, int place, sqlite3_stmt*) {
            if (part == 0 && place >= 0 && !tried.exchange(true))
                during = writeAsAnotherProgram(m_path, 0, "UPDATE Buch SET Titel = 'neu' WHERE rowid = 1");
            return true;
        },
        [](qint64) { return true; });
    QCOMPARE(outcome, Outcome::Done);
    QCOMPARE(during, QStringLiteral("busy"));
    QCOMPARE(writeAsAnotherProgram(m_path, 5000, "UPDATE Buch SET Titel = Titel WHERE rowid = 1"),
             QStringLiteral("ok"));
}

void TestParallelScan::sumHoldsWhileAnotherProcessMovesBooks() {
    // Another process moves a book from the first part's rows to the last part's and back, one
    // commit at a time: every sum read in parts is the one sum the file ever holds.
    Database db;
    QVERIFY(db.open(m_path));
    QVERIFY(db.execute("UPDATE Buch SET Anzahl = 1"));
    const qint64 books = db.scalar("SELECT count(*) FROM Buch").toLongLong();
    const qint64 first = db.scalar("SELECT min(rowid) FROM Buch").toLongLong();
    const qint64 last = db.scalar("SELECT max(rowid) FROM Buch").toLongLong();
    db.close();
    QVERIFY(m_dc->refresh());
    Recordset& rs = *m_dc->recordset();
    const int anzahl = rs.fieldIndex("Anzahl");
    QVERIFY(anzahl >= 0);
    const std::vector<qint64> ids = gridRowids(0, rs.recordCount() - 1);
    const RowidPlaces places(ids);
    QProcess writer;
    const QString move =
        QStringLiteral("BEGIN IMMEDIATE; UPDATE Buch SET Anzahl = Anzahl - 1 WHERE rowid = %1; "
                       "UPDATE Buch SET Anzahl = Anzahl + 1 WHERE rowid = %2; COMMIT; "
                       "BEGIN IMMEDIATE; UPDATE Buch SET Anzahl = Anzahl + 1 WHERE rowid = %1; "
                       "UPDATE Buch SET Anzahl = Anzahl - 1 WHERE rowid = %2; COMMIT;")
            .arg(first)
            .arg(last);
    writer.start(QStringLiteral(SQLITE_WRITER), {m_path, "20000", move, "400"});
    QVERIFY(writer.waitForStarted());
    int scans = 0;
    while (writer.state() != QProcess::NotRunning && scans < 200) {
        ParallelTableScan scan(rs, {anzahl}, places);
        std::vector<qint64> sums(size_t(scan.parts()));
        const Outcome outcome = scan.run(
            [&](int part, int, sqlite3_stmt* row) {
                sums[size_t(part)] += sqlite3_column_int64(row, 1);
                // The first part lingers, so that commits would fall between the parts' reads.
                if (part == 0 && sums[0] % 512 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                return true;
            },
            [](qint64) { return true; });
        if (outcome != Outcome::Done)
            continue;
        ++scans;
        qint64 sum = 0;
        for (qint64 s : sums)
            sum += s;
        QCOMPARE(sum, books);
    }
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(writer.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
    QVERIFY(scans > 0);
}

void TestParallelScan::switchToWriteAheadLogFallsBack() {
    // Another program switches the file to a write-ahead log after the window read it: writers then
    // commit beside readers, so the parts could not share one state of the file.
    const QString path = copyOfFixture("wal.mdb");
    QVERIFY(!path.isEmpty());
    DataControl dc;
    dc.setDatabaseName(path);
    dc.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(dc.refresh());
    QCOMPARE(writeAsAnotherProgram(path, 5000,
                                   "PRAGMA journal_mode=WAL; UPDATE Buch SET Titel = 'x' WHERE rowid = 2;"),
             QStringLiteral("ok"));
    const std::vector<qint64> ids = allRowids(dc);
    const RowidPlaces places(ids);
    ParallelTableScan scan(*dc.recordset(), {dc.recordset()->fieldIndex("Titel")}, places);
    QVERIFY(scan.parts() >= 2);
    QCOMPARE(scan.run([](int, int, sqlite3_stmt*) { return true; }, [](qint64) { return true; }),
             Outcome::Failed);
}

void TestParallelScan::fileReplacedUnderItsNameFallsBack() {
    // The window reads the file through a link; the link is then turned to another file. The
    // parts, opening by name, would read that one.
    const QString first = copyOfFixture("erste.mdb");
    const QString second = copyOfFixture("zweite.mdb");
    {
        Database db;
        QVERIFY(db.open(second));
        QVERIFY(db.execute("UPDATE Buch SET Titel = 'ersetzt'"));
    }
    const QString link = m_dir.filePath("katalog.mdb");
    QFile::remove(link);
    QVERIFY(QFile::link(first, link));
    DataControl dc;
    dc.setDatabaseName(link);
    dc.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(dc.refresh());
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(second, link));
    const std::vector<qint64> ids = allRowids(dc);
    const RowidPlaces places(ids);
    ParallelTableScan scan(*dc.recordset(), {dc.recordset()->fieldIndex("Titel")}, places);
    QVERIFY(scan.parts() >= 2);
    std::atomic<int> replaced{0};
    const Outcome outcome = scan.run(
        [&](int, int, sqlite3_stmt* row) {
            if (titleOf(row) == u"ersetzt")
                ++replaced;
            return true;
        },
        [](qint64) { return true; });
    QCOMPARE(outcome, Outcome::Failed);
}

void TestParallelScan::damagedDividerFallsBack() {
    // Dividers of the table's root page lowered just above their neighbour, where a part begins:
    // a part's seek then passes over the rows between, while one statement walks every leaf.
    const QString path = copyOfFixture("beschaedigt.mdb");
    QVERIFY(!path.isEmpty());
    std::vector<qint64> starts;
    {
        DataControl dc;
        dc.setDatabaseName(path);
        dc.setRecordSource("select * from Buch order by Autor, Titel");
        QVERIFY(dc.refresh());
        const std::vector<qint64> ids = allRowids(dc);
        for (const auto& run : RowidPlaces(ids).runs(4))
            starts.push_back(run.first);
        // Where a filter's parts begin: spans of equal width.
        const qint64 low = *std::min_element(ids.begin(), ids.end());
        const qint64 high = *std::max_element(ids.begin(), ids.end());
        for (int k = 1; k < 4; ++k)
            starts.push_back(low + (high - low + 1) * k / 4);
    }
    qint64 root = 0;
    int pageSize = 0;
    {
        Database db;
        QVERIFY(db.open(path));
        root = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Buch'").toLongLong();
        pageSize = int(db.scalar("PRAGMA page_size").toLongLong());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((root - 1) * pageSize));
    QByteArray page = file.read(pageSize);
    auto* p = reinterpret_cast<uchar*>(page.data());
    const int head = root == 1 ? 100 : 0;
    QCOMPARE(int(p[head]), 0x05); // an interior page of a table
    const int cells = (p[head + 3] << 8) | p[head + 4];
    int lowered = 0;
    qint64 before = std::numeric_limits<qint64>::min();
    for (int i = 0; i < cells; ++i) {
        const int at = (p[head + 12 + 2 * i] << 8) | p[head + 13 + 2 * i];
        const auto [key, length] = varint(p + at + 4);
        const bool holdsStart = std::any_of(starts.begin(), starts.end(),
                                            [&](qint64 s) { return s > before + 1 && s <= qint64(key); });
        if (i > 0 && holdsStart && putVarint(p + at + 4, quint64(before + 1), length))
            ++lowered;
        before = qint64(key);
    }
    QVERIFY(lowered > 0);
    QVERIFY(file.seek((root - 1) * pageSize));
    QCOMPARE(file.write(page), qint64(pageSize));
    file.close();
    {
        Database db;
        QVERIFY(db.open(path, Database::Mode::ReadOnly));
        QVERIFY(db.scalar("PRAGMA quick_check").toString().contains("out of order"));
    }

    DataControl dc;
    dc.setDatabaseName(path);
    dc.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(dc.refresh());
    const std::vector<qint64> ids = allRowids(dc);
    const RowidPlaces places(ids);
    ParallelTableScan scan(*dc.recordset(), {dc.recordset()->fieldIndex("Titel")}, places);
    QCOMPARE(scan.parts(), 4);
    std::atomic<int> taken{0};
    const Outcome outcome = scan.run(
        [&](int, int, sqlite3_stmt*) {
            ++taken;
            return true;
        },
        [](qint64) { return true; });
    QVERIFY2(outcome == Outcome::Failed || taken.load() == int(ids.size()),
             qPrintable(QStringLiteral("%1 of %2 rows").arg(taken.load()).arg(ids.size())));

    // A filter tested row by row reads its matches in parts too: the same as one statement.
    auto matchesWith = [&](int threads) {
        ParallelTableScan::setThreadsForTests(threads);
        DataControl filtered;
        filtered.setDatabaseName(path);
        filtered.setRecordSource(
            "select * from Buch where Titel like 'T*' or Verlag like '*x*' order by Autor, Titel");
        return filtered.refresh() ? allRowids(filtered) : std::vector<qint64>{};
    };
    const std::vector<qint64> one = matchesWith(1);
    QCOMPARE(one.size(), ids.size());
    QCOMPARE(matchesWith(4).size(), one.size());
}

void TestParallelScan::rowidsAtTheEndsOfTheirRange() {
    // Another program may give a book any rowid the engine allows.
    const QString path = copyOfFixture("enden.mdb");
    QCOMPARE(writeAsAnotherProgram(
                 path, 5000,
                 "INSERT INTO Buch (rowid, Autor, Titel) VALUES (-9223372036854775808, 'A1', 'Tmin'), "
                 "(-9000000000000000000, 'A2', 'Tneg'), (9223372036854775807, 'A3', 'Tmax');"),
             QStringLiteral("ok"));
    DataControl dc;
    dc.setDatabaseName(path);
    dc.setRecordSource("select * from Buch order by Autor, Titel");
    QVERIFY(dc.refresh());
    const std::vector<qint64> ids = allRowids(dc);
    for (const qint64 id : {std::numeric_limits<qint64>::min(), qint64(-9000000000000000000),
                            std::numeric_limits<qint64>::max()})
        QVERIFY(std::find(ids.begin(), ids.end(), id) != ids.end());
    const RowidPlaces places(ids);
    ParallelTableScan scan(*dc.recordset(), {dc.recordset()->fieldIndex("Titel")}, places);
    QVERIFY(scan.parts() >= 2);
    std::vector<QString> titles(ids.size());
    QCOMPARE(scan.run(
                 [&](int, int place, sqlite3_stmt* row) {
                     titles[size_t(place)] = titleOf(row);
                     return true;
                 },
                 [](qint64) { return true; }),
             Outcome::Done);
    for (size_t i = 0; i < ids.size(); ++i)
        QVERIFY2(!titles[i].isEmpty(), qPrintable(QString::number(ids[i])));
    // A span too wide to cut is read in one statement.
    QCOMPARE(ParallelTableScan(*dc.recordset(), {0}, std::numeric_limits<qint64>::min(),
                               std::numeric_limits<qint64>::max())
                 .parts(),
             0);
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
    QTest::addColumn<bool>("ends"); // books at the lowest rowids the engine allows
    // The publisher is in no index: the engine tests row by row, as in a search over many columns.
    QTest::newRow("few, two columns")
        << false
        << "select * from Buch where Titel like '*7*' or Autor like '*3' or Verlag "
           "like '*7*' order by Autor, Titel"
        << false;
    QTest::newRow("few, descending")
        << false << "select * from Buch where Titel like '*12*' and Verlag is null order by Autor DESC, Titel"
        << false;
    QTest::newRow("none")
        << false << "select * from Buch where Titel like '*kein*' or Verlag like '*kein*' order by Titel"
        << false;
    // More matches than are sorted by their texts: the key index is walked instead.
    QTest::newRow("many")
        << true << "select * from Buch where Titel like 'T*' or Verlag like '*x*' order by Autor, Titel"
        << false;
    QTest::newRow("many, rowids far below the others")
        << true << "select * from Buch where Titel like 'T*' or Verlag like '*x*' order by Autor, Titel"
        << true;
}

void TestParallelScan::filterMatchesAsOneStatement() {
    QFETCH(bool, large);
    QFETCH(QString, source);
    QFETCH(bool, ends);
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
    if (ends) {
        const QString copy = m_dir.filePath("large-enden.mdb");
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        path = copy;
        QCOMPARE(writeAsAnotherProgram(
                     path, 5000,
                     "INSERT INTO Buch (rowid, Autor, Titel) VALUES (-9223372036854775808, 'A1', "
                     "'T1'), (-9000000000000000000, 'A2', 'T2');"),
                 QStringLiteral("ok"));
    }
    auto keysWith = [&](int threads) {
        ParallelTableScan::setThreadsForTests(threads);
        DataControl dc;
        dc.setDatabaseName(path);
        dc.setRecordSource(source);
        std::vector<qint64> keys;
        if (dc.refresh())
            for (int r = 0; r < dc.recordset()->recordCount(); ++r)
                keys.push_back(dc.recordset()->rowid(r).value());
        return keys;
    };
    const std::vector<qint64> one = keysWith(1);
    QVERIFY(!source.contains("kein") ? one.size() > 100 : one.empty());
    QVERIFY(!large || one.size() > 32768);
    QVERIFY(keysWith(4) == one);
}

QTEST_GUILESS_MAIN(TestParallelScan)
#include "tst_parallelscan.moc"
