#include "data/JetImport.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cmath>
#include <cstring>
#include <memory>
#include <sqlite3.h>

extern "C" {
#include <mdbtools.h>
}

namespace data {

namespace {

// Text conversions allocate this much per value, so it stays small and grows only for a long memo.
constexpr size_t kBindSize = 16384;
constexpr size_t kOleBufferSize = 1 << 20;

QString quoted(const QString& n) {
    return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Jet keeps a date as days since 30 Dec 1899; the fraction is the time of day, also for days before.
QString jetDateText(double value) {
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 secs = qint64(std::llround(frac * 86400.0));
    qint64 days = qint64(whole);
    if (secs >= 86400) { // rounding reached midnight
        secs -= 86400;
        days += value < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(secs));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

const char* sqlTypeOf(int jetType, bool* known) {
    *known = true;
    switch (jetType) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return "INTEGER";
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return "REAL";
    case MDB_DATETIME:
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
        return "TEXT";
    case MDB_OLE:
    case MDB_BINARY:
        return "BLOB";
    default:
        *known = false;
        return "";
    }
}

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

template <typename T> T readLE(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ImportResult fail(const DbError& error) {
    ImportResult r;
    r.error = error;
    return r;
}

} // namespace

bool isJetDatabase(const QString& path) {
    return Database::isJetFile(path);
}

ImportResult importJetDatabase(const QString& jetPath, const QString& targetPath,
                               const ImportProgress& progress) {
    const QFileInfo info(jetPath);
    const QString name = info.fileName();
    if (!info.exists())
        return fail(jetError(JetError::FileNotFound, jetPath));
    if (!Database::isJetFile(jetPath))
        return fail(jetError(JetError::NotDatabase, name));
    // A file cut short would make the reader run past its end.
    {
        QFile f(jetPath);
        if (!f.open(QIODevice::ReadOnly))
            return fail(jetError(JetError::CannotOpen, name));
        const QByteArray head = f.read(0x15);
        const int pageSize = head.size() > 0x14 && head[0x14] == 0 ? 2048 : 4096;
        if (f.size() < pageSize * 3 || f.size() % pageSize != 0)
            return fail(jetError(JetError::Corrupt, name));
    }
    if (QFileInfo::exists(targetPath))
        return fail(jetError(3204, targetPath));

    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(jetPath).constData(), MDB_NOFLAGS));
    if (!mdb)
        return fail(jetError(JetError::NotDatabase, name));
    mdb_set_bind_size(mdb.get(), kBindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return fail(jetError(JetError::Corrupt, name));

    // Tables and their columns first, so a type we cannot map stops us before anything is written.
    struct Table {
        std::unique_ptr<MdbTableDef, TableCloser> def;
        QString name;
    };
    std::vector<Table> tables;
    qint64 totalRows = 0;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        std::unique_ptr<MdbTableDef, TableCloser> def(mdb_read_table(entry));
        if (!def || !mdb_read_columns(def.get()))
            return fail(jetError(JetError::Corrupt, name));
        for (unsigned c = 0; c < def->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
            bool known = false;
            sqlTypeOf(col->col_type, &known);
            if (!known)
                return fail(jetError(
                    3354, QString::fromUtf8(entry->object_name) + u'.' + QString::fromUtf8(col->name),
                    QString::number(col->col_type)));
        }
        totalRows += def->num_rows;
        tables.push_back({std::move(def), QString::fromUtf8(entry->object_name)});
    }

    Database db;
    if (!db.open(targetPath, Database::Mode::Create)) {
        ImportResult r;
        r.error = db.lastError();
        return r;
    }
    auto abort = [&](const DbError& e) {
        if (db.inTransaction())
            db.rollback();
        db.close();
        QFile::remove(targetPath);
        QFile::remove(targetPath + QStringLiteral("-journal"));
        ImportResult r;
        r.error = e;
        return r;
    };
    if (!db.beginTransaction())
        return abort(db.lastError());

    ImportResult result;
    qint64 done = 0;
    std::vector<MdbField> fields(MDB_MAX_COLS);
    for (Table& t : tables) {
        MdbTableDef* def = t.def.get();
        QStringList defs, marks;
        std::vector<MdbColumn*> cols;
        for (unsigned c = 0; c < def->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
            bool known = false;
            defs << quoted(QString::fromUtf8(col->name)) + u' ' +
                        QLatin1String(sqlTypeOf(col->col_type, &known));
            marks << QStringLiteral("?");
            cols.push_back(col);
        }
        if (!db.execute(
                QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name), defs.join(QStringLiteral(", ")))))
            return abort(db.lastError());
        // Pictures are read through their bound header; everything else straight from the row.
        std::vector<std::vector<char>> oleBuffers(cols.size());
        for (size_t c = 0; c < cols.size(); ++c) {
            if (cols[c]->col_type == MDB_OLE) {
                oleBuffers[c].assign(kOleBufferSize, 0);
                mdb_bind_column(def, int(c) + 1, oleBuffers[c].data(), nullptr);
            }
        }
        Query insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted(t.name), marks.join(u',')),
                     {}, true);
        if (!insert.isValid())
            return abort(db.lastError());
        sqlite3_stmt* st = insert.handle();
        mdb_rewind_table(def);
        while (mdb_fetch_row(def)) {
            int start = 0;
            size_t len = 0;
            if (mdb_find_row(mdb.get(), int(def->cur_row) - 1, &start, &len) != 0)
                return abort(jetError(JetError::Corrupt, name));
            const int n = mdb_crack_row(def, start, len, fields.data());
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            for (int f = 0; f < n; ++f) {
                const MdbField& field = fields[size_t(f)];
                if (field.colnum < 0 || size_t(field.colnum) >= cols.size())
                    continue;
                MdbColumn* col = cols[size_t(field.colnum)];
                const int p = field.colnum + 1;
                if (col->col_type == MDB_BOOL) {
                    sqlite3_bind_int(st, p, field.is_null ? 0 : 1); // the flag lives in the null mask
                    continue;
                }
                if (field.is_null)
                    continue; // stays Null, apart from empty text
                const unsigned char* raw = mdb->pg_buf + field.start;
                switch (col->col_type) {
                case MDB_BYTE:
                    sqlite3_bind_int(st, p, raw[0]);
                    break;
                case MDB_INT:
                    sqlite3_bind_int(st, p, readLE<qint16>(raw));
                    break;
                case MDB_LONGINT:
                    sqlite3_bind_int64(st, p, readLE<qint32>(raw));
                    break;
                case MDB_MONEY:
                    sqlite3_bind_double(st, p, double(readLE<qint64>(raw)) / 10000.0);
                    break;
                case MDB_FLOAT:
                    sqlite3_bind_double(st, p, double(readLE<float>(raw)));
                    break;
                case MDB_DOUBLE:
                    sqlite3_bind_double(st, p, readLE<double>(raw));
                    break;
                case MDB_DATETIME: {
                    const QString text = jetDateText(readLE<double>(raw));
                    sqlite3_bind_text16(st, p, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                    break;
                }
                case MDB_OLE: {
                    size_t size = 0;
                    void* blob = mdb_ole_read_full(mdb.get(), col, &size);
                    if (blob) {
                        sqlite3_bind_blob64(st, p, blob, size, SQLITE_TRANSIENT);
                        free(blob);
                    } else {
                        sqlite3_bind_zeroblob(st, p, 0);
                    }
                    break;
                }
                case MDB_BINARY:
                    sqlite3_bind_blob(st, p, raw, field.siz, SQLITE_TRANSIENT);
                    break;
                default: { // text, memo, numeric, replication id
                    if (col->col_type == MDB_MEMO && field.siz >= 4) {
                        const quint32 memoLen = readLE<quint32>(raw) & 0x3fffffff;
                        if (size_t(memoLen) * 3 + 16 > kBindSize)
                            mdb_set_bind_size(mdb.get(), size_t(memoLen) * 3 + 16);
                    }
                    char* text =
                        mdb_col_to_string(mdb.get(), mdb->pg_buf, field.start, col->col_type, field.siz);
                    mdb_set_bind_size(mdb.get(), kBindSize);
                    if (!text)
                        break;
                    if (col->col_type == MDB_NUMERIC)
                        sqlite3_bind_double(st, p, QByteArray(text).toDouble());
                    else
                        sqlite3_bind_text(st, p, text, -1, SQLITE_TRANSIENT);
                    g_free(text);
                    break;
                }
                }
            }
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE) {
                db.setErrorFromEngine(rc, QStringLiteral("INSERT"));
                return abort(db.lastError());
            }
            ++done;
            if (progress && done % 1000 == 0)
                progress(done, totalRows);
        }
        result.tables << t.name;
    }
    if (!db.commit())
        return abort(db.lastError());
    db.close();
    if (progress)
        progress(done, totalRows);
    result.ok = true;
    result.rows = done;
    return result;
}

} // namespace data
