/*
 * Runs one tool in a window of its own, shows its output as it comes and states how it ended.
 * starten measures the log, shows the window and launches the process, whose signals lead to
 * ausgabeLesen for text and to prozessEnde or prozessFehler for the end. Both ends meet in
 * abschliessen, which settles the result once and emits beendet. An exit code of 0 is not enough
 * for success: a named log must also have been written. A window serves a single call of starten,
 * since the process and the log descriptor are held in one member each.
 */
#include "backup/RunWindow.h"

#include "kit/Gradient.h"
#include "kit/MsgVemo.h"
#include "platform/Paths.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTime>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

const QColor TextFarbe = kit::defaultForeColor();
const QColor ErfolgFarbe = platform::vbColor(0x006000);
const QColor FehlerFarbe = platform::vbColor(0x0000C0);

// Tools write for a terminal: carriage returns and backspaces redraw a line there.
QString fuerAnzeige(QString text) {
    // The pair must be replaced first: otherwise the next step would turn its carriage return into
    // a second line break. A lone one, as in "10%\r20%", becomes a new line, so progress steps
    // stand below each other.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control && c != u'\n' && c != u'\t'; });
    return text;
}

} // namespace

RunWindow::RunWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_decoder(QStringDecoder::System) {
    setObjectName(QStringLiteral("Laufanzeige"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    new kit::GradientBackground(this);

    auto* befehlText = new QLabel(QStringLiteral("Gestartet:"), this);
    m_txtBefehl = new QLineEdit(this);
    m_txtBefehl->setObjectName(QStringLiteral("txtBefehl"));
    m_txtBefehl->setReadOnly(true);

    m_txtAusgabe = new QPlainTextEdit(this);
    m_txtAusgabe->setObjectName(QStringLiteral("txtAusgabe"));
    m_txtAusgabe->setReadOnly(true);
    m_txtAusgabe->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtAusgabe->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A tool that names every file of a large folder must not fill the memory.
    m_txtAusgabe->setMaximumBlockCount(200000);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setWordWrap(true);
    QFont fett = m_lblStatus->font();
    fett.setBold(true);
    m_lblStatus->setFont(fett);

    m_cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    m_cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    connect(m_cmdSchliessen, &QPushButton::clicked, this, &QWidget::close);

    for (QLabel* label : {befehlText, m_lblStatus}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, TextFarbe);
        label->setPalette(p);
    }

    auto* unten = new QHBoxLayout;
    unten->addWidget(m_lblStatus, 1);
    unten->addWidget(m_cmdSchliessen, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(befehlText);
    layout->addWidget(m_txtBefehl);
    layout->addWidget(m_txtAusgabe, 1);
    layout->addLayout(unten);
    resize(720, 420);
}

RunWindow::~RunWindow() {
    if (m_prozess && m_prozess->state() != QProcess::NotRunning) {
        // Disconnected first, so that the end of the killed process does not call prozessEnde on a
        // window that is being destroyed.
        m_prozess->disconnect(this);
        m_prozess->kill();
        m_prozess->waitForFinished(3000);
    }
    protokollSchliessen();
}

RunWindow::Protokollstand RunWindow::protokollstand() const {
    struct stat info {};
    // An open descriptor measures the very file the tool inherits, even if the path has come to
    // name another one. Without a descriptor the path is looked up. Anything but a regular file,
    // such as a device, gives the empty state.
    const bool ok = m_protokollFd >= 0 ? ::fstat(m_protokollFd, &info) == 0
                                       : ::stat(QFile::encodeName(m_protokoll).constData(), &info) == 0;
    if (!ok || !S_ISREG(info.st_mode))
        return {};
    return {true, qint64(info.st_size), quint64(info.st_ino)};
}

bool RunWindow::protokollGeschrieben() const {
    // Without a named log there is nothing to prove, and the exit code alone decides.
    if (m_protokoll.isEmpty())
        return true;
    const Protokollstand jetzt = protokollstand();
    if (!jetzt.vorhanden)
        return false;
    // A log made anew (or in the place of the old one) counts when it holds anything.
    if (!m_protokollVorher.vorhanden || jetzt.inode != m_protokollVorher.inode)
        return jetzt.groesse > 0;
    // The same file must have grown: 500 bytes before and 620 after pass, 500 and 500 do not.
    return jetzt.groesse > m_protokollVorher.groesse;
}

void RunWindow::protokollSchliessen() {
    if (m_protokollFd >= 0)
        ::close(m_protokollFd);
    // The reset makes a second call harmless; both abschliessen and the destructor call this, and
    // the number may by then belong to another open file.
    m_protokollFd = -1;
}

void RunWindow::starten(const Startaufruf& aufruf) {
    m_name = platform::fileNameOf(aufruf.programm);
    m_txtBefehl->setText(aufruf.anzeige.isEmpty()
                             ? aufruf.programm + QLatin1Char(' ') + aufruf.argumente.join(QLatin1Char(' '))
                             : aufruf.anzeige);
    m_txtBefehl->setCursorPosition(0);
    m_zustand = Zustand::Laeuft;
    setWindowTitle(QStringLiteral("Tresko – %1 läuft").arg(m_name));
    m_lblStatus->setText(QStringLiteral("„%1“ läuft seit %2 Uhr …")
                             .arg(m_name, QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));

    m_protokoll = aufruf.protokoll;
    m_protokollFd = aufruf.protokollFd;
    // Has to be measured before the process starts, or lines the tool writes early would count as
    // old content.
    m_protokollVorher = protokollstand();

    m_prozess = new QProcess(this);
    if (m_protokollFd >= 0) {
        // The tool gets the log opened already, under the same number.
        const int fd = m_protokollFd;
        // This runs in the child between fork and exec. Clearing the close-on-exec flag there lets
        // the tool keep the descriptor, while the flag in this program stays as it was and other
        // processes do not inherit the log through this change.
        m_prozess->setChildProcessModifier(
            [fd] { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) & ~FD_CLOEXEC); });
    }
    m_prozess->setProgram(aufruf.programm);
    m_prozess->setArguments(aufruf.argumente);
    // A tool that asks a question would wait for an answer no one can give here.
    m_prozess->setStandardInputFile(QProcess::nullDevice());
    // Error messages appear among the normal output, where the status text tells the user to look
    // for them.
    m_prozess->setProcessChannelMode(QProcess::MergedChannels);
    // Connected before start(), because a failure to start can be reported while that call is
    // still running.
    connect(m_prozess, &QProcess::readyRead, this, &RunWindow::ausgabeLesen);
    connect(m_prozess, &QProcess::finished, this, &RunWindow::prozessEnde);
    connect(m_prozess, &QProcess::errorOccurred, this, &RunWindow::prozessFehler);

    // Shown before the start, so that abschliessen finds a minimised window and can bring it up
    // even if the tool fails at once.
    if (aufruf.fensterstil == FensterMinimiert)
        showMinimized();
    else
        show();
    m_prozess->start();
}

QString RunWindow::ausgabe() const {
    return m_txtAusgabe->toPlainText();
}

QString RunWindow::statusText() const {
    return m_lblStatus->text();
}

void RunWindow::anhaengen(const QString& text) {
    if (text.isEmpty())
        return;
    QScrollBar* leiste = m_txtAusgabe->verticalScrollBar();
    // Measured before the insertion, which moves the maximum. The view follows the output only
    // while it stands at the end; a user who has scrolled up keeps the place.
    const bool amEnde = leiste->value() == leiste->maximum();
    // A separate cursor leaves the user's own cursor and selection in the text alone.
    QTextCursor cursor(m_txtAusgabe->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (amEnde)
        leiste->setValue(leiste->maximum());
}

void RunWindow::ausgabeLesen() {
    // The decoder is a member because a read can end inside a multi-byte character: it holds the
    // first byte of a UTF-8 "ü" until the next read brings the second.
    anhaengen(fuerAnzeige(m_decoder.decode(m_prozess->readAll())));
}

void RunWindow::prozessEnde(int exitCode, QProcess::ExitStatus status) {
    // Fetches what is still buffered, so the tool's last messages are in the window before the
    // status refers to them.
    ausgabeLesen();
    // The order of the cases matters. A tool stopped on request usually looks like a crash, so the
    // wish is checked first; the log is examined only after a normal end with code 0.
    if (m_abbruchGewuenscht)
        abschliessen(Zustand::Abgebrochen,
                     QStringLiteral("Abgebrochen: „%1“ wurde auf Ihren Wunsch beendet; die Sicherung ist "
                                    "unvollständig.")
                         .arg(m_name));
    else if (status == QProcess::CrashExit)
        abschliessen(Zustand::Fehlgeschlagen,
                     QStringLiteral("Fehlgeschlagen: „%1“ wurde unerwartet beendet; die Sicherung ist "
                                    "unvollständig.")
                         .arg(m_name));
    else if (exitCode != 0)
        abschliessen(Zustand::Fehlgeschlagen,
                     QStringLiteral("Fehlgeschlagen: „%1“ hat mit dem Rückgabewert %2 geendet. Was das "
                                    "Programm gemeldet hat, steht oben.")
                         .arg(m_name)
                         .arg(exitCode));
    else if (!protokollGeschrieben())
        // A tool that could not open its log says so and still ends with 0; the log is then lost.
        abschliessen(
            Zustand::Fehlgeschlagen,
            QStringLiteral("Fehlgeschlagen: „%1“ hat zwar ohne Fehler geendet, konnte aber sein "
                           "Protokoll „%2“ nicht schreiben. Was das Programm gemeldet hat, steht oben.")
                .arg(m_name, QDir::toNativeSeparators(m_protokoll)));
    else
        abschliessen(Zustand::Fertig,
                     QStringLiteral("Fertig: „%1“ hat ohne Fehler geendet (Rückgabewert 0).").arg(m_name));
}

void RunWindow::prozessFehler(QProcess::ProcessError fehler) {
    // Every other error ends in finished() as well.
    if (fehler != QProcess::FailedToStart)
        return;
    abschliessen(Zustand::Fehlgeschlagen,
                 QStringLiteral("Fehlgeschlagen: „%1“ konnte nicht gestartet werden (%2).")
                     .arg(m_name, m_prozess->errorString()));
}

void RunWindow::abschliessen(Zustand zustand, const QString& text) {
    // Comes ahead of the check below, so the descriptor is released whichever way the run ended.
    protokollSchliessen();
    // The first result stands; a later call changes neither the text nor the state and sends no
    // second signal.
    if (m_zustand != Zustand::Laeuft)
        return;
    m_zustand = zustand;
    const bool ok = zustand == Zustand::Fertig;
    m_lblStatus->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                         QStringLiteral(" Uhr – ") + text);
    QPalette p = m_lblStatus->palette();
    p.setColor(QPalette::WindowText, ok ? ErfolgFarbe : FehlerFarbe);
    m_lblStatus->setPalette(p);
    setWindowTitle(QStringLiteral("Tresko – %1 %2")
                       .arg(m_name, ok ? QStringLiteral("fertig") : QStringLiteral("fehlgeschlagen")));
    // A run that failed must not stay unseen in the task bar.
    if (!ok && zustand != Zustand::Abgebrochen && isMinimized()) {
        showNormal();
        raise();
        QApplication::alert(this);
    }
    // A cancelled run reports false just as a failed one does. The signal comes last, when state,
    // text and title already agree.
    emit beendet(ok);
}

void RunWindow::closeEvent(QCloseEvent* event) {
    if (!laeuft()) {
        event->accept();
        return;
    }
    const QString antwort = kit::MsgVemo(
        this,
        QStringLiteral("„%1“ läuft noch. Soll das Programm abgebrochen werden? Die Sicherung ist "
                       "dann unvollständig.")
            .arg(m_name),
        22, 2, QStringLiteral("Tresko"), 1);
    if (antwort != QLatin1String("Ja")) {
        event->ignore();
        return;
    }
    // The tool may have ended while the question was open; then there is nothing left to cancel,
    // and its real result stays.
    if (!laeuft()) {
        event->accept();
        return;
    }
    // Must be set before the process is stopped: waitForFinished delivers the end to prozessEnde,
    // which reads this flag to report a cancellation instead of a crash.
    m_abbruchGewuenscht = true;
    m_prozess->terminate();
    // The tool gets three seconds to end in order after terminate, then it is killed. Closing can
    // therefore block the window for about six seconds at worst.
    if (!m_prozess->waitForFinished(3000)) {
        m_prozess->kill();
        m_prozess->waitForFinished(3000);
    }
    event->accept();
}

} // namespace backup
