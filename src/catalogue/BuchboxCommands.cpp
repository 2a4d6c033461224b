// The menu entries of the searches, the column layout and the reload, wired to their commands.
// An entry the menu bar holds already (by its name) is used as it stands.
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueSearches.h"
#include "catalogue/LetterFilter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace catalogue {

namespace {

// Looks for the menu by object name first, then by exact caption, mnemonic ampersand included, and
// only then adds one. The pointer is never null, and the window's menu bar owns a menu made here.
QMenu* menuOf(QMainWindow* window, const QString& name, const QString& caption) {
    if (auto* menu = window->findChild<QMenu*>(name))
        return menu;
    for (QAction* a : window->menuBar()->actions())
        if (a->menu() && a->text() == caption) {
            // Naming the adopted menu lets the next call find it by name, even if its caption has
            // changed since.
            a->menu()->setObjectName(name);
            return a->menu();
        }
    QMenu* menu = window->menuBar()->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

// The name is searched in the whole window, not just in the given menu. When it is found, menu,
// caption and shortcut are all ignored, so a key set elsewhere stays in force.
QAction* entry(QMainWindow* window, QMenu* menu, const QString& name, const QString& caption,
               const QKeySequence& shortcut = {}) {
    if (auto* action = window->findChild<QAction*>(name))
        return action;
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

void Buchbox::wireSearchCommands() {
    QMenu* bearbeiten = menuOf(this, QStringLiteral("MenuBearbeiten"), QStringLiteral("&Bearbeiten"));
    QMenu* optionen = menuOf(this, QStringLiteral("MenuOptionen"), QStringLiteral("&Optionen"));
    QAction* aktualisieren = entry(this, bearbeiten, QStringLiteral("MenuAktualisieren"),
                                   QStringLiteral("A&ktualisieren"), Qt::Key_F5);
    QAction* anordnen = entry(this, bearbeiten, QStringLiteral("mnuTabelleAnordnen"),
                              QStringLiteral("Tabellenspalten an&ordnen..."));
    QAction* autosize = entry(this, bearbeiten, QStringLiteral("mnuSpalteAutosize"),
                              QStringLiteral("Tabellenspaltenbreite &optimieren"), Qt::Key_F11);
    QAction* multi = entry(this, optionen, QStringLiteral("mnuMultisuche"),
                           QStringLiteral("Mehrfachsuche..."), Qt::Key_F2);
    QAction* suchen =
        entry(this, optionen, QStringLiteral("MenuSuchen"), QStringLiteral("&Suchen..."), Qt::Key_F3);

    // The lambdas read m_letters and m_searches when an entry is triggered, not here, so both must
    // be set before the first click. Run this wiring once: a second run would connect again and
    // each click would act twice.
    connect(aktualisieren, &QAction::triggered, this, [this] { m_letters->MenuAktualisieren_Click(); });
    connect(anordnen, &QAction::triggered, this, [this] { m_searches->mnuTabelleAnordnen_Click(); });
    connect(autosize, &QAction::triggered, this, [this] { mnuSpalteAutosize(); });
    connect(multi, &QAction::triggered, this, [this] { m_searches->mnuMultisuche_Click(); });
    connect(suchen, &QAction::triggered, this, [this] { m_searches->MenuSuchen_Click(); });
}

} // namespace catalogue
