#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace lending {

// Today and the system's date separator, as the lending window writes its dates. Tests pin both.
QDate heute();
QString datumsTrenner();
void setHeuteForTests(const QDate& date);        // invalid date: the clock again
void setDatumsTrennerForTests(const QString& s); // empty: the system's again

// Year, month and day joined by the date separator ("2024.03.15"), so that text order is date
// order.
QString Datumstext(const QDate& date);

// A date as the system's date conversion reads it: the stored form in any of the separators
// '.', '/', '-', the short German form (day first, two-digit years 30..99 in the 1900s) and the
// ISO form. None for anything else ("heute", "31.02.2024", blank).
std::optional<QDate> datumAusText(const QString& text);

// A date field as it is stored: one blank stays one blank, a date becomes its Datumstext, any
// other text stays as typed.
QString alsDatumstext(const QString& text);

} // namespace lending
