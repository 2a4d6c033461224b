// Conversion of a database of the earlier version into ours, under the same name.
//
//   if (data::isJetDatabase(path) && userSaidYes(data::conversionQuestion(path)))
//       if (data::DbError e = data::convertJetDatabase(path); e.isError()) show(e.text());
//
// The original is first copied to "<Name>_Kopie.mdb", then imported into "<Name>_temp.mdb", and
// only then is the import put in its place in one step. On failure the original is untouched.
#pragma once

#include "data/Database.h"
#include "data/JetImport.h"

namespace data {

// "<folder>/<Name>_Kopie.mdb" and "<folder>/<Name>_temp.mdb" beside the database.
QString conversionCopyPath(const QString& path);
QString conversionTempPath(const QString& path);

// The question asked once before converting (style 22, title conversionTitle()).
QString conversionQuestion(const QString& path);
QString conversionTitle();

DbError convertJetDatabase(const QString& path, const ImportProgress& progress = {});

} // namespace data
