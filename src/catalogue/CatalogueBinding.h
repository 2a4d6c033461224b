#pragma once

#include "viewer/FieldBinding.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

namespace richtext {
class RichTextBox;
}

namespace data {
class DataControl;
class FlexGrid;
class GridModel;
} // namespace data

namespace catalogue {

class Buchbox;

// The data control `Data1` of the main window, its grid, and the controls bound to table Buch.
class CatalogueBinding : public QObject {
    Q_OBJECT
public:
    static const QString kDefaultRecordSource;

    explicit CatalogueBinding(Buchbox& window);
    ~CatalogueBinding() override;

    data::DataControl& Data1() { return *m_data1; }
    data::FlexGrid& grid() { return *m_grid; }
    data::GridModel& gridModel() { return *m_model; }

    // The binding steps for a path: name, default record source, refresh, events, arrangement.
    // False (with errorText()) when the database cannot be bound.
    bool bind(const QString& path);
    void unbind();
    bool isBound() const;
    QString errorText() const { return m_error; }

    // A holder changed by a command: the control shows it and the record stores it when left.
    void setHolder(const QString& column, const QString& value);
    void setStoredCover(const QByteArray& picture);
    // Raw bytes of the stored cover of the current record (empty when none).
    const QByteArray& storedCoverBytes() const { return m_bildBytes; }

    int recordCount();

    // The edit of the current record: panes typed into are handed over and every change written.
    // False (Data1's lastError() says why) when it could not be written; the edit is then kept.
    bool saveEdit();
    // Drops the edit and shows the record as stored.
    void discardEdit();
    // The grid's current row back on the current record, after a move that was refused.
    void showCurrentInGrid();

signals:
    // After the bound controls hold the new current record.
    void repositioned();

private:
    void fillBoundControls();
    void onGridRowChange();
    void keepShownRowInView();

    Buchbox& m_window;
    std::unique_ptr<data::DataControl> m_data1;
    data::GridModel* m_model = nullptr;
    data::FlexGrid* m_grid = nullptr;
    QByteArray m_bildBytes;
    QString m_error;
    bool m_moving = false;
    viewer::FieldBinding m_fields;
};

} // namespace catalogue
