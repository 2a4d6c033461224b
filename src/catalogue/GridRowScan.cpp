#include "catalogue/GridRowScan.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/GridModel.h"
#include "data/JetSql.h"
#include "data/Recordset.h"
#include "data/SortKeys.h"

#include <QRegularExpression>

namespace catalogue {

namespace {

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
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
    QStringList fields{table + QStringLiteral(".rowid")};
    for (int c : m_columns) {
        const QString name = m_model.fieldName(c);
        if (name.isEmpty())
            return false;
        fields << table + QLatin1Char('.') + quotedName(name);
    }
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

bool GridRowScan::next() {
    if (m_next > m_rows)
        return false;
    if (m_query) {
        if (nextFromStatement())
            return true;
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
    const qint64 there = rs ? rs->rowid(position) : -1;
    // A recordset in stored order gives no rowid by position; its key index still places the row.
    if (there != id && !(there < 0 && rs && rs->findRowid(id) == position))
        return false;
    m_position = position;
    m_texts.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_texts << cellText(m_query->value(i + 1));
    m_row = m_next++;
    ++m_onePassRows;
    return true;
}

bool GridRowScan::nextFromModel() {
    m_texts.clear();
    for (int c : m_columns)
        m_texts << m_model.cellText(m_next - 1, c);
    m_row = m_next++;
    return true;
}

} // namespace catalogue
