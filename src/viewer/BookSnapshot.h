#pragma once

#include <QPixmap>
#include <QString>
#include <array>

namespace viewer {

// The current record as the main window shows it, taken at one moment. Other windows read the
// book through this, never through the main window's controls.
struct BookSnapshot {
    std::array<QString, 23> Text; // field boxes: 0 Autor, 1 Titel, 3 ISBN, 15 ISBN13, ...
    // Shown entry of each list (a full path), empty when the list is empty.
    QString cboBildpfad;
    QString cboEbook;
    QString cboMultimedia;

    // A pane's text, by its column ("Info", "Buchtext", "Marc21", "RDF", "Bibframe", "Sonstiges",
    // "InternetLinks", "Barcode", "QRcode"): plain (paragraphs joined by CR LF) and as RTF.
    struct Pane {
        QString column;
        QString plain;
        QString rtf;
    };
    std::array<Pane, 9> panes;
    const Pane* pane(const QString& column) const {
        for (const Pane& p : panes)
            if (p.column == column)
                return &p;
        return nullptr;
    }

    QPixmap imgBildpfad; // the external cover as shown
    QSize picPrintSize;  // the print box, 1821 x 2500 twips as designed, in pixels

    QString autor() const { return Text[0]; }
    QString titel() const { return Text[1]; }
    QString isbn() const { return Text[3]; }
    QString isbn13() const { return Text[15]; }
};

} // namespace viewer
