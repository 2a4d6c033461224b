#pragma once

#include <QString>

// Writes a catalogue of `rows` books with German authors and titles, every column filled and
// 5% with a stored cover of about 50 KB.
bool generateCatalogue(const QString& path, int rows, QString* error);

// Takes the sort keys out of a catalogue, as another program would write it.
bool dropSortKeys(const QString& path);
