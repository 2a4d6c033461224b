#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace cdplayer {

class TrackGrid;
class ctlCDPlayerX;

// What Play says when the machine has neither a CD drive nor a disc image.
inline const QString KeinLaufwerkText =
    QStringLiteral("Es wurde kein CD-Laufwerk und kein CD-Abbild gefunden.\r\n\r\nSchließen Sie ein "
                   "CD-Laufwerk an, oder nennen Sie ein CD-Abbild (.cue mit .bin) in der Umgebungsvariablen "
                   "FOLIVO_CD_IMAGE.");

// The player window: display panel, transport buttons, drive and track lists, position slider
// and the play-mode menus. Its one message: Play with neither a drive nor a disc image.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    ctlCDPlayerX* player() const { return ctlCDPlayerX1; }

    // Controls by their names, for the editor and for tests.
    QLabel* lblCDTitle = nullptr;
    QLabel* imgPlayStatus = nullptr;
    QLabel* lblTrackPos = nullptr;
    QLabel* lblTrackName = nullptr;
    QLabel* lblTrackLength = nullptr;
    QLabel* lblCDExtraInfo = nullptr;
    TrackGrid* picCalendar = nullptr;
    QFrame* picDisplay = nullptr;
    QPushButton* cmdPlay = nullptr;
    QPushButton* cmdPause = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdBackward = nullptr;
    QPushButton* cmdForward = nullptr;
    QPushButton* cmdEject = nullptr;
    QComboBox* cmbDrives = nullptr;
    QComboBox* cmbTracks = nullptr;
    QSlider* Slider1 = nullptr;
    QAction* mnuCDEdit = nullptr;
    QAction* mnuCDExit = nullptr;
    QList<QAction*> mnuProgramItem;
    QList<QAction*> mnuRepeatItem;
    QString LastStatus() const { return m_lastStatus; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void onCDChanged();
    void onTrackChanged();
    void onPosChanged();
    void DrawTrackGrid();
    void FillTrackList();
    void playStatusTick();
    void UnloadAllForms();

    ctlCDPlayerX* ctlCDPlayerX1 = nullptr;
    QTimer* timPlayStatus = nullptr;
    QString m_ejectTag;
    bool m_updating = false;
    QString m_lastStatus;
    bool m_unloading = false;
};

} // namespace cdplayer
