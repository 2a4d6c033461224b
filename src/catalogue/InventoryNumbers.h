#pragma once

#include <QObject>
#include <QString>

namespace catalogue {

class Buchbox;

// A number written with the file's mask: a run of "0" pads to its length; an empty mask writes
// the plain number; a longer number is written in full.
QString inventarFormat(qint64 number, const QString& mask);

// The running inventory numbers of the open catalogue, kept in "InventarNr.dat" beside it.
class InventoryNumbers : public QObject {
    Q_OBJECT
public:
    explicit InventoryNumbers(Buchbox& window);

    void mnuInventarNrEinfuegen_Click();
    // True when a new start number was stored.
    bool mnuInventarBeginnen_Click();
    void mnuInventarAutoeinfuegen_Click();

private:
    QString filePath() const;
    void failure(const QString& procedure, const QString& text);

    Buchbox& m_window;
};

} // namespace catalogue
