#include "data/SortKeyWriter.h"

#include "data/Database.h"

#include <QThread>
#include <algorithm>
#include <atomic>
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
    std::vector<qint64> gone; // asked for, but no longer a book: its key row goes
    std::vector<char16_t> text;
    std::vector<Span> texts; // two a row: Autor, Titel
    std::vector<uint8_t> keys;
    std::vector<Span> keySpans;
    bool made = false; // set under the makers' lock

    void clear() {
        rowids.clear();
        gone.clear();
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

// The keys of every row, in one buffer, to be written in rowid order.
class KeyStore {
public:
    struct Row {
        qint64 rowid;
        Batch::Span autor, titel;
    };
    void reserve(qint64 rows) { m_rows.reserve(size_t(std::max<qint64>(0, rows))); }
    void add(const Batch& b) {
        const qint64 base = qint64(m_keys.size());
        m_keys.insert(m_keys.end(), b.keys.begin(), b.keys.end());
        for (size_t r = 0; r < b.rowids.size(); ++r) {
            Batch::Span autor = b.keySpans[2 * r], titel = b.keySpans[2 * r + 1];
            autor.at += base;
            titel.at += base;
            m_rows.push_back({b.rowids[r], autor, titel});
        }
    }
    void sortByRowid() {
        std::sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.rowid < b.rowid; });
    }
    const std::vector<Row>& rows() const { return m_rows; }
    const uint8_t* keys() const { return m_keys.data(); }

private:
    std::vector<Row> m_rows;
    std::vector<uint8_t> m_keys;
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
    // Every row, in whichever order the engine reads the two columns fastest (through a covering
    // index where there is one), or one row by its rowid.
    Statement all(db, "SELECT rowid, \"Autor\", \"Titel\" FROM \"Buch\"");
    Statement single(db, "SELECT rowid, \"Autor\", \"Titel\" FROM \"Buch\" WHERE rowid = ?1");
    // A book's keys replace what its key row held, the mark included.
    Statement write(db, "INSERT OR REPLACE INTO \"BuchSchluessel\" (\"BuchZeile\", \"SchluesselAutor\", "
                        "\"SchluesselTitel\") VALUES (?3, ?1, ?2)");
    Statement drop(db, "DELETE FROM \"BuchSchluessel\" WHERE \"BuchZeile\" = ?1");
    if (!all.handle() || !single.handle() || !write.handle() || !drop.handle())
        return false;

    const int forTests = g_threadsForTests.load();
    int threads = forTests > 0 ? forTests : std::min(kMostThreads, QThread::idealThreadCount());
    if (total <= kBatchRows)
        threads = 1;
    // With one thread the keys are made here, between the reads and the writes.
    KeyMakers makers(threads > 1 ? threads : 0);
    // Enough batches under way that every thread has the next one while the connection reads.
    const size_t underWay = size_t(std::max(1, 2 * threads));

    // Every row's keys are gathered and written in rowid order: appended to the key table, where
    // rows in the order read would land all over it.
    KeyStore store;
    if (!only)
        store.reserve(total);
    size_t next = 0; // the next place in `only`
    bool allRead = false;
    bool ok = true;
    auto failed = [&](int rc) {
        db.setErrorFromEngine(rc, QStringLiteral("SortKeys"));
        return false;
    };
    auto readBatch = [&](Batch& b) {
        int rc = SQLITE_DONE;
        if (!only) {
            while (b.rowids.size() < size_t(kBatchRows) && (rc = sqlite3_step(all.handle())) == SQLITE_ROW) {
                b.rowids.push_back(sqlite3_column_int64(all.handle(), 0));
                b.addCell(all.handle(), 1);
                b.addCell(all.handle(), 2);
            }
            if (rc == SQLITE_ROW)
                rc = SQLITE_DONE;
            else
                allRead = true;
        } else {
            for (; next < only->size() && b.rowids.size() < size_t(kBatchRows); ++next) {
                sqlite3_bind_int64(single.handle(), 1, (*only)[next]);
                rc = sqlite3_step(single.handle());
                if (rc == SQLITE_ROW) {
                    b.rowids.push_back((*only)[next]);
                    b.addCell(single.handle(), 1);
                    b.addCell(single.handle(), 2);
                    rc = SQLITE_DONE;
                } else if (rc == SQLITE_DONE) {
                    b.gone.push_back((*only)[next]);
                }
                sqlite3_reset(single.handle());
                if (rc != SQLITE_DONE)
                    break;
            }
            allRead = next >= only->size();
        }
        return rc == SQLITE_DONE || failed(rc);
    };
    auto bindKey = [](sqlite3_stmt* st, int at, const uint8_t* keys, const Batch::Span& key) {
        if (key.size < 0)
            sqlite3_bind_null(st, at);
        else if (key.size == 0) // an empty text's key: an empty blob, not Null
            sqlite3_bind_zeroblob(st, at, 0);
        else
            sqlite3_bind_blob(st, at, keys + key.at, key.size, SQLITE_STATIC);
    };
    auto writeRow = [&](qint64 rowid, const uint8_t* keys, const Batch::Span& autor,
                        const Batch::Span& titel) {
        sqlite3_stmt* st = write.handle();
        bindKey(st, 1, keys, autor);
        bindKey(st, 2, keys, titel);
        sqlite3_bind_int64(st, 3, rowid);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || failed(rc);
    };
    auto writeBatch = [&](const Batch& b) {
        for (qint64 id : b.gone) {
            sqlite3_bind_int64(drop.handle(), 1, id);
            const int rc = sqlite3_step(drop.handle());
            sqlite3_reset(drop.handle());
            if (rc != SQLITE_DONE)
                return failed(rc);
        }
        for (size_t r = 0; r < b.rowids.size(); ++r)
            if (!writeRow(b.rowids[r], b.keys.data(), b.keySpans[2 * r], b.keySpans[2 * r + 1]))
                return false;
        return true;
    };

    // Progress counts a row once when its keys are made and, for every row, once more when written.
    const qint64 steps = only ? total : 2 * total;
    qint64 done = 0, told = 0;
    auto tell = [&] {
        if (progress && done - told >= kProgressEvery && done < steps) {
            told = done;
            progress(done * total / std::max<qint64>(1, steps), total);
        }
    };
    std::deque<std::unique_ptr<Batch>> batches; // under way, in the order read
    std::vector<std::unique_ptr<Batch>> spare;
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
            if (b->rowids.empty() && b->gone.empty())
                break;
            makers.hand(b.get());
            batches.push_back(std::move(b));
        }
        if (!ok || batches.empty())
            break;
        std::unique_ptr<Batch> b = std::move(batches.front());
        batches.pop_front();
        makers.waitFor(b.get());
        if (only)
            ok = writeBatch(*b);
        else
            store.add(*b);
        done += qint64(b->rowids.size() + b->gone.size());
        spare.push_back(std::move(b));
        tell();
    }
    // Batches still with the threads are waited for before they are freed.
    for (const auto& b : batches)
        makers.waitFor(b.get());
    if (!ok || only)
        return ok;
    store.sortByRowid();
    for (const KeyStore::Row& r : store.rows()) {
        if (!writeRow(r.rowid, store.keys(), r.autor, r.titel))
            return false;
        ++done;
        tell();
    }
    return true;
}

} // namespace data
