#pragma once

namespace catalogue {

class Buchbox;

// Builds the main window's menu bar and its hidden menus, every entry
// named as the window's commands know it (QAction object names), with its caption, shortcut,
// check mark and visibility. The commands connect themselves to the entries.
void buildMenuBar(Buchbox& window);

} // namespace catalogue
