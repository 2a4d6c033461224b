#pragma once

#include <QProcess>
#include <QRect>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QAction;
class QFrame;

namespace platform {
class SettingsStore;
class SingleInstance;
} // namespace platform

namespace backup {

class SortedComboBox;
class HistoryBox;
class ReleaseCheckBox;
class LinkLabel;
struct Befehl;
struct Startaufruf;

// The backup window: builds the command line of a copy or archive tool for the folder the
// program lies in, shows it and starts it.
class ZipForm : public QWidget {
    Q_OBJECT
public:
    explicit ZipForm(QWidget* parent = nullptr);
    ~ZipForm() override;

    // The instance lock that a restart with administrator rights has to give up first.
    void setInstanz(platform::SingleInstance* instanz) { m_instanz = instanz; }

    // Start-up after the single-instance check: settings, tools, boxes, window, first line.
    void laden();

    void RegistryLesen();
    void VersNr();
    void ProgrammCheck();

    QString programmOrdnerName() const { return m_programmOrdnerName; }
    QString standardQuellpfad() const { return m_standardQuellpfad; }
    QString archivDatei() const { return m_archivDatei; }
    QString quellOrdner() const { return m_quellOrdner; }
    QString zielOrdner() const { return m_zielOrdner; }
    bool kopierModus() const { return m_kopierModus; }
    platform::SettingsStore* settings() const { return m_store.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void aufbauen();
    void verbinden();
    void setzen(QWidget* w, int left, int top, int width, int height);

    void entladen();
    // Says once why a path history was not read.
    void verlaufFehlerMelden();
    void listeEditieren(SortedComboBox* box, int key);
    void hilfeZeigen();
    void webseiteOeffnen();

    // The tool table, the target text and the start command.
    void werkzeugVorgaben();
    void werkzeugTabelleAnwenden();
    void zieltextAktualisieren();
    void codeAnzeigen();
    void startBefehl();
    bool kopierzielPruefen(const QString& ziel, QString* fehler);
    // Before a mirror into a folder that holds what it may delete: whether to go on.
    enum class Spiegelantwort { Ja, Nein, Fehler };
    Spiegelantwort spiegelnFragen(const Befehl& befehl, const QStringList& parameter, const QString& ziel,
                                  QString* fehler);
    bool protokollVorbereiten(Startaufruf* aufruf, const QStringList& parameter, QString* fehler);
    void vorschlagAnlegen();

    // Folder and tool choice, leaving the path boxes, restart with administrator rights.
    void quellpfadWaehlen();
    void zielpfadWaehlen();
    void werkzeugWaehlen();
    void quellpfadVerlassen();
    void zielpfadVerlassen();
    void menuGewaehlt(QAction* action);
    void AlsAdminNeustarten();
    void adminBeendet(int exitCode, QProcess::ExitStatus status);
    void schreibfehlerMelden(const QString& titel);

    std::unique_ptr<platform::SettingsStore> m_store;
    platform::SingleInstance* m_instanz = nullptr;
    QProcess* m_adminProzess = nullptr;

    QString m_programmOrdnerName;
    QString m_standardQuellpfad;
    QString m_archivDatei;
    QString m_quellOrdner;
    QString m_zielOrdner;
    // The target folder proposed at a first start, made when a start first needs it.
    QString m_zielVorschlag;
    bool m_kopierModus = false;
    bool m_nurAnzeigen = false;
    bool m_entladen = false;
    // The stored place in pixels, and the stored twips behind it.
    QRect m_geladenerPlatz;
    QString m_gespeichertLeft;
    QString m_gespeichertTop;

    QFrame* m_fraLogo = nullptr;
    LinkLabel* m_imgVemosoft = nullptr;
    QPushButton* m_cmdInfo = nullptr;
    QList<LinkLabel*> m_label1;
    SortedComboBox* m_cboKomprimierProg = nullptr;
    QPushButton* m_cmdVerzPfad = nullptr;
    QLineEdit* m_textArchivname = nullptr;
    SortedComboBox* m_cboExtension = nullptr;
    SortedComboBox* m_cboParameter = nullptr;
    HistoryBox* m_txtQuellpfad = nullptr;
    QLineEdit* m_textExtension = nullptr;
    QPushButton* m_cmdQuellpfad = nullptr;
    HistoryBox* m_txtZielpfad = nullptr;
    QPushButton* m_cmdZielpfad = nullptr;
    QLineEdit* m_txtCode = nullptr;
    QToolButton* m_commandPacken = nullptr;
    QPushButton* m_cmdCodeAnzeigen = nullptr;
    QPushButton* m_commandExit = nullptr;
    ReleaseCheckBox* m_chkDosfenster = nullptr;
    ReleaseCheckBox* m_chkBeenden = nullptr;
};

} // namespace backup
