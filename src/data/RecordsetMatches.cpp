// A filter's matches put in the recordset's key order (Recordset::readMatchesInKeyOrder).
#include "data/JetSql.h"
#include "data/ParallelTableScan.h"
#include "data/Recordset.h"

#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <vector>

namespace data {

namespace {

struct Match {
    qint64 id;
    QByteArray text[2];
    bool null[2];
};

Match matchOf(sqlite3_stmt* st, int terms) {
    Match m{sqlite3_column_int64(st, 0), {}, {true, true}};
    for (int i = 0; i < terms; ++i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i + 1));
        m.null[i] = !p;
        if (p)
            m.text[i] = QByteArray(p, sqlite3_column_bytes(st, i + 1));
    }
    return m;
}

// A filter's matches read in parts side by side, in rowid order: with their texts while there
// are at most `sortHere`, else as `ids` alone. False where they cannot be read so.
bool matchesInParts(Recordset& rs, const QList<int>& fields, qint64 low, qint64 high, size_t sortHere,
                    std::vector<Match>* few, std::vector<qint64>* ids) {
    ParallelTableScan scan(rs, fields, low, high);
    if (scan.parts() < 2)
        return false;
    std::vector<std::vector<Match>> parts(size_t(scan.parts()));
    std::atomic<size_t> found{0};
    const int terms = int(fields.size());
    const auto outcome = scan.run(
        [&](int part, int, sqlite3_stmt* st) {
            // Past `sortHere` only the rowids count: the texts would only fill the memory.
            parts[size_t(part)].push_back(found.fetch_add(1) < sortHere
                                              ? matchOf(st, terms)
                                              : Match{sqlite3_column_int64(st, 0), {}, {}});
            return true;
        },
        [](qint64) { return true; });
    if (outcome != ParallelTableScan::Outcome::Done)
        return false;
    const bool many = found.load() > sortHere;
    for (auto& part : parts)
        for (Match& m : part) {
            if (many)
                ids->push_back(m.id);
            else
                few->push_back(std::move(m));
        }
    return true;
}

} // namespace

// A filter's matches in German order. Few are sorted here by their text (read with the filter,
// from the front of the row); many by walking the whole table's key index and keeping the
// matches, which costs less than comparing a large share of the table's rows pairwise.
void Recordset::readMatchesInKeyOrder() {
    // The table's size by its highest rowid, found at the end of its tree, as is the lowest.
    const DbError before = m_db.lastError();
    qint64 lowest = 0, tableRows = 0;
    {
        Query range(m_db,
                    QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(quotedIdentifier(m_table)),
                    {}, true);
        if (range.next()) {
            lowest = range.int64(0);
            tableRows = range.int64(1);
        }
    }
    if (!before.isError())
        m_db.clearError();
    // Rowids set by hand may lie far apart: the guess stays within what a catalogue holds.
    const size_t kSortHere = size_t(qMax<qint64>(32768, qBound<qint64>(0, tableRows, qint64(1) << 27) / 8));
    std::vector<Match> few;
    bool many = false;
    const int terms = int(qMin<qsizetype>(2, m_descending.size()));
    sqlite3_stmt* st = m_keyQuery ? m_keyQuery->handle() : nullptr;
    if (st && m_matchFields.size() == terms && m_keys.empty()) {
        std::vector<qint64> ids;
        if (matchesInParts(*this, m_matchFields, lowest, tableRows, kSortHere, &few, &ids)) {
            st = nullptr; // read already
            many = !ids.empty();
            for (qint64 id : ids)
                m_keys.push_back(id);
        } else {
            few.clear();
        }
    }
    while (st && m_keyQuery->next()) {
        const qint64 id = m_keyQuery->int64(0);
        if (many) {
            m_keys.push_back(id);
            continue;
        }
        few.push_back(matchOf(st, terms));
        if (few.size() > kSortHere) {
            many = true;
            for (const Match& f : few)
                m_keys.push_back(f.id);
            few = {};
        }
    }
    m_keysComplete = true;
    if (m_db.lastError().isError())
        m_error = m_db.lastError();
    dropKeyQuery();
    if (!many) {
        std::sort(few.begin(), few.end(), [&](const Match& a, const Match& b) {
            for (int i = 0; i < terms; ++i) {
                int c = a.null[i] || b.null[i]
                            ? int(b.null[i]) - int(a.null[i])
                            : germanCompareUtf8(a.text[i].constData(), int(a.text[i].size()),
                                                b.text[i].constData(), int(b.text[i].size()));
                if (m_descending[i])
                    c = -c;
                if (c)
                    return c < 0;
            }
            return m_descending[0] ? a.id > b.id : a.id < b.id;
        });
        m_keys.reserve(few.size());
        for (const Match& f : few)
            m_keys.push_back(f.id);
    } else if (!m_keys.empty()) {
        qint64 base = m_keys[0], top = m_keys[0];
        for (size_t i = 1; i < m_keys.size(); ++i) {
            base = qMin(base, m_keys[i]);
            top = qMax(top, m_keys[i]);
        }
        const size_t n = m_keys.size();
        // A bit per rowid where they lie close together; else the matches sorted. Any rowid
        // SQLite allows may occur, so distances are taken unsigned.
        const quint64 span = quint64(top) - quint64(base);
        std::vector<bool> match;
        std::vector<qint64> sorted;
        if (span < 64 * quint64(n) + 4096) {
            match.resize(size_t(span + 1));
            for (size_t i = 0; i < n; ++i)
                match[size_t(quint64(m_keys[i]) - quint64(base))] = true;
        } else {
            sorted.reserve(n);
            for (size_t i = 0; i < n; ++i)
                sorted.push_back(m_keys[i]);
            std::sort(sorted.begin(), sorted.end());
        }
        auto matches = [&](qint64 id) {
            const quint64 at = quint64(id) - quint64(base);
            return match.empty() ? std::binary_search(sorted.begin(), sorted.end(), id)
                                 : at < match.size() && match[size_t(at)];
        };
        m_keys.clear();
        m_keys.reserve(n);
        m_db.clearError();
        Query walk(m_db, m_walkSql, {}, true);
        while (walk.next()) {
            const qint64 id = walk.int64(0);
            if (matches(id))
                m_keys.push_back(id);
        }
        if (m_db.lastError().isError())
            m_error = m_db.lastError();
    }
    m_keys.shrink();
    m_count = int(m_keys.size());
}

} // namespace data
