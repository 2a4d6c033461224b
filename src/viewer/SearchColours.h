#pragma once

#include "platform/VbRuntime.h"

#include <QColor>

namespace viewer {

// Backgrounds of the full-text search boxes of the main and the lending window.
inline QColor searchNeutral() {
    return platform::vbColor(0xF4EAE3);
}
inline QColor searchFound() {
    return platform::vbColor(0xC0FFC0);
}
inline QColor searchNotFound() {
    return platform::vbColor(0xC0C0FF);
}

} // namespace viewer
