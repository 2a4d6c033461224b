#pragma once

#include <QObject>
#include <QString>

namespace catalogue {

class Buchbox;

// The path of a program beside the viewer, by its stored name with or without ".exe"; the
// name without ".exe" when neither exists.
QString siblingProgram(const QString& storedName);

// The programs the viewer starts from its own folder: the full catalogue program, the players
// and the backup program.
class StartedPrograms : public QObject {
    Q_OBJECT
public:
    explicit StartedPrograms(Buchbox& window);

    void mnuBuchStart_Click();
    void mnuRotundo_Click();
    void mnuLumeno_Click();
    void mnuStrandik_Click();
    void Menu_Backup_Click();

private:
    // Starts the program when it is there, else shows first line, an empty line and the path.
    bool startOrReport(const QString& storedName, const QString& firstLine, const QString& title);

    Buchbox& m_window;
};

} // namespace catalogue
