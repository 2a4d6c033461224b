// Folder and tool choice, leaving the path boxes and the restart with administrator rights.
#include "backup/AdminNeustart.h"
#include "backup/TreskoControls.h"
#include "backup/TreskoModul.h"
#include "backup/ZipForm.h"
#include "kit/MsgVemo.h"
#include "platform/CommonDialogs.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "platform/VbRuntime.h"
#include "platform/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace backup {

// Takes over the source folder, target folder and tool the user picks or types, and restarts the
// program through pkexec. A picked value goes into its box and the settings store before
// codeAnzeigen() refreshes the displayed command; a failed write is reported and ends the handler
// before that refresh. Leaving a path box stores the typed text without refreshing. The restart
// runs asynchronously: windows close and the instance lock is freed before pkexec starts, and the
// signals of that process decide when this one quits.
static QString fehlerTitel(const char* knopf) {
    return QStringLiteral("ZipForm_%1_Click").arg(QLatin1String(knopf));
}

// Takes one wait cursor off first, so that the message does not appear under it; with none set,
// the Qt call does nothing.
static void fehlerZeigen(const QString& text, const QString& titel) {
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(nullptr, text, 4, 0, titel, 1, kit::errorBackColor(), kit::defaultForeColor());
}

void ZipForm::schreibfehlerMelden(const QString& titel) {
    fehlerZeigen(m_store->lastError(), titel);
}

void ZipForm::quellpfadWaehlen() {
    const auto ordner = OrdnerWaehlen(this, QStringLiteral("Quellpfad festlegen"), m_quellOrdner);
    if (!ordner)
        return;
    m_txtQuellpfad->setEditText(*ordner);
    m_quellOrdner = m_txtQuellpfad->currentText();
    if (!m_store->write(QStringLiteral("TreskoQuellpfad"), m_quellOrdner)) {
        schreibfehlerMelden(fehlerTitel("cmdQuellpfad"));
        return;
    }
    codeAnzeigen();
}

void ZipForm::zielpfadWaehlen() {
    const auto ordner = OrdnerWaehlen(this, QStringLiteral("Zielpfad festlegen"), m_zielOrdner);
    if (!ordner)
        return;
    m_txtZielpfad->setEditText(*ordner);
    if (!m_store->write(QStringLiteral("TreskoZielpfad"), *ordner)) {
        schreibfehlerMelden(fehlerTitel("cmdZielpfad"));
        return;
    }
    m_zielOrdner = *ordner;
    // No separator is added here, so the folder has to bring its own: "/data/" with "Work" and
    // ".zip" gives "/data/Work.zip", while "/data" would give "/dataWork.zip".
    m_txtZielpfad->setEditText(
        (m_txtZielpfad->currentText() + m_textArchivname->text() + m_cboExtension->currentText()).trimmed());
    codeAnzeigen();
}

void ZipForm::werkzeugWaehlen() {
    const QString datei = platform::openFileName(this, QStringLiteral("Öffnen"), m_standardQuellpfad,
                                                 QStringLiteral("Programm (*);;alle Dateien (*)"));
    if (datei.isEmpty())
        return;
    m_cboKomprimierProg->setEditText(datei);
    m_cboKomprimierProg->addSorted(datei);
    if (!m_store->write(QStringLiteral("TreskoLastKomprimierProg"), datei)) {
        schreibfehlerMelden(fehlerTitel("cmdVerzPfad"));
        return;
    }
    // A tool found in the table replaces extension, mask, parameters and copy mode; for one it
    // lacks they stay as they are. Either way the target text is rebuilt from m_zielOrdner.
    werkzeugVorgaben();
    codeAnzeigen();
}

void ZipForm::quellpfadVerlassen() {
    if (!m_store)
        return;
    m_quellOrdner = m_txtQuellpfad->currentText().trimmed();
    m_store->write(QStringLiteral("TreskoQuellpfad"), m_quellOrdner);
}

void ZipForm::zielpfadVerlassen() {
    if (!m_store)
        return;
    // The box shows folder and archive name as one text, so only the folder part is kept; storing
    // all of it would append the name a second time at the next rebuild.
    m_zielOrdner = platform::folderOf(m_txtZielpfad->currentText()).trimmed();
    m_store->write(QStringLiteral("TreskoZielpfad"), m_zielOrdner);
}

void ZipForm::menuGewaehlt(QAction* action) {
    if (action && action->data().toString() == QLatin1String("Admin"))
        AlsAdminNeustarten();
}

// pkexec ends with these when the user refused or the authentication failed.
static constexpr int PkexecNichtBerechtigt = 126;
static constexpr int PkexecAnmeldungFehlgeschlagen = 127;

// Looks for pkexec while the windows are still open, so a system without it only shows a message
// and the program carries on.
void ZipForm::AlsAdminNeustarten() {
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        fehlerZeigen(
            QStringLiteral("Tresko kann nicht mit Administratorrechten neu gestartet werden: Das Programm "
                           "\"pkexec\" ist auf diesem System nicht installiert."),
            QStringLiteral("Tresko"));
        return;
    }
    // The elevated copy gets a clean environment; it needs the display to show its window.
    QStringList argumente;
    // The variables travel as arguments of env, as in "pkexec /usr/bin/env DISPLAY=:0 program";
    // without env the program is started directly and they are left out.
    const QString env = QStandardPaths::findExecutable(QStringLiteral("env"));
    if (!env.isEmpty()) {
        argumente << env;
        for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
            if (qEnvironmentVariableIsSet(name))
                argumente << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
        }
    }
    // Our own file, never a path from the settings; and where the user's settings are, which the
    // restarted copy checks before it takes them.
    argumente << QCoreApplication::applicationFilePath() << einstellungenArgument();

    // The process lives on without a window until the elevated copy has ended or was refused.
    QApplication::setQuitOnLastWindowClosed(false);
    // This object has to survive the call, as it becomes the parent of the process and receives
    // its signals below.
    platform::AlleFormsEntladen();
    // The elevated copy must find the single-instance lock free, or it would end at once.
    if (m_instanz)
        m_instanz->release();

    m_adminProzess = new QProcess(this);
    m_adminProzess->setProgram(pkexec);
    m_adminProzess->setArguments(argumente);
    m_adminProzess->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(m_adminProzess, &QProcess::finished, this, &ZipForm::adminBeendet);
    // QProcess emits no finished() when the start fails, so this case has to quit by itself. After
    // a crash finished() still arrives, and adminBeendet() ends the program.
    connect(m_adminProzess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError fehler) {
        if (fehler != QProcess::FailedToStart)
            return;
        fehlerZeigen(QStringLiteral("Tresko konnte nicht mit Administratorrechten neu gestartet werden: %1")
                         .arg(m_adminProzess->errorString()),
                     QStringLiteral("Tresko"));
        QCoreApplication::quit();
    });
    m_adminProzess->start();
}

// The exit code means something only after a normal exit, hence the status test first. Any other
// code ends the program without a message.
void ZipForm::adminBeendet(int exitCode, QProcess::ExitStatus status) {
    if (status == QProcess::NormalExit &&
        (exitCode == PkexecNichtBerechtigt || exitCode == PkexecAnmeldungFehlgeschlagen)) {
        fehlerZeigen(
            QStringLiteral("Der Neustart mit Administratorrechten wurde abgelehnt oder abgebrochen."),
            QStringLiteral("Tresko"));
    }
    // Needed explicitly, since closing the last window no longer ends the application.
    QCoreApplication::quit();
}

} // namespace backup
