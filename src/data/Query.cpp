// Query: one prepared statement of a Database, stepped row by row.
#include "data/Database.h"

#include "data/JetSql.h"

#include <sqlite3.h>

namespace data {

// A failure leaves m_stmt null and its reason in the Database; the methods below then behave as
// for a query without rows. Only a statement that passed both checks is entered in m_queries and
// gets its values.
Query::Query(Database& db, const QString& sql, const QVariantList& params, bool raw)
    : m_db(db) {
    if (!db.handle()) {
        db.setError(jetError(3420));
        return;
    }
    const QString text = raw ? sql : translateJetSql(sql);
    const QByteArray utf8 = text.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        db.setErrorFromEngine(rc, text);
        m_stmt = nullptr;
        return;
    }
    // The engine compiles only the first statement and points tail at what follows: "select 1; "
    // passes, as nothing but a blank is left, while "select 1; select 2" is refused.
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        db.setError(jetError(3142));
        return;
    }
    m_db.m_queries.append(this);
    bind(params);
}

Query::~Query() {
    finalize();
}

void Query::finalize() {
    if (!m_stmt)
        return;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_done = true;
    m_db.m_queries.removeOne(this);
}

bool Query::bind(const QVariantList& params) {
    if (!m_stmt)
        return false;
    const int n = sqlite3_bind_parameter_count(m_stmt);
    // SQLite numbers parameters from 1. Surplus values are ignored, and a parameter without a
    // value keeps its earlier binding, Null at first.
    for (int i = 0; i < params.size() && i < n; ++i)
        bindValue(m_stmt, i + 1, params[i]);
    return true;
}

bool Query::reset() {
    m_done = false;
    m_failed = false;
    // Bound values survive the rewind. sqlite3_reset() repeats the error of the last step, so
    // false can follow a failed run.
    return m_stmt && sqlite3_reset(m_stmt) == SQLITE_OK;
}

bool Query::next() {
    if (!m_stmt || m_done)
        return false;
    const int rc = m_db.limitedStep(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Set at the end and on failure alike, because stepping a finished statement again would start
    // it over from the first row.
    m_done = true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db.setErrorFromEngine(rc, QString::fromUtf8(sqlite3_sql(m_stmt)));
    }
    return false;
}

int Query::columnCount() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QStringList Query::columnNames() const {
    QStringList out;
    for (int i = 0; i < columnCount(); ++i)
        out << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    return out;
}

int Query::columnIndex(const QString& name) const {
    for (int i = 0; i < columnCount(); ++i)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::value(int column) const {
    if (!m_stmt || column < 0 || column >= columnCount())
        return {};
    return columnValue(m_stmt, column);
}

QString Query::text(int column) const {
    if (!m_stmt || column < 0 || column >= columnCount() ||
        sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return {};
    // The text is fetched before its length: a number is converted to text by this call, and only
    // then is the byte count right.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

qint64 Query::int64(int column) const {
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

bool Query::isNull(int column) const {
    // No statement and a column out of range count as Null, matching the invalid QVariant that
    // value() gives for them.
    return !m_stmt || column < 0 || column >= columnCount() ||
           sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace data
