#pragma once

#include "viewer/LendingWindow.h"
#include "viewer/ViewerState.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace lending {

// The lending window as far as the catalogue's main window meets it: its search box and cover.
// No command of the viewer opens it; the main window only asks whether it is up and shown.
class Ausleihung : public QWidget, public viewer::LendingWindow {
    Q_OBJECT
public:
    explicit Ausleihung(viewer::ViewerState& state, QWidget* parent = nullptr);

    // viewer::LendingWindow
    QWidget* widget() override { return this; }
    bool isShownForSearch() const override;
    void setSearchColour(const QColor& colour, bool selectAll) override;
    bool showCover(const QString& file) override;

    viewer::ViewerState& state() { return m_state; }
    QLineEdit* txtSuchen() const { return m_txtSuchen; }
    QLabel* imgCover() const { return m_imgCover; }

    void clearCover();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetSearchColour();
    void paintSearchBox(const QColor& colour);

    viewer::ViewerState& m_state;
    QLineEdit* m_txtSuchen;
    QLabel* m_imgCover;
};

} // namespace lending
