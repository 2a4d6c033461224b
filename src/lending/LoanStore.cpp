/*
 * Writes loans to the database, one transaction for each call that has something to write. begin()
 * clears the last outcome and opens the transaction, waiting while another program holds the lock;
 * finish() commits or rolls back and records the error. Two paths roll back by themselves because
 * they report something other than the database's last error: a stopped import and an update that
 * hit no row. m_error and m_locked describe the latest attempt, and notStoredText() builds its
 * message from them.
 */
#include "lending/LoanStore.h"

#include "data/Database.h"

#include <QElapsedTimer>
#include <QThread>

namespace lending {

namespace {
std::function<void(const char*)> g_stepHook;

void step(const char* point) {
    if (g_stepHook)
        g_stepHook(point);
}
} // namespace

void setStepHookForTests(std::function<void(const char*)> hook) {
    g_stepHook = std::move(hook);
}

// Call it before the store's next write, since begin() resets both the error and the lock flag.
QString notStoredText(const LoanStore& store, const QString& what) {
    if (store.lockedByOther())
        return store.lastError().text() +
               QStringLiteral(
                   "\r\n\r\nDie Ausleihdatenbank wird gerade von einem anderen Programm benutzt. %1 "
                   "wurde nicht gespeichert; bitte versuchen Sie es gleich noch einmal.")
                   .arg(what);
    return store.lastError().text() + QStringLiteral("\r\n\r\n%1 wurde nicht gespeichert.").arg(what);
}

// The position here is the field index by which callers order their values, so moving an entry
// would put values into the wrong columns.
const QStringList& feldSpalten() {
    static const QStringList columns = {
        QStringLiteral("Ausleihung"), QStringLiteral("Zurueck"), QStringLiteral("Rueckgabe"),
        QStringLiteral("KD"),         QStringLiteral("Ausweis"), QStringLiteral("Anrede"),
        QStringLiteral("Vorname"),    QStringLiteral("Name"),    QStringLiteral("PLZ"),
        QStringLiteral("Ort"),        QStringLiteral("Strasse"), QStringLiteral("Telefon"),
        QStringLiteral("Fax"),        QStringLiteral("Email"),   QStringLiteral("Info"),
        QStringLiteral("ISBN"),       QStringLiteral("Autor"),   QStringLiteral("Titel"),
        QStringLiteral("ISBN13")};
    return columns;
}

bool LoanStore::begin() {
    m_error = {};
    m_locked = false;
    QElapsedTimer waited;
    waited.start();
    // Each try waits the engine's own short time; a lock that outlasts the wait is reported.
    while (!m_db.beginTransaction()) {
        m_error = m_db.lastError();
        // Only a lock is worth another try; other errors return at once with m_locked still false.
        if (m_error.number != data::JetError::InUse) {
            return false;
        }
        // Checked after a failed try, so at least one is made. A try begun at 2490 ms still runs
        // its full engine wait, and the total can pass kLockWaitMs.
        if (waited.elapsed() >= kLockWaitMs) {
            m_locked = true;
            return false;
        }
        QThread::msleep(20);
    }
    step("begonnen");
    return true;
}

bool LoanStore::finish(bool ok) {
    if (!ok) {
        // Taken before the rollback, so that the failed statement's error is the one reported.
        m_error = m_db.lastError();
        m_db.rollback();
        return false;
    }
    step("vor Abschluss");
    if (!m_db.commit()) {
        m_error = m_db.lastError();
        // A lock can also show up only at the commit; the flag lets notStoredText() advise trying
        // again.
        m_locked = m_error.number == data::JetError::InUse;
        return false;
    }
    step("abgeschlossen");
    return true;
}

QStringList LoanStore::loanColumns() {
    const QStringList present = m_db.columns(kAusleihTabelle);
    // No columns and no database error means the table is missing. The error is set on m_db
    // because finish(false) fetches it from there.
    if (present.isEmpty() && !m_db.lastError().isError())
        m_db.setError(data::jetError(data::JetError::TableMissing, kAusleihTabelle));
    return present;
}

bool LoanStore::appendLoan(const QStringList& values) {
    // The columns are read inside the transaction: another program's lock is waited for first.
    if (!begin())
        return false;
    const QStringList present = loanColumns();
    if (present.isEmpty())
        return finish(false);
    QVariantMap row;
    // Fields past the end of a short value list are left out of the row.
    for (int i = 0; i < feldSpalten().size() && i < values.size(); ++i)
        if (present.contains(feldSpalten().at(i), Qt::CaseInsensitive))
            row.insert(feldSpalten().at(i), values.at(i));
    const bool ok = m_db.insertRow(kAusleihTabelle, row) > 0;
    step("eingefügt");
    return finish(ok);
}

bool LoanStore::appendLoans(const QList<QStringList>& rows, const std::function<bool(int done)>& goOn) {
    if (!begin())
        return false;
    const QStringList present = loanColumns();
    if (present.isEmpty())
        return finish(false);
    QList<int> fields;
    QStringList names, marks;
    for (int i = 0; i < feldSpalten().size(); ++i) {
        if (!present.contains(feldSpalten().at(i), Qt::CaseInsensitive))
            continue; // an older database lacks some columns
        // Field indexes, names and marks grow together, so the values bound later match the column
        // order of the statement.
        fields << i;
        names << QStringLiteral("[%1]").arg(feldSpalten().at(i));
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO [Ausleihtabelle] (%1) VALUES (%2)")
                            .arg(names.join(u','), marks.join(u','));
    for (int r = 0; r < rows.size(); ++r) {
        // Asked before each row with the count already inserted, so the first call passes 0.
        if (goOn && !goOn(r)) {
            m_db.rollback();
            m_error = {}; // stopped on request: no failure to report
            return false;
        }
        QVariantList params;
        // A row too short for a field gets one blank there, the table's form of an empty value.
        for (int i : fields)
            params << rows.at(r).value(i, QStringLiteral(" "));
        if (!m_db.execute(sql, params))
            return finish(false);
    }
    step("eingefügt");
    return finish(true);
}

bool LoanStore::updateShownLoan(qint64 rowid, const QStringList& columns, const QVariantList& shown,
                                const QVariantMap& newValues) {
    QStringList sets;
    QVariantList params;
    for (auto it = newValues.begin(); it != newValues.end(); ++it) {
        // Unknown keys are skipped without an error; the remaining values are still written.
        if (!feldSpalten().contains(it.key()))
            continue;
        sets << QStringLiteral("[%1] = ?").arg(it.key());
        params << it.value();
    }
    // Nothing to set counts as success, and no transaction is opened.
    if (sets.isEmpty())
        return true;
    QString sql =
        QStringLiteral("UPDATE [Ausleihtabelle] SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", ")));
    // Parameters must follow the order of the marks: new values, rowid, then the values shown.
    params << rowid;
    for (int i = 0; i < columns.size() && i < shown.size(); ++i) {
        if (!feldSpalten().contains(columns.at(i)))
            continue; // names reach the statement only from the fixed list
        // IS also matches NULL with NULL; with = a row showing a NULL would never be found.
        sql += QStringLiteral(" AND [%1] IS ?").arg(columns.at(i));
        params << shown.at(i);
    }
    if (!begin())
        return false;
    int rows = 0;
    bool ok = m_db.execute(sql, params, &rows);
    step("geändert");
    // The statement ran but found no row: the rowid is gone or a shown value differs.
    // finish(false) would fetch an error from m_db, although the statement itself succeeded.
    if (ok && rows != 1) {
        m_db.rollback();
        // The engine's one wording for the number, then what happened here.
        m_error = data::jetError(data::JetError::NoCurrentRecord);
        m_error.description += QStringLiteral(" Die Ausleihung wurde inzwischen von einem anderen Programm "
                                              "geändert oder gelöscht. Bitte aktualisieren Sie die Tabelle.");
        return false;
    }
    return finish(ok);
}

} // namespace lending
