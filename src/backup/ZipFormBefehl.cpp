// The tool table, the target text and the start command of the backup window.
#include "backup/CommandLine.h"
#include "backup/MirrorGuard.h"
#include "backup/ProgrammStart.h"
#include "backup/RunWindow.h"
#include "backup/SafeFiles.h"
#include "backup/TreskoControls.h"
#include "backup/TreskoModul.h"
#include "backup/UserFolder.h"
#include "backup/ZipForm.h"
#include "kit/MsgVemo.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <unistd.h>

namespace backup {

void ZipForm::ProgrammCheck() {
    // This system's own copy tools in the places of xcopy and Robocopy: the updating copy first,
    // then the mirror, which the box ends up showing.
    const struct {
        QString datei;
        QString parameter;
    } programme[] = {{QStringLiteral("cp"), CpParameter}, {QStringLiteral("rsync"), rsyncParameter()}};
    // A tool the user last worked with stays, as its parameters stay beside it; only an empty box
    // shows a tool added here, and then with that tool's own defaults.
    const bool ohneWerkzeug = m_cboKomprimierProg->currentText().trimmed().isEmpty();
    for (const auto& programm : programme) {
        const QString pfad = QStandardPaths::findExecutable(
            programm.datei, QStringList{SystemPfad()} + platform::systemProgramFolders());
        if (pfad.isEmpty())
            continue;
        bool vorhanden = false;
        for (const QString& eintrag : m_cboKomprimierProg->entries())
            vorhanden =
                vorhanden ||
                platform::fileNameOf(eintrag.trimmed()).compare(programm.datei, Qt::CaseInsensitive) == 0;
        if (vorhanden)
            continue;
        m_cboKomprimierProg->addSorted(pfad);
        m_cboParameter->addSorted(programm.parameter);
        if (ohneWerkzeug) {
            m_cboKomprimierProg->setEditText(pfad);
            m_cboParameter->setEditText(QString());
        }
    }
}

void ZipForm::werkzeugTabelleAnwenden() {
    const auto werkzeug = werkzeugFuer(m_cboKomprimierProg->currentText());
    if (!werkzeug)
        return;
    m_kopierModus = werkzeug->kopierModus;
    m_cboExtension->setEditText(werkzeug->extension);
    m_textExtension->setText(werkzeug->maske);
    m_cboParameter->setEditText(werkzeug->parameter);
}

void ZipForm::werkzeugVorgaben() {
    werkzeugTabelleAnwenden();
    m_archivDatei = m_textArchivname->text() + m_cboExtension->currentText();
    m_txtZielpfad->setEditText(m_zielOrdner + m_archivDatei);
    codeAnzeigen();
}

void ZipForm::zieltextAktualisieren() {
    m_archivDatei = m_textArchivname->text() + m_cboExtension->currentText();
    m_txtZielpfad->setEditText(m_zielOrdner + m_archivDatei);
}

void ZipForm::codeAnzeigen() {
    m_nurAnzeigen = true;
    m_cmdCodeAnzeigen->click();
}

namespace {

// The path with every link and ".." resolved, as far as it exists; what does not exist yet follows as
// written.
QString aufgeloesterPfad(const QString& pfad) {
    QString vorhanden = QDir::cleanPath(QFileInfo(pfad).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(vorhanden) && vorhanden != QLatin1String("/")) {
        rest = u'/' + QFileInfo(vorhanden).fileName() + rest;
        vorhanden = QFileInfo(vorhanden).absolutePath();
    }
    const QString kanonisch = QFileInfo(vorhanden).canonicalFilePath();
    return QDir::cleanPath((kanonisch.isEmpty() ? vorhanden : kanonisch) + rest);
}

bool liegtIn(const QString& pfad, const QString& ordner) {
    return pfad == ordner || pfad.startsWith(ordner == QLatin1String("/") ? ordner : ordner + u'/');
}

} // namespace

bool ZipForm::kopierzielPruefen(const QString& ziel, QString* fehler) {
    // An empty source would copy the current folder, or for the mirror the whole root folder.
    const QString quelle = m_quellOrdner.trimmed();
    if (quelle.isEmpty() || !QFileInfo(quelle).isDir()) {
        *fehler = QStringLiteral("Der Quellordner \"%1\" existiert nicht. Bitte einen vorhandenen Ordner als "
                                 "Quellpfad angeben.")
                      .arg(quelle);
        return false;
    }
    // A mirroring copy deletes in its target what the source lacks: never aim it at the root or
    // at a folder right in it, as an empty target folder followed by the copy's name would be.
    const QString ordner = platform::folderOf(ohneSchlusstrenner(ziel.trimmed()));
    if (ordner.isEmpty() || ordner == QLatin1String("/") || ordner == QLatin1String("\\")) {
        *fehler = QStringLiteral("Bitte einen Zielordner angeben: Ohne Zielordner oder direkt in das "
                                 "Wurzelverzeichnis wird nicht kopiert.");
        return false;
    }
    // A copy into its own source would copy its copies again on every run, and a mirroring one
    // would delete them from under itself. A target that is the source or holds it, also by way of a
    // link, would have the copy overwrite the source, and a mirror delete it with all beside it.
    const QString echtesZiel = aufgeloesterPfad(ziel.trimmed());
    const QString echteQuelle = aufgeloesterPfad(quelle);
    QString verweis;
    for (const auto& [getippt, echt] :
         {std::pair{ziel.trimmed(), echtesZiel}, std::pair{quelle, echteQuelle}}) {
        if (QDir::cleanPath(QFileInfo(getippt).absoluteFilePath()) != echt)
            verweis += QStringLiteral("\n\"%1\" führt über eine Verknüpfung zu \"%2\".").arg(getippt, echt);
    }
    const QString ausserhalb = QStringLiteral(" Bitte einen Zielordner außerhalb des Quellordners angeben.");
    if (echtesZiel == echteQuelle) {
        *fehler =
            QStringLiteral("Der Zielordner \"%1\" ist der Quellordner \"%2\" selbst.").arg(ziel, quelle) +
            ausserhalb + verweis;
        return false;
    }
    if (liegtIn(echtesZiel, echteQuelle)) {
        *fehler = QStringLiteral("Der Zielordner \"%1\" liegt im Quellordner \"%2\".").arg(ziel, quelle) +
                  ausserhalb + verweis;
        return false;
    }
    if (liegtIn(echteQuelle, echtesZiel)) {
        *fehler =
            QStringLiteral("Der Zielordner \"%1\" enthält den Quellordner \"%2\". Eine Sicherung dorthin "
                           "würde den Quellordner selbst überschreiben oder löschen.")
                .arg(ziel, quelle) +
            ausserhalb + verweis;
        return false;
    }
    const QFileInfo zielInfo(ziel);
    if (zielInfo.exists() && !zielInfo.isDir()) {
        *fehler = QStringLiteral("Das Ziel \"%1\" ist eine Datei und kein Ordner. Bitte einen Zielordner "
                                 "angeben.")
                      .arg(ziel);
        return false;
    }
    if (zielInfo.exists())
        return true;
    vorschlagAnlegen();
    if (!QDir().mkdir(ziel)) {
        *fehler =
            QStringLiteral("Der Zielordner \"%1\" konnte nicht angelegt werden. Bitte prüfen Sie, ob der "
                           "übergeordnete Ordner existiert und beschreibbar ist.")
                .arg(ziel);
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

void ZipForm::vorschlagAnlegen() {
    // The proposal names a folder of the user's own that may not exist yet: it works as proposed.
    if (!m_zielVorschlag.isEmpty() && m_zielOrdner == m_zielVorschlag && !QFileInfo::exists(m_zielVorschlag))
        QDir().mkdir(m_zielVorschlag);
}

ZipForm::Spiegelantwort ZipForm::spiegelnFragen(const Befehl& befehl, const QStringList& parameter,
                                                const QString& ziel, QString* fehler) {
    // An empty target holds nothing to lose, and one this program filled from this source holds
    // only what the last run put there.
    if (!folderHoldsAnything(ziel) || wasMirrored(*m_store, m_quellOrdner.trimmed(), ziel.trimmed()))
        return Spiegelantwort::Ja;
    const DeletionCount anzahl =
        countDeletions(befehl.programm, parameter, befehl.argumente.at(befehl.argumente.size() - 2),
                       befehl.argumente.last());
    if (!anzahl.started) {
        *fehler = QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden: %2")
                      .arg(befehl.programm, anzahl.error);
        return Spiegelantwort::Fehler;
    }
    QApplication::restoreOverrideCursor();
    const QString antwort =
        kit::MsgVemo(this, mirrorQuestion(ziel.trimmed(), m_quellOrdner.trimmed(), anzahl), 22, 2,
                     QStringLiteral("Tresko"), 1, kit::warningBackColor(), kit::defaultForeColor());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return antwort == QLatin1String("Ja") ? Spiegelantwort::Ja : Spiegelantwort::Nein;
}

bool ZipForm::protokollVorbereiten(Startaufruf* aufruf, const QStringList& parameter, QString* fehler) {
    aufruf->protokoll = logFileOf(parameter);
    // The copy restarted as root opens the user's log itself, without following a link the user
    // placed, as a file of the user's; the tool writes to it through the descriptor it inherits.
    if (aufruf->protokoll.isEmpty() || !UserFolder::isOpen() || ::geteuid() != 0)
        return true;
    const int fd = openUserLog(aufruf->protokoll, UserFolder::uid(), UserFolder::gid(), fehler);
    if (fd < 0)
        return false;
    aufruf->protokollFd = fd;
    aufruf->argumente = withLogFile(parameter, QStringLiteral("/dev/fd/%1").arg(fd)) +
                        aufruf->argumente.mid(parameter.size());
    return true;
}

void ZipForm::startBefehl() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_kopierModus) {
        QString maske = m_textExtension->text();
        if (maske.isEmpty() || maske == QLatin1String(" ")) {
            m_textExtension->setText(StandardMaske);
            maske = StandardMaske;
        }
        m_archivDatei = m_textArchivname->text() + m_cboExtension->currentText();
    }

    Befehlsteile teile;
    teile.tool = m_cboKomprimierProg->currentText();
    teile.parameter = m_cboParameter->currentText();
    // No short names here: a path with a blank stays one argument of its own.
    teile.kurzQuelle = m_quellOrdner;
    teile.maske = m_textExtension->text();
    teile.archivMaske = m_kopierModus ? QString() : m_textExtension->text();
    teile.zielText = m_txtZielpfad->currentText();
    teile.archivZiel = m_zielOrdner + m_archivDatei;
    const Befehl befehl = befehlBauen(teile);
    const int fensterstil = m_chkDosfenster->checkState() != Qt::Unchecked ? FensterMinimiert : FensterNormal;

    m_txtCode->setText(befehl.anzeige);
    m_txtCode->setCursorPosition(0);

    if (!m_nurAnzeigen) {
        QString fehler;
        Startaufruf aufruf;
        aufruf.programm = befehl.programm;
        aufruf.argumente = befehl.argumente;
        aufruf.fensterstil = fensterstil;
        aufruf.anzeige = befehl.anzeige;
        const bool spiegel = befehl.form == Befehlsform::Spiegel;
        const QStringList parameter =
            spiegel ? befehl.argumente.mid(0, befehl.argumente.size() - 2) : QStringList();
        const bool loescht = spiegel && deletesInTarget(parameter);
        bool ok = true;
        if (befehl.form != Befehlsform::Archiv)
            ok = kopierzielPruefen(teile.zielText, &fehler);
        else
            vorschlagAnlegen();
        if (ok && loescht) {
            const Spiegelantwort antwort = spiegelnFragen(befehl, parameter, teile.zielText, &fehler);
            if (antwort == Spiegelantwort::Nein) {
                QApplication::restoreOverrideCursor();
                return;
            }
            ok = antwort == Spiegelantwort::Ja;
        }
        if (ok && spiegel)
            ok = protokollVorbereiten(&aufruf, parameter, &fehler);
        RunWindow* lauf = nullptr;
        if (ok) {
            lauf = programmStarten(aufruf, &fehler);
            ok = lauf != nullptr;
        }
        if (!ok) {
            QApplication::restoreOverrideCursor();
            kit::MsgVemo(nullptr, fehler, 4, 0, QStringLiteral("Tresko"), 1, kit::errorBackColor(),
                         kit::defaultForeColor());
            return;
        }
        if (loescht) {
            // A mirror that ran through filled its target: the next run into it asks nothing.
            const QString name = m_programmOrdnerName;
            const QString quelle = m_quellOrdner.trimmed();
            const QString ziel = teile.zielText.trimmed();
            connect(lauf, &RunWindow::beendet, lauf, [name, quelle, ziel](bool erfolgreich) {
                platform::SettingsStore store(name);
                if (erfolgreich)
                    rememberMirror(store, quelle, ziel);
            });
        }
    }

    {
        // The tool and its parameters reach the file together or not at all.
        platform::SettingsStore::Batch zusammen;
        m_store->write(QStringLiteral("TreskoLastExtension"), m_cboExtension->currentText());
        m_store->write(QStringLiteral("TreskoLastParameter"), m_cboParameter->currentText());
        m_store->write(QStringLiteral("TreskoLastKomprimierProg"), m_cboKomprimierProg->currentText());
    }

    QApplication::restoreOverrideCursor();
    if (!m_nurAnzeigen && m_chkBeenden->checkState() == Qt::Checked)
        close();
    m_nurAnzeigen = false;
}

} // namespace backup
