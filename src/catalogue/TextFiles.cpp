#include "catalogue/TextFiles.h"

#include "platform/AnsiText.h"

#include <QFile>
#include <QStringDecoder>

namespace catalogue {

QStringList readTextLines(const QString& path, bool* ok) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    QByteArray bytes = file.readAll();
    if (ok)
        *ok = file.error() == QFileDevice::NoError;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return platform::splitLines(QString::fromUtf8(bytes.mid(3)));
    const bool plainAscii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (!plainAscii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return platform::splitLines(text);
    }
    return platform::splitLines(platform::fromAnsi(bytes));
}

} // namespace catalogue
