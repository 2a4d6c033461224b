#pragma once

#include "data/JetErrors.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace data {
class Database;
}

namespace lending {

inline const QString kAusleihTabelle = QStringLiteral("Ausleihtabelle");

// Column of each lending field index: the order of the entry fields, not of the grid.
const QStringList& feldSpalten();

// How long a write waits for another program's lock before it gives up.
inline constexpr int kLockWaitMs = 2500;

// Writes of the lending window, each in one transaction of its own: a loan is in the table whole
// or not at all, whatever cuts the program off. A lock held by another program is waited for
// kLockWaitMs, then reported.
class LoanStore {
public:
    explicit LoanStore(data::Database& db)
        : m_db(db) {}

    // Appends one row; values by field index (feldSpalten), columns the table lacks are left out.
    bool appendLoan(const QStringList& values);
    // Appends all rows in one transaction, or none: also when `goOn` (asked between rows) says
    // to stop.
    bool appendLoans(const QList<QStringList>& rows, const std::function<bool(int done)>& goOn);
    // Writes the new values (a return date, later changes) into exactly the row shown: its rowid
    // and every value it showed must still match, so a row changed or replaced meanwhile is not
    // touched.
    bool updateShownLoan(qint64 rowid, const QStringList& columns, const QVariantList& shown,
                         const QVariantMap& newValues);

    const data::DbError& lastError() const { return m_error; }
    bool lockedByOther() const { return m_locked; }

private:
    // The loan table's columns; none, with the error set, when the table is missing.
    QStringList loanColumns();
    bool begin();
    bool finish(bool ok);

    data::Database& m_db;
    data::DbError m_error;
    bool m_locked = false;
};

// The German message for a write of `what` ("Die Ausleihung", ...) that the store refused.
QString notStoredText(const LoanStore& store, const QString& what);

// Called at the steps of a write (tests cut a program off there).
void setStepHookForTests(std::function<void(const char*)> hook);

} // namespace lending
