#pragma once

#include <QObject>
#include <QStringList>

class QListWidget;
class QPushButton;
class QWidget;

namespace dialogs {

class SortedList;

// The four buttons that move a column between and within the lists, with their captions.
struct ColumnMoveButtons {
    QPushButton* einfuegen;
    QPushButton* entfernen;
    QPushButton* hoch;
    QPushButton* runter;
};
ColumnMoveButtons makeColumnMoveButtons(QWidget* parent);

// The two lists of the column layout dialogs and their four buttons: hidden columns in
// alphabetical order on the left, shown ones in display order on the right; show, hide, up and
// down move the selected column. Every layout dialog keeps its own window, keys and presets.
class ColumnLists : public QObject {
    Q_OBJECT
public:
    ColumnLists(SortedList* hidden, QListWidget* shown, QPushButton* einfuegen, QPushButton* entfernen,
                QPushButton* hoch, QPushButton* runter, QObject* parent = nullptr);

    // Fills both lists from stored layout values (name + "1" shown, + "0" hidden, else shown
    // whole); nothing selected, up and down disabled.
    void load(const QStringList& entries);
    // Replaces the lists: these shown in this order, these hidden.
    void set(const QStringList& shown, const QStringList& hidden);

    QStringList shownColumns() const;
    QStringList hiddenColumns() const;

    void einfuegen();
    void entfernen();
    void hochTief(int index);

private:
    void enableOrderButtons(bool on);

    SortedList* m_hidden;
    QListWidget* m_shown;
    QPushButton* m_hoch;
    QPushButton* m_runter;
};

} // namespace dialogs
