#pragma once

#include <QObject>
#include <QString>

class QPoint;
class QSize;

namespace catalogue {

class Buchbox;

// False for a picture whose header claims more pixels than a cover may have: decoding it alone
// would take seconds and gigabytes, whatever size it is shown at. An unknown size passes.
bool coverSizeAllowed(const QSize& full);

// The record's covers: the stored picture `Bild` and the external files of `Bildpfad`.
class CoverPictures : public QObject {
    Q_OBJECT
public:
    explicit CoverPictures(Buchbox& window);

    // Steps of the record display that choose between the two kinds of cover.
    void chooseCoverForRecord();
    void BildpfadListe();
    // chkBildpfad set by code or by the user; the click handling runs on a change.
    void setExternalMode(bool external);
    void chkBildpfadClick();

    void showChosenEntry();
    void enlarge(bool stored);
    void hideEnlarged();

    // Menu commands.
    void mnuBildLaden();
    void mnuBildpfadEntfernen();
    void mnuBildDatenbankpfad();
    void mnuBildScannen();
    void BildSpeichern() {}

    QString BildZielPfad;

private:
    QString lookupPath(const QString& entry) const;
    bool loadExternal(const QString& file);
    void showError(const QString& procedure, const QString& text);

    Buchbox& m_window;
};

} // namespace catalogue
