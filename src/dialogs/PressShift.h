// The press effect of the editors' picture buttons: pressed, a button moves 20 twips right and
// down, released it moves back.
#pragma once

#include <QObject>

class QWidget;

namespace dialogs {

// Left and top (twips) of the button pressed last, after its shift; one pair for the program.
inline int ButtonPosLinks = 0;
inline int ButtonPosOben = 0;

class PressShift : public QObject {
    Q_OBJECT
public:
    // Watches the button; parented to it.
    explicit PressShift(QWidget* button, bool moveBackOnlyWhenStored = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_button;
    bool m_onlyWhenStored;
};

} // namespace dialogs
