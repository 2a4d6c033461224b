#include "catalogue/GridRowScan.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/GridModel.h"
#include "data/JetSql.h"
#include "data/ParallelTableScan.h"
#include "data/Recordset.h"
#include "data/SortKeys.h"

#include "catalogue/MemoText.h"
#include "catalogue/TermFinder.h"
#include "richtext/RtfPlain.h"

#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace catalogue {

namespace {

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The select list of the rowid and the fields of some grid columns; empty when one has none.
QStringList rowidAndFields(const QString& table, const data::GridModel& model, const QList<int>& columns) {
    QStringList fields{table + QStringLiteral(".rowid")};
    for (int c : columns) {
        const QString name = model.fieldName(c);
        if (name.isEmpty())
            return {};
        fields << table + QLatin1Char('.') + quotedName(name);
    }
    return fields;
}

QString cellText(const QVariant& v) {
    return v.typeId() == QMetaType::QByteArray ? QString() : v.toString();
}

} // namespace

GridRowScan::GridRowScan(data::DataControl& control, const data::GridModel& model, const QList<int>& columns,
                         int firstRow)
    : m_control(control)
    , m_model(model)
    , m_columns(columns)
    , m_row(0)
    , m_next(qMax(1, firstRow))
    , m_rows(model.rowCount()) {
    for (int c : m_columns)
        m_fields << model.fieldName(c);
    m_fellBack = !openStatement();
}

GridRowScan::~GridRowScan() = default;

bool GridRowScan::openStatement() {
    data::Recordset* rs = m_control.recordset();
    data::Database* db = m_control.database();
    if (!rs || !db || rs->baseTable().isEmpty() || m_next > m_rows)
        return false;
    // A grid showing a chosen subset of the records is read through the grid.
    if (rs->recordCount() != m_rows || m_model.recordRow(0) != 0 ||
        m_model.recordRow(m_rows - 1) != m_rows - 1)
        return false;
    const QString table = quotedName(rs->baseTable());
    const QStringList fields = rowidAndFields(table, m_model, m_columns);
    if (fields.isEmpty())
        return false;
    QString list, rest;
    if (!data::splitSelect(data::translateJetSql(rs->recordSource()), &list, &rest))
        return false;
    // The same order as the recordset's keys: through the sort keys where it uses them, in stored
    // order where the statement has none.
    const bool keyed =
        rs->baseTable().compare(QStringLiteral("Buch"), Qt::CaseInsensitive) == 0 && data::sortKeysReady(*db);
    QString sql = QStringLiteral("SELECT ") + fields.join(QLatin1Char(',')) + QLatin1Char(' ') +
                  (keyed ? data::keyedKeyQuery(rest) : rest);
    if (data::orderByAt(rest) < 0)
        sql += QStringLiteral(" ORDER BY ") + table + QStringLiteral(".rowid");
    if (m_next > 1)
        sql += QStringLiteral(" LIMIT -1 OFFSET ") + QString::number(m_next - 1);
    m_query = std::make_unique<data::Query>(*db, sql, QVariantList{}, true);
    if (!m_query->isValid()) {
        m_query.reset();
        db->clearError();
        return false;
    }
    m_position = m_next - 2;
    return true;
}

bool isWaitingError(const data::DbError& error) {
    return error.number == data::JetError::InUse || error.number == data::JetError::Timeout;
}

bool GridRowScan::next() {
    if (m_next > m_rows || m_error.isError())
        return false;
    if (m_query) {
        if (nextFromStatement())
            return true;
        if (m_query->failed() && m_control.database() && isWaitingError(m_control.database()->lastError())) {
            m_error = m_control.database()->lastError();
            return false;
        }
        // Rows that part from the grid's: the rest as the grid shows them.
        m_query.reset();
        if (data::Database* db = m_control.database())
            db->clearError();
        m_fellBack = true;
        if (m_next > m_rows)
            return false;
    }
    return nextFromModel();
}

bool GridRowScan::nextFromStatement() {
    if (!m_query->next())
        return false;
    const int position = m_position + 1;
    data::Recordset* rs = m_control.recordset();
    const qint64 id = m_query->int64(0);
    const std::optional<qint64> there = rs ? rs->rowid(position) : std::nullopt;
    // A recordset in stored order gives no rowid by position; its key index still places the row.
    if (there != id && !(!there && rs && rs->findRowid(id) == position))
        return false;
    m_position = position;
    m_texts.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_texts << shownCellText(m_fields[i], cellText(m_query->value(i + 1)));
    m_row = m_next++;
    ++m_onePassRows;
    return true;
}

bool GridRowScan::nextFromModel() {
    // The block holding the row waits for another program once; the cells then come from it.
    data::Recordset* rs = m_control.recordset();
    const int record = m_model.recordRow(m_next - 1);
    if (rs && record >= 0 && !rs->isRowReadable(record) && isWaitingError(rs->lastError())) {
        m_error = rs->lastError();
        return false;
    }
    m_texts.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_texts << shownCellText(m_fields[i], m_model.cellText(m_next - 1, m_columns[i]));
    m_row = m_next++;
    return true;
}

namespace {

// Up to this many rows are read by their rowids; more through the record source's own filter.
constexpr int kRowsByRowid = 8192;

enum class Holds { No, Yes, OnlyAsString };

// Whether a cell holds the term as the grid shows it: text as stored, a memo's RTF as its plain
// text, numbers as their QVariant text, pictures and Null as "". Where a memo's text can only be
// made as a string, so off the GUI thread for the full reader, OnlyAsString unless `asString`.
Holds cellHolds(sqlite3_stmt* st, int i, const TermFinder& finder, bool memo, bool asString) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        if (!memo || richtext::rtfByTextRule(QByteArrayView(p, n)) == 0)
            return finder.holdsUtf8(p, n) ? Holds::Yes : Holds::No;
        thread_local QByteArray shown;
        shown.resize(0); // keeps its room: no allocation per cell
        if (shownMemoUtf8(QByteArrayView(p, n), &shown))
            return finder.holdsUtf8(shown.constData(), shown.size()) ? Holds::Yes : Holds::No;
        if (!asString)
            return Holds::OnlyAsString;
        return finder.holds(memoCellText(QString::fromUtf8(p, n))) ? Holds::Yes : Holds::No;
    }
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return finder.holds(data::columnValue(st, i).toString()) ? Holds::Yes : Holds::No;
    default:
        return Holds::No;
    }
}

// Per column of a statement over rowidAndFields(): whether it holds a memo.
std::vector<bool> memoColumns(const data::GridModel& model, const QList<int>& columns) {
    std::vector<bool> memo{false};
    for (int c : columns)
        memo.push_back(isMemoColumn(model.fieldName(c)));
    return memo;
}

// The rowids (column 0) of the rows with a cell holding the term; false on a read error, which
// goes to *error where it passes only with time.
bool collectRows(data::Database& db, const QString& sql, const TermFinder& finder,
                 const std::vector<bool>& memo, std::vector<qint64>* found, data::DbError* error) {
    db.clearError();
    data::Query q(db, sql, QVariantList{}, true);
    if (!q.isValid()) {
        db.clearError();
        return false;
    }
    sqlite3_stmt* st = q.handle();
    // Pictures show as "" in the grid whatever they hold.
    QList<int> read;
    for (int i = 1; i < q.columnCount(); ++i) {
        const char* decl = sqlite3_column_decltype(st, i);
        if (!decl || QByteArray(decl).toUpper() != "BLOB")
            read << i;
    }
    while (q.next())
        for (int i : read)
            if (cellHolds(st, i, finder, size_t(i) < memo.size() && memo[size_t(i)], true) == Holds::Yes) {
                found->push_back(q.int64(0));
                break;
            }
    if (q.failed()) {
        if (error && isWaitingError(db.lastError()))
            *error = db.lastError();
        db.clearError();
        return false;
    }
    return true;
}

// The wanted rows (the grid's) read in parts side by side. False where they cannot be (the caller
// then reads them in one statement).
bool collectRowsInParts(data::Recordset& rs, const data::GridModel& model, const QList<int>& columns,
                        const std::vector<qint64>& ids, const TermFinder& finder,
                        std::vector<qint64>* found) {
    QList<int> fields;
    for (int c : columns) {
        fields << model.fieldOfColumn(c);
        if (fields.last() < 0)
            return false;
    }
    const std::vector<bool> memo = memoColumns(model, columns);
    const data::RowidPlaces places(ids);
    data::ParallelTableScan scan(rs, fields, places);
    if (scan.parts() < 2)
        return false;
    std::vector<std::vector<qint64>> inPart(size_t(scan.parts()));
    const auto outcome = scan.run(
        [&](int part, int, sqlite3_stmt* st) {
            for (int i = 1; i <= fields.size(); ++i) {
                const Holds holds = cellHolds(st, i, finder, memo[size_t(i)], false);
                if (holds == Holds::OnlyAsString)
                    return false; // the whole pass again, on this thread
                if (holds == Holds::Yes) {
                    inPart[size_t(part)].push_back(sqlite3_column_int64(st, 0));
                    break;
                }
            }
            return true;
        },
        [](qint64) { return true; });
    if (outcome != data::ParallelTableScan::Outcome::Done)
        return false;
    for (const auto& r : inPart)
        found->insert(found->end(), r.begin(), r.end());
    return true;
}

} // namespace

bool gridRowsHolding(data::DataControl& control, const data::GridModel& model, const QList<int>& columns,
                     int firstRow, int lastRow, const TermFinder& finder, QList<int>* rows,
                     data::DbError* error) {
    rows->clear();
    data::Recordset* rs = control.recordset();
    data::Database* db = control.database();
    firstRow = qMax(1, firstRow);
    lastRow = qMin(lastRow, model.rowCount());
    if (!rs || !db || rs->baseTable().isEmpty())
        return false;
    if (firstRow > lastRow)
        return true;
    QString list, rest;
    if (!data::splitSelect(data::translateJetSql(rs->recordSource()), &list, &rest) || list.trimmed() != u"*")
        return false;
    const QString table = quotedName(rs->baseTable());
    const QStringList fields = rowidAndFields(table, model, columns);
    if (fields.isEmpty())
        return false;
    // The rowid of each grid row asked for; a recordset without them is read row by row.
    std::vector<qint64> ids;
    ids.reserve(size_t(lastRow - firstRow + 1));
    for (int r = firstRow; r <= lastRow; ++r) {
        const std::optional<qint64> id = rs->rowid(model.recordRow(r - 1));
        if (!id)
            return false;
        ids.push_back(*id);
    }
    const QString select = QStringLiteral("SELECT ") + fields.join(QLatin1Char(','));
    std::vector<qint64> found;
    if (ids.size() <= size_t(kRowsByRowid)) {
        QStringList in;
        for (qint64 id : ids)
            in << QString::number(id);
        if (!collectRows(*db,
                         select + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + table +
                             QStringLiteral(".rowid IN (") + in.join(QLatin1Char(',')) + QLatin1Char(')'),
                         finder, memoColumns(model, columns), &found, error))
            return false;
    } else {
        // Rows outside the grid that a pass over the whole table finds are dropped below.
        const int order = data::orderByAt(rest);
        const QString from = (order < 0 ? rest : rest.left(order)).trimmed();
        const bool inParts = collectRowsInParts(*rs, model, columns, ids, finder, &found);
        if (!inParts) {
            found.clear();
            if (!collectRows(*db, select + QLatin1Char(' ') + from, finder, memoColumns(model, columns),
                             &found, error))
                return false;
        }
    }
    if (found.empty())
        return true;
    std::sort(found.begin(), found.end());
    const qint64 low = found.front();
    const qint64 high = found.back();
    for (size_t k = 0; k < ids.size(); ++k)
        if (ids[k] >= low && ids[k] <= high && std::binary_search(found.begin(), found.end(), ids[k]))
            rows->append(firstRow + int(k));
    return true;
}

} // namespace catalogue
