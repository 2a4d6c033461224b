// Reads objects of a compiled help file in a process of its own, so that a damaged file that
// makes the help library crash or loop takes only this process down (platform/Help.cpp).
//   folivo_help_reader <file.chm> <most bytes> <topic> [<object>...]
// An empty topic stands for the file's default page. For each object, on standard output:
// "<status> <length> <path length>\n", its path and then its bytes (HelpObject::Status in
// platform/HelpRequest.h). The exit code says what failed for the file as a whole (HelpRequest.cpp).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <chm_lib.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

enum Exit { Ok = 0, Usage = 2, CannotOpen = 3, NoPages = 4, OutputClosed = 8 };
enum Status { Found = 0, Missing = 5, Unreadable = 6, TooLarge = 7 };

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

quint64 le(const QByteArray& b, qsizetype at, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

QByteArray readAt(int fd, quint64 offset, qsizetype length) {
    QByteArray bytes(length, '\0');
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, size_t(length - done), off_t(offset + quint64(done)));
        if (n <= 0)
            return {};
        done += n;
    }
    return bytes;
}

// The help library walks the listing chunks by their "next" numbers and descends the index chunks
// without noting where it has been: a chunk that leads back to itself, directly or not, keeps it
// going for ever. The directory is walked here first, each chunk at most once.
class Directory {
public:
    explicit Directory(const char* file) { m_fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK); }
    ~Directory() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // False when the index would send the library round in circles (or the directory is unreadable).
    // A listing that loops still lets objects be found by the index; it only is not walked.
    bool check() {
        if (m_fd < 0)
            return false;
        const QByteArray itsf = readAt(m_fd, 0, 0x58);
        if (itsf.size() < 0x58 || !itsf.startsWith("ITSF"))
            return false;
        const quint64 dirOffset = le(itsf, 0x48, 8);
        const QByteArray itsp = readAt(m_fd, dirOffset, 0x54);
        if (itsp.size() < 0x54 || !itsp.startsWith("ITSP"))
            return false;
        m_chunks = dirOffset + le(itsp, 8, 4);
        m_blockLength = le(itsp, 0x10, 4);
        m_blocks = qint64(le(itsp, 0x2C, 4));
        const auto root = qint32(le(itsp, 0x1C, 4));
        const auto head = qint32(le(itsp, 0x20, 4));
        if (m_blockLength < 0x20 || m_blockLength > 0x10000 || m_blocks <= 0)
            return false;
        m_listingWalkable = listingIsAChain(head);
        return indexHasNoCycle(root < 0 ? head : root);
    }
    bool listingWalkable() const { return m_listingWalkable; }

private:
    QByteArray chunk(qint64 number) {
        if (number < 0 || number >= m_blocks)
            return {};
        return readAt(m_fd, m_chunks + quint64(number) * m_blockLength, qsizetype(m_blockLength));
    }

    bool listingIsAChain(qint64 page) {
        QSet<qint64> seen;
        while (page != -1) {
            if (seen.contains(page))
                return false;
            seen.insert(page);
            const QByteArray c = chunk(page);
            if (c.isEmpty() || !c.startsWith("PMGL"))
                return false;
            page = qint32(le(c, 0x10, 4));
        }
        return true;
    }

    static bool cword(const QByteArray& c, qsizetype* at, qsizetype end, quint64* value) {
        quint64 v = 0;
        for (int i = 0; i < 10 && *at < end; ++i) {
            const quint8 byte = quint8(c.at((*at)++));
            v = (v << 7) | (byte & 0x7F);
            if (byte < 0x80) {
                *value = v;
                return true;
            }
        }
        return false;
    }

    // Depth first; a chunk met again while its own descent is still open closes a loop.
    bool indexHasNoCycle(qint64 page) {
        enum Mark { Open = 1, Done = 2 };
        QHash<qint64, int> marks;
        QList<QPair<qint64, QList<qint64>>> stack;
        const auto enter = [&](qint64 number) {
            const QByteArray c = chunk(number);
            if (c.isEmpty())
                return false;
            QList<qint64> children;
            if (c.startsWith("PMGI")) {
                const quint64 free = le(c, 4, 4);
                if (free > m_blockLength - 8)
                    return false;
                const qsizetype end = qsizetype(m_blockLength - free);
                qsizetype at = 8;
                while (at < end) {
                    quint64 length = 0, child = 0;
                    if (!cword(c, &at, end, &length) || length > quint64(end - at))
                        return false;
                    at += qsizetype(length);
                    if (!cword(c, &at, end, &child) || qint64(child) >= m_blocks)
                        return false;
                    children.append(qint64(child));
                }
            } else if (!c.startsWith("PMGL")) {
                return false;
            }
            marks.insert(number, Open);
            stack.append({number, children});
            return true;
        };
        if (!enter(page))
            return false;
        while (!stack.isEmpty()) {
            auto& [number, children] = stack.last();
            if (children.isEmpty()) {
                marks.insert(number, Done);
                stack.removeLast();
                continue;
            }
            const qint64 child = children.takeLast();
            const int mark = marks.value(child);
            if (mark == Open)
                return false;
            if (mark == 0 && !enter(child))
                return false;
        }
        return true;
    }

    int m_fd = -1;
    quint64 m_chunks = 0;
    quint64 m_blockLength = 0;
    qint64 m_blocks = 0;
    bool m_listingWalkable = false;
};

// Whether the listing may be walked (Directory::check).
bool listingWalkable = false;

struct FindContext {
    QByteArray wanted;
    QByteArray found;
    bool firstPage = false;
    QSet<QByteArray> seen;
};

int findEntry(chmFile*, chmUnitInfo* ui, void* context) {
    auto* c = static_cast<FindContext*>(context);
    const QByteArray path(ui->path);
    // A listing met twice is one that loops, whatever the walk above made of it.
    if (c->seen.contains(path))
        return CHM_ENUMERATOR_FAILURE;
    c->seen.insert(path);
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

// Found, Unreadable or TooLarge; the size is checked before anything is unpacked.
Status retrieve(chmFile* h, const QByteArray& path, quint64 budget, QByteArray* data) {
    chmUnitInfo ui{};
    if (chm_resolve_object(h, path.constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return Unreadable;
    if (ui.length > budget)
        return TooLarge;
    data->resize(qsizetype(ui.length));
    if (ui.length == 0)
        return Found;
    const LONGINT64 got =
        chm_retrieve_object(h, &ui, reinterpret_cast<unsigned char*>(data->data()), 0, LONGINT64(ui.length));
    return got == LONGINT64(ui.length) ? Found : Unreadable;
}

// The default page named in the file's system record, else a usual start page, else the first page.
QByteArray defaultTopic(chmFile* h) {
    QByteArray system;
    if (retrieve(h, "/#SYSTEM", 1 << 20, &system) == Found && system.size() > 4) {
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
    if (!listingWalkable)
        return {};
    FindContext context;
    context.firstPage = true;
    chm_enumerate(h, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, findEntry, &context);
    return context.found;
}

// The object's own path, also when the topic names it in other letter case; empty when missing.
QByteArray resolve(chmFile* h, const QByteArray& path) {
    chmUnitInfo ui{};
    if (chm_resolve_object(h, path.constData(), &ui) == CHM_RESOLVE_SUCCESS)
        return path;
    if (!listingWalkable)
        return {};
    FindContext context;
    context.wanted = path;
    chm_enumerate(h, CHM_ENUMERATE_ALL, findEntry, &context);
    return context.found;
}

bool writeRecord(Status status, const QByteArray& path, const QByteArray& data) {
    const QByteArray head = QByteArray::number(int(status)) + ' ' + QByteArray::number(data.size()) + ' ' +
                            QByteArray::number(path.size()) + '\n' + path;
    return std::fwrite(head.constData(), 1, size_t(head.size()), stdout) == size_t(head.size()) &&
           std::fwrite(data.constData(), 1, size_t(data.size()), stdout) == size_t(data.size());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4)
        return Usage;
    // The caller stops waiting after a few seconds; should it be gone, this process ends anyway.
    ::alarm(30);
#if !defined(__SANITIZE_ADDRESS__)
    // A header that claims a huge window must not take the machine's memory with it.
    const rlimit memory{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
    char* end = nullptr;
    quint64 budget = std::strtoull(argv[2], &end, 10);
    if (!end || *end != '\0')
        return Usage;
    {
        Directory directory(argv[1]);
        if (!directory.check())
            return CannotOpen;
        listingWalkable = directory.listingWalkable();
    }
    ChmHandle h(chm_open(argv[1]));
    if (!h)
        return CannotOpen;
    for (int i = 3; i < argc; ++i) {
        const QString topic = QString::fromUtf8(argv[i]);
        QByteArray path;
        if (i == 3 && topic.trimmed().isEmpty()) {
            path = defaultTopic(h.get());
            if (path.isEmpty())
                return NoPages;
        } else {
            path = objectPath(topic);
        }
        const QByteArray found = resolve(h.get(), path);
        QByteArray data;
        const Status status = found.isEmpty() ? Missing : retrieve(h.get(), found, budget, &data);
        if (status == Found)
            budget -= quint64(data.size());
        if (!writeRecord(status, found.isEmpty() ? path : found, status == Found ? data : QByteArray()))
            return OutputClosed;
        std::fflush(stdout);
    }
    return std::fflush(stdout) == 0 ? Ok : Usage;
}
