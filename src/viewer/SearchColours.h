#pragma once

#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"

#include <QColor>

namespace viewer {

// Backgrounds of the full-text search boxes of the main and the lending window.
inline QColor searchNeutral() {
    return kit::defaultBackColor();
}
inline QColor searchFound() {
    return platform::vbColor(0xC0FFC0);
}
inline QColor searchNotFound() {
    return platform::vbColor(0xC0C0FF);
}

} // namespace viewer
