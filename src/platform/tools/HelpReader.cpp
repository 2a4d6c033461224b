// Reads one topic of a compiled help file in a process of its own, so that a damaged file that
// makes the help library crash or loop takes only this process down (platform/Help.cpp).
//   folivo_help_reader <file.chm> [topic]
// Exit 0: the object's path, a line end, then its bytes on standard output. Otherwise the exit
// code says what failed (HelpReaderExit in platform/Help.cpp).

#include <QByteArray>
#include <QString>

#include <chm_lib.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

enum Exit { Ok = 0, Usage = 2, CannotOpen = 3, NoPages = 4, TopicMissing = 5, TopicUnreadable = 6 };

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

bool writeAll(const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2)
        return Usage;
#if !defined(__SANITIZE_ADDRESS__)
    // A header that claims a huge window must not take the machine's memory with it.
    const rlimit memory{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
    const QString topic = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    ChmHandle h(chm_open(argv[1]));
    if (!h)
        return CannotOpen;
    QByteArray path = topic.trimmed().isEmpty() ? defaultTopic(h.get()) : objectPath(topic);
    if (path.isEmpty())
        return NoPages;
    chmUnitInfo ui{};
    if (chm_resolve_object(h.get(), path.constData(), &ui) != CHM_RESOLVE_SUCCESS) {
        FindContext context;
        context.wanted = path;
        chm_enumerate(h.get(), CHM_ENUMERATE_ALL, findEntry, &context);
        if (context.found.isEmpty())
            return TopicMissing;
        path = context.found;
    }
    QByteArray data;
    if (!retrieve(h.get(), path, &data)) {
        writeAll(path + '\n');
        return TopicUnreadable;
    }
    return writeAll(path + '\n') && writeAll(data) && std::fflush(stdout) == 0 ? Ok : TopicUnreadable;
}
