#include "lending/TablePrint.h"

#include <cmath>

namespace lending {

namespace {

// Rounds as the earlier runtime did: halves go to the even neighbour.
int roundEven(double v) {
    return int(std::nearbyint(v));
}

} // namespace

int druckBasisbreite(double printableWidthMm) {
    return roundEven(printableWidthMm - 20.0);
}

QString druckFormate(const QList<int>& colWidthsTwips, const QList<Ausrichtung>& alignments, int basisMm) {
    double total = 0;
    for (int w : colWidthsTwips)
        total += std::max(0, w);
    if (total <= 0)
        return {};
    QStringList formats;
    for (int j = 0; j < colWidthsTwips.size(); ++j) {
        const int w = std::max(0, colWidthsTwips.at(j));
        const int share = w == 0 ? 0 : roundEven(w / total * 100.0 + 0.5);
        const int mm = share == 0 ? 0 : roundEven(basisMm / 100.0 * share + 0.5);
        const Ausrichtung a = alignments.value(j, Ausrichtung::Links);
        const QString sign = a == Ausrichtung::Zentriert ? QStringLiteral("^")
                             : a == Ausrichtung::Rechts  ? QStringLiteral(">")
                                                         : QString();
        formats << sign + QString::number(mm);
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
