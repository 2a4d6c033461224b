/*
 * Shows help pages in a text browser with back and forward buttons and a notice line, and serves
 * the text engine from a cache of what has been read. openTopic and openPage both read a page
 * through HelpRequest, store it with keep() and then call setSource, which comes back into
 * loadResource for the content; keep() therefore has to run first. Back and forward reach
 * loadResource without such a read, so it reads a page again when the cache no longer has it.
 */
#include "platform/HelpWindow.h"

#include "platform/AnsiText.h"
#include "platform/HelpRequest.h"
#include "platform/Shell.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace platform {

namespace {

// Pages read before stay for back and forward, up to this much.
constexpr qint64 kKeptBytes = 32 * 1024 * 1024;

// Help file objects are found in any letter case, with either slash.
QString keyOf(const QString& path) {
    // "Img\Logo.GIF" and "/img/logo.gif" both give the key "/img/logo.gif".
    QString key = path;
    key.replace(u'\\', u'/');
    if (!key.startsWith(u'/'))
        key.prepend(u'/');
    return key.toLower();
}

QUrl chmUrl(const QString& path, const QString& anchor = {}) {
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    url.setPath(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

} // namespace

QString decodeHelpPage(const QByteArray& data) {
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    // Qt's own guess falls back to UTF-8, so only a page that names UTF-8 is read as such.
    const QByteArray head = data.left(2048).toLower();
    const qsizetype charset = head.indexOf("charset=");
    if (charset >= 0) {
        // Eight bytes have room for an opening quote and the name: charset="utf-8"> leaves utf-8>
        // once the quotes are gone, hence startsWith. head is in lower case already, and a charset
        // named after the first 2048 bytes is not seen.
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
    // A relative link takes over the scheme of the current page: "b.htm" on chm:/html/a.htm
    // becomes chm:/html/b.htm and stays in this browser.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = source().resolved(link);
        if (target.scheme() == QStringLiteral("chm"))
            openPage(target);
        else
            openDocument(target.toString());
    });
}

void HelpBrowser::setHelpFile(const QString& chmPath) {
    // Keys hold the path inside a help file but not the file itself, so entries of the previous
    // file would be taken for pages of the new one. For the same reason this has to be called
    // before keep().
    if (chmPath != m_chmPath) {
        m_kept.clear();
        m_keptBytes = 0;
    }
    m_chmPath = chmPath;
}

void HelpBrowser::keep(const QString& path, const Kept& kept) {
    // When the new entry would pass the limit, the whole cache goes, not just its oldest part. The
    // count rises with each insert, even under a key already there, so it is an upper bound of
    // what is held.
    if (m_keptBytes + kept.data.size() > kKeptBytes) {
        m_kept.clear();
        m_keptBytes = 0;
    }
    m_keptBytes += kept.data.size();
    m_kept.insert(keyOf(path), kept);
}

void HelpBrowser::keep(const QString& topic, const HelpPage& page) {
    const Kept kept{page.data, {}, true};
    // Stored under the name asked for and under the help file's own path, because a source may
    // carry either; an empty topic, for example, stands for the default page, whose real path is
    // known only after reading.
    keep(topic, kept);
    keep(QString::fromUtf8(page.path), kept);
    for (const HelpObject& resource : page.resources) {
        const Kept picture{resource.data, {}, resource.status == HelpObject::Found};
        keep(resource.asked, picture);
        if (!resource.path.isEmpty())
            keep(QString::fromUtf8(resource.path), picture);
    }
}

void HelpBrowser::openPage(const QUrl& target) {
    HelpRequest request(m_chmPath);
    HelpPage page;
    // A failure is kept as well, with found false and the error text, so that setSource below
    // shows the reason as the page.
    if (request.readPage(target.path(), &page))
        keep(target.path(), page);
    else
        keep(target.path(), Kept{{}, request.error(), false});
    // Called with an empty text too, which takes away the notice of the page before.
    if (onNotice)
        onNotice(page.notice);
    setSource(target, QTextDocument::HtmlResource);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // Without a help file, or for another scheme, the base class answers.
    if (m_chmPath.isEmpty() || (!name.scheme().isEmpty() && name.scheme() != QStringLiteral("chm")))
        return QTextBrowser::loadResource(type, name);
    // Relative names take the current source as their base, as readPage does with the page's path,
    // so that a picture is looked up under the key it was kept by.
    const QString path = source().resolved(name).path();
    auto it = m_kept.constFind(keyOf(path));
    // A page not kept (back to one dropped to save room) is read again; anything else is read with
    // its page or not at all.
    if (it == m_kept.cend() && type == QTextDocument::HtmlResource) {
        HelpRequest request(m_chmPath);
        HelpPage page;
        if (request.readPage(path, &page))
            keep(path, page);
        else
            keep(path, Kept{{}, request.error(), false});
        if (onNotice)
            onNotice(page.notice);
        // keep() inserts into the hash and may clear it, so the iterator from before must not be
        // used any more.
        it = m_kept.constFind(keyOf(path));
    }
    if (it == m_kept.cend() || !it->found) {
        if (type == QTextDocument::ImageResource)
            return QImage();
        if (type == QTextDocument::StyleSheetResource)
            return {};
        // The text engine takes this text as HTML; without escaping, a "<" in a file name would be
        // read as a tag.
        return it == m_kept.cend() ? QVariant() : QVariant(it->error.toHtmlEscaped());
    }
    if (type == QTextDocument::ImageResource) {
        QImage image;
        // The format is told from the bytes; data that is no readable image leaves the QImage
        // null.
        image.loadFromData(it->data);
        return image;
    }
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(it->data);
    return decodeHelpPage(it->data);
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new HelpBrowser(this))
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
    , m_notice(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Hilfe"));
    const auto setUp = [this](QToolButton* button, const QString& text, QStyle::StandardPixmap icon,
                              const QString& keys) {
        button->setText(text);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The keys are only named here; no shortcut is set, since QTextBrowser itself answers
        // Alt+Left and Alt+Right.
        button->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys));
        button->setAutoRaise(true);
        // Both start disabled, as there is no history yet; the browser's backwardAvailable and
        // forwardAvailable signals switch them later.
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
    m_browser->onNotice = [this](const QString& text) { showNotice(text); };
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(6, 3, 6, 3);
    m_notice->hide();

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_notice);
    layout->addWidget(m_browser);
    resize(760, 560);
}

void HelpWindow::showPageTitle() {
    const QString title = m_browser->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Hilfe") : QStringLiteral("Hilfe – ") + title);
}

void HelpWindow::showNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

QString HelpWindow::openTopic(const QString& chmPath, const QString& topic) {
    HelpRequest request(chmPath);
    HelpPage page;
    // The page is read before the browser is touched, so a failure needs no undoing; showError
    // then replaces what was shown.
    if (!request.readPage(topic, &page)) {
        showError(request.error());
        return request.error();
    }
    m_browser->setHelpFile(chmPath);
    m_browser->keep(topic, page);
    // The text engine leaves a sheet linked from a page unapplied; the help file's own sheet is
    // made the default of every page instead.
    QString css;
    for (const HelpObject& resource : std::as_const(page.resources)) {
        if (resource.asked == QStringLiteral("/hilfe.css") && resource.status == HelpObject::Found)
            css = QString::fromUtf8(resource.data);
    }
    // A default style sheet applies to HTML set after it, so this has to come before setSource.
    m_browser->document()->setDefaultStyleSheet(css);
    // For "/a.htm#part" the hash is at 6 and the anchor is "part". The path comes from the help
    // file, not from the topic.
    const qsizetype hash = topic.indexOf(u'#');
    m_browser->setSource(chmUrl(QString::fromUtf8(page.path), hash >= 0 ? topic.mid(hash + 1) : QString()),
                         QTextDocument::HtmlResource);
    showNotice(page.notice);
    showPageTitle(); // also when the same page is asked for again
    return {};
}

void HelpWindow::showError(const QString& message) {
    // An empty help file clears the cache and makes loadResource pass the empty source below to
    // the base class.
    m_browser->setHelpFile({});
    m_browser->setSource({});
    // The history still names pages of the file just let go; without this, back would lead to
    // them.
    m_browser->clearHistory();
    m_browser->setPlainText(message);
    showNotice({});
    setWindowTitle(QStringLiteral("Hilfe"));
}

} // namespace platform
