#pragma once

#include <QHash>
#include <QTextBrowser>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace platform {

struct HelpPage;

// Help pages of the Windows version are ANSI unless they say otherwise.
QString decodeHelpPage(const QByteArray& data);

// Shows topics of one compiled help file; links inside it are read from the same file. A page is
// read with its pictures in one bounded request (HelpRequest.h) before it is shown, and the text
// engine is served from what was read.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    void setHelpFile(const QString& chmPath);
    QString helpFile() const { return m_chmPath; }

    // What was read for a topic, kept for the text engine, back and forward.
    void keep(const QString& topic, const HelpPage& page);
    // Opens a page of the help file, read as one request; a page that cannot be read shows why.
    void openPage(const QUrl& target);
    // Told what of a page could not be read (empty: all of it).
    std::function<void(const QString&)> onNotice;

    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Kept {
        QByteArray data;
        QString error; // a page that could not be read shows this instead
        bool found = false;
    };
    void keep(const QString& path, const Kept& kept);

    QString m_chmPath;
    QHash<QString, Kept> m_kept;
    qint64 m_keptBytes = 0;
};

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Reads the topic with what it shows and shows it; its links resolve against its path. An
    // empty string when it is shown, else the German message it shows in its place.
    QString openTopic(const QString& chmPath, const QString& topic);
    // Shows a German error text in place of a page.
    void showError(const QString& message);

    HelpBrowser* browser() const { return m_browser; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* forwardButton() const { return m_forward; }
    // What of the page shown could not be read; hidden when all of it was.
    QLabel* noticeLabel() const { return m_notice; }

private:
    void showPageTitle();
    void showNotice(const QString& text);

    HelpBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
    QLabel* m_notice;
};

} // namespace platform
