#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kit {

// True when the check digit of an ISBN-10 or ISBN-13 (hyphens and blanks ignored) is right.
bool ISBNpruefen(const QString& isbn);

// There are no short names here: the path itself when it exists, else "".
QString KurzPfad(const QString& path);

// After the last separator ('\\' or '/'); the whole text without one.
QString DateinameAusPfad(const QString& path);
// Up to and including the last separator; "" without one.
QString OrdnerAusPfad(const QString& path);

// Reads the number out of a table cell with fixed German rules: the caller's text is replaced by the
// number characters found, the last separator is the decimal comma. No value when nothing number-like
// is found or it does not convert. Rounded to four decimals like a currency.
std::optional<double> ZahlAusText(QString& text);

// The maker's web site (scheme and host): version boxes, product and tool pages all lead there.
inline constexpr const char* kHerstellerSeite = "https://www.folivo.example";

// Opens "Buch.chm" of the program folder at topic ("" = its start page).
void HilfeAnzeigen(const QString& topic, QWidget* parent = nullptr);

// The program that opens the document, or "" when there is none or the file is itself a program.
QString ProgrammZuDatei(const QString& document);

} // namespace kit
