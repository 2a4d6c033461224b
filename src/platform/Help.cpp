#include "platform/Help.h"

#include "platform/AnsiText.h"
#include "platform/CallRecorder.h"
#include "platform/HelpWindow.h"
#include "platform/Paths.h"
#include "platform/TestSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <chm_lib.h>
#include <memory>

namespace platform {

namespace {

CallRecorder& recorder() {
    static CallRecorder r;
    return r;
}

struct ChmCloser {
    void operator()(chmFile* h) const { chm_close(h); }
};
using ChmHandle = std::unique_ptr<chmFile, ChmCloser>;

// Topics are addressed like "suchen.htm", "/suchen.htm" or "html\seite.htm#anker".
QByteArray objectPath(const QString& topic) {
    QString t = topic;
    const qsizetype hash = t.indexOf(u'#');
    if (hash >= 0)
        t.truncate(hash);
    t.replace(u'\\', u'/');
    if (!t.startsWith(u'/'))
        t.prepend(u'/');
    return t.toUtf8();
}

QString display(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// chmlib reads whatever the header claims; a file that is not one is refused before it gets there.
quint64 le(const QByteArray& b, qsizetype at, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// The directory sizes must fit the file: chmlib trusts them and would allocate or loop by them.
bool headersAreSound(QFile& file) {
    const quint64 size = quint64(file.size());
    const QByteArray itsf = file.read(0x60);
    if (itsf.size() < 0x58 || !itsf.startsWith("ITSF"))
        return false;
    const quint64 version = le(itsf, 4, 4);
    const quint64 headerLength = le(itsf, 8, 4);
    if (!((version == 2 && headerLength == 0x58) ||
          (version == 3 && headerLength == 0x60 && itsf.size() == 0x60)))
        return false;
    const quint64 dirOffset = le(itsf, 0x48, 8);
    const quint64 dirLength = le(itsf, 0x50, 8);
    const quint64 dataOffset = version == 3 ? le(itsf, 0x58, 8) : dirOffset + dirLength;
    if (dirOffset >= size || dirLength > size - dirOffset || dataOffset > size || dirLength < 0x54)
        return false;
    if (!file.seek(qint64(dirOffset)))
        return false;
    const QByteArray itsp = file.read(0x54);
    if (itsp.size() < 0x54 || !itsp.startsWith("ITSP") || le(itsp, 4, 4) != 1 || le(itsp, 8, 4) != 0x54)
        return false;
    const quint64 blockLength = le(itsp, 0x10, 4);
    const quint64 blocks = le(itsp, 0x2C, 4);
    const auto root = qint32(le(itsp, 0x1C, 4));
    const auto head = qint32(le(itsp, 0x20, 4));
    if (blockLength < 0x20 || blockLength > 0x10000 || blocks == 0 || blocks * blockLength > dirLength - 0x54)
        return false;
    if (head < 0 || quint64(head) >= blocks || root < -1 || (root >= 0 && quint64(root) >= blocks))
        return false;
    return true;
}

bool checkHeader(const QString& chmPath, QString* error) {
    QFile file(chmPath);
    if (!file.exists()) {
        *error = QStringLiteral("Die Hilfedatei „%1“ wurde nicht gefunden.").arg(display(chmPath));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Hilfedatei „%1“ kann nicht gelesen werden.").arg(display(chmPath));
        return false;
    }
    if (!headersAreSound(file)) {
        *error = QStringLiteral("Die Datei „%1“ ist keine gültige Hilfedatei.").arg(display(chmPath));
        return false;
    }
    return true;
}

struct FindContext {
    QByteArray wanted;
    QByteArray found;
    bool firstPage = false;
};

int findEntry(chmFile*, chmUnitInfo* ui, void* context) {
    auto* c = static_cast<FindContext*>(context);
    const QByteArray path(ui->path);
    if (c->firstPage) {
        const QByteArray lower = path.toLower();
        if (lower.endsWith(".htm") || lower.endsWith(".html")) {
            c->found = path;
            return CHM_ENUMERATOR_SUCCESS;
        }
    } else if (path.compare(c->wanted, Qt::CaseInsensitive) == 0) {
        c->found = path;
        return CHM_ENUMERATOR_SUCCESS;
    }
    return CHM_ENUMERATOR_CONTINUE;
}

bool retrieve(chmFile* h, const QByteArray& path, QByteArray* data) {
    chmUnitInfo ui{};
    if (chm_resolve_object(h, path.constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return false;
    constexpr LONGUINT64 kLimit = 64ull * 1024 * 1024;
    if (ui.length > kLimit)
        return false;
    data->resize(qsizetype(ui.length));
    if (ui.length == 0)
        return true;
    const LONGINT64 got =
        chm_retrieve_object(h, &ui, reinterpret_cast<unsigned char*>(data->data()), 0, LONGINT64(ui.length));
    return got == LONGINT64(ui.length);
}

// The default page named in the file's system record, else a usual start page, else the first page.
QByteArray defaultTopic(chmFile* h) {
    QByteArray system;
    if (retrieve(h, "/#SYSTEM", &system) && system.size() > 4) {
        qsizetype pos = 4;
        while (pos + 4 <= system.size()) {
            const int code = quint8(system.at(pos)) | quint8(system.at(pos + 1)) << 8;
            const int len = quint8(system.at(pos + 2)) | quint8(system.at(pos + 3)) << 8;
            pos += 4;
            if (pos + len > system.size())
                break;
            if (code == 2 && len > 0) {
                QByteArray topic = system.mid(pos, len);
                const qsizetype nul = topic.indexOf('\0');
                if (nul >= 0)
                    topic.truncate(nul);
                if (!topic.isEmpty())
                    return objectPath(QString::fromLatin1(topic));
            }
            pos += len;
        }
    }
    for (const char* candidate : {"/index.htm", "/index.html", "/default.htm", "/default.html"}) {
        chmUnitInfo ui{};
        if (chm_resolve_object(h, candidate, &ui) == CHM_RESOLVE_SUCCESS)
            return candidate;
    }
    FindContext context;
    context.firstPage = true;
    chm_enumerate(h, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, findEntry, &context);
    return context.found;
}

QByteArray readTopic(const QString& chmPath, const QString& topic, QString* error, QByteArray* resolvedPath) {
    QString localError;
    QString& err = error ? *error : localError;
    err.clear();
    if (!checkHeader(chmPath, &err))
        return {};
    ChmHandle h(chm_open(QFile::encodeName(chmPath).constData()));
    if (!h) {
        err = QStringLiteral("Die Hilfedatei „%1“ ist beschädigt und kann nicht geöffnet werden.")
                  .arg(display(chmPath));
        return {};
    }
    QByteArray path = topic.trimmed().isEmpty() ? defaultTopic(h.get()) : objectPath(topic);
    if (path.isEmpty()) {
        err = QStringLiteral("Die Hilfedatei „%1“ enthält keine Seiten.").arg(display(chmPath));
        return {};
    }
    chmUnitInfo ui{};
    if (chm_resolve_object(h.get(), path.constData(), &ui) != CHM_RESOLVE_SUCCESS) {
        FindContext context;
        context.wanted = path;
        chm_enumerate(h.get(), CHM_ENUMERATE_ALL, findEntry, &context);
        if (context.found.isEmpty()) {
            err = QStringLiteral("Das Hilfethema „%1“ wurde in der Hilfedatei „%2“ nicht gefunden.")
                      .arg(topic, display(chmPath));
            return {};
        }
        path = context.found;
    }
    QByteArray data;
    if (!retrieve(h.get(), path, &data)) {
        err = QStringLiteral(
                  "Das Hilfethema „%1“ kann nicht gelesen werden; die Hilfedatei „%2“ ist beschädigt.")
                  .arg(QString::fromUtf8(path), display(chmPath));
        return {};
    }
    if (resolvedPath)
        *resolvedPath = path;
    return data;
}

QPointer<HelpWindow>& helpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

HelpWindow* ensureWindow() {
    if (helpWindow().isNull()) {
        auto* w = new HelpWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow() = w;
    }
    return helpWindow().data();
}

} // namespace

QByteArray readChmTopic(const QString& chmPath, const QString& topic, QString* error) {
    return readTopic(chmPath, topic, error, nullptr);
}

bool showHelp(QWidget* parent, const QString& chmPath, const QString& topic) {
    Q_UNUSED(parent); // the help window stands on its own, as the original's did
    if (recorder().record(chmPath + u'|' + topic))
        return true;
    QString error;
    QByteArray path;
    readTopic(chmPath, topic, &error, &path);
    HelpWindow* window = ensureWindow();
    if (!error.isEmpty()) {
        recordShown(QStringLiteral("help"), QStringLiteral("Hilfe"), error);
        window->showError(error);
    } else {
        const qsizetype hash = topic.indexOf(u'#');
        window->showTopic(chmPath, QString::fromUtf8(path), hash >= 0 ? topic.mid(hash + 1) : QString());
    }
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
