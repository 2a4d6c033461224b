/*
 * Pairs the names used in print templates with the place each value comes from and reads those
 * values out of a book snapshot. One table drives both functions: the name list is built from it
 * once and partly reordered, while the value list keeps the table's order. A row whose pane is
 * missing still yields an entry, with an empty value.
 */
#include "dialogs/PrintPlaceholders.h"

#include "kit/Helpers.h"
#include "viewer/BookSnapshot.h"

#include <QLocale>

namespace dialogs {

namespace {

// Field reads the snapshot's Text by index, File keeps only the file name of a stored path, Pane
// and PaneRtf take the plain or RTF form of a named pane, Today formats the date passed in.
enum class Source { Field, File, Pane, PaneRtf, Today };

struct Definition {
    const char* name; // UTF-8
    Source source;
    int field;          // Text index for Field
    const char* column; // list (File) or pane column (Pane, PaneRtf)
};

// Fill order.
const Definition kDefinitions[] = {
    {"#AUTOR#", Source::Field, 0, nullptr},
    {"#TITEL#", Source::Field, 1, nullptr},
    {"#VERLAG#", Source::Field, 2, nullptr},
    {"#ISBN-10#", Source::Field, 3, nullptr},
    {"#EINKAUF#", Source::Field, 4, nullptr},
    {"#PREIS#", Source::Field, 5, nullptr},
    {"#INFO#", Source::Pane, 0, "Info"},
    {"#BILDPFAD#", Source::File, 0, "Bildpfad"},
    {"#AUSGABEDATUM#", Source::Field, 6, nullptr},
    {"#BANDNR#", Source::Field, 7, nullptr},
    {"#AUFLAGE#", Source::Field, 8, nullptr},
    {"#RUBRIK#", Source::Field, 9, nullptr},
    {"#ANZAHL#", Source::Field, 10, nullptr},
    {"#INVENTAR#", Source::Field, 11, nullptr},
    {"#STANDORT#", Source::Field, 12, nullptr},
    {"#STICHWORTE#", Source::Field, 13, nullptr},
    {"#SIGNATUR#", Source::Field, 14, nullptr},
    {"#EBOOK#", Source::File, 0, "eBook"},
    {"#MULTIMEDIAPFAD#", Source::File, 0, "Multimedia"},
    {"#DATUMHEUTE#", Source::Today, 0, nullptr},
    {"#BUCHBESCHREIBUNG#", Source::Pane, 0, "Buchtext"},
    {"#ISBN-13#", Source::Field, 15, nullptr},
    {"#SPRACHE#", Source::Field, 16, nullptr},
    {"#UMSCHLAG#", Source::Field, 19, nullptr},
    {"#MAßE#", Source::Field, 17, nullptr},
    {"#SEITEN#", Source::Field, 18, nullptr},
    {"#DNB#", Source::Field, 20, nullptr},
    {"#USER1#", Source::Field, 21, nullptr},
    {"#USER2#", Source::Field, 22, nullptr},
    {"#BARCODE#", Source::PaneRtf, 0, "Barcode"},
    {"#QR-CODE#", Source::PaneRtf, 0, "QRcode"},
    {"#XML-Marc21#", Source::Pane, 0, "Marc21"},
    {"#SONSTIGES#", Source::Pane, 0, "Sonstiges"},
    {"#INTERNET-LINKS#", Source::Pane, 0, "InternetLinks"},
    {"#XML-RDF#", Source::Pane, 0, "RDF"},
    {"#XML-Bibframe#", Source::Pane, 0, "Bibframe"},
};

} // namespace

const QStringList& druckPlatzhalterListe() {
    // Built on the first call; later calls return the same list.
    static const QStringList names = [] {
        QStringList out;
        for (const Definition& d : kDefinitions)
            out << QString::fromUtf8(d.name);
        // The picker is given them in an order of its own.
        out.move(out.indexOf(QStringLiteral("#DATUMHEUTE#")), 15);
        // The move before, from 19 to 15, has pushed this name from 18 to 19; it returns to 18,
        // ahead of #EBOOK#. The moves look names up by their text, so a name changed in the table
        // must be changed here too.
        out.move(out.indexOf(QStringLiteral("#MULTIMEDIAPFAD#")), 18);
        out.move(out.indexOf(QStringLiteral("#INTERNET-LINKS#")), 31);
        // Moving #INTERNET-LINKS# from 33 to 31 has put this name at 32; now it changes places
        // with #SONSTIGES#.
        out.move(out.indexOf(QStringLiteral("#XML-Marc21#")), 33);
        return out;
    }();
    return names;
}

QList<richtext::Placeholder> druckPlatzhalterWerte(const viewer::BookSnapshot& book, const QDate& today) {
    QList<richtext::Placeholder> values;
    for (const Definition& d : kDefinitions) {
        // Names such as #MAßE# are not plain ASCII, hence the UTF-8 conversion.
        richtext::Placeholder p{QString::fromUtf8(d.name), {}, false};
        const QString column = QString::fromLatin1(d.column ? d.column : "");
        switch (d.source) {
        case Source::Field:
            p.value = book.Text.at(size_t(d.field));
            break;
        case Source::File: {
            // A column other than these two falls through to cboMultimedia, so a new File row
            // needs its own branch.
            const QString& entry = column == QLatin1String("Bildpfad") ? book.cboBildpfad
                                   : column == QLatin1String("eBook")  ? book.cboEbook
                                                                       : book.cboMultimedia;
            p.value = kit::DateinameAusPfad(entry);
            break;
        }
        case Source::Pane:
            if (const auto* pane = book.pane(column))
                p.value = pane->plain;
            break;
        case Source::PaneRtf:
            if (const auto* pane = book.pane(column))
                p.value = pane->rtf;
            p.rtf = true;
            break;
        case Source::Today:
            // The short format follows the program's default locale.
            p.value = QLocale().toString(today, QLocale::ShortFormat);
            break;
        }
        values << p;
    }
    return values;
}

} // namespace dialogs
