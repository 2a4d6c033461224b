/*
 * Runs importJetDatabase and convertJetDatabase on whole, broken and damaged Jet files and looks
 * into the SQLite files they leave. Good files are compared value by value with what mdb-tables
 * and mdb-export print, so those tools must be on the path. Damaged copies are compared with an
 * import of the undamaged file, through the text that dump makes of both. Smaller tests pin the
 * date, replication id and Numeric conversions to worked values. The slots share one temporary
 * directory, so each gives its files names of its own.
 */
#include "data/Database.h"
#include "data/JetConversion.h"
#include "data/JetImport.h"
#include "data/JetStream.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

namespace {

// The project's own Jet files, and the larger samples without a licence beside the project.
const QString kOwnJet = QStringLiteral(FOLIVO_SOURCE_DIR "/tests/data/jet/");
const QString kSharedJet = QStringLiteral(FOLIVO_TESTDATA "/jet/");
// These files drive both the comparison with the export tool and the damage rows. A file added
// here also has to survive damagedCopies, which adds up to 148 rows for it.
const QStringList kOwnFiles = {"testV2000.mdb", "indexTestV1997.mdb", "delColTestV1997.mdb",
                               "fixedNumericTestV2000.mdb"};

// QSKIP returns from the function it stands in, so this belongs in the body of a test slot and not
// in a helper or lambda. The if has no braces, so an else written after it would attach to it.
#define SKIP_UNLESS_SHARED(path)                                                                             \
    if (!QFileInfo::exists(path))                                                                            \
    QSKIP(qPrintable(QStringLiteral("%1 is absent (the sample databases beside the project)").arg(path)))

// A file that cannot be opened gives the same empty array as an empty file. Where the difference
// matters the caller checks the size, as damagedCopies_data does.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every table with its columns and rows, in one text to compare.
QString dump(const QString& path, const QStringList& tables) {
    Database db;
    if (!db.open(path, Database::Mode::ReadOnly))
        return QStringLiteral("cannot open");
    QString out;
    for (const QString& table : tables) {
        out += table + u'(' + db.columns(table).join(u',') + QStringLiteral(")\n");
        // The fixed order by rowid makes two dumps equal when the rows went in with the same
        // values in the same order. The brackets let table names contain blanks.
        Query rows(db, QStringLiteral("select * from [%1] order by rowid").arg(table));
        while (rows.next()) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                const QVariant v = rows.value(c);
                // Blobs are written as hex because toString would decode them as UTF-8, where
                // different invalid bytes can end up as the same replacement character.
                out += (v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex() : v.toString()) + u'|';
            }
            out += u'\n';
        }
    }
    return out;
}

// A program that is absent or fails gives an empty or short list, not an error; the comparisons in
// matchesExportTool then fail on it. Splitting at line ends works for mdb-export because -e writes
// breaks inside a field as escapes.
QStringList runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// One CSV line of the export tool (quotes doubled, control characters escaped with -e).
QStringList parseCsvLine(const QString& line, QList<bool>* quotedOut) {
    QStringList out;
    QList<bool> quoted;
    int i = 0;
    // The test is <= so that a comma at the end still yields its empty last field. For "a," the
    // first field ends at 1, i becomes 2, and the loop runs once more for the empty one; for "a" i
    // becomes 2 with size 1 and the loop ends.
    while (i <= line.size()) {
        QString field;
        bool q = false;
        if (i < line.size() && line[i] == u'"') {
            q = true;
            ++i;
            while (i < line.size()) {
                if (line[i] == u'"') {
                    // A doubled quote stands for one quote inside the field, so "a""b" gives a"b.
                    // A single quote ends the field.
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != u',')
                field += line[i++];
        }
        out << field;
        // The flags run parallel to the fields. They are what tells an empty text, written as "",
        // from a Null, written as nothing between the commas.
        quoted << q;
        ++i; // the comma
    }
    *quotedOut = quoted;
    return out;
}

QString escaped(QString s) {
    // The backslash has to come first. Done last, it would also double the backslashes that the
    // other replacements put in, and a line break would become \\n instead of \n.
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\t', QStringLiteral("\\t"));
    return s;
}

} // namespace

class TestJetImport : public QObject {
    Q_OBJECT
private slots:
    void matchesExportTool_data();
    void matchesExportTool();
    void datesBefore1900();
    void dayNumbers_data();
    void dayNumbers();
    void storedValueForms();
    void nullApartFromEmptyText();
    void badFiles_data();
    void badFiles();
    void damagedCopies_data();
    void damagedCopies();
    void diskFullLeavesNoTarget();
    void conversionInPlace_data();
    void conversionInPlace();

private:
    // One directory for the life of the test object, removed with it. damagedCopies makes a
    // further directory for each row, so its many copies disappear at once.
    QTemporaryDir m_dir;
};

void TestJetImport::matchesExportTool_data() {
    QTest::addColumn<QString>("source");
    for (const QString& file : kOwnFiles)
        QTest::newRow(qPrintable(file)) << kOwnJet + file;
    QTest::newRow("nwind-jet3.mdb") << kSharedJet + "nwind-jet3.mdb";
    QTest::newRow("datetest-jet4.mdb") << kSharedJet + "datetest-jet4.mdb";
}

void TestJetImport::matchesExportTool() {
    QFETCH(QString, source);
    SKIP_UNLESS_SHARED(source);
    const QString file = QFileInfo(source).fileName();
    // Read before the import starts, so that the comparison at the end can show that the source
    // was not written to.
    const QByteArray before = [&] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString target = m_dir.filePath(file + ".sqlite");
    const ImportResult r = importJetDatabase(source, target);
    QVERIFY2(r.ok, qPrintable(r.error.text()));
    const QStringList tables = runTool("mdb-tables", {"-1", source});
    // Compared as sets, since the order in which tables are listed is not part of what is tested.
    QCOMPARE(QSet<QString>(r.tables.begin(), r.tables.end()), QSet<QString>(tables.begin(), tables.end()));

    Database db;
    QVERIFY(db.open(target));
    qint64 checked = 0;
    for (const QString& table : tables) {
        // Blobs are asked for as hex and both date formats are set to the form the importer
        // stores, so values can be compared as text without parsing them.
        const QStringList lines = runTool("mdb-export", {"-e", "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", "-D",
                                                         "%Y-%m-%d %H:%M:%S", source, table});
        QVERIFY(!lines.isEmpty());
        QList<bool> q;
        const QStringList header = parseCsvLine(lines.first(), &q);
        QCOMPARE(db.columns(table), header);
        Query rows(db, QStringLiteral("select * from [%1] order by rowid").arg(table));
        for (int l = 1; l < lines.size(); ++l) {
            QVERIFY2(rows.next(), qPrintable(table + ": fewer rows than the export"));
            QList<bool> quoted;
            const QStringList expected = parseCsvLine(lines[l], &quoted);
            QCOMPARE(expected.size(), header.size());
            for (int c = 0; c < header.size(); ++c) {
                const QString where = QStringLiteral("%1 row %2 column %3").arg(table).arg(l).arg(header[c]);
                const QVariant v = rows.value(c);
                const QString e = expected[c];
                if (e.startsWith(QStringLiteral("1900-01-00")))
                    continue; // the export tool's own fault before 1900, checked by hand below
                // An invalid variant is a Null, and it must meet an empty field without quotes. If
                // the export has "", the import should have kept an empty text, and a Null here
                // fails.
                if (!v.isValid()) {
                    QVERIFY2(e.isEmpty() && !quoted[c], qPrintable(where + ": Null, export has " + e));
                } else if (v.typeId() == QMetaType::QByteArray) {
                    // toHex writes lower case and the export upper case.
                    QCOMPARE(QString::fromLatin1(v.toByteArray().toHex().toUpper()), e);
                } else if (v.typeId() == QMetaType::Double) {
                    // The export's decimal text need not carry all digits of a double. The allowed
                    // difference is 1e-6 for values up to 1 and grows with the value above that,
                    // so 2000 may be off by 0.002.
                    QVERIFY2(qAbs(v.toDouble() - e.toDouble()) <= 1e-6 * qMax(1.0, qAbs(e.toDouble())),
                             qPrintable(where + ": " + v.toString() + " vs " + e));
                } else if (v.typeId() == QMetaType::LongLong) {
                    QCOMPARE(v.toLongLong(), e.toLongLong());
                } else {
                    QVERIFY2(escaped(v.toString()) == e,
                             qPrintable(where + ": '" + v.toString() + "' vs '" + e + "'"));
                }
                ++checked;
            }
        }
        // The loop above notices missing rows; this one more step notices rows the export does not
        // have.
        QVERIFY2(!rows.next(), qPrintable(table + ": more rows than the export"));
    }
    // Without this the test could pass on a file whose tables gave no value to compare.
    QVERIFY(checked > 0);
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before); // the original is only read
}

// The export tool prints "1900-01-00" for these; the stored day numbers say otherwise.
void TestJetImport::datesBefore1900() {
    SKIP_UNLESS_SHARED(kSharedJet + "datetest-jet4.mdb");
    const QString target = m_dir.filePath("dates.sqlite");
    QVERIFY(importJetDatabase(kSharedJet + "datetest-jet4.mdb", target).ok);
    Database db;
    QVERIFY(db.open(target));
    // A column name cannot be a bound parameter, so it goes into the text of the statement, while
    // the id is bound.
    const auto at = [&](int id, const char* col) {
        return db.scalar(QStringLiteral("select %1 from DateTest where IDCol = ?").arg(col), {id}).toString();
    };
    QCOMPARE(at(1, "DateTimeCol"), QStringLiteral("2021-12-02 00:00:00"));
    QCOMPARE(at(2, "DateTimeCol"), QStringLiteral("9999-01-01 00:00:00"));
    QCOMPARE(at(3, "DateTimeCol"), QStringLiteral("1898-01-01 00:00:00"));
    QCOMPARE(at(3, "DateCol"), QStringLiteral("1899-01-01 00:00:00"));
    QCOMPARE(at(3, "TimeCol"), QStringLiteral("1900-01-01 00:00:00")); // the one the export tool gets right
    QCOMPARE(at(4, "DateTimeCol"), QStringLiteral("0632-01-01 00:00:00"));
    QCOMPARE(at(4, "TimeCol"), QStringLiteral("0634-01-01 00:00:00"));
}

void TestJetImport::dayNumbers_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, so 1.5 is
    // one day later at noon.
    QTest::newRow("day zero") << 0.0 << "1899-12-30 00:00:00";
    QTest::newRow("noon after") << 1.5 << "1899-12-31 12:00:00";
    // The fraction runs forward in time for negative numbers too. -1.25 is day -1, 1899-12-29,
    // plus a quarter day, so 06:00, and not a day and a quarter counted back to 18:00 on the 28th.
    QTest::newRow("morning before") << -1.25 << "1899-12-29 06:00:00";
    // The fraction is less than a thousandth of a second short of midnight. Rounded to seconds it
    // becomes 24:00:00, which has to carry into the next day. The row after it asks for the same
    // on the negative side, from the 29th to the 30th.
    QTest::newRow("midnight reached after") << 0.99999999 << "1899-12-31 00:00:00";
    QTest::newRow("midnight reached before") << -1.99999999 << "1899-12-30 00:00:00";
    // 0.9999 of 86400 seconds is 86391.36, which gives 23:59:51.
    QTest::newRow("last second") << 2958465.9999 << "9999-12-31 23:59:51";
    QTest::newRow("first day of year 100") << -657434.0 << "0100-01-01 00:00:00";
    // Days outside the years 100 to 9999, and NaN, give an empty text. 1e300 fits no integer type,
    // so the range has to be tested on the double before a cast.
    QTest::newRow("beyond year 9999") << 1e300 << "";
    QTest::newRow("before year 100") << -700000.0 << "";
    QTest::newRow("not a number") << std::nan("") << "";
}

void TestJetImport::dayNumbers() {
    QFETCH(double, days);
    QFETCH(QString, text);
    QCOMPARE(jetDateText(days), text);
}

// Replication ids and Numeric values as the file stores them.
void TestJetImport::storedValueForms() {
    const unsigned char guid[16] = {0x6A, 0x27, 0x39, 0x8E, 0xA8, 0xBC, 0xC4, 0x4A,
                                    0x89, 0x1E, 0x49, 0x91, 0x1D, 0x84, 0x38, 0xDD};
    // The first three groups are stored with their lowest byte first and are turned round: 6A 27
    // 39 8E reads 8E39276A, and A8 BC reads BCA8. The last eight bytes keep their order.
    QCOMPARE(QString::fromStdString(jetstream::guidText(guid)), "{8E39276A-BCA8-4AC4-891E-49911D8438DD}");
    unsigned char numeric[17] = {};
    numeric[13] = 0x39; // 12345 in the lowest word, which comes last
    numeric[14] = 0x30;
    // 0x3039 is 12345, and the scale of 2 moves the point two places, giving 123.45.
    QCOMPARE(jetstream::numericValue(numeric, 2), 123.45);
    // 0x80 in the first byte makes the value negative. The word at bytes 9 to 12 counts in steps
    // of 2^32, and the 12345 from above is still in the array. With scale 0 nothing is divided.
    numeric[0] = 0x80;
    numeric[9] = 1; // plus 2^32
    QCOMPARE(jetstream::numericValue(numeric, 0), -(4294967296.0 + 12345));
}

void TestJetImport::nullApartFromEmptyText() {
    SKIP_UNLESS_SHARED(kSharedJet + "nwind-jet3.mdb");
    const QString target = m_dir.filePath("nulls.sqlite");
    QVERIFY(importJetDatabase(kSharedJet + "nwind-jet3.mdb", target).ok);
    Database db;
    QVERIFY(db.open(target));
    // Customers without a region keep Null there; nothing became an empty text by accident.
    QVERIFY(db.scalar("select count(*) from Customers where Region is null").toInt() > 0);
    // An import that turned Null into an empty text would fail the count above and this one too.
    QCOMPARE(db.scalar("select count(*) from Customers where Region = ''").toInt(), 0);
    QCOMPARE(db.scalar("select count(*) from Customers where CompanyName is null").toInt(), 0);
}

void TestJetImport::badFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("number");
    const QByteArray jet = fileBytes(kOwnJet + "indexTestV1997.mdb");
    QTest::newRow("zero-length") << QByteArray() << JetError::NotDatabase;
    QTest::newRow("not a database") << QByteArray("hello world") << JetError::NotDatabase;
    // The extra 17 bytes keep the cut off a page border even where a third of the size falls on
    // one. This row and the next keep the start of a real Jet file, so they must be told as
    // Corrupt and not as NotDatabase.
    QTest::newRow("truncated") << jet.left(jet.size() / 3 + 17) << JetError::Corrupt;
    QTest::newRow("only the header page") << jet.left(2048) << JetError::Corrupt;
}

void TestJetImport::badFiles() {
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    const QString source = m_dir.filePath(QStringLiteral("bad_%1.mdb").arg(QTest::currentDataTag()));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QString target = source + ".sqlite";
    const ImportResult r = importJetDatabase(source, target);
    QVERIFY(!r.ok);
    QCOMPARE(r.error.number, number);
    // A failed import must not leave a file that could be taken for a finished one.
    QVERIFY(!QFileInfo::exists(target));
}

// Damaged copies of the project's own files give the whole data or an error, never a shorter copy.
// A damage is {offset, length, kind}: bytes zeroed, bytes made random, or the file cut at offset.
enum Damage { Zeroed, Random, Cut };

void TestJetImport::damagedCopies_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("damage");
    for (const QString& file : kOwnFiles) {
        const QByteArray head = fileBytes(kOwnJet + file).left(0x15);
        // Stops the table here if a file is absent, before head.at(0x14) would read past the end.
        // The 0x15 bytes reach just up to that index.
        QVERIFY(head.size() == 0x15);
        // A zero in byte 0x14 marks the format with 2048-byte pages; the other files here use
        // 4096.
        const int pageSize = head.at(0x14) == 0 ? 2048 : 4096;
        const qint64 size = QFileInfo(kOwnJet + file).size();
        const int pages = int(size / pageSize);
        // The large file is mostly empty pages; its used ones come first.
        for (int p = 0; p < std::min(pages, 72); ++p) {
            // Each page gives two rows that cover it entirely. Page 3 of a file with 4096-byte
            // pages starts at offset 12288.
            QTest::addRow("%s page %d zeroed", qPrintable(file), p)
                << file << qint64(p) * pageSize << pageSize << int(Zeroed);
            QTest::addRow("%s page %d random", qPrintable(file), p)
                << file << qint64(p) * pageSize << pageSize << int(Random);
        }
        // The file loses its last page, its second half, or everything after the first 8 pages.
        // The length stays 0, since a cut uses just the offset.
        for (int keep : {pages - 1, pages / 2, 8})
            QTest::addRow("%s cut to %d pages", qPrintable(file), keep)
                << file << qint64(keep) * pageSize << 0 << int(Cut);
        QTest::addRow("%s cut inside a page", qPrintable(file)) << file << size - 100 << 0 << int(Cut);
    }
    // Spots in a table's properties where libmdb loops without end once 64 bytes are zeroed.
    const QList<QPair<QString, qint64>> loops = {{"delColTestV1997.mdb", 20 * 2048 + 1536},
                                                 {"fixedNumericTestV2000.mdb", 31 * 4096 + 2560},
                                                 {"testV2000.mdb", 22 * 4096 + 3328},
                                                 {"testV2000.mdb", 29 * 4096 + 1536}};
    // The offset is part of the row name because testV2000.mdb comes twice, at 93440 and 120320.
    for (const auto& [file, offset] : loops)
        QTest::addRow("%s 64 bytes at %lld zeroed", qPrintable(file), offset)
            << file << offset << 64 << int(Zeroed);
}

void TestJetImport::damagedCopies() {
    QFETCH(QString, file);
    QFETCH(qint64, offset);
    QFETCH(int, length);
    QFETCH(int, damage);
    // Static, because the function runs once for each row: the undamaged file is imported for its
    // first row and the result serves the rest.
    static QHash<QString, QPair<QStringList, QString>> whole; // the undamaged file's tables and data
    if (!whole.contains(file)) {
        const QString target = m_dir.filePath(file + ".whole.sqlite");
        const ImportResult r = importJetDatabase(kOwnJet + file, target);
        QVERIFY2(r.ok, qPrintable(r.error.text()));
        whole.insert(file, {r.tables, dump(target, r.tables)});
    }
    QByteArray content = fileBytes(kOwnJet + file);
    if (damage == Cut) {
        content.truncate(offset);
    } else {
        // Seeded with the offset, so a row writes the same bytes in each run and a failure can be
        // repeated.
        QRandomGenerator random{quint32(offset)};
        for (int i = 0; i < length; ++i)
            content[offset + i] = damage == Zeroed ? '\0' : char(random.bounded(256));
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(file);
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QString target = dir.filePath("neu.sqlite");
    // A reader that loops has to run into one of these limits. The last check of the test allows
    // 64 MB above the 256, so a peak of 320 MB or more fails.
    ImportLimits limits;
    limits.memoryBytes = qint64(256) << 20;
    limits.stallMs = 3000;
    // The user sees the import move on also while the reader is stuck.
    int progressCalls = 0;
    qint64 lastDone = 0;
    bool progressInOrder = true;
    // The progress may stand still but not go back or pass its total. The lambda refers to local
    // variables, so it must not be called once the import has returned.
    const ImportResult r = importJetDatabase(
        source, target,
        [&](qint64 done, qint64 total) {
            ++progressCalls;
            progressInOrder = progressInOrder && done >= lastDone && done <= total;
            lastDone = done;
        },
        limits);
    QVERIFY(progressInOrder);
    QCOMPARE(fileBytes(source), content);
    // Success is allowed, since damage can fall on bytes that hold no data, but then tables and
    // rows must equal those of the undamaged file.
    if (r.ok) {
        QCOMPARE(r.tables, whole[file].first);
        QCOMPARE(dump(target, r.tables), whole[file].second);
    } else {
        QVERIFY(r.error.isError());
        QVERIFY2(r.error.description.contains(file), qPrintable(r.error.text()));
        if (r.error.description.contains(QStringLiteral("abgebrochen")))
            QVERIFY(progressCalls > 0);
        // A table that came out short is named.
        if (r.error.description.contains(QStringLiteral("Datensätzen"))) {
            // Split at the single quotes, part 1 is the first quoted name and part 3 the second.
            // In "'a' and 'b'" part 3 is b, and that is where the message names the table.
            const QString named = r.error.description.section(u'\'', 3, 3);
            QVERIFY2(whole[file].first.contains(named), qPrintable(r.error.text()));
        }
        QVERIFY(!QFileInfo::exists(target));
        // SQLite's rollback journal lies beside the database under this name, so it has to go
        // together with the target.
        QVERIFY(!QFileInfo::exists(target + "-journal"));
    }
    // The reader never held much more than the limit: a looping one is stopped within a moment.
    QVERIFY2(r.readerPeakBytes < limits.memoryBytes + (qint64(64) << 20),
             qPrintable(QString::number(r.readerPeakBytes >> 20) + " MB"));
}

void TestJetImport::diskFullLeavesNoTarget() {
    const QString whole = m_dir.filePath("notfull.sqlite");
    QVERIFY(importJetDatabase(kOwnJet + "testV2000.mdb", whole).ok);
    const QString target = m_dir.filePath("full.sqlite");
    // Half the size of a finished import makes the writing fail midway, after the target has been
    // started.
    Database::setFailWritesAfterForTests(QFileInfo(whole).size() / 2);
    const ImportResult r = importJetDatabase(kOwnJet + "testV2000.mdb", target);
    // The setting is static and outlives this test. It is reset before the checks, because a
    // failing QVERIFY returns at once and would leave later imports failing as well.
    Database::setFailWritesAfterForTests(-1);
    QVERIFY(!r.ok);
    QCOMPARE(r.error.number, JetError::NoSpace);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(target + "-journal"));
}

void TestJetImport::conversionInPlace_data() {
    QTest::addColumn<bool>("whole");
    QTest::newRow("converted") << true;
    QTest::newRow("cut-off file stays as it was") << false;
}

void TestJetImport::conversionInPlace() {
    QFETCH(bool, whole);
    QByteArray bytes = fileBytes(kOwnJet + "indexTestV1997.mdb");
    if (!whole)
        bytes = bytes.left(bytes.size() / 3 + 17);
    // The flag goes into the name, so the two rows work on different files in the shared
    // directory.
    const QString path = m_dir.filePath(QStringLiteral("Alt %1.mdb").arg(whole));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    const DbError error = convertJetDatabase(path);
    // An error is expected exactly for the cut-off file. The temporary file must be gone in both
    // cases.
    QCOMPARE(error.isError(), !whole);
    QVERIFY(!QFileInfo::exists(conversionTempPath(path)));
    QCOMPARE(conversionCopyPath(path), m_dir.filePath(QStringLiteral("Alt %1_Kopie.mdb").arg(whole)));
    QVERIFY(conversionQuestion(path).contains(QStringLiteral("Alt %1_Kopie.mdb").arg(whole)));
    QFile now(path);
    QVERIFY(now.open(QIODevice::ReadOnly));
    // After a failure the file under the old path must hold its old bytes.
    if (!whole) {
        QCOMPARE(now.readAll(), bytes);
        return;
    }
    // The converted database takes over the old path, .mdb ending included, so the content has to
    // be looked at to tell the format.
    QVERIFY(Database::isSqliteFile(path));
    Database db;
    QVERIFY(db.open(path, Database::Mode::ReadOnly));
    QVERIFY(db.tables().contains(QStringLiteral("Table1")));
    QFile copy(conversionCopyPath(path));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy beside it holds the Jet file byte for byte, so the user can go back to it.
    QCOMPARE(copy.readAll(), bytes);
}

QTEST_GUILESS_MAIN(TestJetImport)
#include "tst_jetimport.moc"
