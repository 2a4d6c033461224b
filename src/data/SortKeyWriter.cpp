#include "data/SortKeyWriter.h"

#include "data/Database.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace data {

namespace {

// Rows a batch holds: the batches under way stay a few megabytes and span few enough pages that
// the engine mostly still holds them when it writes their rows.
constexpr int kBatchRows = 1024;
constexpr int kMostThreads = 8;
// Progress is told about as often as the earlier statements of 20,000 rows told it.
constexpr qint64 kProgressEvery = 20000;

std::atomic<int> g_threadsForTests{0};

// The texts of a batch of rows and, once made, their keys; a Null text has no key.
struct Batch {
    struct Span {
        qint64 at = 0;
        int size = -1; // -1: Null
    };
    std::vector<qint64> rowids;
    std::vector<char16_t> text;
    std::vector<Span> texts; // two a row: Autor, Titel
    std::vector<uint8_t> keys;
    std::vector<Span> keySpans;
    bool made = false; // set under the makers' lock

    void clear() {
        rowids.clear();
        text.clear();
        texts.clear();
        keys.clear();
        keySpans.clear();
        made = false;
    }
    // A cell read as the engine's function reads its argument, so even damaged text gets the
    // stored key.
    void addCell(sqlite3_stmt* row, int column) {
        if (sqlite3_column_type(row, column) == SQLITE_NULL) {
            texts.push_back({});
            return;
        }
        const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(row, column));
        const int n = sqlite3_column_bytes16(row, column) / 2;
        texts.push_back({qint64(text.size()), n});
        text.insert(text.end(), p, p + n);
    }
    void makeKeys() {
        std::vector<uint8_t> key;
        keySpans.reserve(texts.size());
        for (const Span& t : texts) {
            if (t.size < 0) {
                keySpans.push_back({});
                continue;
            }
            germanSortKeyInto(text.data() + t.at, t.size, key);
            keySpans.push_back({qint64(keys.size()), int(key.size())});
            keys.insert(keys.end(), key.begin(), key.end());
        }
    }
};

// Threads making the keys of the batches handed to them, each with its own collator.
class KeyMakers {
public:
    explicit KeyMakers(int threads) {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~KeyMakers() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_wanted.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    bool running() const { return !m_threads.empty(); }
    void hand(Batch* batch) {
        if (!running()) {
            batch->makeKeys();
            batch->made = true;
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(batch);
        }
        m_wanted.notify_one();
    }
    void waitFor(const Batch* batch) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_made.wait(lock, [&] { return batch->made; });
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wanted.wait(lock, [&] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            Batch* batch = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            batch->makeKeys();
            lock.lock();
            batch->made = true;
            m_made.notify_all();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wanted;
    std::condition_variable m_made;
    std::deque<Batch*> m_queue;
    bool m_ending = false;
};

class Statement {
public:
    Statement(Database& db, const char* sql) {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_st, nullptr) != SQLITE_OK)
            db.setErrorFromEngine(sqlite3_errcode(db.handle()), QString::fromUtf8(sql));
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* handle() const { return m_st; }

private:
    sqlite3_stmt* m_st = nullptr;
};

} // namespace

void setSortKeyThreadsForTests(int threads) {
    g_threadsForTests.store(threads);
}

bool writeSortKeys(Database& db, const std::vector<qint64>* only, qint64 total,
                   const SortKeyProgress& progress) {
    // Rows in order of rowid from a lower bound on, or one row by its rowid.
    Statement range(
        db, "SELECT rowid, \"Autor\", \"Titel\" FROM \"Buch\" WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2");
    Statement single(db, "SELECT rowid, \"Autor\", \"Titel\" FROM \"Buch\" WHERE rowid = ?1");
    Statement write(db, "UPDATE \"Buch\" SET \"SortAutor\" = ?1, \"SortTitel\" = ?2 WHERE rowid = ?3");
    if (!range.handle() || !single.handle() || !write.handle())
        return false;

    const int forTests = g_threadsForTests.load();
    int threads = forTests > 0 ? forTests : std::min(kMostThreads, QThread::idealThreadCount());
    if (total <= kBatchRows)
        threads = 1;
    // With one thread the keys are made here, between the reads and the writes.
    KeyMakers makers(threads > 1 ? threads : 0);
    // Enough batches under way that every thread has the next one while the connection writes.
    const size_t underWay = size_t(std::max(1, 2 * threads));

    qint64 from = LLONG_MIN; // the next rowid to read, with every row
    size_t next = 0;         // the next place in `only`
    bool allRead = false;
    bool ok = true;
    auto readBatch = [&](Batch& b) {
        int rc = SQLITE_DONE;
        if (!only) {
            sqlite3_bind_int64(range.handle(), 1, from);
            sqlite3_bind_int(range.handle(), 2, kBatchRows);
            while ((rc = sqlite3_step(range.handle())) == SQLITE_ROW) {
                b.rowids.push_back(sqlite3_column_int64(range.handle(), 0));
                b.addCell(range.handle(), 1);
                b.addCell(range.handle(), 2);
            }
            sqlite3_reset(range.handle());
            if (b.rowids.size() < size_t(kBatchRows) || b.rowids.back() == LLONG_MAX)
                allRead = true;
            else
                from = b.rowids.back() + 1;
        } else {
            for (; next < only->size() && b.rowids.size() < size_t(kBatchRows); ++next) {
                sqlite3_bind_int64(single.handle(), 1, (*only)[next]);
                rc = sqlite3_step(single.handle());
                if (rc == SQLITE_ROW) {
                    b.rowids.push_back((*only)[next]);
                    b.addCell(single.handle(), 1);
                    b.addCell(single.handle(), 2);
                    rc = SQLITE_DONE;
                }
                sqlite3_reset(single.handle());
                if (rc != SQLITE_DONE)
                    break;
            }
            allRead = next >= only->size();
        }
        if (rc != SQLITE_DONE) {
            db.setErrorFromEngine(rc, QStringLiteral("SortKeys"));
            return false;
        }
        return true;
    };
    auto writeBatch = [&](const Batch& b) {
        sqlite3_stmt* st = write.handle();
        for (size_t r = 0; r < b.rowids.size(); ++r) {
            for (int c = 0; c < 2; ++c) {
                const Batch::Span& k = b.keySpans[2 * r + size_t(c)];
                if (k.size < 0)
                    sqlite3_bind_null(st, c + 1);
                else if (k.size == 0) // an empty text's key: an empty blob, not Null
                    sqlite3_bind_zeroblob(st, c + 1, 0);
                else
                    sqlite3_bind_blob(st, c + 1, b.keys.data() + k.at, k.size, SQLITE_STATIC);
            }
            sqlite3_bind_int64(st, 3, b.rowids[r]);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                db.setErrorFromEngine(rc, QStringLiteral("SortKeys"));
                return false;
            }
        }
        return true;
    };

    std::deque<std::unique_ptr<Batch>> batches; // under way, in the order read
    std::vector<std::unique_ptr<Batch>> spare;
    qint64 done = 0, told = 0;
    while (ok) {
        while (!allRead && batches.size() < underWay) {
            std::unique_ptr<Batch> b;
            if (spare.empty()) {
                b = std::make_unique<Batch>();
            } else {
                b = std::move(spare.back());
                spare.pop_back();
                b->clear();
            }
            if (!readBatch(*b)) {
                ok = false;
                break;
            }
            if (b->rowids.empty())
                break;
            makers.hand(b.get());
            batches.push_back(std::move(b));
        }
        if (!ok || batches.empty())
            break;
        std::unique_ptr<Batch> b = std::move(batches.front());
        batches.pop_front();
        makers.waitFor(b.get());
        ok = writeBatch(*b);
        done += qint64(b->rowids.size());
        spare.push_back(std::move(b));
        if (progress && ok && done - told >= kProgressEvery && done < total) {
            told = done;
            progress(done, total);
        }
    }
    // Batches still with the threads are waited for before they are freed.
    for (const auto& b : batches)
        makers.waitFor(b.get());
    return ok;
}

} // namespace data
