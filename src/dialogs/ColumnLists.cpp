/*
 * Moves column names between a hidden and a shown list and reorders the shown one. load or set
 * fills the lists, the buttons lead to einfuegen, entfernen and hochTief, and shownColumns and
 * hiddenColumns read the result straight back from the widgets, so no second copy of the layout
 * has to be kept in step. Hidden names go in through the sorted inserts, while the shown list
 * keeps the order it is given. Selecting an entry in either list also switches the up and down
 * buttons.
 */
#include "dialogs/ColumnLists.h"

#include "dialogs/DialogKit.h"

#include "dialogs/SortedList.h"
#include "kit/PrintHelpers.h"
#include "viewer/ColumnLayout.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace dialogs {

ColumnMoveButtons makeColumnMoveButtons(QWidget* parent) {
    return {iconButton(parent, QStringLiteral("ein&fügen"), "cmdEinfügen", QStyle::SP_ArrowRight),
            iconButton(parent, QStringLiteral("&entfernen"), "cmdEntfernen", QStyle::SP_ArrowLeft),
            iconButton(parent, QStringLiteral("h&och"), "cmdHochTief0", QStyle::SP_ArrowUp),
            iconButton(parent, QStringLiteral("&runter"), "cmdHochTief1", QStyle::SP_ArrowDown)};
}

namespace {

// The selected entry, -1 when none: a list shows at most one.
int selectedRow(const QListWidget* list) {
    // Qt keeps a current item even when nothing is selected, so both have to be tested.
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

// Removing the selected entry leaves the list without a selection, as the old list box did.
void removeRow(QListWidget* list, int row) {
    const QSignalBlocker block(list);
    // takeItem hands the entry over to the caller, who must delete it. Qt may also move the
    // current row to a neighbour here; with signals blocked that does not reach the handlers that
    // switch the order buttons.
    delete list->takeItem(row);
    list->setCurrentRow(-1);
    list->clearSelection();
}

void selectRow(QListWidget* list, int row) {
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

} // namespace

ColumnLists::ColumnLists(SortedList* hidden, QListWidget* shown, QPushButton* einfuegen,
                         QPushButton* entfernen, QPushButton* hoch, QPushButton* runter, QObject* parent)
    : QObject(parent)
    , m_hidden(hidden)
    , m_shown(shown)
    , m_hoch(hoch)
    , m_runter(runter) {
    for (QListWidget* list : {static_cast<QListWidget*>(m_hidden), m_shown})
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(einfuegen, &QPushButton::clicked, this, &ColumnLists::einfuegen);
    connect(entfernen, &QPushButton::clicked, this, &ColumnLists::entfernen);
    connect(hoch, &QPushButton::clicked, this, [this] { hochTief(0); });
    connect(runter, &QPushButton::clicked, this, [this] { hochTief(1); });
    // A selection in the shown list allows moving it; one in the hidden list does not.
    auto onShown = [this] {
        if (selectedRow(m_shown) >= 0)
            enableOrderButtons(true);
    };
    auto onHidden = [this] {
        if (selectedRow(m_hidden) >= 0)
            enableOrderButtons(false);
    };
    connect(m_shown, &QListWidget::itemSelectionChanged, this, onShown);
    // Clicking an entry that is already selected changes no selection and so sends no
    // itemSelectionChanged. Without this signal, going back from the hidden list to such an entry
    // would leave up and down disabled.
    connect(m_shown, &QListWidget::itemClicked, this, onShown);
    connect(m_hidden, &QListWidget::itemSelectionChanged, this, onHidden);
    connect(m_hidden, &QListWidget::itemClicked, this, onHidden);
}

// Adds to what the lists already hold, unlike set, which clears them first, so it belongs on empty
// lists.
void ColumnLists::load(const QStringList& entries) {
    QStringList hidden;
    for (const QString& value : entries) {
        if (viewer::ColumnLayout::shownOf(value) == viewer::ColumnLayout::Shown::No)
            hidden << viewer::ColumnLayout::nameOf(value);
        else
            m_shown->addItem(viewer::ColumnLayout::nameOf(value));
    }
    m_hidden->addAllSorted(hidden);
    m_shown->setCurrentRow(-1);
    m_hidden->setCurrentRow(-1);
    m_shown->clearSelection();
    m_hidden->clearSelection();
    enableOrderButtons(false);
}

void ColumnLists::set(const QStringList& shown, const QStringList& hidden) {
    m_hidden->clear();
    m_shown->clear();
    m_hidden->addAllSorted(hidden);
    m_shown->addItems(shown);
}

void ColumnLists::enableOrderButtons(bool on) {
    m_hoch->setEnabled(on);
    m_runter->setEnabled(on);
}

QStringList ColumnLists::shownColumns() const {
    QStringList out;
    for (int i = 0; i < m_shown->count(); ++i)
        out << m_shown->item(i)->text();
    return out;
}

QStringList ColumnLists::hiddenColumns() const {
    return m_hidden->texts();
}

// The name is added to the shown list only if ComboTextSetzen returns false for it, and new names
// go to the end. It is read before removeRow deletes the entry.
void ColumnLists::einfuegen() {
    const int row = selectedRow(m_hidden);
    if (row < 0)
        return;
    const QString name = m_hidden->item(row)->text();
    if (!kit::ComboTextSetzen(m_shown, name))
        m_shown->addItem(name);
    removeRow(m_hidden, row);
    // The first remaining entry is selected so that repeated clicks can move one column after
    // another.
    if (m_hidden->count() > 0)
        selectRow(m_hidden, 0);
}

void ColumnLists::entfernen() {
    const int row = selectedRow(m_shown);
    if (row < 0)
        return;
    const QString name = m_shown->item(row)->text();
    if (!kit::ComboTextSetzen(m_hidden, name))
        m_hidden->addSorted(name);
    removeRow(m_shown, row);
    if (m_shown->count() > 0)
        selectRow(m_shown, 0);
}

// Index 0 moves up, any other down. With three rows, moving row 2 down gives 3, which is past the
// end, so nothing happens.
void ColumnLists::hochTief(int index) {
    const int i = selectedRow(m_shown);
    const int c = m_shown->count();
    const int to = index == 0 ? i - 1 : i + 1;
    if (i < 0 || to < 0 || to >= c)
        return;
    // Taking the entry out closes the gap, so inserting at the target row is right in both
    // directions: A B C with A moved down becomes B C, then B A C. The selection is lost on the
    // way and set again below.
    QListWidgetItem* item = m_shown->takeItem(i);
    m_shown->insertItem(to, item);
    selectRow(m_shown, to);
}

} // namespace dialogs
