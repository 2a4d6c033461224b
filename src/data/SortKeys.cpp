#include "data/SortKeys.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/SortKeyWriter.h"

#include <QRegularExpression>
#include <QThread>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <vector>

namespace data {

namespace {

// The same collator QCollator builds for German, case-insensitive: ICU with normalisation,
// secondary strength (case ignored, accents count), punctuation not ignored.
UCollator* collator() {
    thread_local struct Holder {
        UCollator* c = nullptr;
        Holder() {
            UErrorCode status = U_ZERO_ERROR;
            c = ucol_open("de_DE", &status);
            if (U_FAILURE(status)) {
                c = nullptr;
                return;
            }
            ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
            ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
            ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
            ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        }
        ~Holder() {
            if (c)
                ucol_close(c);
        }
    } holder;
    return holder.c;
}

// The collator's version as one number, kept in the file so keys of another version are redone.
int collatorVersion() {
    UCollator* c = collator();
    if (!c)
        return 0;
    UVersionInfo v;
    ucol_getVersion(c, v);
    return int((quint32(v[0]) << 24) | (quint32(v[1]) << 16) | (quint32(v[2]) << 8) | quint32(v[3]));
}

// Key without its terminating zero; a key is never a prefix of a longer one's text, so memcmp
// with shorter-first (the engine's blob order) equals the collation.
void keyOf(const UChar* text, int32_t n, std::vector<uint8_t>& out) {
    UCollator* c = collator();
    out.resize(std::max<size_t>(out.size(), 64));
    int32_t need = ucol_getSortKey(c, text, n, out.data(), int32_t(out.size()));
    if (need > int32_t(out.size())) {
        out.resize(size_t(need));
        need = ucol_getSortKey(c, text, n, out.data(), int32_t(out.size()));
    }
    out.resize(size_t(std::max(0, need - 1)));
}

void sortKeyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !collator())
        return;
    const auto* p = static_cast<const UChar*>(sqlite3_value_text16(argv[0]));
    const int n = sqlite3_value_bytes16(argv[0]) / 2;
    thread_local std::vector<uint8_t> key;
    keyOf(p, n, key);
    sqlite3_result_blob(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

const QString kKeyTable = QStringLiteral("BuchSchluessel");
const QString kKeyRow = QStringLiteral("BuchZeile");
const QString kOpen = QStringLiteral("Neu"); // 1: the book's keys are to be made
const QString kOrderIndex = QStringLiteral("BuchSchluesselOrdnung");
const QString kTitleIndex = QStringLiteral("BuchSchluesselTitel");
const QString kOpenIndex = QStringLiteral("BuchSchluesselOffen");

// Triggers in plain SQL, so any program may write the catalogue: a book inserted, or changed in
// Autor, Titel or its rowid, has its keys marked; a deleted book's keys go with it; keys written,
// moved or deleted by anyone but this program are marked or put back marked, so a book never
// lacks its key row (its own key writes run with triggers off).
struct Trigger {
    QString name;
    QString sql; // after "CREATE TRIGGER <name> "
};
const QList<Trigger>& triggers() {
    static const QString mark = QStringLiteral(
        "INSERT OR IGNORE INTO \"BuchSchluessel\" (\"BuchZeile\", \"Neu\") VALUES (new.rowid, 1); "
        "UPDATE \"BuchSchluessel\" SET \"Neu\" = 1 WHERE \"BuchZeile\" = new.rowid AND \"Neu\" "
        "IS NULL; ");
    static const QString putBack =
        QStringLiteral("INSERT OR IGNORE INTO \"BuchSchluessel\" (\"BuchZeile\", \"Neu\") SELECT "
                       "old.\"BuchZeile\", 1 FROM \"Buch\" WHERE rowid = old.\"BuchZeile\"; ");
    static const QList<Trigger> list{
        {QStringLiteral("BuchSchluesselNachNeuem"),
         QStringLiteral("AFTER INSERT ON \"Buch\" BEGIN ") + mark + QStringLiteral("END")},
        {QStringLiteral("BuchSchluesselNachAenderung"),
         QStringLiteral("AFTER UPDATE ON \"Buch\" WHEN old.rowid IS NOT new.rowid OR old.\"Autor\" IS NOT "
                        "new.\"Autor\" OR old.\"Titel\" IS NOT new.\"Titel\" BEGIN ") +
             mark +
             QStringLiteral("DELETE FROM \"BuchSchluessel\" WHERE \"BuchZeile\" = old.rowid AND old.rowid IS "
                            "NOT new.rowid; END")},
        {QStringLiteral("BuchSchluesselNachLoeschen"),
         QStringLiteral("AFTER DELETE ON \"Buch\" BEGIN DELETE FROM \"BuchSchluessel\" WHERE \"BuchZeile\" = "
                        "old.rowid; END")},
        {QStringLiteral("SchluesselFremdNeu"),
         QStringLiteral("AFTER INSERT ON \"BuchSchluessel\" WHEN new.\"Neu\" IS NULL BEGIN UPDATE "
                        "\"BuchSchluessel\" SET \"Neu\" = 1 WHERE \"BuchZeile\" = new.\"BuchZeile\"; END")},
        {QStringLiteral("SchluesselFremdGeaendert"),
         QStringLiteral("AFTER UPDATE ON \"BuchSchluessel\" WHEN new.\"Neu\" IS NULL OR old.\"BuchZeile\" IS "
                        "NOT new.\"BuchZeile\" BEGIN UPDATE \"BuchSchluessel\" SET \"Neu\" = 1 WHERE "
                        "\"BuchZeile\" = new.\"BuchZeile\"; ") +
             putBack + QStringLiteral("END")},
        {QStringLiteral("SchluesselFremdGeloescht"),
         QStringLiteral("AFTER DELETE ON \"BuchSchluessel\" BEGIN ") + putBack + QStringLiteral("END")},
    };
    return list;
}

// What earlier releases kept on Buch itself: triggers (the first two called the program's
// function, so a writer defining a function of that name could have made their keys) and indexes
// of the key columns in Buch's rows. Dropped when the key table is made.
const QStringList kFormerTriggers{QStringLiteral("BuchSortNeu"), QStringLiteral("BuchSortGeaendert"),
                                  QStringLiteral("BuchSchluesselNeu"),
                                  QStringLiteral("BuchSchluesselGeaendert")};
const QStringList kFormerIndexes{QStringLiteral("BuchSortierung"), QStringLiteral("BuchSortTitel"),
                                 QStringLiteral("BuchSortFehlt")};

enum State { Unknown = -1, Absent = 0, Stale = 1, Ready = 2 };

QStringList columnsOf(Database& db, const QString& table) {
    QStringList out;
    Query q(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, true);
    while (q.next())
        out << q.text(0);
    return out;
}

QStringList keyTableColumns() {
    QStringList cols{kKeyRow};
    for (const QString& c : sortKeyedColumns())
        cols << sortKeyColumn(c);
    return cols << kOpen;
}

QString nameList(const QStringList& names) {
    return u'\'' + names.join(QStringLiteral("', '")) + u'\'';
}

qint64 countOf(Database& db, const QString& sql) {
    Query q(db, sql, {}, true);
    return q.next() ? q.int64(0) : -1;
}

State readState(Database& db) {
    if (!db.isOpen() || !collator())
        return Absent;
    const QStringList cols = columnsOf(db, kBuchTable);
    for (const QString& c : sortKeyedColumns())
        if (!cols.contains(c, Qt::CaseInsensitive))
            return Absent;
    const QStringList keyCols = columnsOf(db, kKeyTable);
    if (keyCols.isEmpty())
        return Absent;
    if (keyCols != keyTableColumns())
        return Stale;
    QStringList ours{kOrderIndex, kTitleIndex, kOpenIndex};
    for (const Trigger& t : triggers())
        ours << t.name;
    if (countOf(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1) AND tbl_name IN "
                                   "('Buch', 'BuchSchluessel')")
                        .arg(nameList(ours))) != ours.size() ||
        countOf(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)")
                        .arg(nameList(kFormerTriggers + kFormerIndexes))) != 0 ||
        countOf(db, QStringLiteral("PRAGMA user_version")) != collatorVersion())
        return Stale;
    return Ready;
}

State cachedState(Database& db) {
    if (db.sortKeyStateCache() == Unknown) {
        db.setSortKeyStateCache(readState(db));
        db.setSortKeyCountsSeenAt(-1);
    }
    return State(db.sortKeyStateCache());
}

// Whether the key table holds as many rows as Buch has books: a writer with its triggers turned
// off could have added or deleted books without their key rows, and a sorted grid would lack those
// books or show gone ones. Counted again only after another program has written the file.
bool keyRowsMatchBooks(Database& db) {
    const qint64 version = db.changeStamp().first;
    if (version >= 0 && db.sortKeyCountsSeenAt() == version)
        return true;
    const qint64 books = countOf(db, QStringLiteral("SELECT count(*) FROM \"Buch\""));
    if (books < 0 || books != countOf(db, QStringLiteral("SELECT count(*) FROM \"BuchSchluessel\"")))
        return false;
    db.setSortKeyCountsSeenAt(version);
    return true;
}

bool run(Database& db, const QString& sql, const QVariantList& params = {}) {
    Query q(db, sql, params, true);
    if (!q.isValid())
        return false;
    q.next();
    return !db.lastError().isError();
}

// Books whose keys are marked, found through the partial index (none marked: one page read).
qint64 missingKeys(Database& db, qint64 limit) {
    return countOf(db, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"BuchSchluessel\" INDEXED BY %1 "
                                      "WHERE \"Neu\" IS NOT NULL LIMIT %2)")
                           .arg(quotedIdentifier(kOpenIndex))
                           .arg(limit));
}

// Runs `work` with this connection's triggers off, so the keys it writes are not cleared again.
bool withoutTriggers(Database& db, const std::function<bool()>& work) {
    int was = 1;
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &was);
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    const bool ok = work();
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, was, nullptr);
    return ok;
}

// In one transaction, or a savepoint of the caller's; undone as a whole when `work` fails.
bool inTransaction(Database& db, const std::function<bool()>& work) {
    const bool own = !db.inTransaction();
    if (own ? !db.beginTransaction() : !db.execute(QStringLiteral("SAVEPOINT sortkeys")))
        return false;
    db.clearError();
    bool ok = work();
    if (own) {
        if (ok)
            ok = db.commit();
        else
            db.rollback();
    } else {
        const DbError e = db.lastError();
        if (!ok)
            db.execute(QStringLiteral("ROLLBACK TO sortkeys"));
        db.execute(QStringLiteral("RELEASE sortkeys"));
        if (!ok)
            db.setError(e);
    }
    return ok;
}

// Marked keys are written one by one through the key table and both its indexes: a page cache of
// some tens of megabytes holds the pages they land on and spares the engine a sync of its journal
// each time a few megabytes of changed pages must go to the file.
class RoomyCache {
public:
    explicit RoomyCache(Database& db)
        : m_db(db.handle()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA main.cache_size", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            m_was = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        // Positive: pages, negative: kibibytes.
        m_raised = m_was != 0 && (m_was < 0 ? -m_was < kKiB : m_was * 4 < kKiB);
        if (m_raised)
            set(-kKiB);
    }
    ~RoomyCache() {
        if (m_raised)
            set(m_was);
    }
    RoomyCache(const RoomyCache&) = delete;
    RoomyCache& operator=(const RoomyCache&) = delete;

private:
    static constexpr qint64 kKiB = 64 * 1024;
    void set(qint64 value) {
        sqlite3_exec(m_db, QByteArray("PRAGMA main.cache_size = " + QByteArray::number(value)).constData(),
                     nullptr, nullptr, nullptr);
    }
    sqlite3* m_db;
    qint64 m_was = 0;
    bool m_raised = false;
};

// Lets the engine sort on helper threads while an index is built.
class SorterThreads {
public:
    explicit SorterThreads(Database& db)
        : m_db(db.handle())
        , m_was(sqlite3_limit(m_db, SQLITE_LIMIT_WORKER_THREADS, -1)) {
        sqlite3_limit(m_db, SQLITE_LIMIT_WORKER_THREADS, std::clamp(QThread::idealThreadCount() - 1, 0, 7));
    }
    ~SorterThreads() { sqlite3_limit(m_db, SQLITE_LIMIT_WORKER_THREADS, m_was); }
    SorterThreads(const SorterThreads&) = delete;
    SorterThreads& operator=(const SorterThreads&) = delete;

private:
    sqlite3* m_db;
    int m_was;
};

// Makes the keys that are missing.
bool makeMissingKeys(Database& db, const SortKeyProgress& progress) {
    const qint64 missing = missingKeys(db, 1);
    if (missing <= 0)
        return missing == 0;
    // A reader stepping the key index must not see it change under it.
    db.finishOpenReaders();
    const RoomyCache cache(db);
    return inTransaction(db, [&] {
        std::vector<qint64> rowids;
        {
            Query q(db,
                    QStringLiteral("SELECT \"BuchZeile\" FROM \"BuchSchluessel\" INDEXED BY %1 WHERE \"Neu\" "
                                   "IS NOT NULL")
                        .arg(quotedIdentifier(kOpenIndex)),
                    {}, true);
            while (q.next())
                rowids.push_back(q.int64(0));
            if (q.failed())
                return false;
        }
        std::sort(rowids.begin(), rowids.end());
        return withoutTriggers(db,
                               [&] { return writeSortKeys(db, &rowids, qint64(rowids.size()), progress); });
    });
}

} // namespace

void germanSortKeyInto(const char16_t* text, int length, std::vector<uint8_t>& out) {
    if (!collator()) {
        out.clear();
        return;
    }
    keyOf(reinterpret_cast<const UChar*>(text), length, out);
}

QByteArray germanSortKey(const QString& text) {
    if (!collator())
        return {};
    std::vector<uint8_t> key;
    keyOf(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), key);
    return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
}

std::optional<QByteArray> germanSortKeyOf(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL || !collator())
        return std::nullopt;
    // Read as the function reads its argument, so even damaged text gets the stored key.
    const auto* p = static_cast<const UChar*>(sqlite3_column_text16(row, column));
    std::vector<uint8_t> key;
    keyOf(p, sqlite3_column_bytes16(row, column) / 2, key);
    return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
}

void registerSortKeyFunction(sqlite3* db) {
    sqlite3_create_function_v2(db, "german_sort_key", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                               sortKeyFunction, nullptr, nullptr, nullptr);
}

const QStringList& sortKeyedColumns() {
    static const QStringList cols{QStringLiteral("Autor"), QStringLiteral("Titel")};
    return cols;
}

QString sortKeyColumn(const QString& column) {
    for (const QString& c : sortKeyedColumns())
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Schluessel") + c;
    return {};
}

const QString& sortKeyTable() {
    return kKeyTable;
}

const QString& sortKeyRowColumn() {
    return kKeyRow;
}

bool isSortKeyColumn(const QString& name) {
    for (const QString& c : sortKeyedColumns())
        if (name.compare(QStringLiteral("Sort") + c, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool sortKeysReady(Database& db) {
    if (cachedState(db) != Ready)
        return false;
    if (!keyRowsMatchBooks(db)) {
        // Made anew when the file may be written, else the collation.
        const bool made = !db.isReadOnly() && ensureSortKeys(db);
        db.clearError();
        return made && cachedState(db) == Ready && missingKeys(db, 1) == 0;
    }
    const qint64 missing = missingKeys(db, 1);
    if (missing == 0)
        return true;
    // Keys another program left out: made here when the file may be written, else the collation.
    const bool made = missing > 0 && !db.isReadOnly() && makeMissingKeys(db, {});
    db.clearError();
    return made;
}

bool sortKeysMissing(Database& db) {
    if (!db.isOpen() || db.isReadOnly() || !db.hasTable(kBuchTable) || !collator())
        return false;
    const QStringList cols = db.columns(kBuchTable);
    for (const QString& c : sortKeyedColumns())
        if (!cols.contains(c, Qt::CaseInsensitive))
            return false; // a table without the keyed columns gets no keys
    return cachedState(db) != Ready || missingKeys(db, 1) != 0 || !keyRowsMatchBooks(db);
}

bool ensureSortKeys(Database& db, const SortKeyProgress& progress) {
    if (!sortKeysMissing(db))
        return true;
    // Many marked books (another program rewrote the titles, say) are keyed faster anew as a
    // whole than one by one through both indexes.
    constexpr qint64 kAnewFrom = 65536;
    if (cachedState(db) == Ready && missingKeys(db, kAnewFrom) < kAnewFrom && keyRowsMatchBooks(db)) {
        const bool ok = makeMissingKeys(db, progress);
        if (progress && ok)
            progress(1, 1);
        return ok;
    }
    // A reader stepping the key table must not have it dropped under it.
    db.finishOpenReaders();
    // The rows' keys are the larger part of the work, the two key indexes the rest.
    auto told = [&](qint64 done, qint64 total) {
        if (progress && total > 0)
            progress(done, total);
    };
    const bool ok = inTransaction(db, [&] {
        bool ok = true;
        for (const QString& t : kFormerTriggers)
            ok = ok && run(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quotedIdentifier(t)));
        for (const QString& i : kFormerIndexes)
            ok = ok && run(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quotedIdentifier(i)));
        // Every key anew: those of another collation version or of another writer are not trusted.
        // The key table's own triggers and indexes go with it; indexes are built once it is full.
        for (const Trigger& t : triggers())
            ok = ok && run(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quotedIdentifier(t.name)));
        ok = ok && run(db, QStringLiteral("DROP TABLE IF EXISTS \"BuchSchluessel\"")) &&
             run(db, QStringLiteral("CREATE TABLE \"BuchSchluessel\" (\"BuchZeile\" INTEGER PRIMARY KEY, "
                                    "\"SchluesselAutor\" BLOB, \"SchluesselTitel\" BLOB, \"Neu\" INTEGER)"));
        qint64 books = 0;
        ok = ok && withoutTriggers(db, [&] {
                 Query count(db, QStringLiteral("SELECT count(*) FROM \"Buch\""), {}, true);
                 if (!count.next())
                     return false;
                 books = count.int64(0);
                 return writeSortKeys(db, nullptr, books,
                                      [&](qint64 done, qint64 total) { told(done * 3 / 5, total); });
             });
        // The engine sorts each index on helper threads, in runs small enough for the processor's
        // caches: its default page cache sorts faster than a large one.
        const SorterThreads sorting(db);
        ok = ok &&
             run(db, QStringLiteral(
                         "CREATE INDEX %1 ON \"BuchSchluessel\" (\"SchluesselAutor\", \"SchluesselTitel\")")
                         .arg(quotedIdentifier(kOrderIndex)));
        if (ok)
            told(books * 4 / 5, books);
        ok = ok &&
             run(db, QStringLiteral("CREATE INDEX %1 ON \"BuchSchluessel\" (\"SchluesselTitel\")")
                         .arg(quotedIdentifier(kTitleIndex))) &&
             run(db, QStringLiteral(
                         "CREATE INDEX %1 ON \"BuchSchluessel\" (\"BuchZeile\") WHERE \"Neu\" IS NOT NULL")
                         .arg(quotedIdentifier(kOpenIndex)));
        for (const Trigger& t : triggers())
            ok = ok && run(db, QStringLiteral("CREATE TRIGGER %1 %2").arg(quotedIdentifier(t.name), t.sql));
        return ok && run(db, QStringLiteral("PRAGMA user_version = %1").arg(collatorVersion()));
    });
    db.setSortKeyStateCache(Unknown);
    if (progress && ok)
        progress(1, 1);
    return ok;
}

namespace {
SortKeyProgress& progressHandler() {
    static SortKeyProgress handler;
    return handler;
}
} // namespace

void setSortKeyProgressHandler(SortKeyProgress handler) {
    progressHandler() = std::move(handler);
}

const SortKeyProgress& sortKeyProgressHandler() {
    return progressHandler();
}

int orderByAt(const QString& sql) {
    static const QRegularExpression orderBy(QStringLiteral(R"(^order\s+by\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    int depth = 0, at = -1;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'o' || c == u'O') && (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
                   orderBy.match(QStringView(sql).mid(i)).hasMatch()) {
            at = i;
        }
    }
    return at;
}

namespace {

// Whether one of the conditions joined by AND at the top of a WHERE clause names no column but
// `column` (so the engine can test it on an index entry before it fetches the row). Only for the
// read order: a wrong answer costs time, never rows.
bool testsColumnAlone(const QString& where, const QString& column) {
    static const QStringList kWords = {"like",    "not",     "is",  "null", "glob", "escape", "between",
                                       "collate", "deutsch", "asc", "desc", "or",   "true",   "false"};
    bool named = false, other = false;
    int depth = 0;
    auto endTerm = [&] {
        const bool alone = named && !other;
        named = other = false;
        return alone;
    };
    auto name = [&](const QString& n) {
        if (n.compare(column, Qt::CaseInsensitive) == 0)
            named = true;
        else
            other = true;
    };
    const qsizetype n = where.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = where[i];
        if (c == u'\'') { // literal, '' inside
            ++i;
            while (i < n && !(where[i] == u'\'' && (i + 1 >= n || where[i + 1] != u'\'')))
                i += where[i] == u'\'' ? 2 : 1;
            ++i;
        } else if (c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype end = where.indexOf(close, i + 1);
            if (end < 0)
                return false;
            if (where.mid(end + 1).trimmed().startsWith(u'.')) // a table's name
                i = end + 1;
            else
                name(where.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (c.isLetter() || c == u'_') {
            qsizetype end = i;
            while (end < n && (where[end].isLetterOrNumber() || where[end] == u'_' || where[end] == u'$'))
                ++end;
            const QString word = where.mid(i, end - i);
            const QString after = where.mid(end).trimmed();
            if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 && depth == 0) {
                if (endTerm())
                    return true;
            } else if (after.startsWith(u'(')) {
                other = true; // a function or a subquery
            } else if (!after.startsWith(u'.') && !kWords.contains(word, Qt::CaseInsensitive)) {
                name(word);
            }
            i = end;
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            ++i;
        }
    }
    return endTerm();
}

// A term ordering by a keyed column in German order, as its keyed column and direction.
std::optional<KeyTerm> keyedTerm(const QString& term) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:"?Buch"?\.)?("?)(\w+)\1\s+COLLATE\s+DEUTSCH(\s+(?:ASC|DESC))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(term);
    if (!m.hasMatch())
        return std::nullopt;
    for (const QString& c : sortKeyedColumns())
        if (c.compare(m.captured(2), Qt::CaseInsensitive) == 0)
            return KeyTerm{c,
                           m.captured(3).trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0};
    return std::nullopt;
}

QString keyOrderTerm(const KeyTerm& t, bool qualified) {
    return (qualified ? QStringLiteral("\"BuchSchluessel\".") : QString()) +
           quotedIdentifier(sortKeyColumn(t.column)) + (t.descending ? QStringLiteral(" DESC") : QString());
}

// The list of an ORDER BY that begins at `at`.
QString orderList(const QString& rest, int at) {
    static const QRegularExpression orderBy(QStringLiteral(R"(^order\s+by\s*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return rest.mid(at).remove(orderBy);
}

// "FROM Buch" and nothing else: the whole table.
bool isWholeBuch(const QString& from) {
    static const QRegularExpression wholeBuch(QStringLiteral(R"(^\s*from\s+"?buch"?\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    return wholeBuch.match(from).hasMatch();
}

const QString kKeyJoin = QStringLiteral(
    "FROM \"BuchSchluessel\" CROSS JOIN \"Buch\" ON \"Buch\".rowid = \"BuchSchluessel\".\"BuchZeile\"");

} // namespace

QString keyedKeyQuery(const QString& rest) {
    const int at = orderByAt(rest);
    if (at < 0)
        return rest;
    const QString head = rest.left(at);
    const QString list = orderList(rest, at);
    if (list.contains(u'(') || list.contains(u'\''))
        return rest;
    // A filtered query keeps the collation: its matches sort faster by their text, which lies
    // at the front of the row, than through a key looked up for each. Rows it holds equal come in
    // the order the record set gives them (see keyedFilter).
    static const QRegularExpression where(QStringLiteral(R"(\bwhere\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (where.match(head).hasMatch()) {
        KeyedFilter f;
        return keyedFilter(rest, &f) ? head.trimmed() + QStringLiteral(" ORDER BY ") + list.trimmed() +
                                           QStringLiteral(", \"Buch\".rowid") +
                                           (f.descending.first() ? QStringLiteral(" DESC") : QString())
                                     : rest;
    }
    if (!isWholeBuch(head))
        return rest;
    // The whole table walks the key index and finds each book by its rowid.
    QStringList terms;
    bool keyed = false;
    for (const QString& t : list.split(u',')) {
        const std::optional<KeyTerm> k = keyedTerm(t);
        keyed = keyed || k;
        terms << (k ? keyOrderTerm(*k, true) : t.trimmed());
    }
    return keyed ? kKeyJoin + QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", ")) : rest;
}

std::optional<QList<KeyTerm>> keyTermsOf(const QString& keyed) {
    if (!keyed.startsWith(kKeyJoin + QStringLiteral(" ORDER BY ")))
        return std::nullopt;
    QList<KeyTerm> out;
    for (const QString& t : keyed.mid(kKeyJoin.size() + 10).split(QStringLiteral(", "))) {
        KeyTerm term;
        for (const QString& c : sortKeyedColumns())
            for (bool descending : {false, true})
                if (t == keyOrderTerm({c, descending}, true))
                    term = {c, descending};
        out << term;
    }
    return out;
}

QString keyRowidsInOrder(const QList<KeyTerm>& terms) {
    QStringList order;
    for (const KeyTerm& t : terms) {
        if (t.column.isEmpty())
            return {};
        order << keyOrderTerm(t, false);
    }
    return order.isEmpty() ? QString()
                           : QStringLiteral("SELECT \"BuchZeile\" FROM \"BuchSchluessel\" ORDER BY ") +
                                 order.join(QStringLiteral(", "));
}

QString keyedRowids(const QString& rest) {
    // Its narrowest index is narrower than any of Buch's.
    if (orderByAt(rest) < 0)
        return isWholeBuch(rest) ? QStringLiteral("SELECT \"BuchZeile\" FROM \"BuchSchluessel\"") : QString();
    const auto terms = keyTermsOf(keyedKeyQuery(rest));
    return terms ? keyRowidsInOrder(*terms) : QString();
}

bool keyedFilter(const QString& rest, KeyedFilter* out) {
    const int at = orderByAt(rest);
    if (at < 0)
        return false;
    const QString head = rest.left(at).trimmed();
    static const QRegularExpression shape(QStringLiteral(R"(^from\s+"?buch"?\s+where\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression other(QStringLiteral(R"(\b(group|having|limit|offset|window)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!shape.match(head).hasMatch() || other.match(head).hasMatch())
        return false;
    const QString list = orderList(rest, at);
    if (list.contains(u'(') || list.contains(u'\''))
        return false;
    KeyedFilter f;
    QStringList keyed;
    for (const QString& t : list.split(u',')) {
        const std::optional<KeyTerm> term = keyedTerm(t);
        if (!term)
            return false;
        f.columns << term->column;
        f.descending << term->descending;
        keyed << keyOrderTerm(*term, false);
    }
    f.filter = head;
    static const QRegularExpression where(QStringLiteral(R"(\bwhere\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (testsColumnAlone(head.mid(where.match(head).capturedEnd()), f.columns.first()))
        f.readOrder = QStringLiteral(" ORDER BY ") + quotedIdentifier(f.columns.first());
    // Rows equal in every term by their rowid, the way the first term goes.
    f.walk = QStringLiteral("SELECT \"BuchZeile\" FROM \"BuchSchluessel\" ORDER BY ") +
             keyed.join(QStringLiteral(", ")) + QStringLiteral(", \"BuchZeile\"") +
             (f.descending.first() ? QStringLiteral(" DESC") : QString());
    *out = f;
    return true;
}

namespace {

// The steps of the engine's plan for a statement; none where it refuses the statement.
QStringList planSteps(Database& db, const QString& sql) {
    // Only a question about speed: a statement the engine refuses leaves no error behind.
    const bool hadError = db.lastError().isError();
    Query plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {}, true);
    if (!plan.isValid()) {
        if (!hadError)
            db.clearError();
        return {};
    }
    QStringList steps;
    while (plan.next())
        steps << plan.text(3);
    return steps;
}

} // namespace

bool readsInIndexOrder(Database& db, const QString& sql) {
    bool index = false;
    for (const QString& step : planSteps(db, sql)) {
        if (step.contains(QLatin1String("TEMP B-TREE")))
            return false;
        index = index || step.contains(QLatin1String("INDEX"));
    }
    return index;
}

bool readsWholeTable(Database& db, const QString& sql, const QString& table) {
    const QStringList steps = planSteps(db, sql);
    return steps.size() == 1 &&
           steps.first().compare(QStringLiteral("SCAN ") + table, Qt::CaseInsensitive) == 0;
}

} // namespace data
