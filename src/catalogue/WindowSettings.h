#pragma once

#include "viewer/ColumnLayout.h"

#include <QObject>

namespace catalogue {

class Buchbox;

// The main window's own keys: read when it loads, written when it unloads; and the quit command.
class WindowSettings : public QObject {
    Q_OBJECT
public:
    explicit WindowSettings(Buchbox& window);

    void RegistryLesen();
    void applyColumnWidths();
    void applyProgramFont();
    void saveOnUnload();
    void ProgrammBeenden();

private:
    Buchbox& m_window;
    bool m_quitGuard = false;
};

using viewer::storedInt;

} // namespace catalogue
