#include "data/GridModel.h"

#include "data/DataControl.h"
#include "data/Recordset.h"

#include <QSet>
#include <sqlite3.h>
#include <vector>

namespace data {

GridModel::GridModel(DataControl* control, QObject* parent)
    : QAbstractTableModel(parent)
    , m_control(control) {
    if (control) {
        connect(control, &DataControl::refreshed, this, &GridModel::reload);
        connect(control, &DataControl::recordUpdated, this, [this](int row) {
            if (row >= 0 && row < m_rows && !m_columns.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        });
        // Rows an action statement changed show their new values at once; the row count
        // follows on the next refresh, as before.
        connect(control, &DataControl::rowsChanged, this, [this] {
            if (m_rows > 0 && !m_columns.isEmpty())
                emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
        });
    }
    reload();
}

void GridModel::reload() {
    beginResetModel();
    const QStringList before = columnOrder();
    rebuildColumns();
    // A refresh with the same fields keeps the user's column order.
    if (m_control && m_control->recordset() && !before.isEmpty()) {
        Recordset* rs = m_control->recordset();
        QStringList now;
        for (int f : std::as_const(m_columns))
            now << rs->fieldNames().value(f);
        if (QSet<QString>(before.begin(), before.end()) == QSet<QString>(now.begin(), now.end())) {
            QList<int> ordered;
            for (const QString& name : before)
                ordered << rs->fieldIndex(name);
            m_columns = ordered;
        }
    }
    m_rows = m_control && m_control->recordset() ? m_control->recordset()->recordCount() : 0;
    m_subset.clear();
    m_subsetOn = false;
    m_captions = QStringList();
    endResetModel();
}

void GridModel::rebuildColumns() {
    m_columns.clear();
    if (!m_control || !m_control->recordset())
        return;
    const QStringList names = m_control->recordset()->fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (!m_excluded.contains(names[i], Qt::CaseInsensitive))
            m_columns << i;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString GridModel::cellText(int row, int column) const {
    if (!m_control || !m_control->recordset() || row < 0 || row >= m_rows || column < 0 ||
        column >= m_columns.size())
        return {};
    Recordset* set = m_control->recordset();
    const QString text = set->text(recordRow(row), m_columns[column]);
    // A row that could not be read says so instead of looking empty.
    return text.isEmpty() && !set->isRowReadable(recordRow(row)) ? kUnreadableCell : text;
}

bool GridModel::readRows(int firstRow, int lastRow, const QList<int>& columns,
                         const std::function<bool(int, const QStringList&)>& take) const {
    Recordset* set = m_control ? m_control->recordset() : nullptr;
    if (!set)
        return false;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_rows - 1);
    QList<int> rows;
    rows.reserve(std::max(0, lastRow - firstRow + 1));
    for (int r = firstRow; r <= lastRow; ++r)
        rows << recordRow(r);
    QList<int> fields;
    for (int c : columns)
        fields << (c >= 0 && c < m_columns.size() ? m_columns[c] : -1);
    return set->readTexts(rows, fields,
                          [&](int index, const QStringList& texts) { return take(firstRow + index, texts); });
}

int GridModel::recordRow(int row) const {
    return m_subsetOn ? m_subset.value(row, -1) : row;
}

void GridModel::setRowSubset(const QList<int>& recordRows) {
    beginResetModel();
    m_subset = recordRows;
    m_subsetOn = true;
    m_rows = int(recordRows.size());
    endResetModel();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return shownText(index.column(), cellText(index.row(), index.column()));
}

QString GridModel::shownText(int column, const QString& stored) const {
    QString t = stored;
    if (m_displayText && !t.isEmpty()) {
        const QString field = fieldName(column);
        const QString key = field + QChar(0x1f) + t;
        auto hit = m_shown.constFind(key);
        if (hit == m_shown.constEnd()) {
            if (m_shown.size() > 4096)
                m_shown.clear();
            hit = m_shown.insert(key, m_displayText(field, t));
        }
        t = *hit;
    }
    if (t.size() > kShownLength)
        t.truncate(
            kShownLength); // a cell or its tip shows a line, not a whole memo (a long tip hangs the UI)
    return t;
}

bool GridModel::forEachShownRow(const std::function<void(const QStringList&)>& visit) const {
    Recordset* set = m_control ? m_control->recordset() : nullptr;
    if (!set)
        return false;
    QStringList fields;
    QList<int> columns;
    for (int c = 0; c < m_columns.size(); ++c) {
        fields << fieldName(c);
        columns << c;
    }
    QStringList shown;
    const auto show = [&](const QStringList& texts) {
        shown.clear();
        for (int c = 0; c < texts.size(); ++c)
            shown << shownText(c, texts[c]);
        visit(shown);
    };
    // A subset and a few rows are read by their keys; many rows of the whole recordset in one
    // statement.
    if (!m_subsetOn && m_rows > kReadByKeys && set->forEachRecord(fields, show))
        return true;
    return readRows(0, m_rows - 1, columns, [&](int, const QStringList& texts) {
        show(texts);
        return true;
    });
}

bool GridModel::forEachShownRowUtf8(const std::function<void(const QByteArrayView*, int)>& visit) const {
    Recordset* set = m_control ? m_control->recordset() : nullptr;
    if (!set || m_subsetOn || m_displayText || m_rows <= kReadByKeys)
        return false;
    const int n = int(m_columns.size());
    std::vector<QByteArrayView> cells(static_cast<size_t>(n));
    std::vector<QByteArray> converted(static_cast<size_t>(n));
    return set->forEachStoredRow(m_columns, [&](sqlite3_stmt* st) {
        for (int i = 0; i < n; ++i) {
            QByteArrayView& cell = cells[size_t(i)];
            QByteArray& own = converted[size_t(i)];
            sqlite3_value* value = sqlite3_column_value(st, i + 1);
            if (sqlite3_value_type(value) != SQLITE_TEXT) {
                // Numbers as the grid writes them, which is not always the engine's own text.
                own.resize(0);
                appendCellUtf8(st, i + 1, own);
                cell = own;
                continue;
            }
            cell = storedText(value);
            // Past the shown length the grid cuts the text, so that is measured instead.
            if (cell.size() > kShownLength) {
                own = shownText(i, QString::fromUtf8(cell)).toUtf8();
                cell = own;
            }
        }
        visit(cells.data(), n);
        return true;
    });
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns.size())
        return {};
    if (section < m_captions.size() && !m_captions[section].isNull())
        return m_captions[section];
    return fieldName(section);
}

void GridModel::setExcludedFields(const QStringList& names) {
    m_excluded = names;
    beginResetModel();
    rebuildColumns();
    m_captions.clear();
    endResetModel();
}

int GridModel::fieldOfColumn(int column) const {
    return m_columns.value(column, -1);
}

int GridModel::columnOfField(const QString& name) const {
    if (!m_control || !m_control->recordset())
        return -1;
    return int(m_columns.indexOf(m_control->recordset()->fieldIndex(name)));
}

QString GridModel::fieldName(int column) const {
    if (!m_control || !m_control->recordset())
        return {};
    return m_control->recordset()->fieldNames().value(fieldOfColumn(column));
}

void GridModel::moveColumn(int from, int to) {
    const int n = int(m_columns.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    beginResetModel();
    m_columns.move(from, to);
    if (m_captions.size() == n)
        m_captions.move(from, to);
    endResetModel();
}

QStringList GridModel::columnOrder() const {
    QStringList out;
    for (int c = 0; c < m_columns.size(); ++c)
        out << fieldName(c);
    return out;
}

void GridModel::setDisplayText(DisplayText convert) {
    beginResetModel();
    m_displayText = std::move(convert);
    m_shown.clear();
    endResetModel();
}

void GridModel::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= m_columns.size())
        return;
    while (m_captions.size() < m_columns.size())
        m_captions << QString();
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

} // namespace data
