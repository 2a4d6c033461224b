#include "dialogs/StatementFile.h"

#include "platform/DurableFile.h"
#include "platform/TextFile.h"

#include <QFileInfo>

namespace dialogs {

namespace {

bool looksBinary(const QStringList& lines) {
    qsizetype controls = 0, size = 0;
    for (const QString& line : lines) {
        size += line.size() + 2;
        for (const QChar c : line) {
            if (c.unicode() == 0)
                return true;
            if (c.unicode() < 0x20 && c != u'\t')
                ++controls;
        }
    }
    return controls > 0 && controls * 100 > size;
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
    // Far beyond any list of statements a person keeps; more is not read into a list box.
    const platform::TextFileContent file = platform::readTextFile(path, platform::kStatementFile);
    if (!file.exists)
        return content;
    if (!file.ok) {
        content.ok = false;
        content.error = file.error;
        return content;
    }
    if (looksBinary(file.lines)) {
        content.ok = false;
        content.error = QStringLiteral("Die Datei enthält keine SQL-Anweisungen, sondern Binärdaten. "
                                       "Sie wird nicht verändert.");
        return content;
    }
    content.utf8 = file.utf8;
    content.statements = file.lines;
    return content;
}

bool writeStatementFile(const QString& path, const QStringList& statements, QString* error) {
    // Windows-1252 as the file has always been; UTF-8, which reading recognises, only when a
    // statement holds a character the code page lacks, so that none turns into '?'.
    return platform::writeFileReplacing(path, platform::encodeTextLines(statements), error);
}

} // namespace dialogs
