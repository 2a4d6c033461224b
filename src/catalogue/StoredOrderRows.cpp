#include "catalogue/StoredOrderRows.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/GridModel.h"
#include "data/Recordset.h"
#include "platform/VbRuntime.h"

#include <QVariant>
#include <algorithm>
#include <sqlite3.h>

namespace catalogue {

StoredOrderRows::StoredOrderRows(const data::GridModel& model, int firstRow, int lastRow,
                                 const QList<int>& columns)
    : m_control(model.dataControl()) {
    data::Recordset* rs = m_control ? m_control->recordset() : nullptr;
    if (!rs || rs->baseTable().isEmpty() || firstRow < 0 || lastRow >= model.rowCount())
        return;
    for (int c : columns) {
        const int f = model.fieldOfColumn(c);
        if (f < 0)
            return;
        m_fields << f;
    }
    std::vector<qint64> ids;
    ids.reserve(size_t(std::max(0, lastRow - firstRow + 1)));
    qint64 low = 0, high = -1;
    for (int r = firstRow; r <= lastRow; ++r) {
        const qint64 id = rs->rowid(model.recordRow(r));
        if (id < 0)
            return;
        low = ids.empty() ? id : std::min(low, id);
        high = ids.empty() ? id : std::max(high, id);
        ids.push_back(id);
    }
    // A table with few gaps in its rowids is looked up by index, any other through a sorted list.
    if (!ids.empty() && high - low <= 4 * qint64(ids.size()) + 1024) {
        m_minId = low;
        m_dense.assign(size_t(high - low + 1), -1);
        for (size_t i = 0; i < ids.size(); ++i)
            m_dense[size_t(ids[i] - low)] = firstRow + int(i);
    } else {
        m_sparse.reserve(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            m_sparse.emplace_back(ids[i], firstRow + int(i));
        std::sort(m_sparse.begin(), m_sparse.end());
    }
    m_usable = true;
}

int StoredOrderRows::rowOf(qint64 id) const {
    if (!m_sparse.empty()) {
        const auto it =
            std::lower_bound(m_sparse.begin(), m_sparse.end(), std::pair<qint64, int>(id, INT_MIN));
        return it != m_sparse.end() && it->first == id ? it->second : -1;
    }
    const qint64 at = id - m_minId;
    return at >= 0 && at < qint64(m_dense.size()) ? m_dense[size_t(at)] : -1;
}

bool StoredOrderRows::read(const std::function<bool(int, const StoredOrderRows&)>& take) {
    data::Recordset* rs = m_control ? m_control->recordset() : nullptr;
    if (!m_usable || !rs)
        return false;
    const bool complete = rs->forEachStoredRow(m_fields, [&](sqlite3_stmt* st) {
        const int row = rowOf(sqlite3_column_int64(st, 0));
        if (row < 0)
            return true; // a record the grid does not show here
        m_row = st;
        const bool more = take(row, *this);
        m_row = nullptr;
        return more;
    });
    return complete;
}

void StoredOrderRows::appendUtf8(int i, QByteArray& out) const {
    data::appendCellUtf8(m_row, i + 1, out);
}

double StoredOrderRows::number(int i) const {
    const int c = i + 1;
    if (sqlite3_column_type(m_row, c) == SQLITE_NULL)
        return 0;
    // Plain digits, the usual count, are read here; anything else the way the grid's text is.
    const QByteArrayView digits = data::storedText(m_row, c);
    const int sign = digits.startsWith('-') ? 1 : 0;
    if (digits.size() > sign && digits.size() - sign <= 15) {
        qint64 v = 0;
        qsizetype k = sign;
        for (; k < digits.size() && digits[k] >= '0' && digits[k] <= '9'; ++k)
            v = v * 10 + (digits[k] - '0');
        if (k == digits.size())
            return sign ? -double(v) : double(v);
    }
    return platform::vbVal(text(i));
}

QString StoredOrderRows::text(int i) const {
    const QVariant v = data::columnValue(m_row, i + 1);
    return v.typeId() == QMetaType::QByteArray ? QString() : v.toString();
}

} // namespace catalogue
