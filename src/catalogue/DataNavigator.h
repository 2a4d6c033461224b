#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace data {
class DataControl;
}

namespace catalogue {

// The data control's own bar: first, previous, its caption, next, last.
class DataNavigator : public QWidget {
    Q_OBJECT
public:
    DataNavigator(data::DataControl& control, const QString& caption, QWidget* parent = nullptr);

    QToolButton* firstButton() const { return m_buttons[0]; }
    QToolButton* previousButton() const { return m_buttons[1]; }
    QToolButton* nextButton() const { return m_buttons[2]; }
    QToolButton* lastButton() const { return m_buttons[3]; }
    QString caption() const;

signals:
    // After a move by one of the buttons (the record display has followed already).
    void moved(int position);

private:
    data::DataControl& m_control;
    QToolButton* m_buttons[4]{};
    QString m_captionText;
    QLabel* m_caption = nullptr;
};

} // namespace catalogue
