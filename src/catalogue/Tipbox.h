#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace viewer {
struct ViewerState;
}

namespace catalogue {

// The tip of the day: one line of "TipOfDay.ini" at a time, the next on request, in the file's
// order over and over. The tips read and the tip shown last for the whole run of the program.
class Tipbox : public QDialog {
    Q_OBJECT
public:
    Tipbox(viewer::ViewerState& state, QWidget* parent = nullptr);

    // The window's load: font, start-up setting, tick, tips. False when the window closed itself
    // (start-up tips switched off) and is not to be shown.
    bool load();

    bool LoadTips(const QString& file);
    void DisplaypriCurrentTip();
    void RegistryLesen();

    QLabel* Label1 = nullptr;
    QLabel* lblTipText = nullptr;
    QCheckBox* chkLoadTipsAtStartup = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QPushButton* cmdOK = nullptr;

    // What the run has read and shown so far.
    static const QStringList& TippListe();
    static int TippNr();
    // A new run: no tips read, none shown (for a program that starts over, and tests).
    static void forgetTips();

private:
    void ShowNextTip();
    void chkLoadTipsAtStartupClick();

    viewer::ViewerState& m_state;
    QString m_readError;
};

// The start-up opening (non-modal) and the opening on request (modal) over the main window.
void TipboxLaden(viewer::ViewerState& state, QWidget* mainWindow);
void MenuTipOfDay(viewer::ViewerState& state, QWidget* mainWindow);

} // namespace catalogue
