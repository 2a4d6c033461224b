#pragma once

#include <QListWidget>
#include <QListWidgetItem>

namespace dialogs {

// An entry of a list that keeps its entries in alphabetical order without regard to case.
class SortedItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text() < other.text();
    }
};

// A list box whose entries stay sorted, ignoring case, whatever order they are added in.
class SortedList : public QListWidget {
    Q_OBJECT
public:
    explicit SortedList(QWidget* parent = nullptr)
        : QListWidget(parent) {
        setSortingEnabled(true);
    }
    // Adds one entry at its place and returns it.
    QListWidgetItem* addSorted(const QString& text) {
        auto* item = new SortedItem(text);
        addItem(item);
        return item;
    }
    // Many entries at once, sorted once.
    void addAllSorted(const QStringList& texts) {
        setSortingEnabled(false);
        for (const QString& t : texts)
            addItem(new SortedItem(t));
        sortItems();
        setSortingEnabled(true);
    }
    QStringList texts() const {
        QStringList out;
        out.reserve(count());
        for (int i = 0; i < count(); ++i)
            out << item(i)->text();
        return out;
    }
};

} // namespace dialogs
