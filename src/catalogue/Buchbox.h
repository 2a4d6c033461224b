#pragma once

#include "platform/SettingsStore.h"
#include "viewer/CatalogueWindow.h"
#include "viewer/ViewerState.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTextEdit;
class QTimer;
class QToolButton;

namespace richtext {
class RichTextBox;
}

namespace catalogue {

class BuchStart;
class CatalogueBinding;
class CatalogueFiles;
class CatalogueSearches;
class FullTextSearch;
class LetterFilter;
class CommandSurface;
class CoverPictures;
class EditGuard;
class RecordDisplay;
class WindowArrangement;
class WindowSettings;

using viewer::ViewerState;

// The catalogue viewer's main window. Its controls are for its own parts, each concern in a part
// of its own beside it; other windows reach it through viewer::CatalogueWindow.
class Buchbox : public QMainWindow, public viewer::CatalogueWindow {
    Q_OBJECT
public:
    explicit Buchbox(ViewerState& state, QWidget* parent = nullptr);
    ~Buchbox() override;

    // The load of the window: settings, database choice and binding, folders, first record.
    void FormLoad();

    // Public procedures the other windows and parts call.
    void AnzahlDatensaetze();
    void Noten();
    void ISDNcheck();
    void RegistryLesen();
    void ProgAnordnen();
    void BildpfadListe();
    void TabelleAnordnen() override;
    // The arrangement at the end of a record move: once per new recordset, since a move within
    // one keeps the columns where they stand.
    void arrangeAfterMove();
    void mnuSpalteAutosize() override;
    void Suchen();
    void DatenbankCheck(const QString& path);
    void TipboxLaden();
    void CoverListeLaden();
    void CoverAktualisieren();
    void CoverDown();
    void BezLaden();
    void MultimediaPfadListe();
    void eBookListe();
    void ProgrammBeenden();

    // What other windows use (viewer::CatalogueWindow).
    QWidget* widget() override { return this; }
    viewer::BookSnapshot currentBook() const override;
    void suchenNach(const QString& term) override;
    void showTips(QWidget* owner) override;

    ViewerState& state() { return m_state; }
    platform::SettingsStore& settings() { return m_settings; }
    CatalogueBinding& binding() { return *m_binding; }
    CoverPictures& covers() { return *m_covers; }
    EditGuard& editGuard() { return *m_editGuard; }
    RecordDisplay& recordDisplay() { return *m_display; }
    WindowArrangement& arrangement() { return *m_arrangement; }
    CatalogueSearches& searches() { return *m_searches; }
    LetterFilter& letters() { return *m_letters; }
    CatalogueFiles& files() { return *m_files; }
    FullTextSearch& fullText() { return *m_fullText; }
    CommandSurface& commands() { return *m_commands; }
    // The strip's files named after this book (none while the strip is off or not yet built).
    QStringList stripCoversNamed(const QString& autor, const QString& titel);
    // The area the controls stand in; it scrolls when the window is smaller than the design needs.
    QWidget* client() const { return m_client; }

    // --- controls (names as the other windows know them) ---
    std::array<QLineEdit*, 23> Text{};
    std::array<QLabel*, 35> Bez{};
    std::array<QLabel*, 5> BezWeb{};
    QLineEdit* txtBildpfad = nullptr;
    QLineEdit* txtEbook = nullptr;
    QLineEdit* txtMultimediaPfad = nullptr;
    QLineEdit* txtBewertungNoten = nullptr;
    QLineEdit* txtBewertungStimmen = nullptr;
    QLabel* Bild1 = nullptr;
    QLabel* imgBildpfad = nullptr;
    QLabel* picBuchGross = nullptr;
    QLabel* picPrint = nullptr;
    QCheckBox* chkBildpfad = nullptr;
    QComboBox* cboBildpfad = nullptr;
    QLineEdit* txtKurzBild = nullptr;
    QComboBox* cboEbook = nullptr;
    QLineEdit* txtKurzEbook = nullptr;
    QComboBox* cboMultimedia = nullptr;
    QLineEdit* txtKurzMultimedia = nullptr;
    QComboBox* cboBewertungNoten = nullptr;
    QProgressBar* pbrBewertung = nullptr;
    std::array<QLabel*, 4> imgISBNcheck{};

    richtext::RichTextBox* RichText = nullptr;
    richtext::RichTextBox* rtfBuchtext = nullptr;
    richtext::RichTextBox* rtfMarc21 = nullptr;
    richtext::RichTextBox* rtfRDF = nullptr;
    richtext::RichTextBox* rtfBibframe = nullptr;
    richtext::RichTextBox* rtfSonstiges = nullptr;
    richtext::RichTextBox* rtfLinks = nullptr;
    richtext::RichTextBox* rtfBarcode = nullptr;
    richtext::RichTextBox* rtfQRcode = nullptr;

    QWidget* tabTexte = nullptr;
    QTabBar* tabTexteBar = nullptr;
    QStackedWidget* tabTextePages = nullptr;

    QFrame* fraTextfelder = nullptr;
    QFrame* fraBuch = nullptr;
    QFrame* fraMultimedia = nullptr;
    QFrame* fraTextButton = nullptr;
    QLabel* lblNavbar = nullptr;
    QWidget* Data1Bar = nullptr; // the data control's navigation bar
    std::array<QToolButton*, 11> cmdButton{};
    std::array<QLabel*, 17> imgCover{};
    QPushButton* cmdCoverUp = nullptr;
    QPushButton* cmdCoverDown = nullptr;
    QPushButton* cmdMiniCover = nullptr;
    std::array<QPushButton*, 26> ButtonAlpabeth{};
    QCheckBox* chkTabelle = nullptr;
    QLineEdit* txtSuchen = nullptr;
    QTableView* MSFlexGrid1 = nullptr;
    std::array<QLabel*, 5> staBar{}; // panels 1..5 at 0..4

    // A menu entry by its name ("mnuOeffnen", "mnuOrdner3"), hidden ones too; null when unknown.
    QAction* menuAction(const QString& name) const;

    // Menu entries the window's own parts use.
    QMenu* mnuBild = nullptr;
    std::array<QAction*, 10> mnuOrdner{};
    QAction* mnuOeffnen = nullptr;
    QAction* MenuBeenden = nullptr;
    QAction* mnuInventarAutoeinfuegen = nullptr;
    QAction* mnuBildDatenbankpfad = nullptr;
    QAction* mnuMultimediaDatenbankPfad = nullptr;
    QAction* mnuWinMediaPlayer = nullptr;
    QAction* mnuMiniCoverVerwenden = nullptr;
    QAction* mnuCoverAktualisierungEinAus = nullptr;
    QAction* mnuBildLaden = nullptr;
    QAction* MenuKopieren = nullptr;
    QAction* mnuBildScannen = nullptr;
    QAction* mnuBildLoeschen = nullptr;
    QAction* mnuBildpfadEntfernen = nullptr;

    // --- window fields ---
    int AktivesFeld = 0;
    QString AktiverBereich;
    bool CoverFolgen = true;
    bool CoverFolgenEinmalAus = false;
    bool MiniCoverAn = true;
    int CoverStart = 0;
    int CoverLetzterIndex = 0;
    std::array<QString, 37> SpaltenCaption;
    QStringList lstCover;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    void wireSearchCommands(); // BuchboxCommands.cpp
    void onFieldFocus(int index);

    ViewerState& m_state;
    QWidget* m_client = nullptr;
    platform::SettingsStore m_settings;
    std::unique_ptr<CatalogueBinding> m_binding;
    std::unique_ptr<EditGuard> m_editGuard;
    std::unique_ptr<RecordDisplay> m_display;
    std::unique_ptr<WindowSettings> m_windowSettings;
    std::unique_ptr<CoverPictures> m_covers;
    std::unique_ptr<WindowArrangement> m_arrangement;
    std::unique_ptr<BuchStart> m_start;
    std::unique_ptr<CatalogueSearches> m_searches;
    std::unique_ptr<LetterFilter> m_letters;
    std::unique_ptr<CatalogueFiles> m_files;
    std::unique_ptr<FullTextSearch> m_fullText;
    std::unique_ptr<CommandSurface> m_commands;
    QTimer* m_clock = nullptr;
    bool m_unloaded = false;
    bool m_arranged = false;
    bool m_widthsRestored = false;
};

} // namespace catalogue
