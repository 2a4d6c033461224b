#include "catalogue/MemoText.h"

#include "richtext/PlainText.h"
#include "richtext/RtfPlain.h"
#include "richtext/RtfReader.h"
#include "viewer/FieldBinding.h"

#include <QTextDocument>

namespace catalogue {

QString memoCellText(const QString& cell) {
    QString text = cell;
    if (richtext::looksLikeRtf(cell)) {
        if (richtext::needsFullReader(cell)) {
            QTextDocument doc;
            richtext::readRtf(cell, &doc);
            text = richtext::plainText(&doc);
        } else {
            // Fast enough for a whole table of memos.
            text = richtext::rtfPlainText(cell);
        }
    }
    text.remove(QChar(8));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

bool isMemoColumn(const QString& field) {
    for (const viewer::PaneColumn& p : viewer::buchPaneSpalten()) {
        if (field.compare(QLatin1String(p.column), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace catalogue
