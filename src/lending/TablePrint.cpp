#include "lending/TablePrint.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace lending {

namespace {

// Rounds as the earlier runtime did: halves go to the even neighbour.
int roundEven(double v) {
    return int(std::nearbyint(v));
}

// Narrows widths that add up to more than room in proportion: each is cut down to whole
// millimetres, and the millimetres so freed go one each to those that lost the most, so that
// together they fill room exactly.
void narrowInto(QList<int>& widthsMm, int room) {
    const int total = std::accumulate(widthsMm.cbegin(), widthsMm.cend(), 0);
    room = std::max(0, room);
    if (total <= room)
        return;
    QList<std::pair<double, qsizetype>> fractions;
    int used = 0;
    for (qsizetype j = 0; j < widthsMm.size(); ++j) {
        const double exact = double(widthsMm.at(j)) * room / total;
        widthsMm[j] = int(std::floor(exact));
        used += widthsMm.at(j);
        fractions.append({exact - widthsMm.at(j), j});
    }
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype k = 0; used < room && k < fractions.size(); ++k, ++used)
        ++widthsMm[fractions.at(k).second];
}

} // namespace

int druckBasisbreite(double printableWidthMm) {
    return roundEven(printableWidthMm - 20.0);
}

QString druckFormate(const QList<int>& colWidthsTwips, const QList<Ausrichtung>& alignments, int basisMm,
                     int roomMm) {
    double total = 0;
    for (int w : colWidthsTwips)
        total += std::max(0, w);
    if (total <= 0)
        return {};
    QList<int> widthsMm;
    for (int w : colWidthsTwips) {
        w = std::max(0, w);
        const int share = w == 0 ? 0 : roundEven(w / total * 100.0 + 0.5);
        widthsMm << (share == 0 ? 0 : roundEven(basisMm / 100.0 * share + 0.5));
    }
    narrowInto(widthsMm, roomMm);
    QStringList formats;
    for (qsizetype j = 0; j < widthsMm.size(); ++j) {
        const Ausrichtung a = alignments.value(j, Ausrichtung::Links);
        const QString sign = a == Ausrichtung::Zentriert ? QStringLiteral("^")
                             : a == Ausrichtung::Rechts  ? QStringLiteral(">")
                                                         : QString();
        formats << sign + QString::number(widthsMm.at(j));
    }
    return formats.join(u'|');
}

QString druckZelle(const QString& text, int colWidthTwips,
                   const std::function<int(const QString&)>& twipsOf) {
    if (colWidthTwips <= 0)
        return {};
    if (twipsOf(text) <= colWidthTwips) {
        QString s = text;
        return s.remove(u'|');
    }
    // The shortest beginning at least as wide as the column; widths grow with the length.
    qsizetype lo = 1, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (twipsOf(text.left(mid)) >= colWidthTwips)
            hi = mid;
        else
            lo = mid + 1;
    }
    QString t = text.left(lo);
    t.remove(u'|');
    if (t.size() < 4)
        return t;
    t.chop(3);
    return t + QStringLiteral("...");
}

QString druckTitel(const QString& fileName) {
    const QString name = fileName.left(std::max<qsizetype>(0, fileName.size() - 4));
    if (name == QLatin1String("Ausleihung"))
        return name;
    return QStringLiteral("Ausleihung ") + name;
}

} // namespace lending
