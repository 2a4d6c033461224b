#include "catalogue/TextTabBar.h"

#include <QStyle>

#include <algorithm>

namespace catalogue {

TextTabBar::TextTabBar(QWidget* parent)
    : QTabBar(parent) {
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

int TextTabBar::naturalWidth() const {
    int sum = 0;
    for (int i = 0; i < count(); ++i)
        sum += QTabBar::tabSizeHint(i).width();
    return sum;
}

QSize TextTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    if (count() > 1 && width() > 0 && naturalWidth() > width())
        // Up to the right arrow; the left one, shown only once the bar is scrolled, covers no
        // more than the tab's blank end.
        size.setWidth(std::max(
            size.width(), width() - style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this)));
    return size;
}

} // namespace catalogue
