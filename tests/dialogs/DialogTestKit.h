// A temporary home for one dialog test, and a watch that fails a test on any box it did not answer.
#pragma once

#include "kit/MsgVemo.h"
#include "platform/SettingsStore.h"
#include "platform/TestSeam.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

class DialogHome {
public:
    DialogHome() {
        platform::SettingsStore::setFolderForTests(root() + "settings/");
        QDir().mkpath(storage());
        platform::clearAnswers();
        platform::clearShownLog();
        kit::clearMsgVemoCalls();
    }
    ~DialogHome() {
        platform::SettingsStore::setFolderForTests({});
        platform::clearAnswers();
    }
    QString root() const { return m_dir.path() + '/'; }
    QString storage() const { return root() + "speicher/"; }
    QString setting(const QString& key, const QString& def = {}) const {
        return platform::SettingsStore("FolivoView").read(key, def);
    }
    void setSetting(const QString& key, const QString& value) const {
        platform::SettingsStore("FolivoView").write(key, value);
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString& path, const QByteArray& data) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }

private:
    QTemporaryDir m_dir;
};

// Any modal window that really opens (a box the seam did not answer) is closed at once and its
// texts kept; the test checks unexpected() is empty.
class BoxWatch : public QObject {
public:
    BoxWatch() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            QStringList texts{modal->windowTitle()};
            for (const QLabel* l : modal->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
            m_unexpected << texts.join(" | ");
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
        });
        m_timer.start();
    }
    QStringList unexpected() const { return m_unexpected; }

private:
    QTimer m_timer;
    QStringList m_unexpected;
};

// What boxes asked, as "title: text".
inline QStringList boxesShown() {
    QStringList out;
    for (const kit::MsgVemoCall& c : kit::msgVemoCalls())
        out << c.title + ": " + c.text;
    return out;
}
