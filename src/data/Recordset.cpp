/*
 * Serves the rows of one SELECT by position, in one of two ways that open() chooses between. A
 * query over a single table keeps a list of rowids, filled on demand by ensureKeys(), and
 * blockFor() later fetches the rows themselves in blocks of 32 held in a bounded cache. Other
 * queries are read whole by loadAllRows(), and then there are no rowids. The bulk readers go past
 * the cache with statements of their own, built from the FROM part that open() saved. The keys are
 * a snapshot: dropping cached rows rereads values but neither adds nor removes records.
 */
#include "data/Recordset.h"

#include "data/JetSql.h"
#include "data/Schema.h"
#include "data/SortKeys.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace data {

namespace {
// A jump reads one small block (a grid's screen is two of them); the cache is held to a budget,
// so far jumps through a large catalogue do not pile up rows.
constexpr int kBlockRows = 32;
constexpr qint64 kCacheBytes = 4 * 1024 * 1024;

// What a value read into memory holds, near enough for the cache's and the whole read's bounds.
qint64 heldBytes(const QVariant& v) {
    // A string of ten characters counts 24 + 2 * 10 = 44 bytes beyond the QVariant itself, a
    // picture of ten bytes 34, a number or Null nothing more.
    return qint64(sizeof(QVariant)) + (v.typeId() == QMetaType::QString ? 24 + 2 * qint64(v.toString().size())
                                       : v.typeId() == QMetaType::QByteArray
                                           ? 24 + qint64(v.toByteArray().size())
                                           : 0);
}

// Everything before a trailing ORDER BY at depth 0 (literals and names skipped).
QString withoutOrderBy(const QString& sql) {
    int depth = 0;
    // The last match at depth 0 wins. In "from a where b in (select c from d order by c) order by
    // e" the inner order sits at depth 1 and is passed over, so the cut comes before "order by e".
    int orderAt = -1;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A doubled quote needs no case of its own: in 'it''s' the second quote closes the literal
        // and the third opens it again, with nothing between them to be misread.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'o' || c == u'O') && (i == 0 || !sql[i - 1].isLetterOrNumber())) {
            static const QRegularExpression orderBy(QStringLiteral(R"(^order\s+by\b)"),
                                                    QRegularExpression::CaseInsensitiveOption);
            if (orderBy.match(QStringView(sql).mid(i)).hasMatch())
                orderAt = i;
        }
    }
    return orderAt < 0 ? sql : sql.left(orderAt);
}
} // namespace

// The view borrows the engine's memory and owns nothing, so it must be used or copied before the
// statement is stepped, reset or finalized.
QByteArrayView storedText(sqlite3_value* cell) {
    if (sqlite3_value_type(cell) != SQLITE_TEXT)
        return {};
    // The text before its length, as the engine's interface asks.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    return QByteArrayView(p, sqlite3_value_bytes(cell));
}

QByteArrayView storedText(sqlite3_stmt* row, int column) {
    // The cell looked up once rather than once for each question about it: our connections are
    // opened without a mutex, so the statement's value is as safe to read as the column's.
    return storedText(sqlite3_column_value(row, column));
}

void appendTextUtf8(QByteArrayView stored, QByteArray& out, bool oneLine) {
    // Marks where the new text begins, so that the cleaning below leaves alone what the caller had
    // already gathered in out.
    const qsizetype at = out.size();
    if (stored.isValidUtf8())
        out += stored;
    else
        out += QString::fromUtf8(stored).toUtf8();
    if (!oneLine)
        return;
    // Bytes below 0x80 never occur inside a UTF-8 sequence, so this is the string's cleaning.
    char* w = out.data() + at;
    // Cleans in place: w writes at or behind p, so no byte is overwritten before it is read.
    // "a\r\nb" becomes "a b", the CR turned into a blank and the LF dropped, and the buffer is
    // then cut from four bytes to three.
    for (const char* p = w; p != out.constData() + out.size(); ++p) {
        if (*p == '\b' || *p == '\n')
            continue;
        *w++ = *p == '\t' || *p == '\r' ? ' ' : *p;
    }
    out.truncate(w - out.constData());
}

void appendCellUtf8(sqlite3_stmt* row, int column, QByteArray& out, bool oneLine) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
    case SQLITE_BLOB:
        return;
    case SQLITE_INTEGER:
        out += QByteArray::number(qint64(sqlite3_column_int64(row, column)));
        return;
    case SQLITE_FLOAT:
        // QVariant writes the number because text() formats through QVariant::toString() too;
        // another formatter could show other digits for the same cell.
        out += QVariant(sqlite3_column_double(row, column)).toString().toUtf8();
        return;
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        appendTextUtf8(QByteArrayView(p, sqlite3_column_bytes(row, column)), out, oneLine);
    }
    }
}

// One cached run of up to 32 records; row 70 is slot 6 of block 2. Both vectors share the slot
// index. An empty list in rows that is not marked unreadable belongs to a record gone from the
// table since the keys were read.
struct Recordset::Block {
    std::vector<QVariantList> rows;
    std::vector<bool> unreadable; // rows that could not be read alone either
    DbError error;                // why the first of them could not
    quint64 lastUse = 0;
    qint64 bytes = 0;
};

Recordset::Recordset(Database& db)
    : m_db(db) {}

Recordset::~Recordset() {
    close();
}

void Recordset::close() {
    // The key statement ends and its reader is unregistered before the state it fills is cleared.
    dropKeyQuery();
    m_keys.clear();
    m_blocks.clear();
    m_cachedBytes = 0;
    m_allRows.clear();
    m_columns.clear();
    m_blobColumn.clear();
    m_open = false;
    m_materialised = false;
    m_keysComplete = false;
    m_keysStamp = {-1, -1};
    m_orderKeysAfter = false;
    m_walkSql.clear();
    m_descending.clear();
    m_matchFields.clear();
    m_count = -1;
    m_table.clear();
    m_orderedRest.clear();
    m_blobsApart = false;
}

// Checks and translates the source, learns the columns, then tries for a key query; only when the
// query has no usable base table are all rows read at once. m_open is set last, so after any
// failure the recordset counts as closed and m_error says why.
bool Recordset::open(const QString& recordSource) {
    close();
    m_error = {};
    m_source = recordSource;
    if (!isSingleSelect(recordSource, &m_error))
        return false;
    m_translated = translateJetSql(recordSource);
    {
        m_db.clearError();
        // Prepared but never stepped: names and declared types are known without reading a row.
        // The inner scope finalizes it before the key query starts.
        Query probe(m_db, m_translated, {}, true);
        if (!probe.isValid()) {
            m_error = m_db.lastError();
            return false;
        }
        m_columns = probe.columnNames();
        for (int i = 0; i < m_columns.size(); ++i) {
            // The engine gives no declared type for an expression, hence the null check; such a
            // column is not marked as a picture even if it yields bytes.
            const char* decl = sqlite3_column_decltype(probe.handle(), i);
            m_blobColumn << (decl && QByteArray(decl).toUpper() == "BLOB");
        }
    }
    QString list, rest;
    m_table = singleTableOf(m_translated);
    if (!m_table.isEmpty() && splitSelect(m_translated, &list, &rest)) {
        m_selectList = list;
        m_rest = rest;
        const bool catalogue = m_table.compare(kBuchTable, Qt::CaseInsensitive) == 0;
        const bool keyed = catalogue && sortKeysReady(m_db);
        if (list.trimmed() == u"*") {
            // The sort keys stay out of sight, ready or not: they are the data layer's, not the user's.
            for (int i = int(m_columns.size()) - 1; i >= 0 && catalogue; --i)
                if (isSortKeyColumn(m_columns[i])) {
                    // Both lists are indexed by field and must lose the same entry. Going from the
                    // end keeps the indexes still to be visited valid.
                    m_columns.removeAt(i);
                    m_blobColumn.removeAt(i);
                }
            // Each picture column is replaced by a literal NULL instead of being left out, so
            // column i of the list stays field i. value() fetches the picture itself when asked.
            QStringList cols;
            for (int i = 0; i < m_columns.size(); ++i)
                cols << (m_blobColumn[i] ? QStringLiteral("NULL")
                                         : quotedIdentifier(m_table) + u'.' + quotedIdentifier(m_columns[i]));
            m_selectList = cols.join(u',');
            m_blobsApart = true;
        }
        // Without an order of its own a query shows the rows as stored: its keys are read whole,
        // through whichever narrow index the engine picks, and put in stored order here.
        const bool ordered = withoutOrderBy(rest).size() != rest.size();
        m_orderKeysAfter = !ordered;
        m_orderedRest = keyed ? keyedKeyQuery(rest) : rest;
        // The plain key statement, which works for any single table. The two steps below may
        // replace it with a cheaper one when the sort keys are ready.
        QString keySql = QStringLiteral("SELECT %1.rowid %2").arg(quotedIdentifier(m_table), m_orderedRest);
        // The whole table's rowids come from the key table without a look at the books.
        if (const QString ids = keyed ? keyedRowids(rest) : QString(); !ids.isEmpty())
            keySql = ids;
        KeyedFilter filter;
        if (keyed && keyedFilter(rest, &filter)) {
            QStringList cols;
            for (const QString& c : filter.columns)
                cols << quotedIdentifier(m_table) + u'.' + quotedIdentifier(c);
            // The ordering columns are read along with the rowid, so the matches can be sorted
            // afterwards without going back to the table.
            keySql = QStringLiteral("SELECT %1.rowid, %2 %3")
                         .arg(quotedIdentifier(m_table), cols.join(u','), filter.filter);
            if (!filter.readOrder.isEmpty() && readsInIndexOrder(m_db, keySql + filter.readOrder))
                keySql += filter.readOrder;
            // A walk statement sends ensureKeys() to readMatchesInKeyOrder(). As the order then
            // comes from sorting here and from no statement, m_orderedRest is emptied, which makes
            // forEachRowInOrder() refuse.
            m_walkSql = filter.walk;
            m_orderedRest.clear();
            m_descending = filter.descending;
            // A filter the engine can only test row by row splits into parts read side by side.
            if (readsWholeTable(m_db, keySql, m_table))
                for (qsizetype i = 0; i < qMin<qsizetype>(2, filter.columns.size()); ++i) {
                    const int f = fieldIndex(filter.columns[i]);
                    if (f < 0 || m_blobColumn[f]) {
                        m_matchFields.clear();
                        break;
                    }
                    m_matchFields << f;
                }
        }
        // Taken before the statement exists: a write that slips in between makes the stamps differ
        // later, so unchangedSinceKeys() errs towards "changed".
        m_keysStamp = m_db.changeStamp();
        m_keyQuery = std::make_unique<Query>(m_db, keySql, QVariantList{}, true);
        if (!m_keyQuery->isValid()) {
            // Not fatal. An empty m_table sends the query to loadAllRows() below, and the
            // recordset is then read-only.
            m_keyQuery.reset();
            m_table.clear();
        } else {
            // The callback captures this, so the reader must be unregistered before the object
            // goes; close() sees to that through dropKeyQuery(). Reading the keys to their end
            // also unregisters it, from inside the callback.
            m_readerId = m_db.addOpenReader([this] { ensureKeys(INT_MAX - 1); });
        }
    }
    if (m_table.isEmpty() && !loadAllRows())
        return false;
    m_open = true;
    return true;
}

bool Recordset::loadAllRows() {
    // next() returns false at the end and on failure alike. With the error cleared first,
    // lastError() after the loop tells the two apart.
    m_db.clearError();
    Query q(m_db, m_translated, {}, true);
    if (!q.isValid()) {
        m_error = m_db.lastError();
        return false;
    }
    const int n = q.columnCount();
    // Each step is limited by the engine; rows without end (a view calling itself) by this.
    const int limit = Database::statementTimeLimit();
    // A limit of 0 or less becomes -1, which QDeadlineTimer takes as never expiring.
    const QDeadlineTimer deadline(limit > 0 ? qint64(limit) : -1);
    // Rows that would fill the memory (a join of a table with itself) by this.
    const qint64 budget = Database::resultMemoryLimit();
    qint64 held = 0;
    while (q.next()) {
        if (deadline.hasExpired()) {
            m_error = jetError(JetError::Timeout);
            m_allRows = {};
            return false;
        }
        QVariantList row;
        row.reserve(n);
        held += qint64(sizeof(QVariantList));
        for (int i = 0; i < n; ++i) {
            row << q.value(i);
            held += heldBytes(row.last());
        }
        m_allRows.push_back(std::move(row));
        // Tested after the row is stored, so the total may pass the budget by one row before the
        // read is given up. A budget of 0 means no bound.
        if (budget > 0 && held > budget) {
            m_error = jetError(JetError::TooLarge);
            m_allRows = {};
            return false;
        }
    }
    if (m_db.lastError().isError()) {
        m_error = m_db.lastError();
        m_allRows = {};
        return false;
    }
    m_materialised = true;
    m_count = int(m_allRows.size());
    return true;
}

int Recordset::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// m_count is -1 until known. The first call on a key set may therefore run the whole key query;
// later calls return the stored number.
int Recordset::recordCount() {
    if (!m_open)
        return 0;
    if (m_count >= 0)
        return m_count;
    // The keys and the count come from one pass: a filter runs once, and a jump to the last
    // record finds its key at hand.
    ensureKeys(INT_MAX - 1);
    m_count = int(m_keys.size());
    return m_count;
}

// Can be called repeatedly: a reader id of 0 means nothing is registered.
void Recordset::dropKeyQuery() {
    m_keyQuery.reset();
    if (m_readerId) {
        m_db.removeOpenReader(m_readerId);
        m_readerId = 0;
    }
}

// Makes the keys up to a row available and tells whether that row exists. With 10 keys held and
// row 31 asked for, it steps on until there are 32 keys or the statement ends. Callers that want
// all keys pass INT_MAX - 1.
bool Recordset::ensureKeys(int upToRow) {
    if (m_materialised)
        return upToRow < int(m_allRows.size());
    if (!m_walkSql.isEmpty() && !m_keysComplete) {
        readMatchesInKeyOrder();
        return upToRow < int(m_keys.size());
    }
    // Keys put in order afterwards are all read at once; the caller still asked about its own row.
    const int readTo = m_orderKeysAfter ? INT_MAX - 1 : upToRow;
    while (!m_keysComplete && m_keyQuery && int(m_keys.size()) <= readTo) {
        if (m_keyQuery->next()) {
            m_keys.push_back(m_keyQuery->int64(0));
        } else {
            m_keysComplete = true;
            if (m_db.lastError().isError())
                m_error = m_db.lastError();
            // The statement is closed as soon as it ends, so an exhausted key set keeps neither a
            // read open on the file nor a reader registered.
            dropKeyQuery();
            // Ascending rowids are the stored order, whatever index the engine read them through.
            if (m_orderKeysAfter)
                m_keys.sort();
            m_keys.shrink();
            m_count = int(m_keys.size());
        }
    }
    return upToRow < int(m_keys.size());
}

// Returns the block holding a row, from the cache or freshly read. The cache owns it, so the
// pointer must not be kept across another call, which may evict it. Null means the row lies past
// the end or the read should be tried again later.
Recordset::Block* Recordset::blockFor(int row) {
    const int b = row / kBlockRows;
    auto it = m_blocks.find(b);
    if (it != m_blocks.end()) {
        it.value()->lastUse = ++m_useCounter;
        return it.value().get();
    }
    // Row 70 gives block 2 and rows 64 to 95; with only 80 records end becomes 80 and the block
    // holds 16 rows.
    const int first = b * kBlockRows;
    const int last = first + kBlockRows - 1;
    ensureKeys(last);
    if (first >= int(m_keys.size()))
        return nullptr;
    const int end = qMin(last + 1, int(m_keys.size()));
    QStringList ids;
    // An IN list returns rows in the engine's order, not the list's, so each row finds its place
    // again by rowid.
    QHash<qint64, int> slot;
    for (int r = first; r < end; ++r) {
        ids << QString::number(m_keys[r]);
        slot.insert(m_keys[r], r - first);
    }
    auto block = std::make_shared<Block>();
    block->rows.resize(size_t(end - first));
    block->unreadable.resize(size_t(end - first));
    const QString select = QStringLiteral("SELECT %1.rowid, %2 FROM %1 WHERE %1.rowid ")
                               .arg(quotedIdentifier(m_table), m_selectList);
    // Column 0 is the rowid that was added for the lookup; the fields start at column 1, and field
    // i ends up at index i of the stored list.
    auto take = [&](Query& q, int s) {
        QVariantList values;
        values.reserve(q.columnCount() - 1);
        for (int i = 1; i < q.columnCount(); ++i) {
            values << q.value(i);
            block->bytes += heldBytes(values.last());
        }
        block->rows[size_t(s)] = std::move(values);
    };
    bool whole = true;
    {
        Query q(m_db, select + QStringLiteral("IN (") + ids.join(u',') + u')', {}, true);
        while (q.next())
            if (const int s = slot.value(q.int64(0), -1); s >= 0)
                take(q, s);
        whole = q.isValid() && !q.failed();
    }
    if (!whole) {
        m_error = m_db.lastError();
        // Another program writing, or the time limit: the block is read again when next asked for.
        if (m_error.number == JetError::InUse || m_error.number == JetError::Timeout)
            return nullptr;
        // A damaged row hides none read with it: each is read alone, and only one that cannot be
        // is marked, as no empty record.
        block->bytes = 0;
        // The counter was set back to 0 and each slot is cleared because the failed joint read may
        // already have filled and counted some rows.
        for (int r = first; r < end; ++r) {
            const int s = r - first;
            block->rows[size_t(s)].clear();
            Query q(m_db, select + QStringLiteral("= ?"), {m_keys[r]}, true);
            if (q.next()) {
                take(q, s);
            } else if (!q.isValid() || q.failed()) {
                block->unreadable[size_t(s)] = true;
                if (!block->error.isError())
                    block->error = m_db.lastError();
            }
        }
        // If every row could be read alone, block->error is empty and the error of the joint read
        // is withdrawn with it.
        m_error = block->error;
        if (m_error.isError() && m_onUnreadable && !m_toldUnreadable) {
            // Set before the call, so a notice that reads further rows cannot set itself off
            // again.
            m_toldUnreadable = true;
            m_onUnreadable(m_error);
        }
    }
    // Evicts the least recently used blocks until the new one fits. The loop also ends when the
    // cache is empty, so a single block above 4 MiB is still kept, alone.
    while (!m_blocks.isEmpty() && m_cachedBytes + block->bytes > kCacheBytes) {
        auto oldest = m_blocks.begin();
        for (auto i = m_blocks.begin(); i != m_blocks.end(); ++i)
            if (i.value()->lastUse < oldest.value()->lastUse)
                oldest = i;
        m_cachedBytes -= oldest.value()->bytes;
        m_blocks.erase(oldest);
    }
    m_cachedBytes += block->bytes;
    block->lastUse = ++m_useCounter;
    // Taken before the move empties block. The Block itself does not move, so the pointer stays
    // good while the cache holds it.
    Block* raw = block.get();
    m_blocks.insert(b, std::move(block));
    return raw;
}

// An unknown name reaches here as field -1 and yields an invalid QVariant, the same as Null or a
// row out of range.
QVariant Recordset::value(int row, int field) {
    if (!m_open || row < 0 || field < 0 || field >= m_columns.size())
        return {};
    if (m_materialised)
        return row < int(m_allRows.size()) ? m_allRows[size_t(row)].value(field) : QVariant();
    // Holds only for "select *", where the block has NULL in this column. A picture column named
    // in the query's own list is read with its block.
    if (m_blobColumn[field] && m_blobsApart) {
        const std::optional<qint64> id = rowid(row);
        if (!id)
            return {};
        Query q(m_db,
                QStringLiteral("SELECT %2 FROM %1 WHERE rowid=?")
                    .arg(quotedIdentifier(m_table), quotedIdentifier(m_columns[field])),
                {*id}, true);
        if (q.next())
            return q.value(0);
        if (!q.isValid() || q.failed())
            m_error = m_db.lastError();
        return {};
    }
    Block* b = blockFor(row);
    if (!b)
        return {};
    const auto& r = b->rows[size_t(row % kBlockRows)];
    // The list is empty for a deleted or unreadable record; QList::value() then gives an invalid
    // QVariant where an index would run past the end. isRowReadable() tells such cases from Null.
    return r.value(field);
}

QString Recordset::text(int row, int field) {
    // Decided from the column before value() is called, so no picture is loaded only to be shown
    // as "". The second test catches bytes in columns not declared as pictures.
    if (field >= 0 && field < m_blobColumn.size() && m_blobColumn[field])
        return {};
    const QVariant v = value(row, field);
    if (v.typeId() == QMetaType::QByteArray)
        return {};
    return v.toString();
}

QVariantList Recordset::rowValues(int row) {
    QVariantList out;
    for (int i = 0; i < m_columns.size(); ++i)
        out << value(row, i);
    return out;
}

bool Recordset::forEachRecord(const QStringList& fields,
                              const std::function<void(const QStringList&)>& visit) {
    // All names are resolved before the first record is visited: one missing field returns false
    // without any call to visit.
    QList<int> at;
    for (const QString& f : fields) {
        at << fieldIndex(f);
        if (at.last() < 0)
            return false;
    }
    QStringList texts;
    if (m_materialised) {
        for (int r = 0; r < int(m_allRows.size()); ++r) {
            texts.clear();
            for (int i : at)
                texts << text(r, i);
            visit(texts);
        }
        return true;
    }
    if (!m_open || m_table.isEmpty())
        return false;
    QStringList cols;
    for (int i : at)
        cols << (m_blobColumn[i] ? QStringLiteral("NULL")
                                 : quotedIdentifier(m_table) + u'.' + quotedIdentifier(m_columns[i]));
    m_db.clearError();
    // The order is cut off since the caller is promised none, which spares the engine a sort.
    // m_rest still carries the filter.
    Query q(m_db, QStringLiteral("SELECT %1 %2").arg(cols.join(u','), withoutOrderBy(m_rest)), {}, true);
    if (!q.isValid())
        return false;
    while (q.next()) {
        texts.clear();
        for (int i = 0; i < at.size(); ++i) {
            const QVariant v = q.value(i);
            texts << (v.typeId() == QMetaType::QByteArray ? QString() : v.toString());
        }
        visit(texts);
    }
    return !m_db.lastError().isError();
}

bool Recordset::forEachStoredRow(const QList<int>& fields, const std::function<bool(sqlite3_stmt*)>& visit) {
    return stepRows(withoutOrderBy(m_rest), fields, visit);
}

// Walks the ordered statement from its first row, since positions can only be counted from there.
// For first 100 and last 102, rows 0 to 99 are merely compared with the keys, 100 to 102 are
// visited, and position 103 ends the walk. A mismatch may come after some visits, so on false the
// caller must discard what it gathered.
bool Recordset::forEachRowInOrder(int first, int last, const QList<int>& fields,
                                  const std::function<bool(int, sqlite3_stmt*)>& visit) {
    if (m_orderedRest.isEmpty() || first < 0 || last < first || !ensureKeys(last))
        return false;
    int position = 0;
    bool same = true;
    bool stopped = false;
    const bool read = stepRows(m_orderedRest, fields, [&](sqlite3_stmt* st) {
        same = sqlite3_column_int64(st, 0) == m_keys[size_t(position)];
        if (!same)
            return false;
        if (position >= first && !visit(position, st)) {
            stopped = true;
            return false;
        }
        return ++position <= last;
    });
    // A statement that runs out early leaves position at or below last, and that counts as a
    // difference too.
    return read && (stopped || (same && position > last));
}

QString Recordset::rowidAndFields(const QList<int>& fields, const QString& rowidName) const {
    QStringList cols{quotedIdentifier(m_table) + QStringLiteral(".rowid") + rowidName};
    // A picture or an invalid index becomes NULL instead of vanishing, so fields[i] is found in
    // column i + 1 in every case.
    for (int f : fields)
        cols << (f >= 0 && f < m_columns.size() && !m_blobColumn[f]
                     ? quotedIdentifier(m_table) + u'.' + quotedIdentifier(m_columns[f])
                     : QStringLiteral("NULL"));
    return cols.join(u',');
}

QString Recordset::storedRowsBetween(const QList<int>& fields) const {
    if (!m_open || m_materialised || m_table.isEmpty())
        return {};
    // The engine folds the outer condition into the inner statement: a seek to the first rowid.
    return QStringLiteral("SELECT * FROM (SELECT %1 %2) WHERE folivo_rowid BETWEEN ?1 AND ?2")
        .arg(rowidAndFields(fields, QStringLiteral(" AS folivo_rowid")), withoutOrderBy(m_rest));
}

QString Recordset::tableRowsBetween(const QList<int>& fields) const {
    if (!m_open || m_materialised || m_table.isEmpty())
        return {};
    // Accepts just one table name and an optional filter: from "Buch" where Jahr > 1900 gives
    // "Buch" and Jahr > 1900. An alias or a join does not match, and the result is then empty.
    static const QRegularExpression fromWhere(
        QStringLiteral(R"(^\s*from\s+("[^"]+"|\w+)\s*(?:where\s+(.*\S))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = fromWhere.match(withoutOrderBy(m_rest));
    if (!m.hasMatch() || QString(m.captured(1)).remove(u'"').compare(m_table, Qt::CaseInsensitive) != 0)
        return {};
    // Without a filter every row is a record, so the condition is the constant 1. CASE turns a
    // filter that evaluates to Null into 0, as WHERE would leave that row out.
    const QString filter = m.captured(2).isEmpty() ? QStringLiteral("1") : m.captured(2);
    return QStringLiteral(
               "SELECT %1, CASE WHEN (%2) THEN 1 ELSE 0 END FROM %3 WHERE %3.rowid BETWEEN ?1 AND ?2")
        .arg(rowidAndFields(fields), filter, quotedIdentifier(m_table));
}

// Shared loop of the bulk readers. A visit that returns false is a wish to stop and still gives
// true; false is kept for a missing base table or a failed statement. The statement handed to
// visit shows the current row only and must not be stepped there.
bool Recordset::stepRows(const QString& fromAndRest, const QList<int>& fields,
                         const std::function<bool(sqlite3_stmt*)>& visit) {
    if (!m_open || m_materialised || m_table.isEmpty())
        return false;
    m_db.clearError();
    Query q(m_db, QStringLiteral("SELECT %1 %2").arg(rowidAndFields(fields), fromAndRest), {}, true);
    if (!q.isValid()) {
        m_error = m_db.lastError();
        return false;
    }
    while (q.next())
        if (!visit(q.handle()))
            return true;
    if (q.failed()) {
        m_error = m_db.lastError();
        return false;
    }
    return true;
}

bool Recordset::readTexts(const QList<int>& rows, const QList<int>& fields,
                          const std::function<bool(int, const QStringList&)>& take) {
    if (!m_open)
        return false;
    QStringList texts;
    // Rows already in memory, or without a table to select from, are served one by one through
    // text().
    if (m_materialised || m_table.isEmpty()) {
        for (int i = 0; i < rows.size(); ++i) {
            texts.clear();
            for (int f : fields)
                texts << text(rows[i], f);
            if (!take(i, texts))
                return false;
        }
        return true;
    }
    // Pictures show as "" and are not read at all.
    QStringList select{QStringLiteral("%1.rowid").arg(quotedIdentifier(m_table))};
    for (int f : fields)
        select << (f >= 0 && f < m_columns.size() && !m_blobColumn[f] ? quotedIdentifier(m_columns[f])
                                                                      : QStringLiteral("NULL"));
    // Bounds both the length of the IN list and the texts held at once: 40000 rows take three
    // statements, for 16384, 16384 and 7232 rows.
    constexpr int kChunk = 16384;
    std::vector<QStringList> chunk;
    QHash<qint64, int> slot;
    for (int start = 0; start < rows.size(); start += kChunk) {
        const int end = int(std::min<qsizetype>(rows.size(), start + kChunk));
        QStringList ids;
        slot.clear();
        for (int i = start; i < end; ++i) {
            const std::optional<qint64> id = rowid(rows[i]);
            // A position without a key is left out of the statement but keeps its place in the
            // chunk, where it is handed on as empty texts.
            if (!id)
                continue;
            ids << QString::number(*id);
            slot.insert(*id, i - start);
        }
        chunk.assign(size_t(end - start), QStringList());
        Query q(m_db,
                QStringLiteral("SELECT %1 FROM %2 WHERE %2.rowid IN (%3)")
                    .arg(select.join(u','), quotedIdentifier(m_table), ids.join(u',')),
                {}, true);
        while (q.next()) {
            const int s = slot.value(q.int64(0), -1);
            if (s < 0)
                continue;
            QStringList& out = chunk[size_t(s)];
            out.reserve(fields.size());
            for (int c = 1; c <= fields.size(); ++c) {
                const QVariant v = q.value(c);
                out << (v.typeId() == QMetaType::QByteArray ? QString() : v.toString());
            }
        }
        // Checked before anything of this chunk is handed over, so take never sees rows from a
        // failed read; earlier chunks have already been delivered.
        if (!q.isValid() || q.failed()) {
            m_error = m_db.lastError();
            return false;
        }
        for (int i = start; i < end; ++i) {
            QStringList& out = chunk[size_t(i - start)];
            while (out.size() < fields.size())
                out << QString(); // a row gone from the table since the keys were read
            if (!take(i, out))
                return false;
        }
    }
    return true;
}

// True means only that no read failure is known: rows past the end and rows held in memory give
// true as well. A block that could not be read for now, because the file is in use or time ran
// out, gives false with the error blockFor() left.
bool Recordset::isRowReadable(int row) {
    if (!m_open || m_materialised || row < 0 || !ensureKeys(row))
        return true;
    const Block* b = blockFor(row);
    if (b && b->unreadable[size_t(row % kBlockRows)])
        m_error = b->error;
    return b && !b->unreadable[size_t(row % kBlockRows)];
}

std::optional<qint64> Recordset::rowid(int row) {
    if (m_materialised || row < 0 || !ensureKeys(row))
        return std::nullopt;
    return m_keys[size_t(row)];
}

int Recordset::findRowid(qint64 id) {
    if (m_materialised || !m_open)
        return -1;
    // The rowid may belong to any position, so the key set has to be complete before -1 can mean
    // "not in the recordset".
    ensureKeys(INT_MAX - 1);
    // A bookmark is looked up seldom; a scan of the keys (about a millisecond for a million) costs
    // less than an index of them held in memory.
    return int(m_keys.indexOf(id));
}

// Drops the whole block of up to 32 rows around this one. The keys stay, so the row is read again
// under the same rowid and keeps its position even if the new values would sort elsewhere.
void Recordset::invalidateRow(int row) {
    const auto it = m_blocks.find(row / kBlockRows);
    if (it == m_blocks.end())
        return;
    // Subtracted before the erase, which may free the block; otherwise the total would drift and
    // eviction would start too early.
    m_cachedBytes -= it.value()->bytes;
    m_blocks.erase(it);
}

void Recordset::invalidateAll() {
    m_blocks.clear();
    m_cachedBytes = 0;
}

bool Recordset::unchangedSinceKeys() {
    // A first half of -1 marks a stamp never taken. The stamp is asked for last, after the cheap
    // tests have passed.
    return m_open && m_keysComplete && !m_materialised && m_keysStamp.first >= 0 &&
           m_db.changeStamp() == m_keysStamp;
}

qint64 Recordset::cachedBytes() const {
    // Counts the keys and the cached blocks; rows read whole by loadAllRows() are not included.
    return m_keys.bytes() + m_cachedBytes;
}

} // namespace data
