// DataControl: the database name, record source and current record that windows bind to.
//
//   data::DataControl dc;
//   dc.setDatabaseName(path);
//   dc.setRecordSource("select * from Buch order by Autor");
//   if (!dc.refresh()) showError(dc.lastError().text());
//   connect(&dc, &data::DataControl::repositioned, this, &Win::showRecord);
//   dc.moveFirst(); dc.fieldText("Titel"); dc.setField("Info", rtf);  // written when the record is left
//   dc.execute("update Ausleihtabelle set Zurueck = ? where KD = ?", {today, kd});
//
// Bound fields are read on every move; a field set through setField is written back by rowid in
// one transaction when the record is left (move, refresh, close) or on updateRecord(); fields
// that were not changed are never written. validating() is emitted before the record is left,
// so bound controls can hand over their edits; repositioned() after every move.
#pragma once

#include "data/Database.h"
#include "data/Recordset.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace data {

class DataControl : public QObject {
    Q_OBJECT
public:
    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    // Setting a new name closes the old database; the file is opened on the next refresh().
    void setDatabaseName(const QString& path);
    QString databaseName() const { return m_databaseName; }
    void setReadOnly(bool on) { m_readOnlyMode = on; }

    // The record source is one SELECT in the Jet dialect; refused otherwise on refresh().
    void setRecordSource(const QString& sql) { m_recordSource = sql; }
    QString recordSource() const { return m_recordSource; }

    // Opens the database when needed and runs the record source; the first record becomes
    // current (none when empty). On failure the previous recordset stays as it was.
    bool refresh();
    void close();
    bool isOpen() const { return m_recordset != nullptr; }

    Database* database() { return m_db.get(); }
    Recordset* recordset() { return m_recordset.get(); }
    const DbError& lastError() const { return m_error; }

    int recordCount();
    int absolutePosition() const { return m_position; } // 0-based, -1 when no current record
    bool setAbsolutePosition(int position);
    bool moveFirst();
    bool moveLast();
    bool moveNext();     // past the last record: eof(), no current record
    bool movePrevious(); // before the first: bof()
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool hasCurrentRecord() const { return m_position >= 0; }

    // Rowid of the current record in the base table (any value SQLite allows), none without one.
    std::optional<qint64> bookmark() const;
    bool setBookmark(qint64 rowid);

    // Bound fields of the current record.
    QStringList fieldNames() const;
    QVariant field(const QString& name) const; // invalid QVariant for Null
    QString fieldText(const QString& name) const;
    void setField(const QString& name, const QVariant& value);
    bool isFieldChanged(const QString& name) const;
    bool isDirty() const { return !m_changed.isEmpty(); }
    bool updateRecord(); // writes changed fields now
    void cancelUpdate(); // drops changes, reloads the record

    // Runs an action statement on this database in a transaction (rolled back on failure).
    bool execute(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);

signals:
    void validating();                // the current record is about to be left
    void repositioned();              // a new current record (or none)
    void refreshed();                 // a new recordset (count and rows may differ)
    void recordUpdated(int position); // changed fields of this record were written
    void rowsChanged();               // a statement run by execute() may have changed any row
    void errorOccurred(const QString& text);
    // The file could not be read or written in full (a damaged row, sort keys that could not be
    // made), told once for each file opened; the records that could be read are shown.
    void damageFound(const QString& text);

private:
    bool ensureDatabase();
    bool leaveRecord();
    bool moveTo(int position);
    void loadCurrent();

    QString m_databaseName;
    QString m_recordSource;
    bool m_readOnlyMode = false;
    bool m_toldDamage = false;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Recordset> m_recordset;
    DbError m_error;
    int m_position = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::optional<qint64> m_rowid;
    QVariantList m_values;
    QSet<QString> m_changed; // lower-case names
};

} // namespace data
