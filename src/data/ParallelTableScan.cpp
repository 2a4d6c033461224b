#include "data/ParallelTableScan.h"

#include "data/Database.h"
#include "data/FaultVfs.h"
#include "data/Recordset.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <sys/mman.h>
#include <thread>

namespace data {

namespace {

// Threads beyond this add little: the reading is bound by the copying of cached file pages.
constexpr int kMostParts = 8;
// Fewer rows than this per part are read faster by one statement than threads are started.
constexpr int kLeastPlacesPerPart = 2048;
constexpr auto kPollEvery = std::chrono::milliseconds(50);

std::atomic<int> g_threadsForTests{0};

// The threads worth starting for a number of rows.
int partsFor(int rows) {
    const int forTests = g_threadsForTests.load();
    const int parts = forTests > 0 ? forTests : std::min(kMostParts, QThread::idealThreadCount());
    return std::min(parts, rows / kLeastPlacesPerPart);
}

// A statement that holds the connection's read transaction (and the file's shared lock) while it
// lives: no other program can commit until it ends.
class ReadHold {
public:
    explicit ReadHold(sqlite3* db) {
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &m_st, nullptr) == SQLITE_OK)
            m_held = sqlite3_step(m_st) == SQLITE_ROW;
    }
    ~ReadHold() { sqlite3_finalize(m_st); }
    bool held() const { return m_held; }

private:
    sqlite3_stmt* m_st = nullptr;
    bool m_held = false;
};

// Parts that share one snapshot: the window's connection in autocommit, on the file still found
// under its name.
bool snapshotCanBeShared(sqlite3* db) {
    if (!sqlite3_get_autocommit(db))
        return false; // changes of its own that the parts would not see
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved;
}

// A rollback journal, whose readers' shared lock keeps every writer out; a write-ahead log lets
// writers commit beside readers. Asked of the file's header once the read lock is held, when no
// one can switch it: the journal mode pragma answers from what the connection saw last.
bool rollbackJournal(sqlite3* db) {
    char head[20] = {};
    return detail::readOpenFileHead(db, head, int(sizeof head)) && head[18] == 1 && head[19] == 1;
}

// The rows of a table, which the engine counts page by page through its smallest index, never
// seeking: a part's seek that a damaged page led astray shows in the sum of the parts' rows.
qint64 countRows(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    qint64 count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return count;
}

} // namespace

RowidPlaces::RowidPlaces(const std::vector<qint64>& rowids)
    : m_count(int(rowids.size())) {
    if (rowids.empty())
        return;
    const auto [low, high] = std::minmax_element(rowids.begin(), rowids.end());
    // A table with few gaps in its rowids is looked up by index, any other through a sorted list.
    // Any two rowids lie at most 2^64 - 1 apart: their distance is taken unsigned.
    if (quint64(*high) - quint64(*low) <= 4 * quint64(rowids.size()) + 1024) {
        m_minId = *low;
        m_dense.assign(size_t(quint64(*high) - quint64(*low) + 1), -1);
        for (size_t i = 0; i < rowids.size(); ++i)
            m_dense[size_t(quint64(rowids[i]) - quint64(m_minId))] = int(i);
    } else {
        m_sparse.reserve(rowids.size());
        for (size_t i = 0; i < rowids.size(); ++i)
            m_sparse.emplace_back(rowids[i], int(i));
        std::sort(m_sparse.begin(), m_sparse.end());
    }
}

std::vector<RowidPlaces::Run> RowidPlaces::runs(int parts) const {
    std::vector<Run> runs;
    const qint64 n = m_sparse.empty()
                         ? qint64(std::count_if(m_dense.begin(), m_dense.end(), [](int p) { return p >= 0; }))
                         : qint64(m_sparse.size());
    if (parts < 1 || n == 0)
        return runs;
    // The k-th run ends before the (k+1)*n/parts-th rowid in ascending order.
    auto add = [&](qint64 id) {
        const int k = int(runs.size()) - 1;
        if (k < 0 || runs.back().places >= qint64(k + 1) * n / parts - qint64(k) * n / parts)
            runs.push_back({id, id, 0});
        runs.back().last = id;
        ++runs.back().places;
    };
    if (m_sparse.empty()) {
        for (size_t i = 0; i < m_dense.size(); ++i)
            if (m_dense[i] >= 0)
                add(qint64(quint64(m_minId) + i));
    } else {
        for (const auto& [id, place] : m_sparse)
            add(id);
    }
    return runs;
}

ParallelTableScan::ParallelTableScan(Recordset& rs, const QList<int>& fields, const RowidPlaces& places)
    : m_rs(rs)
    , m_fields(fields)
    , m_places(&places) {
    const int parts = partsFor(places.size());
    if (parts >= 2)
        m_runs = places.runs(parts);
    if (m_runs.size() < 2)
        m_runs.clear();
}

ParallelTableScan::ParallelTableScan(Recordset& rs, const QList<int>& fields, qint64 low, qint64 high)
    : m_rs(rs)
    , m_fields(fields) {
    // Spans so wide that cutting them could overflow are not cut: such rowids are set by hand.
    if (high < low || quint64(high) - quint64(low) >= (quint64(1) << 40))
        return;
    const qint64 width = high - low + 1;
    const int parts = partsFor(int(std::min<qint64>(width, INT_MAX)));
    for (int k = 0; k < parts && parts >= 2; ++k) {
        const qint64 first = low + width * k / parts;
        const qint64 next = low + width * (k + 1) / parts;
        m_runs.push_back({first, next - 1, int(next - first)});
    }
}

void ParallelTableScan::setThreadsForTests(int threads) {
    g_threadsForTests.store(threads);
}

ParallelTableScan::Outcome ParallelTableScan::run(const Take& take, const std::function<bool(qint64)>& poll) {
    const int parts = this->parts();
    // Without wanted places every row of each span is stepped over and counted, those of the
    // record source flagged, and the table's rows are counted beside the parts (one more
    // connection): a part whose seek a damaged page led astray shows in the sum.
    const bool counted = !m_places;
    const QString sql = counted ? m_rs.tableRowsBetween(m_fields) : m_rs.storedRowsBetween(m_fields);
    const int flag = int(m_fields.size()) + 1;
    sqlite3* own = m_rs.database().handle();
    if (parts < 2 || sql.isEmpty() || !own || !snapshotCanBeShared(own))
        return Outcome::Failed;
    const ReadHold hold(own);
    detail::FileIdentity file;
    if (!hold.held() || !rollbackJournal(own) || !detail::openFileIdentity(own, &file))
        return Outcome::Failed;
    const QByteArray countAll = "SELECT count(*) FROM " + quotedIdentifier(m_rs.baseTable()).toUtf8();
    // Opened here, used only by their part's thread, closed here after it ended. Each must have
    // opened the very file the window's connection reads, not one put under its name since.
    std::vector<std::unique_ptr<Database>> connections;
    for (int k = 0; k < parts + (counted ? 1 : 0); ++k) {
        connections.push_back(std::make_unique<Database>());
        detail::FileIdentity theirs;
        if (!connections.back()->open(m_rs.database().path(), Database::Mode::ReadOnly) ||
            !detail::openFileIdentity(connections.back()->handle(), &theirs) || !(theirs == file))
            return Outcome::Failed;
    }
    const QByteArray statement = sql.toUtf8();

    struct alignas(64) Counter {
        std::atomic<qint64> taken{0};
        qint64 rows = 0; // counted: the rows of its span, written by its thread
    };
    std::vector<Counter> taken(static_cast<size_t>(parts));
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> refused{false}; // `take` said no
    std::mutex mutex;
    std::condition_variable ended;
    int running = parts;
    qint64 tableRows = -1;

    auto readPart = [&](int k) {
        sqlite3* db = connections[size_t(k)]->handle();
        const RowidPlaces::Run& r = m_runs[size_t(k)];
        sqlite3_stmt* st = nullptr;
        bool sound = true;
        int rc = sqlite3_prepare_v2(db, statement.constData(), int(statement.size()), &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, r.first);
            sqlite3_bind_int64(st, 2, r.last);
            qint64 count = 0;
            qint64 previous = 0;
            bool any = false;
            while (!stop.load(std::memory_order_relaxed) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(st, 0);
                // A damaged page can lead the engine's walk out of its span or back over it.
                if (id < r.first || id > r.last || (any && id <= previous)) {
                    sound = false;
                    break;
                }
                previous = id;
                any = true;
                if (counted) {
                    ++taken[size_t(k)].rows;
                    if (sqlite3_column_int(st, flag) == 0)
                        continue; // a row of the table that is no record
                }
                const int place = m_places ? m_places->placeOf(id) : -1;
                if (m_places && place < 0)
                    continue; // a record not wanted here
                if (!take(k, place, st)) {
                    refused = true;
                    stop = true;
                    break;
                }
                taken[size_t(k)].taken.store(++count, std::memory_order_relaxed);
            }
        }
        sqlite3_finalize(st);
        // A step ended by a stop of the others is no fault of this part.
        if (!sound || (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE && !stop.load())) {
            failed = true;
            stop = true;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        ended.notify_one();
    };

    std::vector<std::thread> threads;
    threads.reserve(size_t(parts) + 1);
    for (int k = 0; k < parts; ++k)
        threads.emplace_back(readPart, k);
    if (counted)
        threads.emplace_back([&] { tableRows = countRows(connections.back()->handle(), countAll); });
    bool stoppedHere = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Polled once at the start, so that a stop already asked for ends the parts at once.
        bool first = true;
        while (first || !ended.wait_for(lock, kPollEvery, [&] { return running == 0; })) {
            first = false;
            lock.unlock();
            qint64 done = 0;
            for (const Counter& c : taken)
                done += c.taken.load(std::memory_order_relaxed);
            if (!stop.load() && !poll(done)) {
                stoppedHere = true;
                stop = true;
            }
            // A long step (a filter passing over many records) ends at once too.
            if (stop.load())
                for (const auto& c : connections)
                    sqlite3_interrupt(c->handle());
            lock.lock();
        }
    }
    if (stop.load() && counted)
        sqlite3_interrupt(connections.back()->handle());
    for (std::thread& t : threads)
        t.join();
    if (failed.load())
        return Outcome::Failed;
    if (stoppedHere || refused.load())
        return Outcome::Stopped;
    // Every part read to its end: their rows must be all the table holds (counted) or every place
    // wanted that the table still holds. A record gone since the places were taken looks the same
    // as one a damaged page hid; one statement tells them apart.
    qint64 sum = 0;
    for (int k = 0; k < parts; ++k)
        sum += counted ? taken[size_t(k)].rows
                       : qint64(m_runs[size_t(k)].places) - taken[size_t(k)].taken.load();
    return (counted ? sum == tableRows : sum == 0) ? Outcome::Done : Outcome::Failed;
}

PlacedText::PlacedText(int places, const std::vector<int>& placesPerPart)
    : m_spans(size_t(std::max(0, places)))
    , m_parts(placesPerPart.size()) {
    for (size_t k = 0; k < placesPerPart.size(); ++k)
        m_parts[k].expected = placesPerPart[k];
}

namespace {

// Touching a fresh page costs far more than filling it; large pages need few touches.
void adviseLargePages(QByteArray& text) {
    constexpr quintptr kLarge = 2 * 1024 * 1024;
    const auto from = (quintptr(text.data()) + kLarge - 1) & ~(kLarge - 1);
    const auto to = (quintptr(text.data()) + quintptr(text.capacity())) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace

void PlacedText::place(int part, int place, qint64 at) {
    Part& p = m_parts[size_t(part)];
    m_spans[size_t(place)] = {at, p.text.size() - at, part};
    p.inOrder = p.inOrder && place == p.written;
    // Room for the part's rows once some are in, so that growing does not hold the text twice over.
    if (++p.written != 512 || p.expected <= p.written)
        return;
    p.text.reserve(qint64(double(p.text.size()) / p.written * p.expected * 1.1) + 4096);
    adviseLargePages(p.text);
}

bool PlacedText::complete() const {
    qint64 written = 0;
    for (const Part& p : m_parts)
        written += p.written;
    return written == qint64(m_spans.size());
}

int PlacedText::leadingPlaces() const {
    const auto gap = std::find_if(m_spans.begin(), m_spans.end(), [](const Span& s) { return s.at < 0; });
    return int(gap - m_spans.begin());
}

QByteArray PlacedText::joined(QByteArrayView gone, int places) {
    if (places >= 0 && size_t(places) < m_spans.size())
        m_spans.resize(size_t(places));
    else if (m_parts.size() == 1 && m_parts.front().inOrder && complete())
        return std::move(m_parts.front().text);
    qint64 size = 0;
    for (const Span& s : m_spans)
        size += s.at < 0 ? gone.size() : s.size;
    QByteArray text(size, Qt::Uninitialized);
    adviseLargePages(text);
    // Copied by as many threads as wrote the parts: the pieces lie scattered, the copy waits on memory.
    const size_t threads = std::min<size_t>(m_parts.size(), std::max<size_t>(1, m_spans.size() / 4096));
    auto copy = [&](size_t from, size_t to, qint64 at) {
        char* out = text.data() + at;
        for (size_t i = from; i < to; ++i) {
            const Span& s = m_spans[i];
            const QByteArrayView piece =
                s.at < 0 ? gone : QByteArrayView(m_parts[size_t(s.part)].text).sliced(s.at, s.size);
            std::memcpy(out, piece.data(), size_t(piece.size()));
            out += piece.size();
        }
    };
    std::vector<std::thread> copying;
    size_t from = 0;
    qint64 at = 0;
    for (size_t k = 0; k < threads; ++k) {
        const size_t to = m_spans.size() * (k + 1) / threads;
        if (k + 1 == threads) {
            copy(from, to, at);
            break;
        }
        copying.emplace_back(copy, from, to, at);
        for (; from < to; ++from)
            at += m_spans[from].at < 0 ? gone.size() : m_spans[from].size;
    }
    for (std::thread& t : copying)
        t.join();
    m_parts.clear();
    m_spans.clear();
    return text;
}

} // namespace data
