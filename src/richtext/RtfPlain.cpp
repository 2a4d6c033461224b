#include "richtext/RtfPlain.h"

#include "platform/AnsiText.h"
#include "richtext/RtfReader.h"

#include <QVarLengthArray>

namespace richtext {

namespace {

// Destinations whose text is not part of the document's text.
bool skippedDestination(QStringView word) {
    // Their lengths are counted once, not at every control word.
    static const QLatin1String kSkipped[] = {QLatin1String("fonttbl"),
                                             QLatin1String("colortbl"),
                                             QLatin1String("stylesheet"),
                                             QLatin1String("info"),
                                             QLatin1String("pict"),
                                             QLatin1String("object"),
                                             QLatin1String("header"),
                                             QLatin1String("footer"),
                                             QLatin1String("headerl"),
                                             QLatin1String("headerr"),
                                             QLatin1String("footerl"),
                                             QLatin1String("footerr"),
                                             QLatin1String("listtable"),
                                             QLatin1String("listoverridetable"),
                                             QLatin1String("xmlnstbl"),
                                             QLatin1String("rsidtbl"),
                                             QLatin1String("generator"),
                                             QLatin1String("themedata"),
                                             QLatin1String("colorschememapping"),
                                             QLatin1String("latentstyles"),
                                             QLatin1String("datastore"),
                                             QLatin1String("pnseclvl"),
                                             QLatin1String("fldinst"),
                                             QLatin1String("shpinst"),
                                             QLatin1String("nonshppict"),
                                             QLatin1String("bkmkstart"),
                                             QLatin1String("bkmkend")};
    for (const QLatin1String& s : kSkipped) {
        if (word.size() == s.size() && word == s)
            return true;
    }
    return false;
}

} // namespace

bool needsFullReader(const QString& rtf) {
    return rtf.contains(QLatin1String("\\trowd")) || rtf.contains(QLatin1String("\\field"));
}

QString rtfPlainText(const QString& rtf) {
    if (!looksLikeRtf(rtf))
        return rtf;
    QString out;
    out.reserve(rtf.size() / 2);
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    QVarLengthArray<Group, 32> groups;
    groups.append(Group{});
    int pendingSkip = 0; // fallback characters after a \u
    bool starred = false;
    const int n = int(rtf.size());
    int i = 0;
    auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.last().skip)
            out += c;
    };
    while (i < n) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            groups.append(groups.last());
            starred = false;
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (groups.size() > 1)
                groups.removeLast();
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            put(c);
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const QChar s = rtf.at(i);
        if (!s.isLetter()) {
            ++i;
            switch (s.unicode()) {
            case '\\':
            case '{':
            case '}':
                put(s);
                break;
            case '~':
                put(QChar(0x00A0));
                break;
            case '_':
                put(QChar(0x2011));
                break;
            case '*':
                starred = true;
                break;
            case '\'': {
                const QString hex = rtf.mid(i, 2);
                i += 2;
                bool ok = false;
                const int byte = hex.toInt(&ok, 16);
                if (ok)
                    put(platform::fromAnsi(QByteArray(1, char(byte))).at(0));
                break;
            }
            case '\r':
            case '\n':
                if (!groups.last().skip && pendingSkip == 0)
                    out += QLatin1String("\r\n");
                break;
            default:
                break;
            }
            continue;
        }
        const int start = i;
        while (i < n && rtf.at(i).isLetter() && i - start < 32)
            ++i;
        const QStringView word = QStringView(rtf).mid(start, i - start);
        bool hasParam = false;
        int param = 0;
        const int numStart = i;
        if (i < n && (rtf.at(i) == QLatin1Char('-') || rtf.at(i).isDigit())) {
            ++i;
            while (i < n && rtf.at(i).isDigit() && i - numStart < 11)
                ++i;
            param = QStringView(rtf).mid(numStart, i - numStart).toInt(&hasParam);
        }
        if (i < n && rtf.at(i) == QLatin1Char(' '))
            ++i; // the delimiter belongs to the word
        if (starred || skippedDestination(word)) {
            groups.last().skip = true;
            starred = false;
            continue;
        }
        if (groups.last().skip)
            continue;
        if (word == QLatin1String("par") || word == QLatin1String("line") || word == QLatin1String("sect") ||
            word == QLatin1String("page")) {
            out += QLatin1String("\r\n");
        } else if (word == QLatin1String("tab") || word == QLatin1String("cell")) {
            out += QLatin1Char('\t');
        } else if (word == QLatin1String("row")) {
            out += QLatin1String("\r\n");
        } else if (word == QLatin1String("uc") && hasParam) {
            groups.last().uc = std::max(0, param);
        } else if (word == QLatin1String("u") && hasParam) {
            out += QChar(char16_t(param < 0 ? param + 65536 : param));
            pendingSkip = groups.last().uc;
        } else if (word == QLatin1String("emdash")) {
            out += QChar(0x2014);
        } else if (word == QLatin1String("endash")) {
            out += QChar(0x2013);
        } else if (word == QLatin1String("bullet")) {
            out += QChar(0x2022);
        } else if (word == QLatin1String("lquote")) {
            out += QChar(0x2018);
        } else if (word == QLatin1String("rquote")) {
            out += QChar(0x2019);
        } else if (word == QLatin1String("ldblquote")) {
            out += QChar(0x201C);
        } else if (word == QLatin1String("rdblquote")) {
            out += QChar(0x201D);
        }
    }
    // A closing paragraph mark ends the text; it is no empty line of its own.
    if (out.endsWith(QLatin1String("\r\n")))
        out.chop(2);
    return out;
}

} // namespace richtext
