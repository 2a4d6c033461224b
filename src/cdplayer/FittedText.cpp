#include "cdplayer/FittedText.h"

#include "platform/Paths.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace cdplayer {

PathComboBox::PathComboBox(QWidget* parent)
    : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) { setToolTip(text); });
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
}

void PathComboBox::paintEvent(QPaintEvent*) {
    // The open list is as wide as its longest entry.
    int widest = width();
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, fontMetrics().horizontalAdvance(itemText(i)) + iconSize().width() + 40);
    view()->setMinimumWidth(widest);

    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // An empty list shows its placeholder, as the plain box does.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A path too long for the box gives way to its file name, which then also takes the icon's room.
    const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    if (fontMetrics().horizontalAdvance(option.currentText) > field.width() - iconRoom) {
        option.currentIcon = QIcon();
        option.currentText =
            fontMetrics().elidedText(platform::fileNameOf(option.currentText), Qt::ElideRight, field.width());
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void fitLabelToText(QLabel* label, int minLeft) {
    const QRect place = label->geometry();
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    if (needed <= place.width())
        return;
    const int left = qMax(minLeft, place.right() + 1 - needed);
    label->setGeometry(left, place.top(), place.right() + 1 - left, place.height());
    QFont font = label->font();
    while (QFontMetrics(font).horizontalAdvance(label->text()) + 2 > label->width() && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    label->setFont(font);
}

} // namespace cdplayer
