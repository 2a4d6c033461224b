/*
 * Hands out customer numbers from a counter kept as text in the settings. The counter holds the
 * next number to give: naechsteKundennummerVergeben() parses it with fuehrendeNummer(), stores it
 * raised by one and returns the old value, both padded by mitMaske(). The lock file beside the
 * settings file is held from the read until the function returns.
 */
#include "lending/Kundennummer.h"

#include "platform/SettingsStore.h"
#include "platform/VbRuntime.h"

#include <QLockFile>
#include <cfenv>
#include <cmath>
#include <limits>

namespace lending {

namespace {
constexpr int kLargest = std::numeric_limits<int>::max() - 1; // the counter must move on once more
}

std::optional<int> fuehrendeNummer(const QString& counter) {
    QString text = counter;
    text.remove(u' ');
    const double value = platform::vbVal(text);
    if (!std::isfinite(value))
        return std::nullopt;
    // 2.5 gives 2, 3.5 gives 4.
    const double rounded = std::nearbyint(value); // to even in the default rounding mode
    // Compared as double, because casting a value outside the range of int is undefined.
    if (rounded < 0 || rounded > kLargest)
        return std::nullopt;
    return int(rounded);
}

QString mitMaske(int number, const QString& mask) {
    // Only the mask's length counts: 42 with "00000" gives "00042".
    return QString::number(number).rightJustified(int(mask.size()), u'0');
}

bool gueltigeStartnummer(const QString& start) {
    if (start.isEmpty() || start.size() > 10)
        return false;
    for (const QChar c : start)
        if (c < u'0' || c > u'9')
            return false;
    // Ten digits fit a long long, so this compares the true value.
    return start.toLongLong() <= kLargest;
}

QString ungueltigerZaehler(const QString& counter) {
    return QStringLiteral("Der Zähler der Kundennummern („%1“) ist keine gültige Zahl.\r\n\r\nBitte legen "
                          "Sie mit „KD-Nr. beginnen ab...“ eine neue Startnummer fest.")
        .arg(counter);
}

std::optional<QString> naechsteKundennummerVergeben(platform::SettingsStore& settings, QString* error) {
    QLockFile lock(settings.fileName() + QStringLiteral(".kundennummer.lock"));
    if (!lock.tryLock(5000)) {
        *error =
            QStringLiteral("Die Kundennummer wird gerade in einem anderen Fenster vergeben. Bitte versuchen "
                           "Sie es gleich noch einmal.");
        return std::nullopt;
    }
    // Read again under the lock: another window may have handed out the number shown.
    const QString counter = settings.read(QStringLiteral("Kundennummer"));
    const QString mask = settings.read(QStringLiteral("Kundennummerlang"));
    const std::optional<int> n = fuehrendeNummer(counter);
    if (!n) {
        *error = ungueltigerZaehler(counter);
        return std::nullopt;
    }
    // Stored before the number is returned: if the write fails, no number goes out.
    if (!settings.write(QStringLiteral("Kundennummer"), mitMaske(*n + 1, mask))) {
        *error = settings.lastError();
        return std::nullopt;
    }
    return mitMaske(*n, mask);
}

} // namespace lending
