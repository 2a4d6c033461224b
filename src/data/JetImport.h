// Import of a database of the earlier version (Jet 3 / Jet 4 ".mdb") through libmdb.
//
//   data::ImportResult r = data::importJetDatabase("/x/Buch.mdb", "/x/Buch_temp.mdb",
//                                                  [](int done, int total) { progress(done, total); });
//   if (!r.ok) showError(r.error.text());
//
// Every user table is copied with its columns, types, values, memos and pictures into a new
// SQLite file in one transaction. The original is only read; on any failure the target is
// removed. Dates become "yyyy-MM-dd HH:mm:ss" text (day number converted here, also before 1900).
// The file is read by a process of its own (folivo_jet_reader beside the program) under a memory
// and a stall limit, so a damaged file ends as an error instead of a hang; a table that comes out
// shorter than the file declares, or a memo or picture cut short, is an error too.
#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace data {

struct ImportResult {
    bool ok = false;
    DbError error;
    QStringList tables;         // imported table names
    qint64 rows = 0;            // rows imported over all tables
    qint64 readerPeakBytes = 0; // the most memory the reading process was seen to hold
};

using ImportProgress = std::function<void(qint64 rowsDone, qint64 rowsTotal)>;

struct ImportLimits {
    qint64 memoryBytes = qint64(1) << 30; // the reader process is stopped beyond this
    int stallMs = 10000;                  // ... and when it sends nothing for this long
};

// True when the file starts like a Jet or ACE database ("Standard Jet DB" / "Standard ACE DB").
bool isJetDatabase(const QString& path);

// A Jet date (days since 1899-12-30, the fraction the time of day running forward also before) as
// "yyyy-MM-dd HH:mm:ss"; empty for a number no date of the years 100 to 9999 has.
QString jetDateText(double days);

ImportResult importJetDatabase(const QString& jetPath, const QString& targetPath,
                               const ImportProgress& progress = {}, const ImportLimits& limits = {});

} // namespace data
