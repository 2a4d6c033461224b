/*
 * Manages the captions of the window's text fields, which Bez holds in a fixed order. BezLaden
 * fills them from "Bez.ini" in the catalogue folder, where the line number decides which caption a
 * line belongs to. The event filter set on the labels turns a left click into an index, and
 * Bez_Click asks for a new text, sets it and calls BezSpeichern.
 */
#include "catalogue/FieldLabels.h"
#include "catalogue/Buchbox.h"
#include "catalogue/TextFiles.h"

#include "kit/InputVemo.h"
#include "kit/MsgVemo.h"
#include "platform/Paths.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace catalogue {

namespace {

// Labels 19 and 20 show file counts that are rewritten with the lists, so a typed caption would
// not last. A negative index would pass here; Bez_Click checks the range first.
bool renamable(int index) {
    switch (index) {
    case 13:
    case 14:
    case 19:
    case 20:
    case 23:
    case 24:
    case 28:
        return false;
    default:
        return index < 31;
    }
}

} // namespace

FieldLabels::FieldLabels(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    for (QLabel* label : m_window.Bez) {
        // Captions from a file or typed are text, never markup.
        label->setTextFormat(Qt::PlainText);
        label->installEventFilter(this);
    }
}

void FieldLabels::BezLaden() {
    const QString path =
        platform::findFileCaseInsensitive(m_window.state().DatenbankOrdner, QStringLiteral("Bez.ini"));
    if (path.isEmpty())
        return;
    bool ok = true;
    QString error;
    const QStringList lines = readTextLines(path, &ok, &error);
    if (!ok) {
        // The designed captions stay; the user learns which file was passed over.
        kit::MsgVemo(&m_window, error, 3, 0, QStringLiteral("Buchbox_BezLaden"), 0, kit::errorBackColor(),
                     kit::defaultForeColor());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int k = 0;
    for (const QString& line : lines) {
        if (!line.isEmpty() && k != 13 && k != 20) {
            // Reached only by lines that would be applied, so empty lines past the end raise no
            // message. Captions set before the error stay.
            if (k >= int(m_window.Bez.size())) {
                QApplication::restoreOverrideCursor();
                kit::MsgVemo(
                    &m_window,
                    QStringLiteral("9, Index außerhalb des gültigen Bereichs (Zeile %1 von \"Bez.ini\")")
                        .arg(k + 1),
                    4, 0, QStringLiteral("Buchbox_BezLaden"), 0, kit::errorBackColor(),
                    kit::defaultForeColor());
                return;
            }
            m_window.Bez[k]->setText(line);
        }
        ++k;
    }
    QApplication::restoreOverrideCursor();
}

void FieldLabels::Bez_Click(int index) {
    if (index < 0 || index >= int(m_window.Bez.size()) || !renamable(index))
        return;
    const QString answer =
        kit::InputVemo(&m_window, QStringLiteral("Neue Bezeichnung für dieses Textfeld eingeben."),
                       QStringLiteral("Bezeichung eingeben"), m_window.Bez[index]->text(),
                       kit::defaultBackColor(), kit::defaultForeColor());
    // An empty answer changes nothing, so a caption cannot be blanked this way.
    if (answer.isEmpty())
        return;
    m_window.Bez[index]->setText(answer);
    BezSpeichern();
}

bool FieldLabels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    const int index =
        int(std::find(m_window.Bez.begin(), m_window.Bez.end(), watched) - m_window.Bez.begin());
    // For an object that is not in Bez the search ends at the size of the list, and the event goes
    // on to its usual handling.
    if (index >= int(m_window.Bez.size()))
        return false;
    Bez_Click(index);
    return true;
}

} // namespace catalogue
