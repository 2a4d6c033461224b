// Database: one SQLite file opened with the earlier engine's semantics.
//
//   data::Database db;
//   if (!db.open(path)) showError(db.lastError().text());      // "3024 Datei ... nicht gefunden."
//   db.execute("ALTER TABLE Buch ADD COLUMN Rubrik Text");       // Jet dialect is translated
//   data::Query q(db, "select * from Buch where Autor like ?", {"M*"});
//   while (q.next()) use(q.value("Titel"));
//
// Every connection registers Jet LIKE (*, ?, #, [list], [!list], case-insensitive, umlauts),
// the German collation "DEUTSCH" (ORDER BY on text uses it after translation) and the engine
// functions the statements use. Errors carry the Jet numbers ("<number> <description>").
#pragma once

#include "data/JetErrors.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace data {

class Query;

class Database {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing SQLite file (Create: makes a new empty one, failing if it exists).
    // A Jet file is refused with OldFormat; it must be imported (JetImport.h) first.
    bool open(const QString& path, Mode mode = Mode::ReadWrite);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }

    const DbError& lastError() const { return m_error; }
    void clearError() { m_error = {}; }

    // Runs one statement (Jet dialect translated), values bound in order to '?' or by ":name".
    // Returns false with lastError() set; nothing partial remains (own transaction when none is open).
    bool execute(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
    // First column of the first row, or an invalid QVariant (check lastError()).
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    // What has been written to the file so far, by any connection: two equal stamps mean that
    // rows read between them are the file's rows at either time. {-1, -1} when it cannot say.
    QPair<qint64, qint64> changeStamp();

    // Plain row helpers: column names come from the fixed column lists only.
    qint64 insertRow(const QString& table, const QVariantMap& values);
    bool updateRow(const QString& table, qint64 rowid, const QVariantMap& values);
    // Deletes every given row in one transaction (all or none).
    bool deleteRows(const QString& table, const QList<qint64>& rowids);

    QStringList tables();
    QStringList columns(const QString& table); // Buch's sort keys (SortKeys.h) left out
    bool hasTable(const QString& table) { return tables().contains(table, Qt::CaseInsensitive); }
    bool hasColumn(const QString& table, const QString& column) {
        return columns(table).contains(column, Qt::CaseInsensitive);
    }

    // Compacts into a new file (VACUUM INTO); the target must not exist. On failure the target
    // is removed and this database stays open and whole.
    bool compactTo(const QString& targetPath);
    // Complete consistent copy of the open database (online backup); no -wal/-journal left
    // beside the target; on failure the target is absent.
    bool copyTo(const QString& targetPath);

    sqlite3* handle() const { return m_db; }

    // A reader that keeps a statement open between calls (a recordset's key set) registers how
    // to finish it; compaction and close need the connection without running statements.
    int addOpenReader(std::function<void()> finish);
    void removeOpenReader(int id);
    void finishOpenReaders();

    // What the sort keys of this connection's file were found to be (SortKeys.cpp), -1 unknown.
    int sortKeyStateCache() const { return m_sortKeyState; }
    void setSortKeyStateCache(int state) { m_sortKeyState = state; }
    // The file's data_version at which its key table was last seen to hold a row per book, -1 none.
    qint64 sortKeyCountsSeenAt() const { return m_sortKeyCountsSeenAt; }
    void setSortKeyCountsSeenAt(qint64 version) { m_sortKeyCountsSeenAt = version; }

    // Sets lastError from the engine's current state (used by Query and Recordset).
    void setErrorFromEngine(int rc, const QString& context = {});
    void setError(const DbError& error) { m_error = error; }

    // A step of a reading statement running longer than this is interrupted with error Timeout, so
    // a view that calls itself cannot hang a window. Program-wide; 0 = no limit. Writing
    // statements, compaction and import are not limited.
    static void setStatementTimeLimit(int ms);
    static int statementTimeLimit();
    // A record source read whole (DISTINCT, joins) stops with error TooLarge when its rows would
    // hold more than this many bytes. Program-wide; 0 = no limit.
    static void setResultMemoryLimit(qint64 bytes);
    static qint64 resultMemoryLimit();

    // File kinds by their first bytes.
    static bool isSqliteFile(const QString& path);
    static bool isJetFile(const QString& path);

    // Fault seam for tests: after this many more bytes written to any database file, every
    // write fails as on a full disk.
    static void setFailWritesAfterForTests(qint64 bytes); // -1 = off

private:
    bool applyPragmasAndFunctions();
    static int onEngineProgress(void* self);
    // Runs one step of a statement under the time limit.
    int limitedStep(sqlite3_stmt* stmt);
    DbError translateEngineError(int rc, const QString& context) const;

    friend class Query;
    sqlite3* m_db = nullptr;
    QList<Query*> m_queries; // statements of live Query objects, ended by close()
    QList<QPair<int, std::function<void()>>> m_openReaders;
    int m_nextReaderId = 1;
    QString m_path;
    bool m_readOnly = false;
    int m_sortKeyState = -1;
    qint64 m_sortKeyCountsSeenAt = -1;
    DbError m_error;
    qint64 m_stepDeadline = 0; // on the steady clock in ms; 0 while no limited step runs, -1 not yet timed
};

// One prepared statement. Text is translated from the Jet dialect unless raw.
class Query {
public:
    Query(Database& db, const QString& sql, const QVariantList& params = {}, bool raw = false);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    bool next();                             // false at the end or on error (then db.lastError() is set)
    bool failed() const { return m_failed; } // preparing or a step failed
    int columnCount() const;
    QStringList columnNames() const;
    int columnIndex(const QString& name) const; // case-insensitive, -1 when missing
    QVariant value(int column) const;           // Null -> invalid QVariant; text QString; blob QByteArray
    QVariant value(const QString& name) const { return value(columnIndex(name)); }
    QString text(int column) const; // Null -> ""
    qint64 int64(int column) const;
    bool isNull(int column) const;
    bool reset();
    bool bind(const QVariantList& params);
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    friend class Database;
    void finalize(); // ends the statement; the Query then reads no rows

    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
    bool m_failed = false;
};

// Binds one QVariant to a statement parameter (1-based).
int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
QVariant columnValue(sqlite3_stmt* stmt, int column);
// A table or column name as the engine's SQL names it, in double quotes.
QString quotedIdentifier(const QString& name);

} // namespace data
