// The "#NAME#" placeholders of the catalogue's print templates and their values for one book.
#pragma once

#include "richtext/RtfTemplate.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace viewer {
struct BookSnapshot;
}

namespace dialogs {

// The 36 names in the order the editor's picker receives them (it shows them sorted).
const QStringList& druckPlatzhalterListe();

// Every placeholder with the book's value, in the order they are filled; the code panes come as
// RTF documents, everything else as plain text.
QList<richtext::Placeholder> druckPlatzhalterWerte(const viewer::BookSnapshot& book, const QDate& today);

} // namespace dialogs
