#pragma once

#include <QString>
#include <QStringList>

namespace data {
class FlexGrid;
}
namespace platform {
class SettingsStore;
}

namespace viewer {

// A stored whole number, or false when the text is no number (the property then stays).
bool storedInt(const QString& text, int* value);

// A grid's stored column layout: per display position n a key "<caption prefix>n" holding a
// column name followed by "1" (shown) or "0" (hidden), and a key "<width prefix>n" with the
// position's width in twips. One class for the catalogue table, the lending table and the web
// table, so that every window reads, writes and applies the keys by the same rules.
class ColumnLayout {
public:
    static ColumnLayout catalogue(platform::SettingsStore& settings); // TabelleAnordnenCaption, Spaltenbreite
    static ColumnLayout lending(platform::SettingsStore& settings);   // AusleihTabelleAnordnenCaption, ...
    static ColumnLayout webTable(platform::SettingsStore& settings);  // WebTabelleCaption, no widths

    ColumnLayout(platform::SettingsStore& settings, QString captionPrefix, QString widthPrefix,
                 QStringList columns);

    int count() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }

    // Stored value of position n; default: the n-th column name followed by "1".
    QString entry(int n) const;
    QStringList entries() const;
    // The column name of an entry: without a final "1" or "0", otherwise whole.
    static QString nameOf(const QString& entry);
    enum class Shown { Yes, No, Unmarked };
    static Shown shownOf(const QString& entry);

    // What the layout dialogs store: the shown names first, then the hidden ones; keys from 0
    // without gaps.
    void write(const QStringList& shown, const QStringList& hidden);

    // Widths of positions 0..count()-1 by the entries, nothing moved (the windows' load).
    // Returns the names of the positions.
    QStringList applyWidths(data::FlexGrid& grid) const;

    // The full arrangement: stores the grid's present widths, applies the widths by entry, moves
    // the column whose header equals name k to position k, gives the positions their widths
    // back. With rehideAtEnd the hidden positions get width 0 once more at the end.
    // Returns the names of the positions.
    QStringList arrange(data::FlexGrid& grid, bool rehideAtEnd = false);

    // Writes the width of every grid column; an unchanged value is not written again.
    void storeWidths(const data::FlexGrid& grid);

private:
    QString widthKey(int n) const { return m_widthPrefix + QString::number(n); }

    platform::SettingsStore& m_settings;
    QString m_captionPrefix;
    QString m_widthPrefix;
    QStringList m_columns;
};

} // namespace viewer
