/*
 * Shows help topics in one help window that is reused for as long as it lives, and hands out a
 * topic's bytes without a window. showHelp asks the recorder first: when that takes the call, the
 * function returns true before the help file is touched.
 */
#include "platform/Help.h"

#include "platform/CallRecorder.h"
#include "platform/HelpRequest.h"
#include "platform/HelpWindow.h"
#include "platform/TestSeam.h"

#include <QPointer>

namespace platform {

namespace {

CallRecorder& recorder() {
    static CallRecorder r;
    return r;
}

QPointer<HelpWindow>& helpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

HelpWindow* ensureWindow() {
    if (helpWindow().isNull()) {
        auto* w = new HelpWindow;
        // Closing deletes the window and the QPointer turns null, so the next call builds a new
        // one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow() = w;
    }
    return helpWindow().data();
}

} // namespace

QByteArray readChmTopic(const QString& chmPath, const QString& topic, QString* error) {
    HelpRequest request(chmPath);
    const QByteArray data = request.readObject(topic);
    if (error)
        *error = request.error();
    return data;
}

bool showHelp(QWidget* parent, const QString& chmPath, const QString& topic) {
    Q_UNUSED(parent); // the help window stands on its own, as the original's did
    if (recorder().record(chmPath + u'|' + topic))
        return true;
    HelpWindow* window = ensureWindow();
    const QString error = window->openTopic(chmPath, topic);
    if (!error.isEmpty())
        recordShown(QStringLiteral("help"), QStringLiteral("Hilfe"), error);
    // Reached after a failure too, because openTopic has then put the error text in the window.
    window->show();
    window->raise();
    window->activateWindow();
    return error.isEmpty();
}

void setHelpRecorderForTests(bool on) {
    recorder().setOn(on);
    if (!on)
        recorder().clear();
}

QStringList helpCalls() {
    return recorder().calls();
}

} // namespace platform
