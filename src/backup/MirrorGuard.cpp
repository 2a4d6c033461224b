/*
 * Supplies what is needed to decide whether a mirror may delete in its target. It recognises
 * deleting parameters, finds or replaces the log file among them, and counts the coming deletions
 * with a dry run of the tool. Source and target pairs are kept in the settings as text, so that a
 * known pair can be told from a new one. The count, or the reason it failed, ends up in the German
 * question for the user. Parameters are expected as a list that is already split into single
 * arguments.
 */
#include "backup/MirrorGuard.h"

#include "backup/TreskoModul.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cstring>
#include <dirent.h>

namespace backup {

namespace {

const QString LogOption = QStringLiteral("--log-file");
const QString PairKey = QStringLiteral("TreskoSpiegelAnzahl");
// The folders mirrored last; an older pair asks once more.
constexpr qsizetype MaxPairs = 100;

QString realFolder(const QString& folder) {
    // canonicalFilePath resolves links but is empty for a path that does not exist; the cleaned
    // absolute path then stands in, so that a pair can still be formed.
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : real;
}

QString pairText(const QString& source, const QString& target) {
    // A JSON array keeps the two paths apart whatever characters they hold, which a plain
    // separator could not. The compact form, such as ["/a","/b"], is compared as text, so both
    // reading and saving must build it here.
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{realFolder(source), realFolder(target)}).toJson(QJsonDocument::Compact));
}

QString counted(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

bool deletesInTarget(const QStringList& parameter) {
    for (const QString& p : parameter) {
        // The prefix with its final dash covers variants such as --delete-after and
        // --delete-excluded, without taking in unrelated options that merely begin with --delete.
        if (p == QLatin1String("--del") || p == QLatin1String("--delete") ||
            p.startsWith(QLatin1String("--delete-")))
            return true;
    }
    return false;
}

QString logFileOf(const QStringList& parameter) {
    QString log;
    // The loop runs to the end, so the last log named wins: --log-file /a --log-file=/b gives /b.
    // The extra step over a separate value keeps it from being read as an option.
    for (qsizetype i = 0; i < parameter.size(); ++i) {
        if (parameter.at(i) == LogOption && i + 1 < parameter.size())
            log = parameter.at(++i);
        else if (parameter.at(i).startsWith(LogOption + QLatin1Char('=')))
            log = parameter.at(i).mid(LogOption.size() + 1);
    }
    return log;
}

QStringList withLogFile(const QStringList& parameter, const QString& logFile) {
    QStringList result;
    // Each log option keeps the form it was written in, and all of them get the new file.
    // Parameters that name no log come back unchanged; none is added.
    for (qsizetype i = 0; i < parameter.size(); ++i) {
        if (parameter.at(i) == LogOption && i + 1 < parameter.size()) {
            result << parameter.at(i) << logFile;
            ++i;
        } else if (parameter.at(i).startsWith(LogOption + QLatin1Char('='))) {
            result << LogOption + QLatin1Char('=') + logFile;
        } else {
            result << parameter.at(i);
        }
    }
    return result;
}

DeletionCount countDeletions(const QString& program, const QStringList& parameter, const QString& source,
                             const QString& target) {
    // A dry run writes no log and no batch, and lists every change in one form.
    static const QString dropped[] = {LogOption,
                                      QStringLiteral("--log-file-format"),
                                      QStringLiteral("--out-format"),
                                      QStringLiteral("--log-format"),
                                      QStringLiteral("--write-batch"),
                                      QStringLiteral("--only-write-batch")};
    QStringList arguments;
    for (qsizetype i = 0; i < parameter.size(); ++i) {
        const QString& p = parameter.at(i);
        // A quiet run would print no deletions, and the count would wrongly come out as zero.
        bool drop = p == QLatin1String("-q") || p == QLatin1String("--quiet");
        for (const QString& option : dropped) {
            if (p == option) {
                drop = true;
                ++i; // its value follows
                break;
            }
            if (p.startsWith(option + QLatin1Char('=')))
                drop = true;
        }
        if (!drop)
            arguments << p;
    }
    // Itemizing makes rsync print a line beginning with "*deleting" for each entry it would
    // remove; the counting below rests on that text.
    arguments << QStringLiteral("--dry-run") << QStringLiteral("--itemize-changes") << source << target;

    DeletionCount count;
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start();
    if (!tool.waitForStarted()) {
        count.error = tool.errorString();
        return count;
    }
    // From here an error means a run that went wrong, not a missing program. Only a normal end
    // with exit code 0 sets known, so after a failure the numbers may be partial.
    count.started = true;
    QByteArray pending;
    // Output arrives in pieces that can end in the middle of a line. With "*deleting a/" and a
    // newline, then "*dele", one folder is counted and "*dele" waits for the rest. The last call
    // passes true to count a final line without a newline.
    const auto countLines = [&](bool all) {
        pending += tool.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty())) {
            if (end < 0)
                end = pending.size();
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (!line.startsWith("*deleting"))
                continue;
            // rsync ends the names of folders with a slash, which is what tells them from files.
            if (line.trimmed().endsWith('/'))
                ++count.folders;
            else
                ++count.files;
        }
    };
    // The window keeps painting while a large folder is compared.
    while (tool.state() != QProcess::NotRunning) {
        tool.waitForFinished(50);
        countLines(false);
        // Clicks and keys are held back, so that the user cannot start another action from inside
        // this loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    countLines(true);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        const QStringList lines =
            QString::fromLocal8Bit(tool.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first line of the error output serves as the reason; a tool that wrote none is
        // described by its exit code.
        count.error = lines.isEmpty() ? QStringLiteral("Rückgabewert %1").arg(tool.exitCode())
                                      : lines.first().trimmed();
        return count;
    }
    count.known = true;
    return count;
}

bool folderHoldsAnything(const QString& folder) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // An existing folder that cannot be opened counts as filled, a missing one as empty.
    if (!dir)
        return QFileInfo::exists(folder);
    bool holds = false;
    // The first real entry settles the answer, so a huge folder takes no longer than a small one.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            holds = true;
            break;
        }
    }
    ::closedir(dir);
    return holds;
}

bool wasMirrored(const platform::SettingsStore& store, const QString& source, const QString& target) {
    return listeLesen(store, PairKey, false).contains(pairText(source, target));
}

bool rememberMirror(platform::SettingsStore& store, const QString& source, const QString& target) {
    QStringList pairs = listeLesen(store, PairKey, false);
    const QString pair = pairText(source, target);
    // Removing and appending moves a known pair to the end, so the front holds the pair mirrored
    // longest ago. With 100 stored, a new pair pushes that one out.
    pairs.removeAll(pair);
    pairs.append(pair);
    while (pairs.size() > MaxPairs)
        pairs.removeFirst();
    return listeSchreiben(store, PairKey, pairs);
}

QString mirrorQuestion(const QString& target, const QString& source, const DeletionCount& count) {
    QString what;
    // This case must come first: after a failed dry run both counts can be zero, which would
    // otherwise read as nothing to delete.
    if (!count.known) {
        what = QStringLiteral(
                   "Wie viele Dateien beim Spiegeln dort gelöscht würden, ließ sich nicht ermitteln (%1).")
                   .arg(count.error);
    } else if (count.files == 0 && count.folders == 0) {
        what = QStringLiteral("Beim Spiegeln würde dort nichts gelöscht; Dateien gleichen Namens würden aber "
                              "ersetzt.");
    } else {
        QStringList parts;
        if (count.files > 0)
            parts << counted(count.files, "Datei", "Dateien");
        if (count.folders > 0)
            parts << counted(count.folders, "Ordner", "Ordner");
        what = QStringLiteral("Beim Spiegeln würden dort gelöscht, weil sie im Quellordner fehlen: %1.")
                   .arg(parts.join(QStringLiteral(" und ")));
    }
    // One arg call fills all three places in a single pass, so a folder name that contains "%3" is
    // not taken for a placeholder.
    return QStringLiteral("Der Zielordner „%1“ ist nicht leer und wurde noch nie von Tresko aus „%2“ "
                          "gespiegelt.\n\n%3\n\nSoll trotzdem gespiegelt werden?")
        .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(source), what);
}

} // namespace backup
