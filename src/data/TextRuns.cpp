#include "data/TextRuns.h"

#include "data/Database.h"
#include "data/Recordset.h"
#include "data/SortKeys.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <numeric>
#include <sqlite3.h>

namespace data {

namespace {

using StoredValue = std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)>;
using Key = std::optional<QByteArray>; // none for Null

// The index a statement reads, empty where the engine would read the table, sort, or (with
// `seek`) walk the index instead of seeking in it.
QString indexOfPlan(Database& db, const QString& sql, bool seek) {
    Query plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {}, true);
    static const QRegularExpression step(
        QStringLiteral(R"(^(SEARCH|SCAN) \S+ USING (?:COVERING )?INDEX (\S+))"));
    QString index;
    int steps = 0;
    while (plan.next()) {
        const auto m = step.match(plan.text(3));
        if (!m.hasMatch() || (seek && m.captured(1) != QLatin1String("SEARCH")))
            return {};
        index = m.captured(2);
        ++steps;
    }
    return steps == 1 ? index : QString();
}

// The distinct values of an indexed column in the index's order, Null first: one seek in the index
// for each, so a column of few values over many records is read in a few steps.
class DistinctScan {
public:
    // select: "SELECT <column>[, ...]"; column 0 of each row is the value.
    DistinctScan(Database& db, const QString& select, const QString& table, const QString& column)
        : m_first(db, QStringLiteral("%1 FROM %2 ORDER BY %3 LIMIT 1").arg(select, table, column), {}, true)
        , m_notNull(db,
                    QStringLiteral("%1 FROM %2 WHERE %3 IS NOT NULL ORDER BY %3 LIMIT 1")
                        .arg(select, table, column),
                    {}, true)
        , m_after(db,
                  QStringLiteral("%1 FROM %2 WHERE %3 > ?1 ORDER BY %3 LIMIT 1").arg(select, table, column),
                  {}, true) {
        if (!m_first.isValid() || !m_notNull.isValid() || !m_after.isValid())
            return;
        const QString index = indexOfPlan(db, sqlOf(m_first), false);
        if (index == indexOfPlan(db, sqlOf(m_notNull), true) &&
            index == indexOfPlan(db, sqlOf(m_after), true))
            m_index = index;
    }

    // The index the values come through, empty when they would not come through one.
    QString index() const { return m_index; }
    bool failed() const { return m_failed; }

    // The next value's row, valid until the next call; null at the end or when a step failed.
    sqlite3_stmt* next() {
        Query& q = m_state == 0 ? m_first : m_state == 1 ? m_notNull : m_after;
        if (m_state == 2) {
            q.reset();
            sqlite3_bind_value(q.handle(), 1, m_last.get());
        }
        if (!q.next()) {
            m_failed = q.failed();
            return nullptr;
        }
        sqlite3_stmt* row = q.handle();
        const bool null = sqlite3_column_type(row, 0) == SQLITE_NULL;
        m_state = null && m_state == 0 ? 1 : 2;
        if (!null) {
            m_last.reset(sqlite3_value_dup(sqlite3_column_value(row, 0)));
            m_failed = !m_last;
        }
        return m_failed ? nullptr : row;
    }

private:
    static QString sqlOf(const Query& q) { return QString::fromUtf8(sqlite3_sql(q.handle())); }

    Query m_first, m_notNull, m_after;
    StoredValue m_last{nullptr, sqlite3_value_free};
    int m_state = 0; // 0 before the first value, 1 after a Null, 2 after any other value
    bool m_failed = false;
    QString m_index;
};

// One distinct value of the column: as stored, its sort key and its text as the grid shows it.
struct Distinct {
    StoredValue stored{nullptr, sqlite3_value_free};
    Key key;
    QByteArray shown;
};

// The engine's order of key cells: Null first, then bytes, a shorter key first on a tie.
bool keyBefore(const Key& a, const Key& b) {
    return !a || !b ? !a && b : *a < *b;
}

// Records sharing one key, found at `start` in the record order; their values lie at
// `firstValue` .. `firstValue + values - 1` of the values in key order.
struct Group {
    size_t firstValue = 0;
    size_t values = 0;
    qint64 firstRowid = -1;
    size_t start = 0;
};

// Sets each group's start: one pass over the keys, most rowids turned away by a table of bits.
bool findStarts(const RowidList& keys, std::vector<Group>& groups) {
    size_t bits = 64;
    while (bits < groups.size() * 64)
        bits *= 2;
    std::vector<quint64> seen(bits / 64);
    QHash<qint64, int> groupOf;
    groupOf.reserve(qsizetype(groups.size()));
    for (size_t g = 0; g < groups.size(); ++g) {
        const quint64 h = quint64(groups[g].firstRowid) & (bits - 1);
        seen[h / 64] |= quint64(1) << (h % 64);
        groupOf.insert(groups[g].firstRowid, int(g));
    }
    size_t found = 0;
    for (size_t p = 0; p < keys.size(); ++p) {
        const qint64 id = keys[p];
        const quint64 h = quint64(id) & (bits - 1);
        if (!(seen[h / 64] >> (h % 64) & 1))
            continue;
        if (const auto it = groupOf.constFind(id); it != groupOf.constEnd()) {
            groups[size_t(*it)].start = p;
            ++found;
        }
    }
    if (found != groups.size() || groups.empty() || groups.front().start != 0)
        return false;
    for (size_t g = 1; g < groups.size(); ++g)
        if (groups[g].start <= groups[g - 1].start)
            return false;
    return true;
}

std::optional<std::vector<int>> runStarts(Recordset& rs, const QString& column, const QString& keyColumn,
                                          const QString& keyOrder) {
    Database& db = rs.database();
    const RowidList& keys = *rs.allKeys();
    const QString table = quotedIdentifier(rs.baseTable());
    // Beyond this many values a seek for each costs more than reading every record.
    const size_t budget = std::max<size_t>(1024, keys.size() / 64);

    std::vector<Distinct> values;
    DistinctScan texts(db, QStringLiteral("SELECT ") + quotedIdentifier(column), table,
                       quotedIdentifier(column));
    if (texts.index().isEmpty())
        return std::nullopt;
    while (sqlite3_stmt* row = texts.next()) {
        if (values.size() == budget)
            return std::nullopt;
        Distinct d;
        d.stored.reset(sqlite3_value_dup(sqlite3_column_value(row, 0)));
        appendCellUtf8(row, 0, d.shown);
        d.key = germanSortKeyOf(row, 0);
        values.push_back(std::move(d));
    }
    if (texts.failed())
        return std::nullopt;
    std::vector<size_t> byKey(values.size());
    std::iota(byKey.begin(), byKey.end(), size_t(0));
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](size_t a, size_t b) { return keyBefore(values[a].key, values[b].key); });

    // The stored keys through the index the record order was read by: each one's first record
    // there is the first of its records in that order.
    const QString keyTable = quotedIdentifier(sortKeyTable());
    DistinctScan stored(db,
                        QStringLiteral("SELECT %1, %2")
                            .arg(quotedIdentifier(keyColumn), quotedIdentifier(sortKeyRowColumn())),
                        keyTable, quotedIdentifier(keyColumn));
    if (stored.index().isEmpty() || stored.index() != indexOfPlan(db, keyOrder, false))
        return std::nullopt;
    std::vector<Group> groups;
    size_t at = 0;
    while (sqlite3_stmt* row = stored.next()) {
        Key key;
        if (sqlite3_column_type(row, 0) != SQLITE_NULL)
            key = QByteArray(static_cast<const char*>(sqlite3_column_blob(row, 0)),
                             sqlite3_column_bytes(row, 0));
        Group g;
        g.firstValue = at;
        g.firstRowid = sqlite3_column_int64(row, 1);
        while (at < byKey.size() && values[byKey[at]].key == key)
            ++at;
        g.values = at - g.firstValue;
        // Keys the values would not make: not the keys the order was read by.
        if (g.values == 0)
            return std::nullopt;
        groups.push_back(g);
    }
    if (stored.failed() || at != byKey.size() || (!groups.empty() && !findStarts(keys, groups)))
        return std::nullopt;

    std::vector<int> starts;
    const QByteArray* shownBefore = nullptr;
    auto take = [&](size_t position, const QByteArray& shown) {
        if (!shownBefore || shown != *shownBefore)
            starts.push_back(int(position));
        shownBefore = &shown;
    };
    std::unique_ptr<Query> rowsOf;
    for (size_t g = 0; g < groups.size(); ++g) {
        const size_t end = g + 1 < groups.size() ? groups[g + 1].start : keys.size();
        if (groups[g].values == 1) {
            take(groups[g].start, values[byKey[groups[g].firstValue]].shown);
            continue;
        }
        // Values the collation holds equal (another case, another form of a letter) stand in
        // the order as their records come: each record's own value, through the column's index.
        if (!rowsOf) {
            rowsOf = std::make_unique<Query>(
                db,
                QStringLiteral("SELECT %1.rowid FROM %1 WHERE %2 = ?1").arg(table, quotedIdentifier(column)),
                QVariantList{}, true);
            if (!rowsOf->isValid() ||
                indexOfPlan(db, QString::fromUtf8(sqlite3_sql(rowsOf->handle())), true).isEmpty())
                return std::nullopt;
        }
        QHash<qint64, size_t> valueOf;
        valueOf.reserve(qsizetype(end - groups[g].start));
        for (size_t i = groups[g].firstValue; i < groups[g].firstValue + groups[g].values; ++i) {
            rowsOf->reset();
            sqlite3_bind_value(rowsOf->handle(), 1, values[byKey[i]].stored.get());
            while (rowsOf->next())
                valueOf.insert(rowsOf->int64(0), byKey[i]);
            if (rowsOf->failed())
                return std::nullopt;
        }
        if (size_t(valueOf.size()) != end - groups[g].start)
            return std::nullopt;
        size_t before = values.size();
        for (size_t p = groups[g].start; p < end; ++p) {
            const auto it = valueOf.constFind(keys[p]);
            if (it == valueOf.constEnd())
                return std::nullopt;
            if (*it != before)
                take(p, values[*it].shown);
            before = *it;
        }
    }
    return starts;
}

} // namespace

std::optional<std::vector<int>> keyedTextRunStarts(Recordset& rs, int field) {
    const QStringList fields = rs.fieldNames();
    if (field < 0 || field >= fields.size() || !rs.allKeys() || !rs.unchangedSinceKeys())
        return std::nullopt;
    // Only for the whole table in the order of this column's key alone, ascending.
    const auto terms = keyTermsOf(rs.orderedFrom());
    if (!terms || terms->size() != 1 || terms->first().descending ||
        terms->first().column.compare(fields[field], Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Only a question of speed: a statement that fails leaves no error behind.
    Database& db = rs.database();
    const DbError before = db.lastError();
    std::optional<std::vector<int>> starts =
        runStarts(rs, fields[field], sortKeyColumn(fields[field]), keyRowidsInOrder(*terms));
    db.setError(before);
    // The values were read after the keys: they belong to them only where nothing was written since.
    if (!rs.unchangedSinceKeys())
        return std::nullopt;
    return starts;
}

} // namespace data
