#include "lending/Tabellentext.h"

#include "lending/LoanStore.h"

#include "data/Schema.h"
#include "richtext/RtfPlain.h"

#include <QRegularExpression>

#include <algorithm>

namespace lending {

QString bereinigt(const QString& value) {
    QString v = value;
    v.remove(QChar(8));
    v.replace(u'\t', u' ');
    v.remove(u'\n');
    v.replace(u'\r', u' ');
    return v;
}

QString exportWert(const QString& header, const QString& cell) {
    // Every value is cleaned, not only Info: a TAB or line break in any cell would shift every
    // later value of the loan when the text is read back.
    const QString v = bereinigt(header == QLatin1String("Info") ? richtext::rtfPlainText(cell) : cell);
    return v.isEmpty() ? QStringLiteral(" ") : v;
}

namespace {

// Characters that no typed value holds: a sign of a clipboard holding something else.
bool hasControlCharacter(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

} // namespace

TabellentextImport readTabellentext(const QString& text) {
    TabellentextImport result;
    const QStringList& order = data::AusleihSpalten();
    const int fields = int(order.size());
    QList<int> fieldIndex; // grid order -> field index
    for (const QString& column : order)
        fieldIndex << int(feldSpalten().indexOf(column));

    // Exported values hold no line breaks, so any kind of line end ends a loan.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.trimmed().isEmpty())
            continue;
        const int lineNo = n + 1;
        // The export ends every value with a TAB; text from elsewhere may leave the last one off.
        if (line.endsWith(u'\t'))
            line.chop(1);
        const QStringList values = line.split(u'\t');
        if (values.size() != fields) {
            result.error = QStringLiteral("Zeile %1 enthält %2 statt %3 Werte und ist keine Zeile der "
                                          "Ausleihtabelle.\r\n\r\nEs wurde nichts importiert.")
                               .arg(lineNo)
                               .arg(values.size())
                               .arg(fields);
            result.loans.clear();
            return result;
        }
        if (std::any_of(values.begin(), values.end(), hasControlCharacter)) {
            result.error = QStringLiteral("Zeile %1 enthält Steuerzeichen oder Zeilenumbrüche innerhalb "
                                          "eines Wertes und ist keine Zeile der Ausleihtabelle.\r\n\r\n"
                                          "Es wurde nichts importiert.")
                               .arg(lineNo);
            result.loans.clear();
            return result;
        }
        QStringList loan(fields);
        for (int k = 0; k < fields; ++k) {
            QString v = values.at(k);
            if (k == 0)
                v = v.trimmed();
            // An empty value is one blank, as everywhere in the table: an open loan stays open.
            loan[fieldIndex.at(k)] = v.isEmpty() ? QStringLiteral(" ") : v;
        }
        result.loans << loan;
    }
    return result;
}

} // namespace lending
