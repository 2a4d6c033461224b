// The pictures of the search dialogs' banners: a pressed picture moves a little to the right
// and back on release; a click on the help picture opens its help topic.
#pragma once

#include <QObject>
#include <QString>

class QLabel;

namespace dialogs {

class PressedImage : public QObject {
    Q_OBJECT
public:
    // helpTopic empty: the picture only moves.
    PressedImage(QLabel* image, const QString& helpTopic);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_image;
    QString m_topic;
    bool m_down = false;
};

// The help picture at the right of a banner, 480 by 480 twips.
QLabel* addHelpImage(QWidget* banner, int leftTwips, int topTwips);

} // namespace dialogs
