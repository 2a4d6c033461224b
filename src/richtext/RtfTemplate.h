// Filling "#NAME#" placeholders of an RTF template.
//
//   QList<richtext::Placeholder> values = {{"#AUTOR#", autor}, {"#BARCODE#", barcodeRtf, true}};
//   std::optional<QString> filled = richtext::replacePlaceholders(pane->textRTF(), values);
//
// Plain values are escaped, RTF values (complete documents) are parsed and spliced in as a
// group whose fonts and colours are added to the template's tables. All placeholders are
// replaced in one pass, so a value holding a placeholder's text stays as typed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace richtext {

struct Placeholder {
    QString name;  // as the user sees it, e.g. "#MAßE#"
    QString value; // plain text, or an RTF document when rtf is true
    bool rtf = false;
};

// A plain value as RTF source: \ { } escaped, line breaks as \par, tabs as \tab, characters
// of Windows-1252 as \'xx and the rest as \uN?.
QString escapeForRtf(const QString& plain);

// The ways an RTF source may spell a placeholder: as typed, and with its characters beyond
// ASCII written as \'xx (either case of hex digits) or \uN.
QStringList placeholderForms(const QString& name);

// An RTF document (or plain text) as a group for `templateRtf`; the template's font and colour
// tables are extended (or created) for what the group uses.
QString rtfAsGroup(const QString& fragmentRtf, QString& templateRtf);

// The largest filled document, in characters of RTF source: as large as a template may be.
// A million placeholders filled with a long value would otherwise take gigabytes.
constexpr qsizetype kMaxFilledChars = qsizetype(16) << 20;

// Replaces every occurrence, case-sensitively; where two names could match at one place the
// earlier entry of `values` wins. Nothing when the result would pass kMaxFilledChars.
std::optional<QString> replacePlaceholders(const QString& templateRtf, const QList<Placeholder>& values);

} // namespace richtext
