#pragma once

#include "backup/ProgrammStart.h"
#include "backup/RunWindow.h"
#include "backup/ZipForm.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TestSeam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

// A program folder "Projekt" with its own settings, system folder and home folder, all in a
// temporary folder.
class TreskoUmgebung {
public:
    TreskoUmgebung() {
        QDir(m_tmp.path()).mkpath(QStringLiteral("Projekt"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("sys"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("config"));
        // A first start proposes a target in the user's own folders, so the user is one of the
        // test's: a home of its own, whose documents folder is not named elsewhere.
        QDir(m_tmp.path()).mkpath(QStringLiteral("home"));
        qputenv("HOME", pfad(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", pfad(QStringLiteral("home/.config")).toUtf8());
        platform::setProgramFolder(pfad(QStringLiteral("Projekt/")));
        platform::setSystemFolder(pfad(QStringLiteral("sys/")));
        // The copy tools offered are those the test puts there, not the machine's own.
        platform::setSystemProgramFolders({pfad(QStringLiteral("sys/"))});
        platform::SettingsStore::setFolderForTests(pfad(QStringLiteral("config")));
        platform::clearAnswers();
        platform::clearShownLog();
        backup::startProtokollLeeren();
    }
    ~TreskoUmgebung() {
        for (const auto& [name, wert] : m_umgebung) {
            if (wert)
                qputenv(name, *wert);
            else
                qunsetenv(name);
        }
        platform::setProgramFolder({});
        platform::setSystemFolder({});
        platform::setSystemProgramFolders({});
        platform::SettingsStore::setFolderForTests({});
        platform::clearAnswers();
    }

    QString pfad(const QString& relativ) const { return m_tmp.path() + QLatin1Char('/') + relativ; }
    platform::SettingsStore store() const { return platform::SettingsStore(QStringLiteral("Projekt")); }

    // A tool that runs the given shell lines.
    QString skriptWerkzeug(const QString& relativ, const QByteArray& zeilen) const {
        const QString datei = pfad(relativ);
        QDir().mkpath(QFileInfo(datei).absolutePath());
        QFile f(datei);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + zeilen + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return datei;
    }

    // A tool that writes each argument it gets on a line of its own into "<tool>.args".
    QString stubWerkzeug(const QString& relativ, int exitCode = 0) const {
        const QString datei = pfad(relativ);
        QDir().mkpath(QFileInfo(datei).absolutePath());
        QFile f(datei);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nout=\"$0.args\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                "mv \"$out.tmp\" \"$out\"\nexit " +
                QByteArray::number(exitCode) + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return datei;
    }
    static QStringList stubArgumente(const QString& tool) {
        QFile f(tool + QStringLiteral(".args"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList zeilen = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        zeilen.removeLast();
        return zeilen;
    }

    std::unique_ptr<backup::ZipForm> laden() const {
        auto form = std::make_unique<backup::ZipForm>();
        form->laden();
        return form;
    }

private:
    QTemporaryDir m_tmp;
    static std::optional<QByteArray> variable(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    // The variables as they were before, taken before the constructor sets them.
    const std::pair<const char*, std::optional<QByteArray>> m_umgebung[2] = {
        {"HOME", variable("HOME")}, {"XDG_CONFIG_HOME", variable("XDG_CONFIG_HOME")}};
};

// The windows the started tools run in.
inline QList<backup::RunWindow*> laufFenster() {
    QList<backup::RunWindow*> fenster;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<backup::RunWindow*>(w))
            fenster.append(f);
    }
    return fenster;
}

// A file with the given bytes, its folders made.
inline bool dateiSchreiben(const QString& pfad, const QByteArray& inhalt = {}) {
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

inline QByteArray dateiInhalt(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nicht lesbar>");
}

// Owner of the entry itself, a link not followed; -1 when there is none.
inline int besitzer(const QString& pfad) {
    struct stat info {};
    return ::lstat(QFile::encodeName(pfad).constData(), &info) == 0 ? int(info.st_uid) : -1;
}

template <class T> T* kind(QWidget* form, const char* name) {
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}
