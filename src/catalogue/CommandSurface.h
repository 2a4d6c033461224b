#pragma once

#include <QFont>
#include <QObject>
#include <array>
#include <memory>

class QLabel;
class QWidget;

namespace catalogue {

class Buchbox;
class CoverStrip;
class EbookMedia;
class FieldLabels;
class InventoryNumbers;
class StartedPrograms;
class TableStatistics;
class WebCommands;

// The main window's command surface besides its menus: the button bar and the toolbar icons
// dispatch to menu entries, the icons' pressed look, and the commands of no other part (help,
// storage folder, program font).
class CommandSurface : public QObject {
    Q_OBJECT
public:
    explicit CommandSurface(Buchbox& window);
    ~CommandSurface() override;

    CoverStrip& strip() { return *m_strip; }
    EbookMedia& media() { return *m_media; }
    FieldLabels& labels() { return *m_labels; }
    WebCommands& web() { return *m_web; }

    // The menu entry each button or icon runs ("" for none).
    static QString buttonCommand(int index);
    static QString iconCommand(int index);

    // Toolbar icons by index (0, 1, 3, 6, 9, 10; the others are null) and the text-format icons
    // (0..7, 11..14).
    std::array<QLabel*, 11> ButtonMenu{};
    std::array<QLabel*, 15> ButtonText{};
    // Left and top (twips) of the last pressed toolbar icon after its press shift.
    int MenuButtonLinks = 0;
    int MenuButtonOben = 0;

    // Runs a menu entry's command as if it had been chosen, hidden or not.
    void dispatch(const QString& entry);

    void MenuHilfe_Click();
    void MenuInfo_Click();
    void MenuVerzeichnis_Click();
    void mnuProgSchrift_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildIcons();
    void applyProgramFont(const QFont& font);

    Buchbox& m_window;
    std::unique_ptr<TableStatistics> m_statistics;
    std::unique_ptr<CoverStrip> m_strip;
    std::unique_ptr<EbookMedia> m_media;
    std::unique_ptr<FieldLabels> m_labels;
    std::unique_ptr<InventoryNumbers> m_inventory;
    std::unique_ptr<StartedPrograms> m_programs;
    std::unique_ptr<WebCommands> m_web;
    QFont m_dialogFont; // the font dialog starts with the last font chosen in it
    QObject* m_pressedIcon = nullptr;
};

} // namespace catalogue
