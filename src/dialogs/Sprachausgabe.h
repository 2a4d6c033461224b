// Reading text aloud through the system's speech engine (Qt TextToSpeech).
#pragma once

#include <QString>
#include <QStringList>

namespace dialogs::sprachausgabe {

// The engine used: "flite" where it is installed, else the first one found; "" when none is.
QString engine();
// Tests name an engine here; a name no plugin has stands for a system without speech.
void setEngineForTests(const QString& name);

// The engine's voices; empty without an engine.
QStringList stimmen();

// Speaks the text with the named voice (the engine's default when none matches) at a rate of
// -10..10 and returns once it has been spoken. False with a German reason when nothing could be
// spoken.
bool sprechen(const QString& text, const QString& stimme, int tempo, QString* fehler);

} // namespace dialogs::sprachausgabe
