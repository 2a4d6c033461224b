// TermFinder: whether a text holds a term, upper and lower case alike, exactly as
// QString::contains(term, Qt::CaseInsensitive) answers; and a quick test on a cell's stored
// UTF-8 bytes that rules out most texts without turning them into strings.
//
//   const TermFinder finder(QStringLiteral("Müller"));
//   if (finder.mayHold(bytes, size) && finder.holds(QString::fromUtf8(bytes, size))) ...
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace catalogue {

class TermFinder {
public:
    explicit TermFinder(const QString& term);

    const QString& term() const { return m_term; }
    bool holds(QStringView text) const { return text.contains(m_term, Qt::CaseInsensitive); }
    // False only for bytes whose UTF-8 text certainly does not hold the term.
    bool mayHold(const char* utf8, qsizetype size) const;
    // holds() on the bytes' text, the text made only when mayHold() lets it through.
    bool holdsUtf8(const char* utf8, qsizetype size) const {
        return mayHold(utf8, size) && holds(QString::fromUtf8(utf8, size));
    }

    // Every code point that the case-insensitive comparison takes for `c`, `c` included.
    static QList<char32_t> caseVariants(char32_t c);

private:
    bool findAsciiRun(const std::uint8_t* text, qsizetype size) const;
    bool runAt(const std::uint8_t* at) const;

    QString m_term;
    bool m_passAll = false;
    // A run of the term whose characters only ever match ASCII bytes, lower-case: searched in
    // the bytes with ASCII case folding.
    QByteArray m_run;
    // Otherwise the UTF-8 forms of one character of the term, any of which must be present.
    QList<QByteArray> m_variants;
};

} // namespace catalogue
