/*
 * Ties two menu entries to two modeless windows that are built on first use and shown again
 * afterwards. Neither window is given the main window as parent, so the destructor has to delete
 * them. The guarded pointers turn null if a window is destroyed earlier, and the next command then
 * builds a new one.
 */
#include "catalogue/DialogCommands.h"

#include "catalogue/Buchbox.h"
#include "dialogs/frmFormular.h"
#include "dialogs/frmWebTabelle.h"
#include "kit/Placement.h"

#include <QAction>

namespace catalogue {

DialogCommands::DialogCommands(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    setObjectName(QStringLiteral("DialogCommands"));
    connect(entry("mnuFormular", QStringLiteral("&Formular drucken..."), QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, &DialogCommands::mnuFormular_Click);
    connect(entry("mnuWebTabelleAnordnen", QStringLiteral("HTML-Tabelle an&ordnen..."), QKeySequence()),
            &QAction::triggered, this, &DialogCommands::mnuWebTabelleAnordnen_Click);
}

DialogCommands::~DialogCommands() {
    // Windows that outlive the main window would read a book that is gone.
    delete m_formular.data();
    delete m_webTabelle.data();
}

QAction* DialogCommands::entry(const char* name, const QString& caption, const QKeySequence& shortcut) {
    // An entry found by name is used as it stands; caption and shortcut count only for an action
    // made here.
    if (auto* existing = m_window.findChild<QAction*>(QString::fromLatin1(name)))
        return existing;
    // Where the menu bar holds no such entry the command still has one, hidden like its menu.
    auto* action = new QAction(caption, &m_window);
    // Under this name a later call finds the action as a child of the window, so it is not made
    // twice.
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setVisible(false);
    m_window.addAction(action);
    return action;
}

void DialogCommands::mnuFormular_Click() {
    if (!m_formular)
        m_formular = new dialogs::frmFormular(m_window.state());
    m_formular->show();
    m_formular->raise();
    m_formular->activateWindow();
}

void DialogCommands::mnuWebTabelleAnordnen_Click() {
    if (!m_webTabelle)
        m_webTabelle = new dialogs::frmWebTabelle();
    kit::FormPlatzieren(m_webTabelle, &m_window, kit::Position::Center, 10);
    m_webTabelle->show();
    m_webTabelle->raise();
    m_webTabelle->activateWindow();
}

} // namespace catalogue
