#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <array>

class QLineEdit;

namespace data {
class DataControl;
}
namespace richtext {
class RichTextBox;
}

namespace viewer {

// Column of each field box Text(0..22) of the catalogue's main window.
const std::array<QString, 23>& buchTextSpalten();

// The rich-text panes of the main window and their columns, in the order readers look at them.
struct PaneColumn {
    const char* pane;   // object name of the pane
    const char* column; // column of table Buch
};
const std::array<PaneColumn, 9>& buchPaneSpalten();

// Binds text boxes and rich-text panes to columns of a data control's current record: the
// boxes show the record, and a pane the user changed writes its RTF back when the record is
// left. The catalogue's main window binds 23 boxes and 9 panes, the lending window 19 boxes.
class FieldBinding {
public:
    void addField(QLineEdit* box, const QString& column);
    void addPane(richtext::RichTextBox* pane, const QString& column);

    // Shows the current record; columns the record source lacks (an older database) show "".
    void fill(const data::DataControl& control);
    // The panes' changed texts go to their columns of the current record.
    void storeChangedPanes(data::DataControl& control);

private:
    void setPaneText(richtext::RichTextBox* pane, const QString& rtf);

    QList<std::pair<QLineEdit*, QString>> m_fields;
    QList<std::pair<richtext::RichTextBox*, QString>> m_panes;
    QHash<const richtext::RichTextBox*, QString> m_paneText;
};

} // namespace viewer
