// GridModel: a lazy table model over a data control's recordset.
//
//   data::GridModel model(&dataControl);
//   view->setModel(&model);           // rows are read in blocks as the view shows them
//   model.setExcludedFields({"Bild"});
//   model.moveColumn(3, 0);           // display order (FlexGrid column moves)
//
// The row count comes from the recordset's COUNT query; opening a 1,000,000-row table reads
// only the rows on screen. The model resets on every refresh of the data control and follows
// write-backs of the current record.
#pragma once

#include "data/DataControl.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace data {

// What a cell of a row that could not be read shows.
inline const QString kUnreadableCell = QStringLiteral("#Fehler");

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(DataControl* control, QObject* parent = nullptr);

    DataControl* dataControl() const { return m_control; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Fields of the recordset not shown as columns (for instance the picture).
    void setExcludedFields(const QStringList& names);

    // Display column -> recordset field index, and back (-1 when not shown).
    int fieldOfColumn(int column) const;
    int columnOfField(const QString& name) const;
    QString fieldName(int column) const;
    // Display order: a permutation of the shown fields (FlexGrid ColPosition).
    void moveColumn(int from, int to);
    QStringList columnOrder() const;
    // Header caption of a column (defaults to the field name).
    void setCaption(int column, const QString& caption);

    // Text of one cell as stored (Null and pictures as "").
    QString cellText(int row, int column) const;
    // cellText() of `columns` for rows firstRow..lastRow (0-based), a row at a time in order, read
    // in large chunks of only those columns. `take` false stops; false also on a read error.
    bool readRows(int firstRow, int lastRow, const QList<int>& columns,
                  const std::function<bool(int row, const QStringList& texts)>& take) const;

    // Every row's texts as the grid shows them, all columns, in no particular order and in one
    // pass where it can; for work over the whole grid such as fitting the column widths.
    bool forEachShownRow(const std::function<void(const QStringList& texts)>& visit) const;
    // The same as UTF-8 bytes, without a string per cell; false (before any row) where the rows
    // cannot be read so: a subset, converted display texts, a source read whole.
    bool forEachShownRowUtf8(const std::function<void(const QByteArrayView* cells, int count)>& visit) const;

    // What a cell shows of its stored text, for instance a memo's plain text; display and tips
    // only, cellText() stays the stored value.
    using DisplayText = std::function<QString(const QString& field, const QString& text)>;
    void setDisplayText(DisplayText convert);

    // Shows only these recordset rows, in this order; the next reload shows every row again.
    void setRowSubset(const QList<int>& recordRows);
    // The recordset row shown in grid row `row` (0-based, without the header).
    int recordRow(int row) const;

    // Rebuild from the data control (called on its refreshed() signal).
    void reload();

private:
    // Characters a cell shows of its text at most.
    static constexpr int kShownLength = 1000;
    // Up to so many rows, work over the whole grid reads them by their keys rather than running the
    // source's statement (and its filter over the whole table) again.
    static constexpr int kReadByKeys = 4096;

    void rebuildColumns();
    QString shownText(int column, const QString& stored) const;

    QPointer<DataControl> m_control;
    QStringList m_excluded;
    QList<int> m_columns; // display column -> field index
    QStringList m_captions;
    int m_rows = 0;
    QList<int> m_subset;
    bool m_subsetOn = false;
    DisplayText m_displayText;
    mutable QHash<QString, QString> m_shown; // field and stored text -> shown text
};

} // namespace data
