/*
 * Reads a text aloud through Qt's speech engines and returns when the speaking has ended or
 * failed. The choice of engine is made in one place, and both the voice list and the speaking
 * start from it with a speech object of their own. While speaking, a local event loop waits for
 * the engine's state changes; failures come back as false with a message for the user.
 */
#include "dialogs/Sprachausgabe.h"

#include "platform/Sound.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>
#include <algorithm>

namespace dialogs::sprachausgabe {

namespace {

// One string shared by engine and setEngineForTests; empty means no override.
QString& engineOverride() {
    static QString name;
    return name;
}

const QString kKeineEngine = QStringLiteral(
    "Auf diesem Rechner ist keine Sprachausgabe installiert, der Text kann nicht vorgelesen werden.\n"
    "Installieren Sie eine Sprachausgabe für Qt (z. B. das Paket \"qt6-speech-flite-plugin\").");

} // namespace

QString engine() {
    const QStringList engines = QTextToSpeech::availableEngines();
    // An override that is not installed gives no engine at all instead of falling back to another.
    if (!engineOverride().isEmpty())
        return engines.contains(engineOverride()) ? engineOverride() : QString();
    if (engines.contains(QStringLiteral("flite")))
        return QStringLiteral("flite");
    // A mock engine is for Qt's own tests only.
    for (const QString& e : engines)
        if (e != QLatin1String("mock"))
            return e;
    return {};
}

void setEngineForTests(const QString& name) {
    engineOverride() = name;
}

QStringList stimmen() {
    const QString name = engine();
    if (name.isEmpty())
        return {};
    QTextToSpeech speech(name);
    QStringList out;
    for (const QVoice& v : speech.availableVoices())
        out << v.name();
    return out;
}

// The caller must pass a valid fehler; it is written only on failure.
bool sprechen(const QString& text, const QString& stimme, int tempo, QString* fehler) {
    const QString name = engine();
    if (name.isEmpty()) {
        *fehler = kKeineEngine;
        return false;
    }
    // Runs after the engine below is gone and its audio output closed.
    const auto settle = qScopeGuard([] { platform::audioEnded(); });
    QTextToSpeech speech(name);
    if (speech.state() == QTextToSpeech::Error) {
        *fehler = QStringLiteral("Die Sprachausgabe \"%1\" kann nicht gestartet werden: %2")
                      .arg(name, speech.errorString());
        return false;
    }
    const QList<QVoice> voices = speech.availableVoices();
    const auto match = std::find_if(voices.begin(), voices.end(), [&](const QVoice& v) {
        return v.name().compare(stimme, Qt::CaseInsensitive) == 0;
    });
    // An unknown voice name is no error: the engine keeps its default voice.
    if (match != voices.end())
        speech.setVoice(*match);
    // Maps -10..10 to Qt's -1.0..1.0: 5 gives 0.5, and 25 is first cut to 10 and gives 1.0.
    speech.setRate(std::clamp(tempo, -10, 10) / 10.0);

    QEventLoop loop;
    bool started = false;
    bool done = false;
    QObject::connect(&speech, &QTextToSpeech::stateChanged, &loop, [&](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Speaking)
            started = true;
        // Ready means finished only after Speaking was seen, as an idle engine is Ready too.
        if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && started)) {
            done = true;
            loop.quit();
        }
    });
    // An engine that never starts must not hold the window.
    QTimer noStart;
    noStart.setSingleShot(true);
    QObject::connect(&noStart, &QTimer::timeout, &loop, [&] {
        // Once speech has begun the timer does nothing, so a long text may run past five seconds.
        if (!started)
            loop.quit();
    });
    speech.say(text);
    noStart.start(5000);
    // The engine may finish or fail inside say; a quit before exec has no effect, and the loop
    // would then wait for a change that has already happened. User input is held back while
    // waiting.
    if (!done && speech.state() != QTextToSpeech::Error)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (speech.state() == QTextToSpeech::Error) {
        *fehler = QStringLiteral("Die Sprachausgabe meldet einen Fehler: %1").arg(speech.errorString());
        return false;
    }
    // Reached when the timer ended the wait.
    if (!started) {
        speech.stop();
        *fehler = QStringLiteral("Die Sprachausgabe hat nicht zu sprechen begonnen.");
        return false;
    }
    return true;
}

} // namespace dialogs::sprachausgabe
