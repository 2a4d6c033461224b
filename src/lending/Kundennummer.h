#pragma once

#include <QString>
#include <optional>

namespace platform {
class SettingsStore;
}

namespace lending {

// The number at the start of the counter text (blanks ignored, 0 for none), rounded halves to
// even; none when it is no whole number that a next one can follow.
std::optional<int> fuehrendeNummer(const QString& counter);

// The number written with the mask ("000": zero-padded to three places, longer numbers whole).
QString mitMaske(int number, const QString& mask);

// A start number as the user may give it: 1 to 10 digits, at most 2147483646.
bool gueltigeStartnummer(const QString& start);

// What the user is told of a counter that is no number a next one can follow.
QString ungueltigerZaehler(const QString& counter);

// Hands out the next customer number and moves the counter on, under a lock that every program
// and window of the suite takes, so no number is handed out twice. None with *error (German)
// when the counter is no number or the lock cannot be had.
std::optional<QString> naechsteKundennummerVergeben(platform::SettingsStore& settings, QString* error);

} // namespace lending
