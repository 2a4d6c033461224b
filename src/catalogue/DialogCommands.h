#pragma once

#include "dialogs/frmFormular.h"
#include "dialogs/frmWebTabelle.h"

#include <QObject>
#include <QPointer>

class QAction;

namespace catalogue {

class Buchbox;

// The main window's commands that open the print-template editor and the web-table dialog,
// both modeless and each once. Connects itself to the menu entries "mnuFormular" and
// "mnuWebTabelleAnordnen".
class DialogCommands : public QObject {
    Q_OBJECT
public:
    explicit DialogCommands(Buchbox& window);
    ~DialogCommands() override;

    void mnuFormular_Click();
    void mnuWebTabelleAnordnen_Click();

    dialogs::frmFormular* formular() const { return m_formular; }
    dialogs::frmWebTabelle* webTabelle() const { return m_webTabelle; }

private:
    QAction* entry(const char* name, const QString& caption, const QKeySequence& shortcut);

    Buchbox& m_window;
    QPointer<dialogs::frmFormular> m_formular;
    QPointer<dialogs::frmWebTabelle> m_webTabelle;
};

} // namespace catalogue
