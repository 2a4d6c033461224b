#pragma once

#include <QColor>
#include <QDialog>
#include <QLine>
#include <QList>
#include <QStringList>

class QLabel;
class QMediaPlayer;
class QAudioOutput;
class QTimer;

namespace catalogue {

// The credits of the about box, line by line, for a program name and version "major.minor.revision".
QStringList creditLines(const QString& programName, const QString& version);

// One line of a 3-D frame: from `from` to one pixel short of `to`.
struct FrameLine {
    QPoint from, to;
    QColor colour;
};
// The frame Breite pixels wide around a control's rectangle (pixels): raised for Art 0, sunken
// otherwise.
QList<FrameLine> border3DLines(const QRect& ctl, int breite, int art);

// The about box: the maker's logo and the credits scrolling up to music until it is closed.
class frmInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmInfo(QWidget* parent = nullptr);
    ~frmInfo() override;

    QWidget* Picture1 = nullptr; // the viewport
    QLabel* Picture2 = nullptr;  // the credits canvas inside it
    QLabel* BildVemo = nullptr;  // the logo
    QTimer* Timer1 = nullptr;
    QRect Rahmen; // carries the window's frame

    QMediaPlayer* music() const { return m_music; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void Bildtext();
    void tick();
    void stopMusic();

    QMediaPlayer* m_music = nullptr;
    QAudioOutput* m_output = nullptr;
    int m_logoArt = 0; // 0 raised, 1 sunken while pressed
    bool m_closing = false;
};

} // namespace catalogue
