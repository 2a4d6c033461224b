// The rowids of a record order, 4 bytes each while they fit (nearly every catalogue), else 8:
// a million books' order then holds 4 MB instead of 8.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <vector>

namespace data {

class RowidList {
public:
    void push_back(qint64 id) {
        if (!m_wide && quint64(id) > 0xffffffffu)
            widen();
        if (m_wide)
            m_wideIds.push_back(id);
        else
            m_ids.push_back(quint32(id));
    }
    qint64 operator[](size_t i) const { return m_wide ? m_wideIds[i] : qint64(m_ids[i]); }
    size_t size() const { return m_wide ? m_wideIds.size() : m_ids.size(); }
    bool empty() const { return size() == 0; }
    void clear() {
        m_ids = {};
        m_wideIds = {};
        m_wide = false;
    }
    void reserve(size_t n) { m_wide ? m_wideIds.reserve(n) : m_ids.reserve(n); }
    // Gives back what growing left unused, once the list is complete.
    void shrink() { m_wide ? m_wideIds.shrink_to_fit() : m_ids.shrink_to_fit(); }
    void sort() {
        m_wide ? std::sort(m_wideIds.begin(), m_wideIds.end()) : std::sort(m_ids.begin(), m_ids.end());
    }
    // Position of id, -1 when absent.
    qint64 indexOf(qint64 id) const {
        if (m_wide) {
            const auto it = std::find(m_wideIds.begin(), m_wideIds.end(), id);
            return it == m_wideIds.end() ? -1 : qint64(it - m_wideIds.begin());
        }
        if (quint64(id) > 0xffffffffu)
            return -1;
        const auto it = std::find(m_ids.begin(), m_ids.end(), quint32(id));
        return it == m_ids.end() ? -1 : qint64(it - m_ids.begin());
    }
    qint64 bytes() const {
        return qint64(m_ids.capacity() * sizeof(quint32) + m_wideIds.capacity() * sizeof(qint64));
    }

private:
    void widen() {
        m_wideIds.assign(m_ids.begin(), m_ids.end());
        m_ids = {};
        m_wide = true;
    }
    std::vector<quint32> m_ids;
    std::vector<qint64> m_wideIds;
    bool m_wide = false;
};

} // namespace data
