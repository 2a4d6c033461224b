#pragma once

#include <QString>

namespace platform {

// One version for every program of the suite, set once in the build.
struct SuiteVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

SuiteVersion suiteVersion();
// Major, minor and revision joined by ".".
QString suiteVersionText();
// Makes the suite's version the application's own (QCoreApplication::applicationVersion).
void applySuiteVersion();

} // namespace platform
