#pragma once

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QToolButton;

class QPainter;

namespace richtext {
class RichTextBox;
struct Placeholder;
} // namespace richtext
namespace viewer {
struct ViewerState;
struct BookSnapshot;
} // namespace viewer

namespace dialogs {

// What sets one RTF template editor apart from another: names, keys, texts and the toolbar.
struct EditorSetup {
    QString name;                 // object name, prefix of the settings keys and error titles
    QString caption;              // window caption
    int left, top, width, height; // stored placement defaults, twips
    QString defaultTemplate;      // in the database folder
    QString noun;                 // "Formular": "als Formular geladen"
    QString noNoun;               // "kein Formular"
    QString aNoun;                // "ein Formular"
    QString saveQuestion;         // asked by New, Open and Exit over unsaved changes
    QString overwriteQuestion;
    QString fillCaption;   // menu caption of the fill command
    QString fillTip;       // its toolbar tip
    int din4Width;         // twips
    QString comboFontSize; // default of ProgSchriftSize for the placeholder list
    int firstFontSize;     // the font dialog's preset before the first choice
    bool din4Image;        // a toolbar image for the page width
    bool fillBeforeDin4;   // menu order under "Optionen"
    int frameWidth;        // of the formatting frame, twips
    int comboWidth;
    QStringList placeholders; // in the order the picker receives them
};

// The print-template editor: an RTF document with "#NAME#" placeholders that are filled from
// the book the main window shows and printed, alone or with the book's cover.
class frmFormular : public QMainWindow {
    Q_OBJECT
public:
    explicit frmFormular(viewer::ViewerState& state, QWidget* parent = nullptr);
    ~frmFormular() override;

    void RegistryLesen();

    void mnuNeu_Click();
    void mnuLaden_Click();
    bool mnuSpeichern_Click();
    bool mnuSpeichernUnter_Click();
    void mnuDrucken_Click();
    void mnuDruckenMitBild_Click();
    void mnuExit_Click();
    void mnuVariablen2Text_Click();
    void mnuDIN4_Click();
    void ButtonText_Click(int index);
    void cboVariablen_Click(int row);

    // The file the text belongs to; empty when none.
    QString Dateiname;
    bool Geaendert() const;

    richtext::RichTextBox* rtfText = nullptr;
    QFrame* fraTextButton = nullptr;
    std::array<QToolButton*, 18> ButtonText{}; // 2, 8, 9, 10 and 15 stay empty
    QComboBox* cboVariablen = nullptr;
    std::array<QToolButton*, 7> imgMenu{}; // 6 only where there is a page-width image

    QAction* mnuNeu = nullptr;
    QAction* mnuLaden = nullptr;
    QAction* mnuSpeichern = nullptr;
    QAction* mnuSpeichernUnter = nullptr;
    QAction* mnuDrucken = nullptr;
    QAction* mnuDruckenMitBild = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuVariablen2Text = nullptr;
    QAction* mnuDIN4 = nullptr;

protected:
    frmFormular(viewer::ViewerState& state, const EditorSetup& setup, QWidget* parent);
    // The values of the placeholders at this moment; empty with `error` set when there are none.
    virtual QList<richtext::Placeholder> fillValues(QString* error);
    // Takes what the cover print needs; false (and the message shown) when it cannot.
    virtual bool prepareCover(const QString& errorTitle);
    virtual bool coverBeforeText() const { return true; }
    virtual void paintCover(QPainter& painter, double dotsPerTwip);
    // The changed flag outlives the window; where it is kept is the editor's own.
    virtual bool& changedFlag();
    const EditorSetup& setup() const { return m_setup; }
    viewer::ViewerState& state() { return m_state; }

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void setGeaendert(bool on);
    // The save question; false when the command it guards is to stop.
    bool askToSave(bool nothingOnNein);
    bool writeTo(const QString& path);
    // Reads a template into the editor; false with the reason in `error` (German).
    bool loadTemplate(const QString& path, QString* error);
    void print(bool withCover);
    void indentButton(bool left);

    viewer::ViewerState& m_state;
    EditorSetup m_setup;
    std::unique_ptr<viewer::BookSnapshot> m_coverBook;
    QFont m_dialogFont;              // Segoe UI at first, then the font chosen last
    QColor m_dialogColor{Qt::black}; // likewise the colour
    bool m_unloaded = false;
    bool m_ownChange = false; // the editor itself changes the text (load, clear, fill)
};

} // namespace dialogs
