#include "platform/HelpWindow.h"

#include "platform/AnsiText.h"
#include "platform/Help.h"
#include "platform/Shell.h"

#include <QHBoxLayout>
#include <QImage>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace platform {

QString decodeHelpPage(const QByteArray& data) {
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    // Qt's own guess falls back to UTF-8, so only a page that names UTF-8 is read as such.
    const QByteArray head = data.left(2048).toLower();
    const qsizetype charset = head.indexOf("charset=");
    if (charset >= 0) {
        const QByteArray name = head.mid(charset + 8, 8).replace('"', "").replace('\'', "");
        if (name.startsWith("utf-8") || name.startsWith("utf8"))
            return QString::fromUtf8(data);
    }
    return fromAnsi(data);
}

HelpBrowser::HelpBrowser(QWidget* parent)
    : QTextBrowser(parent) {
    // Pages of the help file open here; web and mail links leave for the desktop's handler.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = source().resolved(link);
        if (target.scheme() == QStringLiteral("chm"))
            setSource(target, QTextDocument::HtmlResource);
        else
            openDocument(target.toString());
    });
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (m_chmPath.isEmpty() || (!name.scheme().isEmpty() && name.scheme() != QStringLiteral("chm")))
        return QTextBrowser::loadResource(type, name);
    const QUrl resolved = source().resolved(name);
    QString error;
    const QByteArray data = readChmTopic(m_chmPath, resolved.path(), &error);
    if (type == QTextDocument::ImageResource) {
        QImage image;
        image.loadFromData(data);
        return image;
    }
    // Pages and style sheets come as text; a page that cannot be read shows why.
    if (!error.isEmpty())
        return type == QTextDocument::StyleSheetResource ? QVariant() : QVariant(error.toHtmlEscaped());
    return decodeHelpPage(data);
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new HelpBrowser(this))
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this)) {
    setWindowTitle(QStringLiteral("Hilfe"));
    const auto setUp = [this](QToolButton* button, const QString& text, QStyle::StandardPixmap icon,
                              const QString& keys) {
        button->setText(text);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys));
        button->setAutoRaise(true);
        button->setEnabled(false);
    };
    setUp(m_back, QStringLiteral("Zurück"), QStyle::SP_ArrowBack, QStringLiteral("Alt+Links"));
    setUp(m_forward, QStringLiteral("Vorwärts"), QStyle::SP_ArrowForward, QStringLiteral("Alt+Rechts"));
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    // Every page names itself in the title, however it was reached.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::showPageTitle);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_browser);
    resize(760, 560);
}

void HelpWindow::showPageTitle() {
    const QString title = m_browser->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Hilfe") : QStringLiteral("Hilfe – ") + title);
}

void HelpWindow::showTopic(const QString& chmPath, const QString& topicPath, const QString& anchor) {
    m_browser->setHelpFile(chmPath);
    // The text engine leaves a sheet linked from a page unapplied; the help file's own sheet is
    // made the default of every page instead.
    QString cssError;
    const QByteArray css = readChmTopic(chmPath, QStringLiteral("hilfe.css"), &cssError);
    m_browser->document()->setDefaultStyleSheet(cssError.isEmpty() ? QString::fromUtf8(css) : QString());
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    url.setPath(topicPath);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url, QTextDocument::HtmlResource);
    showPageTitle(); // also when the same page is asked for again
}

void HelpWindow::showError(const QString& message) {
    m_browser->setHelpFile({});
    m_browser->setSource({});
    m_browser->clearHistory();
    m_browser->setPlainText(message);
    setWindowTitle(QStringLiteral("Hilfe"));
}

} // namespace platform
