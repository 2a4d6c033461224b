#pragma once

#include "dbtools/BuildTraits.h"
#include "dbtools/FileSteps.h"
#include "dbtools/VersionInfo.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QFrame;

namespace platform {
class SingleInstance;
}
namespace data {
class Database;
}

namespace dbtools {

class Animation;
class ImageButton;
class LogPane;

// The maintenance window of both programs: opens a database, compacts it behind a backup copy
// and adds the columns newer versions of its table need, logging every step.
class frmDatenbank : public QMainWindow {
    Q_OBJECT
public:
    explicit frmDatenbank(Build build, const VersionInfo& version, QWidget* parent = nullptr);
    ~frmDatenbank() override;

    // Start-up. False when the program is to end at once (a second instance, or "Exit" at the
    // safety notice).
    bool Form_Load();
    void Mehrfachstart();

    void mnuOeffnen_Click();
    void mnuKomprimieren_Click();
    void mnuUpdate_Click();
    void mnuHilfe_Click();
    void mnuBeenden_Click();
    void mnuVersion_Click();
    void imgButton_Click(int index);

    // Where the open dialog starts: the program folder, or in the lending build the stored preset.
    QString openDialogStart() const;

    // For checks: what the user sees.
    const BuildTraits& buildTraits() const { return m_traits; }
    LogPane* logPane() const { return m_rtfText; }
    QLabel* statusLine() const { return m_lblStatuszeile; }
    Animation* animation() const { return m_Animation; }
    ImageButton* imageButton(int index) const { return m_imgButton.at(index); }
    QLabel* buttonLabel(int index) const { return m_lblBez.at(index); }
    QAction* openAction() const { return m_mnuOeffnen; }
    QAction* updateAction() const { return m_mnuUpdate; }
    QAction* compactAction() const { return m_mnuKomprimieren; }
    QAction* quitAction() const { return m_mnuBeenden; }
    QString DatenbankPfad() const { return m_DatenbankPfad; }
    QString DatenbankOrdner() const { return m_DatenbankOrdner; }
    QString DatenbankName() const { return m_DatenbankName; }
    bool DatenbankOffen() const { return m_DatenbankOffen; }
    bool isBusy() const { return m_busy; }
    bool hasEnded() const { return m_ended; }
    // The system beep of the lending build's update errors, counted for checks.
    int beepCount() const { return m_beeps; }

signals:
    // The window has unloaded: the process is to end.
    void processEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Failed {
        DbError error;
    };

    void buildWindow();
    void buildMenus();
    void showStartupError(const DbError& error);
    void enableDatabaseCommands();
    void disableDatabaseCommands();
    void setBusy(bool busy);
    void startWork();
    void endWork();
    void pump();
    // An earlier-format file is converted only after its own question.
    bool conversionAgreed();

    // Log lines by the pane's conventions.
    void heading(const QString& text);
    void stepLine(const QString& text); // blue
    void doneLine(const QString& text); // black
    void failure(const DbError& error, const QString& verdict);

    // Database steps shared by compaction and update; each throws Failed.
    void closeDatabase();
    void removeOldBackup();
    void writeBackup(ExclusiveDatabase& held);
    void openDatabase();
    static void check(const DbError& error);

    QString backupPath() const;
    // The file that is replaced: a linked database is replaced where it really lies, and its
    // temporary file lies beside it there, so the link keeps pointing at the compacted file.
    QString replacedPath() const;
    QString tempPath() const;

    const BuildTraits& m_traits;
    VersionInfo m_version;
    std::unique_ptr<platform::SingleInstance> m_instance;

    QString m_AppPfad;
    QString m_DatenbankPfad;
    QString m_DatenbankOrdner;
    QString m_DatenbankName;
    bool m_DatenbankOffen = false;
    // Data1: a plain connection after opening, or the held one while an update works.
    std::unique_ptr<data::Database> m_Data1;
    std::unique_ptr<ExclusiveDatabase> m_held;
    bool m_jetOpen = false;

    bool m_busy = false;
    bool m_ended = false;
    int m_beeps = 0;

    QWidget* m_canvas = nullptr;
    QFrame* m_fraLogo = nullptr;
    QLabel* m_imgLogo = nullptr;
    QLabel* m_lblLogo = nullptr;
    Animation* m_Animation = nullptr;
    std::array<ImageButton*, 5> m_imgButton{};
    std::array<QLabel*, 5> m_lblBez{};
    LogPane* m_rtfText = nullptr;
    QLabel* m_lblStatuszeile = nullptr;

    QAction* m_mnuOeffnen = nullptr;
    QAction* m_mnuUpdate = nullptr;
    QAction* m_mnuKomprimieren = nullptr;
    QAction* m_mnuBeenden = nullptr;
    QAction* m_mnuHilfe = nullptr;
    QAction* m_mnuVersion = nullptr;
};

} // namespace dbtools
