#pragma once

namespace platform {

// Installs Qt's own German translations, so standard dialogs, buttons and context menus
// speak German as the programs' own texts do. False when the translations are not installed.
bool loadGermanTranslations();

} // namespace platform
