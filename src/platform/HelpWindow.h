#pragma once

#include <QTextBrowser>
#include <QWidget>

class QToolButton;

namespace platform {

// Help pages of the Windows version are ANSI unless they say otherwise.
QString decodeHelpPage(const QByteArray& data);

// Shows topics of one compiled help file; links inside it are read from the same file.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    void setHelpFile(const QString& chmPath) { m_chmPath = chmPath; }
    QString helpFile() const { return m_chmPath; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString m_chmPath;
};

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page at topicPath inside the help file; its links resolve against that path.
    void showTopic(const QString& chmPath, const QString& topicPath, const QString& anchor = {});
    // Shows a German error text in place of a page.
    void showError(const QString& message);

    HelpBrowser* browser() const { return m_browser; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* forwardButton() const { return m_forward; }

private:
    void showPageTitle();

    HelpBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
};

} // namespace platform
