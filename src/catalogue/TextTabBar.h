#pragma once

#include <QTabBar>

namespace catalogue {

// The tabs of the text panes. Where the strip is too narrow for all of them, each tab is about as
// wide as the bar, so one whole caption shows at a time beside the scroll arrows and none is cut.
class TextTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TextTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;

private:
    int naturalWidth() const;
};

} // namespace catalogue
