// ParallelTableScan: some fields of a recordset's rows read in the table's stored order by several
// threads at once, each with a read-only connection of its own over its own range of rowids, for
// whole-table commands on large catalogues. The rows wanted are given by place (a grid row); the
// ranges are cut so that each thread gets about as many of them.
//
//   data::RowidPlaces places(rowidOfEachGridRow);
//   data::ParallelTableScan scan(rs, {anzahl}, places);
//   if (scan.parts() > 1) {
//       std::vector<qint64> sums(size_t(scan.parts()));
//       const auto outcome = scan.run(
//           [&](int part, int place, sqlite3_stmt* row) { sums[part] += sqlite3_column_int64(row, 1); return
//           true; },
//           [&](qint64 done) { return progress(done); });
//       if (outcome == data::ParallelTableScan::Outcome::Failed) readInOneStatement();
//   }
//
// While the threads read, the recordset's own connection holds a read transaction, so no program
// can commit in between: every part sees the same state of the file. No part opens the file by
// a descriptor of its own, whose closing would drop that lock.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace data {

class Recordset;

// Where each rowid of a list stands in it: dense by rowid where the rowids allow it, else sorted.
// A rowid listed twice is found at one of its places only.
class RowidPlaces {
public:
    RowidPlaces() = default;
    explicit RowidPlaces(const std::vector<qint64>& rowids);

    // The place of a rowid, -1 when it is not in the list.
    int placeOf(qint64 rowid) const {
        if (!m_sparse.empty()) {
            const auto it =
                std::lower_bound(m_sparse.begin(), m_sparse.end(), std::pair<qint64, int>(rowid, INT_MIN));
            return it != m_sparse.end() && it->first == rowid ? it->second : -1;
        }
        // Unsigned: a rowid below the first wraps round to far past the end.
        const quint64 at = quint64(rowid) - quint64(m_minId);
        return at < m_dense.size() ? m_dense[size_t(at)] : -1;
    }
    int size() const { return m_count; }

    // The rowids in `parts` runs of about as many each, in ascending order: the first and last
    // rowid of each run with the number of places it holds.
    struct Run {
        qint64 first;
        qint64 last;
        int places;
    };
    std::vector<Run> runs(int parts) const;

private:
    int m_count = 0;
    qint64 m_minId = 0;
    std::vector<int> m_dense;
    std::vector<std::pair<qint64, int>> m_sparse;
};

class ParallelTableScan {
public:
    enum class Outcome {
        Done,    // every part read to its end
        Stopped, // `poll` or `take` said no
        Failed   // it could not run or a part could not read: what was taken counts for nothing
    };
    // Runs on the part's own thread: it may change only what belongs to that part (or to that
    // place), never a widget or the recordset's connection. False stops every part.
    using Take = std::function<bool(int part, int place, sqlite3_stmt* row)>;

    // fields: the recordset's field indexes; the places must outlive the scan.
    ParallelTableScan(Recordset& rs, const QList<int>& fields, const RowidPlaces& places);
    // Every row of the recordset with a rowid from `low` to `high`, cut into spans of equal width;
    // `take` gets place -1.
    ParallelTableScan(Recordset& rs, const QList<int>& fields, qint64 low, qint64 high);

    // The parts it reads side by side; 0 where it would not be worth it (one core, few rows).
    int parts() const { return int(m_runs.size()); }
    // The places a part holds.
    int placesIn(int part) const { return m_runs[size_t(part)].places; }

    // Hands every wanted row that is in the table to `take` (column 0 the rowid, i + 1 the i-th
    // field, as Recordset::forEachStoredRow gives it); a row gone from the table is not handed
    // over. `poll` runs on the calling thread at the start and about every 50 ms with the rows taken so far;
    // false stops. Failed where the recordset's connection is inside a transaction of its own,
    // its file is not one the parts can share a snapshot of (a write-ahead log), a part opened
    // another file than the connection's (one put under its name since), a part cannot open or
    // read it, or what the parts read does not add up (a damaged page; a wanted row gone since).
    Outcome run(const Take& take, const std::function<bool(qint64 done)>& poll);

    // Tests choose the threads a scan may use; 0 = as many as the machine offers.
    static void setThreadsForTests(int threads);

private:
    Recordset& m_rs;
    QList<int> m_fields;
    const RowidPlaces* m_places = nullptr; // none: every row
    std::vector<RowidPlaces::Run> m_runs;
};

// The texts of places, written in any order by one or more parts, each part into a buffer of its
// own, then put together in place order. At most about twice the text is held at once.
class PlacedText {
public:
    // placesPerPart: how many places each part is expected to write (to reserve its buffer).
    PlacedText(int places, const std::vector<int>& placesPerPart);

    QByteArray& buffer(int part) { return m_parts[size_t(part)].text; }
    // The text written into buffer(part) from `at` on is the place's.
    void place(int part, int place, qint64 at);
    // Whether every place was written.
    bool complete() const;
    // How many places from the first one on were written without a gap.
    int leadingPlaces() const;
    // The texts of the first `places` places (-1: all) in order, a place never written as `gone`;
    // the buffers are given up.
    QByteArray joined(QByteArrayView gone, int places = -1);

private:
    struct Span {
        qint64 at = -1;
        qint64 size = 0;
        int part = 0;
    };
    struct Part {
        QByteArray text;
        int expected = 0;
        int written = 0;
        bool inOrder = true; // places written as 0, 1, 2, ...
    };
    std::vector<Span> m_spans;
    std::vector<Part> m_parts;
};

} // namespace data
