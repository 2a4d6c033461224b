#include "dialogs/StatementFile.h"

#include "platform/AnsiText.h"
#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace dialogs {

namespace {

// Far beyond any list of statements a person keeps; more is not read into a list box.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

bool looksBinary(const QByteArray& bytes) {
    qsizetype controls = 0;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            return true;
        if (u < 0x20 && u != '\r' && u != '\n' && u != '\t')
            ++controls;
    }
    return controls > 0 && controls * 100 > bytes.size();
}

bool isUtf8WithUmlauts(const QByteArray& bytes) {
    bool high = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    if (!high)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

QString statementFileName(const QString& setting) {
    QString name = setting.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = QFileInfo(name).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("sql.dat");
    return name;
}

StatementFileContent readStatementFile(const QString& path) {
    StatementFileContent content;
    QFile file(path);
    if (!file.exists())
        return content;
    if (!file.open(QIODevice::ReadOnly)) {
        content.ok = false;
        content.error = QStringLiteral("Die Datei kann nicht gelesen werden: ") + file.errorString();
        return content;
    }
    if (file.size() > kMaxFileSize) {
        content.ok = false;
        content.error = QStringLiteral("Die Datei ist mit %1 MB zu groß für eine Liste von SQL-Anweisungen.")
                            .arg(file.size() / (1024 * 1024));
        return content;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        content.ok = false;
        content.error = QStringLiteral("Fehler beim Lesen der Datei: ") + file.errorString();
        return content;
    }
    if (looksBinary(bytes)) {
        content.ok = false;
        content.error = QStringLiteral("Die Datei enthält keine SQL-Anweisungen, sondern Binärdaten. "
                                       "Sie wird nicht verändert.");
        return content;
    }
    content.utf8 = isUtf8WithUmlauts(bytes);
    const QString text = content.utf8 ? QString::fromUtf8(bytes) : platform::fromAnsi(bytes);
    content.statements = platform::splitLines(text);
    return content;
}

bool writeStatementFile(const QString& path, const QStringList& statements, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Windows-1252 as the file has always been; UTF-8, which reading recognises, only when a
    // statement holds a character the code page lacks, so that none turns into '?'.
    bool ansi = true;
    for (const QString& line : statements)
        ansi = ansi && platform::fromAnsi(platform::toAnsi(line)) == line;
    QByteArray bytes;
    for (const QString& line : statements) {
        bytes.append(ansi ? platform::toAnsi(line) : line.toUtf8());
        bytes.append("\r\n");
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    platform::syncFile(path);
    return true;
}

} // namespace dialogs
