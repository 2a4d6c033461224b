#pragma once

#include <QComboBox>

class QLabel;

namespace cdplayer {

// A drive list whose closed box shows an image's file name where its whole path does not fit;
// the open list and the tool tip show the path whole.
class PathComboBox : public QComboBox {
public:
    explicit PathComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label whose text is wider than its design place grows to the left, down to minLeft, keeping
// its right edge by the box it names; what still does not fit is drawn a little smaller.
void fitLabelToText(QLabel* label, int minLeft);

} // namespace cdplayer
