/*
 * Converts between dates and their stored text. alsDatumstext() parses with datumAusText() and
 * writes a hit back through Datumstext(), so dates typed in different ways end up in one form.
 * Today's date and the separator come from two file-wide overrides; while one is unset, the clock
 * or the locale is asked again on each call.
 */
#include "lending/Datumstext.h"

#include <QLocale>
#include <QRegularExpression>

namespace lending {

namespace {
QDate g_heute;
QString g_trenner;

QString systemTrenner() {
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Format letters and blanks are passed over: "dd.MM.yy" gives ".".
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace())
            return QString(c);
    return QStringLiteral(".");
}
} // namespace

QDate heute() {
    return g_heute.isValid() ? g_heute : QDate::currentDate();
}

QString datumsTrenner() {
    return g_trenner.isEmpty() ? systemTrenner() : g_trenner;
}

void setHeuteForTests(const QDate& date) {
    g_heute = date;
}

void setDatumsTrennerForTests(const QString& s) {
    g_trenner = s;
}

QString Datumstext(const QDate& date) {
    if (!date.isValid())
        return {};
    const QString sep = datumsTrenner();
    return QStringLiteral("%1%2%3%4%5")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> datumAusText(const QString& text) {
    // \2 demands the same separator twice, so "2024.03/15" does not match.
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})([./-])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})([./-])(\\d{1,2})\\2(\\d{2}|\\d{4})$"));
    const QString t = text.trimmed();
    QDate date;
    if (const auto m = yearFirst.match(t); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    } else if (const auto d = dayFirst.match(t); d.hasMatch()) {
        int year = d.captured(4).toInt();
        // 29 becomes 2029 and 30 becomes 1930.
        if (d.captured(4).size() == 2)
            year += year < 30 ? 2000 : 1900;
        date = QDate(year, d.captured(3).toInt(), d.captured(1).toInt());
    }
    // The patterns check digits only; a month 13 is refused here, as is text that matched neither.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString alsDatumstext(const QString& text) {
    if (text == QLatin1String(" "))
        return text;
    if (const auto date = datumAusText(text))
        return Datumstext(*date);
    return text;
}

} // namespace lending
