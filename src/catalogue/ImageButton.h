#pragma once

#include <QObject>

class QWidget;

namespace catalogue {

// A picture that acts as a button: pressed (any mouse button) it sinks by a few twips, released it
// returns, and a left-button release over it is a click, as a user expects of a button.
class ImageButton : public QObject {
    Q_OBJECT
public:
    ImageButton(QWidget* picture, int offsetTwips);

    QWidget* picture() const { return m_picture; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_picture;
    int m_offsetTwips;
    bool m_down = false;
};

} // namespace catalogue
