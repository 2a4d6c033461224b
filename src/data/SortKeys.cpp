#include "data/SortKeys.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/SortKeyWriter.h"

#include <QRegularExpression>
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

// Triggers in plain SQL, so any program may write the catalogue: a row inserted, or changed in
// Autor or Titel, or given keys by anyone but this program, loses its keys, and the program makes
// them again before it sorts by them (its own key writes run with triggers off).
const QString kInsertTrigger = QStringLiteral("BuchSchluesselNeu");
const QString kUpdateTrigger = QStringLiteral("BuchSchluesselGeaendert");
// Triggers of earlier releases that called the program's function: a writer defining a function of
// that name could have made their keys, so a catalogue with them is keyed anew.
const QStringList kFormerTriggers{QStringLiteral("BuchSortNeu"), QStringLiteral("BuchSortGeaendert")};
const QString kOrderIndex = QStringLiteral("BuchSortierung");
const QString kTitleIndex = QStringLiteral("BuchSortTitel");
const QString kMissingIndex = QStringLiteral("BuchSortFehlt");
const QString kMissing = QStringLiteral("(\"SortAutor\" IS NULL AND \"Autor\" IS NOT NULL) OR "
                                        "(\"SortTitel\" IS NULL AND \"Titel\" IS NOT NULL)");

enum State { Unknown = -1, Absent = 0, Stale = 1, Ready = 2 };

// Every column of Buch, its sort keys included.
QStringList allColumns(Database& db) {
    QStringList out;
    Query q(db, QStringLiteral("SELECT name FROM pragma_table_info('Buch')"), {}, true);
    while (q.next())
        out << q.text(0);
    return out;
}

QString nameList(const QStringList& names) {
    return u'\'' + names.join(QStringLiteral("', '")) + u'\'';
}

State readState(Database& db) {
    if (!db.isOpen() || !collator())
        return Absent;
    const QStringList cols = allColumns(db);
    for (const QString& c : sortKeyedColumns())
        if (!cols.contains(c, Qt::CaseInsensitive))
            return Absent;
    for (const QString& c : sortKeyedColumns())
        if (!cols.contains(sortKeyColumn(c), Qt::CaseInsensitive))
            return Absent;
    const QStringList ours{kInsertTrigger, kUpdateTrigger, kOrderIndex, kTitleIndex, kMissingIndex};
    Query objects(
        db,
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'Buch' AND name IN (%1)")
            .arg(nameList(ours)),
        {}, true);
    if (!objects.next() || objects.int64(0) != ours.size())
        return Stale;
    Query former(db,
                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)")
                     .arg(nameList(kFormerTriggers)),
                 {}, true);
    if (!former.next() || former.int64(0) != 0)
        return Stale;
    Query version(db, QStringLiteral("PRAGMA user_version"), {}, true);
    if (!version.next() || int(version.int64(0)) != collatorVersion())
        return Stale;
    return Ready;
}

State cachedState(Database& db) {
    if (db.sortKeyStateCache() == Unknown)
        db.setSortKeyStateCache(readState(db));
    return State(db.sortKeyStateCache());
}

bool run(Database& db, const QString& sql, const QVariantList& params = {}) {
    Query q(db, sql, params, true);
    if (!q.isValid())
        return false;
    q.next();
    return !db.lastError().isError();
}

// Rows whose keys are missing, found through the partial index (none missing: one page read).
qint64 missingKeys(Database& db, qint64 limit) {
    Query q(db,
            QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"Buch\" INDEXED BY %1 WHERE %2 LIMIT %3)")
                .arg(quotedIdentifier(kMissingIndex), kMissing)
                .arg(limit),
            {}, true);
    return q.next() ? q.int64(0) : -1;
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

// Keying rewrites every row it keys: while it runs, a page cache of some tens of megabytes spares
// the engine a sync of its journal each time a few megabytes of changed pages must go to the file,
// and lets it sort the new indexes in memory.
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
                    QStringLiteral("SELECT rowid FROM \"Buch\" INDEXED BY %1 WHERE %2")
                        .arg(quotedIdentifier(kMissingIndex), kMissing),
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
            return QStringLiteral("Sort") + c;
    return {};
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
    return cachedState(db) != Ready || missingKeys(db, 1) != 0;
}

bool ensureSortKeys(Database& db, const SortKeyProgress& progress) {
    if (!sortKeysMissing(db))
        return true;
    if (cachedState(db) == Ready) {
        const bool ok = makeMissingKeys(db, progress);
        if (progress && ok)
            progress(1, 1);
        return ok;
    }
    const RoomyCache cache(db);
    const bool ok = inTransaction(db, [&] {
        bool ok = true;
        const QStringList cols = allColumns(db);
        for (const QString& c : sortKeyedColumns()) {
            if (ok && !cols.contains(sortKeyColumn(c), Qt::CaseInsensitive))
                ok = run(db, QStringLiteral("ALTER TABLE \"Buch\" ADD COLUMN %1 BLOB")
                                 .arg(quotedIdentifier(sortKeyColumn(c))));
        }
        for (const QString& t : kFormerTriggers + QStringList{kInsertTrigger, kUpdateTrigger})
            ok = ok && run(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quotedIdentifier(t)));
        // Every key anew: those of another collation version or of a former trigger are not trusted.
        ok = ok && withoutTriggers(db, [&] {
                 Query count(db, QStringLiteral("SELECT count(*) FROM \"Buch\""), {}, true);
                 return count.next() && writeSortKeys(db, nullptr, count.int64(0), progress);
             });
        const QString cleared =
            QStringLiteral("BEGIN UPDATE \"Buch\" SET \"SortAutor\" = NULL, \"SortTitel\" = "
                           "NULL WHERE rowid = new.rowid; END");
        const QString given =
            QStringLiteral("WHEN new.\"SortAutor\" IS NOT NULL OR new.\"SortTitel\" IS NOT NULL");
        return ok &&
               run(db, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON \"Buch\" %2 %3")
                           .arg(quotedIdentifier(kInsertTrigger), given, cleared)) &&
               run(db,
                   QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF \"Autor\", \"Titel\", \"SortAutor\", "
                                  "\"SortTitel\" ON \"Buch\" %2 %3")
                       .arg(quotedIdentifier(kUpdateTrigger), given, cleared)) &&
               run(db,
                   QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"Buch\" (\"SortAutor\", \"SortTitel\")")
                       .arg(quotedIdentifier(kOrderIndex))) &&
               run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"Buch\" (\"SortTitel\")")
                           .arg(quotedIdentifier(kTitleIndex))) &&
               run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"Buch\" (\"SortAutor\") WHERE %2")
                           .arg(quotedIdentifier(kMissingIndex), kMissing)) &&
               run(db, QStringLiteral("PRAGMA user_version = %1").arg(collatorVersion()));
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

QString keyedTerm(const QString& term) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:"?Buch"?\.)?("?)(\w+)\1\s+COLLATE\s+DEUTSCH(\s+(?:ASC|DESC))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(term);
    if (!m.hasMatch())
        return term;
    const QString key = sortKeyColumn(m.captured(2));
    return key.isEmpty() ? term.trimmed() : quotedIdentifier(key) + m.captured(3);
}

} // namespace

QString keyedKeyQuery(const QString& rest) {
    const int at = orderByAt(rest);
    const QString head = at < 0 ? rest : rest.left(at);
    QString order;
    if (at >= 0) {
        static const QRegularExpression orderBy(QStringLiteral(R"(^order\s+by\s*)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QString list = rest.mid(at).remove(orderBy);
        if (list.contains(u'(') || list.contains(u'\''))
            return rest;
        // A filtered query keeps the collation: its matches sort faster by their text, which lies
        // at the front of the row, than by keys stored behind the row's cover and panes. Rows it
        // holds equal come in the order the record set gives them (see keyedFilter).
        static const QRegularExpression where(QStringLiteral(R"(\bwhere\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (where.match(head).hasMatch()) {
            KeyedFilter f;
            return keyedFilter(rest, &f) ? head.trimmed() + QStringLiteral(" ORDER BY ") + list.trimmed() +
                                               f.walk.mid(f.walk.lastIndexOf(u','))
                                         : rest;
        }
        QStringList terms;
        for (const QString& t : list.split(u','))
            terms << keyedTerm(t);
        order = QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    return order.isEmpty() ? head : head.trimmed() + u' ' + order;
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
    static const QRegularExpression orderBy(QStringLiteral(R"(^order\s+by\s*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString list = rest.mid(at).remove(orderBy);
    if (list.contains(u'(') || list.contains(u'\''))
        return false;
    KeyedFilter f;
    QStringList keyed;
    for (const QString& t : list.split(u',')) {
        const QString term = keyedTerm(t);
        const QString key = term.section(u'"', 1, 1);
        if (!term.startsWith(u'"') || !isSortKeyColumn(key))
            return false;
        f.columns << key.mid(4); // "SortAutor" -> "Autor"
        f.descending << term.trimmed().endsWith(QStringLiteral("DESC"), Qt::CaseInsensitive);
        keyed << term;
    }
    f.filter = head;
    static const QRegularExpression where(QStringLiteral(R"(\bwhere\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (testsColumnAlone(head.mid(where.match(head).capturedEnd()), f.columns.first()))
        f.readOrder = QStringLiteral(" ORDER BY ") + quotedIdentifier(f.columns.first());
    // Rows equal in every term by their rowid, the way the first term goes.
    f.walk = QStringLiteral("FROM \"Buch\" ORDER BY ") + keyed.join(QStringLiteral(", ")) +
             QStringLiteral(", \"Buch\".rowid") +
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
