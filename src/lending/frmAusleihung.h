#pragma once

#include "platform/SettingsStore.h"
#include "viewer/FieldBinding.h"
#include "viewer/LendingWindow.h"
#include "viewer/ViewerState.h"

#include <QMainWindow>
#include <array>
#include <bitset>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace data {
class DataControl;
class FlexGrid;
class GridModel;
} // namespace data

namespace lending {

class PhraseBox;

// The lending window: the loans of the lending database, the entry fields of one loan above
// them. No command of the viewer opens it; the main window's first search makes it, hidden, and
// reaches it only through viewer::LendingWindow.
class frmAusleihung : public QMainWindow, public viewer::LendingWindow {
    Q_OBJECT
public:
    static constexpr int kFelder = 19;

    explicit frmAusleihung(viewer::ViewerState& state, QWidget* parent = nullptr);
    ~frmAusleihung() override;

    // viewer::LendingWindow
    QWidget* widget() override { return this; }
    bool isShownForSearch() const override;
    void setSearchColour(const QColor& colour, bool selectAll) override;
    bool showCover(const QString& file) override;

    // The load: settings, database choice, book fields, column arrangement.
    void Form_Load();
    void RegistryLesen();
    void OrdnerMenuPfad(const QString& path);
    void KorbanetCheck(const QString&) {}

    // Loans and returns.
    void Ausleihen();
    bool AusleihungSpeichern();
    void Rueckgabe();
    void TextfelderLeeren();

    // Grid arrangement and count.
    void mnuSpalteAutosize();
    void TabelleAnordnen();
    void TabelleKDAnordnen();
    void AnzahlDatensaetze();

    // Commands of the menus and buttons.
    void mnuDatenbankNeu_Click();
    void mnuOeffnen_Click();
    void mnuOrdner_Click(int index);
    void mnuSpeichernUnter_Click();
    void mnuDatenbankManager_Click();
    void mnuAktualisieren_Click();
    void mnuExit_Click();
    void mnuSpalte_Click(int index);
    void cmdButton_Click(int index);
    // Due dates and the field search.
    void mnuTerminHeute_Click();
    void mnuTerminOffen_Click();
    void mnuTerminVerstrichen_Click();
    void mnuTerminHeuteKD_Click();
    void mnuTerminOffenKD_Click();
    void mnuTerminVerstrichenKD_Click();
    void mnuSuchen_Click();
    // Loan maintenance, customers, full-text search, grid and field events, column chooser.
    void mnuAenderungSpeichern_Click();
    void mnuAlleDatenAnzeigen_Click();
    void mnuEintragKill_Click();
    void mnuISBNBindestriche_Click();
    void mnuHilfe_Click();
    void mnuKundeAlles_Click();
    void mnuKundenliste_Click();
    void mnuKDstart_Click();
    void mnuKDanzeigen_Click();
    void mnuRueckgabeZeitraum_Click();
    void txtSuchen_Search();
    void mnuWebLink_Click();
    void mnuTipTrick_Click();
    void mnuTabelleAnordnen_Click();
    void MSFlexGrid1_HeaderSort(int col);
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_MouseUp();
    void ButtonAlpabeth_MouseUp(int index);
    void chkTabelle_Click();
    void Form_Activate();
    void Data1_Reposition();
    void MSFlexGrid1_RowColChange();

    // The table through the clipboard.
    void mnuTabelleMarkieren_Click();
    void mnuTabelleKopieren_Click();
    void mnuTabelleExport_Click();
    void mnuTabelleImport_Click();
    void mnuTabellenEintraegeZaehlen_Click();
    bool ExportAbbruch = false; // Esc pressed while an export or import runs
    // Printing: the loan in the entry fields, the marked part of the table.
    void mnuDrucken_Click();
    void mnuTabelleDrucken_Click();
    // Other windows and tools.
    void mnuSQLanweisung_Click();
    void mnuSchnellstart_Click();
    void mnuAnschreiben_Click();

    // Entry field i (txtKunde) as text; 14 is the several-line Info field.
    QString kunde(int i) const;
    void setKunde(int i, const QString& text);

    data::DataControl& Data1() { return *m_data1; }
    data::FlexGrid& grid() { return *m_grid; }
    data::GridModel& gridModel() { return *m_model; }
    platform::SettingsStore& settings() { return m_settings; }
    viewer::ViewerState& state() { return m_state; }
    // The filter column: the checked entry of the letter popup.
    QString filterSpalte() const;

    // --- window state ---
    int AktivesFeld = 0;
    bool DatensatzSpeichernFragen = false; // a clipboard import waits to be stored
    int AusleihTage = 30;
    bool NeueKundennummer = false;
    std::array<QString, kFelder> SpaltenCaption;
    bool SortAbsteigend = false;

    // --- controls ---
    std::array<QToolButton*, kFelder> cmdButton{};
    std::array<QFrame*, 4> Line3D1{};
    QFrame* Line3D2 = nullptr;
    std::array<QWidget*, kFelder> txtKunde{};
    std::array<QLineEdit*, kFelder> txtText{};
    std::array<QLabel*, 20> lblBez{};
    QLineEdit* txtSuchen = nullptr;
    QCheckBox* chkTabelle = nullptr;
    std::array<QPushButton*, 26> ButtonAlpabeth{};
    QTableView* MSFlexGrid1 = nullptr;
    std::array<QLabel*, 3> staBar{};
    QLabel* imgCover = nullptr;
    QLabel* lblTemp = nullptr;

    QMenu* mnuDatei = nullptr;
    QMenu* mnuBearbeiten = nullptr;
    QMenu* mnuOptionen = nullptr;
    QMenu* mnuTermine = nullptr;
    QMenu* mnuKD = nullptr;
    QMenu* mnuFragezeichen = nullptr;
    QMenu* mnuSpaltenkopf = nullptr;
    std::array<QAction*, 10> mnuOrdner{};
    std::array<QAction*, kFelder> mnuSpalte{};
    QAction* mnuDatenbankNeu = nullptr;
    QAction* mnuOeffnen = nullptr;
    QAction* mnuSpeichernUnter = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuSpalteAutosizeAction = nullptr;
    QAction* mnuAktualisieren = nullptr;
    QAction* mnuDatenbankManager = nullptr;

signals:
    // The window was closed and saved its settings.
    void unloaded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void layoutControls();
    void Form_Resize();
    void Form_Unload();
    void applyProgramFont();
    // The stored place in pixels, frame's top-left and inner size.
    QRect storedPlace() const;
    void setDateColours();
    void presetDates();
    void resetSearchColour();
    void paintSearchBox(const QColor& colour);
    void copyBoundToEntries(bool withDates);
    void showError(const QString& text, const QString& title);
    void connectQueries();
    void showDueDates(const QString& sql);
    void connectLendingCommands();
    void installGridEvents();
    bool entryFieldEvent(int index, QEvent* event);
    bool gridToolTip(QEvent* event);
    bool gridHeaderEvent(QEvent* event);
    void gridRightButton(const QPoint& globalPos);
    bool onCustomerList();
    void firstRowToEntries();
    // The entry fields now hold the current loan (or no loan): later changes go to that loan,
    // and only the fields typed into after this.
    void entriesFromLoan();
    void entriesFromNoLoan();
    void connectOutput();
    void alleDatenAnzeigen();

    // Database switching.
    QString bookLoanQuery() const;
    QString customerQuery() const;
    bool requery(const QString& sql);
    bool openLendingDatabase(const QString& path, QString* error);
    bool probeLendingDatabase(const QString& path, QString* error);
    void showDatabase(const QString& path);
    void setBookFields();

    viewer::ViewerState& m_state;
    platform::SettingsStore m_settings;
    std::unique_ptr<data::DataControl> m_data1;
    data::GridModel* m_model = nullptr;
    data::FlexGrid* m_grid = nullptr;
    viewer::FieldBinding m_bound;
    QString m_openRequest;
    bool m_openRequested = false;
    bool m_moving = false;
    bool m_unloaded = false;
    QWidget* m_client = nullptr;
    QPoint m_tipCell{-1, -1};
    std::array<int, 4> m_designWidths{}; // Info, Titel, search, filler button
    // The loan whose values the entry fields were filled with: its rowid (-1 for none) and the
    // values it showed then.
    std::optional<qint64> m_entryLoan;
    QStringList m_entryColumns;
    QVariantList m_entryShown;
    std::bitset<kFelder> m_typed; // entry fields the user changed since
    bool m_fillingEntries = false;
};

} // namespace lending
