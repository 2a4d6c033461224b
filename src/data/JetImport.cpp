#include "data/JetImport.h"

#include "data/JetErrors.h"
#include "data/JetStream.h"
#include "data/Schema.h"
#include "data/SortKeys.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

extern "C" {
#include <mdbtools.h>
}

namespace data {

namespace {

namespace js = jetstream;

constexpr int kPollMs = 20; // a looping reader can take 300 MB a second
constexpr quint32 kLargestMessage = 1u << 30;

} // namespace

QString jetDateText(double value) {
    if (!(std::fabs(value) < 2958466.0) || value <= -657435.0)
        return {};
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 secs = qint64(std::llround(frac * 86400.0));
    qint64 days = qint64(whole);
    if (secs >= 86400) { // rounding reached midnight
        secs -= 86400;
        ++days; // the time of day runs forward, also on days before 1899-12-30
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(secs));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

namespace {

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

ImportResult fail(const DbError& error) {
    ImportResult r;
    r.error = error;
    return r;
}

// The damaged-file error with what was found, naming the table where there is one.
DbError damagedFile(const QString& fileName, const QString& table, const QString& finding) {
    DbError e = jetError(JetError::Corrupt, fileName);
    if (!table.isEmpty())
        e.description += QStringLiteral(" Tabelle '%1': %2").arg(table, finding);
    else if (!finding.isEmpty())
        e.description += u' ' + finding.left(1).toUpper() + finding.mid(1); // a sentence of its own
    return e;
}

// The reading process was stopped or ended early; how is the rest of the sentence.
DbError readingStopped(const QString& fileName, const QString& table, const QString& how) {
    DbError e = jetError(JetError::Corrupt, fileName);
    e.description += table.isEmpty() ? QStringLiteral(" Das Lesen %1").arg(how)
                                     : QStringLiteral(" Das Lesen der Tabelle '%1' %2").arg(table, how);
    return e;
}

QString readerPath() {
    return platform::helperProgram(QStringLiteral("folivo_jet_reader"));
}

// The most memory the process has held so far (a short peak between two looks counts too).
qint64 peakResidentBytes(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Reads one message's payload; any read past its end marks the stream as broken.
class Payload {
public:
    Payload(const char* p, quint32 size)
        : m_p(p)
        , m_end(p + size) {}
    template <typename T> T num() {
        T v{};
        if (take(sizeof v))
            std::memcpy(&v, m_p - sizeof v, sizeof v);
        return v;
    }
    QByteArrayView bytes() {
        const quint32 n = num<quint32>();
        return take(n) ? QByteArrayView(m_p - n, n) : QByteArrayView();
    }
    QString text() { return QString::fromUtf8(bytes()); }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_p == m_end; }

private:
    bool take(size_t n) {
        if (!m_ok || size_t(m_end - m_p) < n)
            return m_ok = false;
        m_p += n;
        return true;
    }
    const char* m_p;
    const char* m_end;
    bool m_ok = true;
};

// Writes what the reader process sends into the new SQLite file.
class Writer {
public:
    Writer(Database& db, const QString& fileName)
        : m_db(db)
        , m_fileName(fileName) {}

    // False ends the import with error().
    bool handle(char tag, Payload in) {
        switch (tag) {
        case js::Begin:
            m_totalRows = qint64(in.num<quint64>());
            m_tablesExpected = in.num<quint32>();
            return in.atEnd() || broken();
        case js::Table:
            return table(in);
        case js::Row:
            return row(in);
        case js::End: {
            const quint64 sent = in.num<quint64>();
            if (!in.atEnd() || !m_insert)
                return broken();
            m_insert.reset();
            if (m_rowsInTable != m_declared || qint64(sent) != m_declared)
                return damaged(QStringLiteral("nur %1 von %2 Datensätzen sind lesbar.")
                                   .arg(m_rowsInTable)
                                   .arg(m_declared));
            m_result.tables << m_table;
            return true;
        }
        case js::Error: {
            const int number = int(in.num<quint32>());
            const QString where = in.text();
            const QString finding = in.text();
            if (!in.atEnd())
                return broken();
            m_error = number == JetError::Corrupt ? damagedFile(m_fileName, where, finding)
                      : number == 3354            ? jetError(number, where, finding)
                                                  : jetError(number, m_fileName);
            return false;
        }
        case js::Done:
            if (m_insert || m_result.tables.size() != qsizetype(m_tablesExpected))
                return broken();
            m_done = true;
            return true;
        default:
            return broken();
        }
    }
    bool done() const { return m_done; }
    // The table being written, empty between tables.
    QString currentTable() const { return m_insert ? m_table : QString(); }
    qint64 rowsDone() const { return m_result.rows; }
    qint64 totalRows() const { return m_totalRows; }
    const DbError& error() const { return m_error; }
    ImportResult result() const { return m_result; }
    // Ends a statement still open, so the file can be closed.
    void finish() { m_insert.reset(); }

private:
    bool table(Payload& in) {
        if (m_insert)
            return broken();
        m_table = in.text();
        const quint32 count = in.num<quint32>();
        if (!in.ok() || count == 0 || count > 4096)
            return broken();
        QStringList defs, marks;
        for (quint32 c = 0; c < count; ++c) {
            const QString name = in.text();
            bool known = false;
            const char* type = sqlTypeOf(in.num<quint8>(), &known);
            if (!known)
                return broken();
            defs << quotedIdentifier(name) + u' ' + QLatin1String(type);
            marks << QStringLiteral("?");
        }
        m_declared = qint64(in.num<quint64>());
        if (!in.atEnd())
            return broken();
        m_columns = int(count);
        m_rowsInTable = 0;
        if (!m_db.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                              .arg(quotedIdentifier(m_table), defs.join(QStringLiteral(", ")))))
            return engineFailed();
        m_insert = std::make_unique<Query>(
            m_db,
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quotedIdentifier(m_table), marks.join(u',')),
            QVariantList{}, true);
        return m_insert->isValid() || engineFailed();
    }

    bool row(Payload& in) {
        if (!m_insert)
            return broken();
        if (++m_rowsInTable > m_declared)
            return damaged(QStringLiteral("mehr Datensätze als angegeben."));
        sqlite3_stmt* st = m_insert->handle();
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (int p = 1; p <= m_columns; ++p) {
            switch (in.num<quint8>()) {
            case js::Null:
                break;
            case js::Integer:
                sqlite3_bind_int64(st, p, in.num<qint64>());
                break;
            case js::Real:
                sqlite3_bind_double(st, p, in.num<double>());
                break;
            case js::Date: {
                const QString text = jetDateText(in.num<double>());
                if (text.isEmpty())
                    return damaged(QStringLiteral("ein Datum ist ungültig."));
                sqlite3_bind_text16(st, p, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            case js::Text: {
                const QByteArrayView v = in.bytes();
                sqlite3_bind_text64(st, p, v.data() ? v.data() : "", sqlite3_uint64(v.size()),
                                    SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case js::Blob: {
                const QByteArrayView v = in.bytes();
                if (v.isEmpty())
                    sqlite3_bind_zeroblob(st, p, 0);
                else
                    sqlite3_bind_blob64(st, p, v.data(), sqlite3_uint64(v.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                return broken();
            }
        }
        if (!in.atEnd())
            return broken();
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            m_db.setErrorFromEngine(rc, QStringLiteral("INSERT"));
            return engineFailed();
        }
        ++m_result.rows;
        return true;
    }

    bool damaged(const QString& what) {
        m_error = damagedFile(m_fileName, m_table, what);
        return false;
    }
    bool broken() {
        m_error = damagedFile(m_fileName, currentTable(), QStringLiteral("sie kann nicht gelesen werden."));
        return false;
    }
    bool engineFailed() {
        m_error = m_db.lastError();
        return false;
    }

    Database& m_db;
    QString m_fileName;
    std::unique_ptr<Query> m_insert;
    QString m_table;
    int m_columns = 0;
    qint64 m_declared = 0;
    qint64 m_rowsInTable = 0;
    qint64 m_totalRows = 0;
    quint32 m_tablesExpected = 0;
    bool m_done = false;
    DbError m_error;
    ImportResult m_result;
};

} // namespace

bool isJetDatabase(const QString& path) {
    return Database::isJetFile(path);
}

ImportResult importJetDatabase(const QString& jetPath, const QString& targetPath,
                               const ImportProgress& progress, const ImportLimits& limits) {
    const QFileInfo info(jetPath);
    const QString name = info.fileName();
    if (!info.exists())
        return fail(jetError(JetError::FileNotFound, jetPath));
    if (!Database::isJetFile(jetPath))
        return fail(jetError(JetError::NotDatabase, name));
    // A file cut short would make the reader run past its end.
    {
        QFile f;
        if (!platform::openRegularFile(jetPath, &f))
            return fail(jetError(JetError::CannotOpen, name));
        const QByteArray head = f.read(0x15);
        const int pageSize = head.size() > 0x14 && head[0x14] == 0 ? 2048 : 4096;
        if (f.size() < pageSize * 3 || f.size() % pageSize != 0)
            return fail(jetError(JetError::Corrupt, name));
    }
    if (QFileInfo::exists(targetPath))
        return fail(jetError(3204, targetPath));
    const QString reader = readerPath();
    if (!QFileInfo(reader).isExecutable())
        return fail(
            jetError(JetError::Generic, QStringLiteral("Das Programm '%1' zum Lesen der Datenbank fehlt.")
                                            .arg(QFileInfo(reader).fileName())));

    Database db;
    if (!db.open(targetPath, Database::Mode::Create)) {
        ImportResult r;
        r.error = db.lastError();
        return r;
    }
    QProcess proc;
    Writer writer(db, name);
    qint64 peak = 0;
    auto abort = [&](const DbError& e) {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
        writer.finish();
        if (db.inTransaction())
            db.rollback();
        db.close();
        QFile::remove(targetPath);
        QFile::remove(targetPath + QStringLiteral("-journal"));
        ImportResult r;
        r.error = e;
        r.readerPeakBytes = peak;
        return r;
    };
    if (!db.beginTransaction())
        return abort(db.lastError());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An address-sanitised reader cannot limit its address space; its allocator keeps the limit then,
    // and keeps little freed memory aside so the memory watch sees the reader's own need.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS")) +
                   QStringLiteral(":quarantine_size_mb=16:detect_leaks=0:allocator_may_return_null=1");
    if (limits.memoryBytes > 0) { // one allocation may not leap far past the limit between two looks
        const qint64 mb = std::max<qint64>(4, limits.memoryBytes >> 20);
        asan += QStringLiteral(":max_allocation_size_mb=%1:hard_rss_limit_mb=%2").arg(mb / 4).arg(mb);
    }
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    proc.setProcessEnvironment(env);
    proc.setStandardErrorFile(QProcess::nullDevice()); // libmdb's warnings; a looping one never fills a pipe
    proc.start(reader, {jetPath, QString::number(limits.memoryBytes)});
    if (!proc.waitForStarted(10000))
        return abort(
            jetError(JetError::Generic,
                     QStringLiteral("Das Programm '%1' zum Lesen der Datenbank kann nicht gestartet werden.")
                         .arg(QFileInfo(reader).fileName())));

    const auto stopped = [&](const QString& how) {
        return abort(readingStopped(name, writer.currentTable(), how));
    };
    QByteArray buffer;
    QElapsedTimer quiet, sinceProgress, sinceWatch;
    quiet.start();
    sinceProgress.start();
    sinceWatch.start();
    qint64 reported = -1;
    while (!writer.done()) {
        const bool more = proc.waitForReadyRead(kPollMs);
        const QByteArray got = proc.readAll();
        if (!got.isEmpty()) {
            buffer.append(got);
            quiet.restart();
        }
        qsizetype pos = 0;
        while (!writer.done() && buffer.size() - pos >= 5) {
            quint32 len = 0;
            std::memcpy(&len, buffer.constData() + pos + 1, 4);
            if (len > kLargestMessage)
                return abort(damagedFile(name, writer.currentTable(),
                                         QStringLiteral("sie kann nicht gelesen werden.")));
            if (buffer.size() - pos - 5 < qsizetype(len))
                break;
            if (!writer.handle(buffer.at(pos), Payload(buffer.constData() + pos + 5, len)))
                return abort(writer.error());
            pos += 5 + qsizetype(len);
        }
        buffer.remove(0, pos);
        if (writer.done())
            break;
        if (progress && (sinceProgress.elapsed() >= 100 || writer.rowsDone() - reported >= 1000)) {
            reported = writer.rowsDone();
            progress(writer.rowsDone(), writer.totalRows());
            sinceProgress.restart();
        }
        if (!more && got.isEmpty() && proc.state() == QProcess::NotRunning)
            return stopped(QStringLiteral("ist abgebrochen."));
        if (quiet.elapsed() > limits.stallMs)
            return stopped(QStringLiteral("kam nicht voran und wurde abgebrochen."));
        if (sinceWatch.elapsed() < kPollMs)
            continue;
        sinceWatch.restart();
        peak = std::max(peak, peakResidentBytes(proc.processId()));
        if (limits.memoryBytes > 0 && peak > limits.memoryBytes)
            return stopped(QStringLiteral("brauchte zu viel Speicher und wurde abgebrochen."));
    }
    if (!proc.waitForFinished(limits.stallMs) || proc.exitStatus() != QProcess::NormalExit ||
        proc.exitCode() != 0)
        return stopped(QStringLiteral("ist abgebrochen."));
    writer.finish();
    // A converted catalogue sorts through its keys from the first start on.
    if (db.hasTable(kBuchTable))
        ensureSortKeys(db);
    if (!db.commit())
        return abort(db.lastError());
    db.close();
    ImportResult result = writer.result();
    result.readerPeakBytes = peak;
    if (progress)
        progress(result.rows, writer.totalRows());
    result.ok = true;
    return result;
}

} // namespace data
