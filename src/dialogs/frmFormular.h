#pragma once

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QString>
#include <array>

class QAction;
class QComboBox;
class QFrame;
class QToolButton;

namespace richtext {
class RichTextBox;
}
namespace viewer {
struct ViewerState;
struct BookSnapshot;
} // namespace viewer

namespace dialogs {

// The print-template editor: an RTF document with "#NAME#" placeholders that are filled from
// the book the main window shows and printed, alone or with the book's cover.
class frmFormular : public QMainWindow {
    Q_OBJECT
public:
    explicit frmFormular(viewer::ViewerState& state, QWidget* parent = nullptr);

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
    std::array<QToolButton*, 6> imgMenu{};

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
    void drawCover(QPainter& painter, const viewer::BookSnapshot& book, double dotsPerTwip);
    void indentButton(bool left);

    viewer::ViewerState& m_state;
    QFont m_dialogFont{QStringLiteral("Segoe UI"), 8}; // then the font chosen last
    QColor m_dialogColor{Qt::black};                   // likewise the colour
    bool m_unloaded = false;
};

} // namespace dialogs
