#pragma once

#include "backup/ProgrammStart.h"

#include <QProcess>
#include <QStringDecoder>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace backup {

// The window a backup tool runs in: the line that was started, the tool's output as it comes,
// and at the end whether it worked, in German.
class RunWindow : public QWidget {
    Q_OBJECT
public:
    enum class Zustand { Laeuft, Fertig, Fehlgeschlagen, Abgebrochen };

    explicit RunWindow(QWidget* parent = nullptr);
    ~RunWindow() override;

    void starten(const Startaufruf& aufruf);

    Zustand zustand() const { return m_zustand; }
    bool laeuft() const { return m_zustand == Zustand::Laeuft; }
    QString ausgabe() const;
    QString statusText() const;

signals:
    void beendet(bool erfolgreich);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ausgabeLesen();
    void prozessEnde(int exitCode, QProcess::ExitStatus status);
    void prozessFehler(QProcess::ProcessError fehler);
    void abschliessen(Zustand zustand, const QString& text);
    void anhaengen(const QString& text);
    // Where the tool's log stands, to tell afterwards whether the tool wrote to it.
    struct Protokollstand {
        bool vorhanden = false;
        qint64 groesse = 0;
        quint64 inode = 0;
    };
    Protokollstand protokollstand() const;
    bool protokollGeschrieben() const;
    void protokollSchliessen();

    QProcess* m_prozess = nullptr;
    QStringDecoder m_decoder;
    QString m_name;
    Zustand m_zustand = Zustand::Laeuft;
    bool m_abbruchGewuenscht = false;
    QString m_protokoll;
    int m_protokollFd = -1;
    Protokollstand m_protokollVorher;

    QLineEdit* m_txtBefehl = nullptr;
    QPlainTextEdit* m_txtAusgabe = nullptr;
    QLabel* m_lblStatus = nullptr;
    QPushButton* m_cmdSchliessen = nullptr;
};

} // namespace backup
