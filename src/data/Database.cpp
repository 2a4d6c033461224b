#include "data/Database.h"

#include "data/FaultVfs.h"
#include "data/JetSql.h"
#include "data/SortKeys.h"
#include "platform/DurableFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace data {

// implemented in JetSql.cpp
void* compileLikeForEngine(const QString& pattern);
void freeLikeForEngine(void* p);
bool matchLikeForEngine(void* compiled, const char* v, qsizetype n);
// implemented in EngineFunctions.cpp
void registerEngineFunctions(sqlite3* db);

namespace {

// Compiled patterns of one connection by their text. A statement comparing many columns with one
// pattern (the search over all columns) finds it at once; the engine's own per-call cache would be
// searched through all the statement's patterns on every call.
class LikePatterns {
public:
    ~LikePatterns() {
        for (Entry& e : m_entries)
            freeLikeForEngine(e.compiled);
    }
    void* find(const char* p, int n) {
        if (m_last < m_entries.size() && same(m_entries[m_last], p, n))
            return m_entries[m_last].compiled;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (same(m_entries[i], p, n)) {
                m_last = i;
                return m_entries[i].compiled;
            }
        if (m_entries.size() == kKept) { // the oldest makes room
            freeLikeForEngine(m_entries.front().compiled);
            m_entries.erase(m_entries.begin());
        }
        m_entries.push_back({QByteArray(p, n), compileLikeForEngine(QString::fromUtf8(p, n))});
        m_last = m_entries.size() - 1;
        return m_entries.back().compiled;
    }
    static void destroy(void* self) { delete static_cast<LikePatterns*>(self); }

private:
    struct Entry {
        QByteArray text;
        void* compiled;
    };
    static bool same(const Entry& e, const char* p, int n) {
        return e.text.size() == n && std::memcmp(e.text.constData(), p, size_t(n)) == 0;
    }
    static constexpr size_t kKept = 64;
    std::vector<Entry> m_entries;
    size_t m_last = 0;
};

// Registered for UTF-8, the catalogue's own encoding, so no row is converted to be matched.
void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // Null never matches: result Null
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    const auto* v = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const qsizetype n = sqlite3_value_bytes(argv[1]);
    void* compiled = static_cast<LikePatterns*>(sqlite3_user_data(ctx))->find(pattern, patternBytes);
    sqlite3_result_int(ctx, matchLikeForEngine(compiled, v, n) ? 1 : 0);
}

int germanCollation(void*, int lenA, const void* a, int lenB, const void* b) {
    return germanCompareUtf8(static_cast<const char*>(a), lenA, static_cast<const char*>(b), lenB);
}

QString fromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

QString tableOfStatement(const QString& sql) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*(?:alter|drop)\s+table\s+"?([^\s"(]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).captured(1);
}

// A new database file may hold personal data from its first byte on, so it starts owner-only (the
// engine would make it readable by everyone). False with errno set when it cannot be made.
bool createOwnerOnly(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString s = value.toString();
        return sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, column)));
    }
    default: { // read as stored (UTF-8): the engine's own conversion costs an allocation per value
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt, column)));
    }
    }
}

Database::Database() {
    detail::installFaultVfs();
}

Database::~Database() {
    close();
}

namespace {
int g_statementTimeLimitMs = 30000;
qint64 g_resultMemoryLimit = qint64(512) * 1024 * 1024;

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void Database::setStatementTimeLimit(int ms) {
    g_statementTimeLimitMs = ms;
}

int Database::statementTimeLimit() {
    return g_statementTimeLimitMs;
}

void Database::setResultMemoryLimit(qint64 bytes) {
    g_resultMemoryLimit = bytes;
}

qint64 Database::resultMemoryLimit() {
    return g_resultMemoryLimit;
}

namespace {
// A limited step runs; its clock starts at the engine's first progress call, so a step that
// returns a row at once (most of a long walk) never reads the clock.
constexpr qint64 kStepArmed = -1;
} // namespace

int Database::onEngineProgress(void* self) {
    auto* db = static_cast<Database*>(self);
    if (db->m_stepDeadline == kStepArmed) {
        db->m_stepDeadline = steadyMs() + g_statementTimeLimitMs;
        return 0;
    }
    return db->m_stepDeadline > 0 && steadyMs() > db->m_stepDeadline ? 1 : 0;
}

int Database::limitedStep(sqlite3_stmt* stmt) {
    // A step inside a step (an engine function reading the database) keeps the outer deadline.
    // Writing statements run to their end: a large update is slow, never endless, and stopping
    // it would only undo it.
    if (m_stepDeadline != 0 || g_statementTimeLimitMs <= 0 || !sqlite3_stmt_readonly(stmt))
        return sqlite3_step(stmt);
    m_stepDeadline = kStepArmed;
    const int rc = sqlite3_step(stmt);
    m_stepDeadline = 0;
    return rc;
}

void Database::setFailWritesAfterForTests(qint64 bytes) {
    detail::installFaultVfs();
    detail::setWriteBudget(bytes);
}

namespace {

constexpr int kHeadBytes = 32;

bool isSqliteHead(const QByteArray& head) {
    return head.startsWith(QByteArray("SQLite format 3\0", 16));
}

bool isJetHead(const QByteArray& head) {
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

QByteArray openFileHead(sqlite3* db) {
    QByteArray head(kHeadBytes, '\0');
    return detail::readOpenFileHead(db, head.data(), kHeadBytes) ? head : QByteArray();
}

// A file's first bytes read through the engine's file layer: where a connection of this process
// has the file open, closing a descriptor of our own would drop its locks, while the engine keeps
// its descriptor until they end. Only a regular file is opened (a FIFO would block the open).
QByteArray fileHead(const QString& path) {
    detail::installFaultVfs();
    if (!QFileInfo(path).isFile())
        return {};
    sqlite3* db = nullptr;
    QByteArray head;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK)
        head = openFileHead(db);
    sqlite3_close_v2(db);
    return head;
}

} // namespace

bool Database::isSqliteFile(const QString& path) {
    return isSqliteHead(fileHead(path));
}

bool Database::isJetFile(const QString& path) {
    return isJetHead(fileHead(path));
}

DbError Database::translateEngineError(int rc, const QString& context) const {
    const QString msg = m_db ? fromUtf8(sqlite3_errmsg(m_db)) : fromUtf8(sqlite3_errstr(rc));
    const QString name = QFileInfo(m_path).fileName();
    static const QRegularExpression dupColumn(QStringLiteral("duplicate column name: (.+)$"));
    static const QRegularExpression noTable(QStringLiteral("no such table: (?:main\\.)?(.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("no such column: (.+)$"));
    const int primary = rc & 0xff;
    if (auto m = dupColumn.match(msg); m.hasMatch())
        return jetError(JetError::ColumnExists, m.captured(1), tableOfStatement(context));
    if (auto m = noTable.match(msg); m.hasMatch()) {
        if (context.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
            return jetError(JetError::QueryInput, m.captured(1));
        return jetError(JetError::TableMissing, m.captured(1));
    }
    if (auto m = noColumn.match(msg); m.hasMatch())
        return jetError(JetError::UnknownField, m.captured(1));
    switch (primary) {
    case SQLITE_ERROR:
        if (msg.contains(QStringLiteral("syntax error")) ||
            msg.contains(QStringLiteral("incomplete input")) ||
            msg.contains(QStringLiteral("unrecognized token")))
            return jetError(JetError::SyntaxError, msg);
        break;
    case SQLITE_READONLY:
        return jetError(JetError::ReadOnly);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return jetError(JetError::InUse, name);
    case SQLITE_FULL:
        return jetError(JetError::NoSpace);
    case SQLITE_IOERR:
        if (m_db && sqlite3_system_errno(m_db) == ENOSPC)
            return jetError(JetError::NoSpace);
        return jetError(3043);
    case SQLITE_NOTADB:
        return jetError(JetError::NotDatabase, name);
    case SQLITE_CORRUPT:
        return jetError(JetError::Corrupt, name);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return jetError(JetError::CannotOpen, name);
    case SQLITE_TOOBIG:
        return {JetError::Generic, QStringLiteral("Der Wert ist zu groß für ein Feld.")};
    case SQLITE_CONSTRAINT:
        return jetError(3022, msg);
    case SQLITE_INTERRUPT:
        return jetError(JetError::Timeout);
    default:
        break;
    }
    return {JetError::Generic, QStringLiteral("Datenbankfehler: %1").arg(msg)};
}

void Database::setErrorFromEngine(int rc, const QString& context) {
    m_error = translateEngineError(rc, context);
}

bool Database::open(const QString& path, Mode mode) {
    close();
    m_error = {};
    m_path = path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (mode == Mode::Create) {
        if (info.exists()) {
            setError(jetError(3204, name));
            return false;
        }
        if (!createOwnerOnly(path)) {
            setError(jetError(errno == ENOSPC ? JetError::NoSpace : JetError::CannotOpen, name));
            return false;
        }
    } else {
        if (!info.exists() || !info.isFile()) {
            setError(jetError(JetError::FileNotFound, path));
            return false;
        }
        if (!info.isReadable()) {
            setError(jetError(JetError::CannotOpen, name));
            return false;
        }
    }
    // A file without its owner's write bit was made read-only on purpose, which counts also for a
    // user whom permissions do not bind.
    const bool markedReadOnly = !(info.permissions() & QFileDevice::WriteOwner);
    m_readOnly = mode == Mode::ReadOnly ||
                 (mode == Mode::ReadWrite && (!info.isWritable() || markedReadOnly)) ||
                 (mode == Mode::ReadWrite && !QFileInfo(info.absolutePath()).isWritable());
    int flags = SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    else
        flags |= m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const QByteArray file = QFile::encodeName(path);
    // A program that replaces the file (a compaction renames its copy over it) holds it locked until
    // then; an open that waited for the lock would read, and later write, the file that was replaced,
    // and every edit would be lost with it. The new file is opened instead.
    for (int attempt = 1;; ++attempt) {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
        m_db = db;
        if (rc != SQLITE_OK) {
            setErrorFromEngine(rc);
            close();
            if (mode == Mode::Create)
                QFile::remove(path);
            m_path = path;
            return false;
        }
        sqlite3_extended_result_codes(m_db, 1);
        // The kind of file by its first bytes, read through the connection (see fileHead()). An
        // empty file would otherwise open as an empty database.
        if (mode != Mode::Create) {
            const QByteArray head = openFileHead(m_db);
            if (!isSqliteHead(head)) {
                const DbError e = jetError(isJetHead(head)  ? JetError::OldFormat
                                           : head.isEmpty() ? JetError::CannotOpen
                                                            : JetError::NotDatabase,
                                           name);
                close();
                m_error = e;
                m_path = path;
                return false;
            }
        }
        if (!applyPragmasAndFunctions()) {
            const DbError e = m_error;
            close();
            if (mode == Mode::Create)
                QFile::remove(path);
            m_error = e;
            m_path = path;
            return false;
        }
        int moved = 0;
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
            return true;
        close();
        if (attempt == 3) {
            m_error = jetError(JetError::InUse, name);
            return false;
        }
    }
}

bool Database::applyPragmasAndFunctions() {
    sqlite3_busy_timeout(m_db, 250);
    sqlite3_progress_handler(m_db, 10000, &Database::onEngineProgress, this);
    sqlite3_create_function_v2(m_db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new LikePatterns,
                               likeFunction, nullptr, nullptr, &LikePatterns::destroy);
    sqlite3_create_collation_v2(m_db, kGermanCollation, SQLITE_UTF8, nullptr, germanCollation, nullptr);
    registerEngineFunctions(m_db);
    registerSortKeyFunction(m_db);
    m_sortKeyState = -1;
    // Reading the schema tells a damaged or foreign file apart before any window uses it.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) {
        setErrorFromEngine(rc);
        return false;
    }
    if (!m_readOnly) {
        // One file, no -wal beside it: copies and compaction see the whole database.
        sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    return true;
}

int Database::addOpenReader(std::function<void()> finish) {
    const int id = m_nextReaderId++;
    m_openReaders.append({id, std::move(finish)});
    return id;
}

void Database::removeOpenReader(int id) {
    m_openReaders.removeIf([id](const auto& r) { return r.first == id; });
}

void Database::finishOpenReaders() {
    const auto readers = m_openReaders; // a reader may remove itself while finishing
    for (const auto& r : readers)
        r.second();
}

void Database::close() {
    if (m_db) {
        finishOpenReaders();
        // Queries still alive end their own statements, so none is ended twice.
        const auto queries = m_queries;
        for (Query* q : queries)
            q->finalize();
        sqlite3_stmt* st = nullptr;
        while ((st = sqlite3_next_stmt(m_db, nullptr)) != nullptr)
            sqlite3_finalize(st);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_sortKeyState = -1;
}

bool Database::execute(const QString& sql, const QVariantList& params, int* rowsAffected) {
    if (rowsAffected)
        *rowsAffected = 0;
    if (!m_db) {
        setError(jetError(3420));
        return false;
    }
    m_error = {};
    const QString translated = translateJetSql(sql);
    const QByteArray utf8 = translated.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        setErrorFromEngine(rc, translated);
        return false;
    }
    if (!st) {
        setError(jetError(3129));
        return false;
    }
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(st);
        setError(jetError(3142));
        return false;
    }
    for (int i = 0; i < params.size() && i < sqlite3_bind_parameter_count(st); ++i)
        bindValue(st, i + 1, params[i]);
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    while ((rc = limitedStep(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        setErrorFromEngine(rc, translated);
        sqlite3_finalize(st);
        return false;
    }
    // A changed schema may have dropped or added the sort keys.
    static const QRegularExpression ddl(QStringLiteral(R"(^\s*(create|drop|alter|pragma)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(translated).hasMatch())
        m_sortKeyState = -1;
    // The engine keeps the count of the last INSERT/UPDATE/DELETE across other statements.
    if (rowsAffected)
        *rowsAffected = sqlite3_total_changes64(m_db) == changesBefore ? 0 : sqlite3_changes(m_db);
    sqlite3_finalize(st);
    return true;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Query q(*this, sql, params);
    if (!q.isValid() || !q.next())
        return {};
    return q.value(0);
}

bool Database::beginTransaction() {
    return execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool Database::commit() {
    if (execute(QStringLiteral("COMMIT")))
        return true;
    const DbError e = m_error;
    if (inTransaction())
        execute(QStringLiteral("ROLLBACK"));
    m_error = e;
    return false;
}

bool Database::rollback() {
    if (!inTransaction())
        return true;
    const DbError e = m_error;
    const bool ok = execute(QStringLiteral("ROLLBACK"));
    if (ok)
        m_error = e;
    return ok;
}

bool Database::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

QPair<qint64, qint64> Database::changeStamp() {
    if (!m_db)
        return {-1, -1};
    // The file's version counts what other connections commit, the total what this one writes.
    sqlite3_stmt* st = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return {version, version < 0 ? -1 : qint64(sqlite3_total_changes64(m_db))};
}

// Names in brackets: the dialect translation turns them into quoted identifiers.
QString quotedIdentifier(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

static QString quotedName(const QString& n) {
    return u'[' + n + u']';
}

qint64 Database::insertRow(const QString& table, const QVariantMap& values) {
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << quotedName(it.key());
        marks << QStringLiteral("?");
        params << it.value();
    }
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quotedName(table), names.join(u','), marks.join(u','));
    if (!execute(sql, params))
        return -1;
    return sqlite3_last_insert_rowid(m_db);
}

bool Database::updateRow(const QString& table, qint64 rowid, const QVariantMap& values) {
    if (values.isEmpty())
        return true;
    QStringList sets;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        sets << quotedName(it.key()) + QStringLiteral("=?");
        params << it.value();
    }
    params << rowid;
    int n = 0;
    if (!execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quotedName(table), sets.join(u',')),
                 params, &n))
        return false;
    if (n == 0) {
        setError(jetError(JetError::NoCurrentRecord));
        return false;
    }
    return true;
}

bool Database::deleteRows(const QString& table, const QList<qint64>& rowids) {
    const bool own = !inTransaction();
    if (own && !beginTransaction())
        return false;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quotedName(table));
    for (qint64 id : rowids) {
        if (!execute(sql, {id})) {
            if (own)
                rollback();
            return false;
        }
    }
    return own ? commit() : true;
}

QStringList Database::tables() {
    QStringList out;
    Query q(*this,
            // not LIKE: on our connections it takes the old engine's wildcards
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND substr(name, 1, 7) <> "
                           "'sqlite_' ORDER BY name"),
            {}, true);
    // The sort keys' table is the data layer's, not the user's.
    while (q.next())
        if (q.text(0).compare(sortKeyTable(), Qt::CaseInsensitive) != 0)
            out << q.text(0);
    return out;
}

QStringList Database::columns(const QString& table) {
    QStringList out;
    const bool catalogue = table.compare(QStringLiteral("Buch"), Qt::CaseInsensitive) == 0;
    Query q(*this, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, true);
    while (q.next())
        if (!catalogue || !isSortKeyColumn(q.text(0))) // the data layer's own, not the user's
            out << q.text(0);
    return out;
}

bool Database::compactTo(const QString& targetPath) {
    if (!m_db) {
        setError(jetError(3420));
        return false;
    }
    if (QFileInfo::exists(targetPath)) {
        setError(jetError(3204, targetPath));
        return false;
    }
    // The engine fills an empty file as well; made here, it is owner-only from the start.
    if (!createOwnerOnly(targetPath)) {
        setError(jetError(errno == ENOSPC ? JetError::NoSpace : JetError::CannotOpen, targetPath));
        return false;
    }
    finishOpenReaders();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        bindValue(st, 1, targetPath);
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) {
        setErrorFromEngine(rc, QStringLiteral("VACUUM"));
        sqlite3_finalize(st);
        QFile::remove(targetPath);
        QFile::remove(targetPath + QStringLiteral("-journal"));
        return false;
    }
    sqlite3_finalize(st);
    // The engine leaves the compacted file unsynced; it is about to replace the original.
    if (!platform::syncFile(targetPath)) {
        const int err = errno;
        QFile::remove(targetPath);
        if (err == ENOSPC)
            setError(jetError(JetError::NoSpace));
        else
            setError(jetError(3043));
        return false;
    }
    platform::syncFolderOf(targetPath);
    return true;
}

bool Database::copyTo(const QString& targetPath) {
    if (!m_db) {
        setError(jetError(3420));
        return false;
    }
    const QString part = targetPath + QStringLiteral(".teil");
    QFile::remove(part);
    sqlite3* target = nullptr;
    int rc = createOwnerOnly(part) ? sqlite3_open_v2(QFile::encodeName(part).constData(), &target,
                                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                                   : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(target, "main", m_db, "main");
        if (!b) {
            rc = sqlite3_errcode(target);
        } else {
            rc = sqlite3_backup_step(b, -1);
            const int fin = sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = fin;
        }
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        const bool full = primary == SQLITE_FULL ||
                          (primary == SQLITE_IOERR && target && sqlite3_system_errno(target) == ENOSPC);
        sqlite3_close_v2(target);
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        if (full)
            setError(jetError(JetError::NoSpace));
        else
            setError(jetError(JetError::CannotOpen, targetPath));
        return false;
    }
    sqlite3_close_v2(target);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        QFile::remove(part);
        setError(jetError(JetError::CannotOpen, targetPath));
        return false;
    }
    platform::syncFolderOf(targetPath);
    return true;
}

} // namespace data
