// The widths and cells of the printed lending table, worked out from the grid as it is shown.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace lending {

// The page's printable width in millimetres less 20, to a whole number (ties to even).
int druckBasisbreite(double printableWidthMm);

enum class Ausrichtung { Links, Zentriert, Rechts };

// "^35|>12|60": each marked column's share of the base width by its screen width (twips).
// Shares and widths are each rounded up, so the table may come out wider than the base width;
// when it would pass roomMm (from the table's left edge to the printable area's right edge) the
// widths are narrowed together to fill roomMm, so that no column falls off the page.
// Empty when the columns have no width at all to share.
QString druckFormate(const QList<int>& colWidthsTwips, const QList<Ausrichtung>& alignments, int basisMm,
                     int roomMm);

// A cell cut to the screen width of its column as the grid shows it: what does not fit ends in
// "..."; "|" is left out, since it separates the cells of a printed row.
QString druckZelle(const QString& text, int colWidthTwips, const std::function<int(const QString&)>& twipsOf);

// "Ausleihung Kunden2024" for "Kunden2024.mdb"; "Ausleihung" for "Ausleihung.mdb".
QString druckTitel(const QString& fileName);

} // namespace lending
