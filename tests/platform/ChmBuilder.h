#pragma once

// Writes a small compiled help file whose pages are stored uncompressed, enough for the reader
// to find and read topics the way it reads real ones; or one whose compressed section is damaged.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

namespace chmtest {

inline void putLe(QByteArray& b, qsizetype at, quint64 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline QByteArray encint(quint64 v) {
    QByteArray out;
    out.prepend(char(v & 0x7F));
    v >>= 7;
    while (v) {
        out.prepend(char(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    return out;
}

inline QByteArray systemFile(const QByteArray& defaultTopic) {
    QByteArray s(4, '\0');
    putLe(s, 0, 3, 4);
    QByteArray topic = defaultTopic + '\0';
    QByteArray rec(4, '\0');
    putLe(rec, 0, 2, 2);
    putLe(rec, 2, quint64(topic.size()), 2);
    return s + rec + topic;
}

// One directory entry; data is stored in the uncompressed section, unless the entry points into
// the compressed one (space 1) by offset and length.
struct Entry {
    QByteArray path;
    QByteArray data;
    int space = 0;
    quint64 offset = 0;
    quint64 length = 0;
};

// Damage to the directory, as a broken copy of a help file may have it.
struct Directory {
    bool listingLoops = false;        // the listing chunk names itself as the next one
    bool indexPointsToItself = false; // an index chunk, the root, whose one entry leads back to it
};

inline QByteArray buildEntries(const QList<Entry>& files, const Directory& directory = {}) {
    constexpr int kItsf = 0x60, kSection0 = 0x18, kItsp = 0x54, kChunk = 0x1000;
    const int blocks = directory.indexPointsToItself ? 2 : 1;
    const int dirOffset = kItsf + kSection0;
    const int dataOffset = dirOffset + kItsp + blocks * kChunk;

    QByteArray entries, content;
    for (const Entry& e : files) {
        if (e.space == 0) {
            entries += encint(quint64(e.path.size())) + e.path + encint(0) + encint(quint64(content.size())) +
                       encint(quint64(e.data.size()));
            content += e.data;
        } else {
            entries += encint(quint64(e.path.size())) + e.path + encint(quint64(e.space)) + encint(e.offset) +
                       encint(e.length);
        }
    }

    QByteArray itsf(kItsf, '\0');
    itsf.replace(0, 4, "ITSF");
    putLe(itsf, 4, 3, 4);
    putLe(itsf, 8, kItsf, 4);
    putLe(itsf, 0x0C, 1, 4);
    putLe(itsf, 0x14, 0x0407, 4);
    putLe(itsf, 0x38, kItsf, 8);
    putLe(itsf, 0x40, kSection0, 8);
    putLe(itsf, 0x48, dirOffset, 8);
    putLe(itsf, 0x50, kItsp + blocks * kChunk, 8);
    putLe(itsf, 0x58, dataOffset, 8);

    QByteArray section0(kSection0, '\0');
    putLe(section0, 0, 0x01FE, 4);
    putLe(section0, 8, quint64(dataOffset + content.size()), 8);

    QByteArray itsp(kItsp, '\0');
    itsp.replace(0, 4, "ITSP");
    putLe(itsp, 4, 1, 4);
    putLe(itsp, 8, kItsp, 4);
    putLe(itsp, 0x0C, 0x0A, 4);
    putLe(itsp, 0x10, kChunk, 4);
    putLe(itsp, 0x14, 2, 4);
    putLe(itsp, 0x18, 1, 4);
    // Without an index chunk the one listing chunk is the root.
    putLe(itsp, 0x1C, directory.indexPointsToItself ? 1 : 0xFFFFFFFF, 4);
    putLe(itsp, 0x20, 0, 4);
    putLe(itsp, 0x24, 0, 4);
    putLe(itsp, 0x28, 0xFFFFFFFF, 4);
    putLe(itsp, 0x2C, quint64(blocks), 4);
    putLe(itsp, 0x30, 0x0407, 4);
    putLe(itsp, 0x44, kItsp, 4);
    putLe(itsp, 0x48, 0xFFFFFFFF, 4);
    putLe(itsp, 0x4C, 0xFFFFFFFF, 4);
    putLe(itsp, 0x50, 0xFFFFFFFF, 4);

    QByteArray chunk(kChunk, '\0');
    chunk.replace(0, 4, "PMGL");
    putLe(chunk, 4, quint64(kChunk - 0x14 - entries.size()), 4);
    putLe(chunk, 0x0C, 0xFFFFFFFF, 4);
    putLe(chunk, 0x10, directory.listingLoops ? 0 : 0xFFFFFFFF, 4);
    chunk.replace(0x14, entries.size(), entries);
    putLe(chunk, kChunk - 2, quint64(files.size()), 2);

    QByteArray index;
    if (directory.indexPointsToItself) {
        // One entry: everything from "/" on lies below chunk 1, this very chunk.
        const QByteArray entry = encint(1) + "/" + encint(1);
        index = QByteArray(kChunk, '\0');
        index.replace(0, 4, "PMGI");
        putLe(index, 4, quint64(kChunk - 8 - entry.size()), 4);
        index.replace(8, entry.size(), entry);
    }
    return itsf + section0 + itsp + chunk + index + content;
}

// files: object path ("/index.htm") and contents.
inline QByteArray build(const QList<QPair<QByteArray, QByteArray>>& files, const Directory& directory = {}) {
    QList<Entry> entries;
    for (const auto& [path, data] : files)
        entries.append({path, data});
    return buildEntries(entries, directory);
}

// A file whose page lies in the compressed section, with the decoder's control data as given:
// what a damaged copy of a real help file looks like to the help library.
inline QByteArray buildCompressed(quint32 version, quint32 resetInterval, quint32 windowSize) {
    QByteArray control(28, '\0');
    putLe(control, 0, 6, 4);
    control.replace(4, 4, "LZXC");
    putLe(control, 8, version, 4);
    putLe(control, 12, resetInterval, 4);
    putLe(control, 16, windowSize, 4);
    putLe(control, 20, 1, 4);
    QByteArray reset(0x30, '\0');
    putLe(reset, 0, 2, 4);
    putLe(reset, 4, 1, 4);
    putLe(reset, 8, 8, 4);
    putLe(reset, 12, 0x28, 4);
    putLe(reset, 0x10, 0x8000, 8);
    putLe(reset, 0x18, 64, 8);
    putLe(reset, 0x20, 0x8000, 8);
    return buildEntries({
        {"/#SYSTEM", systemFile("seite.htm")},
        {"::DataSpace/Storage/MSCompressed/ControlData", control},
        {"::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/"
         "ResetTable",
         reset},
        {"::DataSpace/Storage/MSCompressed/Content", QByteArray(64, '\x5a')},
        {"/seite.htm", {}, 1, 0, 100},
    });
}

inline bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace chmtest
