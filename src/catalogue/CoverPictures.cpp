/*
 * Shows the covers of the current record and runs the menu commands that add, remove or scan one.
 * A record can have a stored picture, shown in Bild1, and external files, shown in imgBildpfad and
 * listed in cboBildpfad; the check box chkBildpfad decides which of the two views is visible. The
 * list comes from the text of txtBildpfad plus the strip's covers for the same author and title,
 * and lookupPath turns an entry into the file that is read. Switching the check box by code or by
 * hand runs chkBildpfadClick, which rebuilds the list when the external side is turned on, so a
 * picture put into imgBildpfad before the switch is lost.
 */
#include "catalogue/CoverPictures.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/Pfadliste.h"
#include "catalogue/SaneScanner.h"

#include "data/DataControl.h"

#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/CommonDialogs.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>

namespace catalogue {

namespace {
bool isFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile();
}

// The size is taken from the header before any pixel is decoded. A refused picture and an
// unreadable one both come back as a null pixmap, so callers need only one test.
QPixmap loadPicture(const QString& file) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    if (!coverSizeAllowed(reader.size()))
        return {};
    return QPixmap::fromImage(reader.read());
}
} // namespace

// The limit is 67,108,864 pixels: 8192 x 8192 just passes, 8200 x 8200 (67,240,000) does not. The
// product is formed in 64 bits because a header may claim 65536 x 65536, which would overflow an
// int.
bool coverSizeAllowed(const QSize& full) {
    constexpr qint64 kMaxCoverPixels = qint64(64) << 20; // a scan of 8000 x 8000
    return !full.isValid() || qint64(full.width()) * full.height() <= kMaxCoverPixels;
}

CoverPictures::CoverPictures(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    QComboBox* combo = m_window.cboBildpfad;
    // editTextChanged also fires when code fills or clears the box, so txtKurzBild follows every
    // entry shown there. activated fires for a choice by the user alone, so filling the list never
    // runs showChosenEntry.
    connect(combo, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_window.txtKurzBild->setText(kit::DateinameAusPfad(text)); });
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this](int) {
        m_window.txtKurzBild->setText(kit::DateinameAusPfad(m_window.cboBildpfad->currentText()));
        showChosenEntry();
    });
    connect(m_window.chkBildpfad, &QCheckBox::toggled, this, [this] { chkBildpfadClick(); });
    connect(m_window.mnuBildLaden, &QAction::triggered, this, &CoverPictures::mnuBildLaden);
    connect(m_window.mnuBildpfadEntfernen, &QAction::triggered, this, &CoverPictures::mnuBildpfadEntfernen);
    connect(m_window.mnuBildDatenbankpfad, &QAction::triggered, this, &CoverPictures::mnuBildDatenbankpfad);
    connect(m_window.mnuBildScannen, &QAction::triggered, this, &CoverPictures::mnuBildScannen);
}

// With the database mark set, only the file name of an entry counts: "C:/alt/a.jpg" becomes
// "Bilder/a.jpg" below DatenbankOrdner, which must end in a slash. A path already looked up comes
// out unchanged, so applying this twice, as BildpfadListe does, does no harm.
QString CoverPictures::lookupPath(const QString& entry) const {
    if (m_window.mnuBildDatenbankpfad->isChecked())
        return m_window.state().DatenbankOrdner + QStringLiteral("Bilder/") + kit::DateinameAusPfad(entry);
    return entry;
}

// The view is set even when reading fails, so a bad file leaves it empty instead of showing the
// cover of another book; the result tells the caller which of the two happened.
bool CoverPictures::loadExternal(const QString& file) {
    const QPixmap pix = loadPicture(file);
    m_window.imgBildpfad->setPixmap(pix);
    return !pix.isNull();
}

// Needs the record's fields and Bild1 to be filled already. The external view stays on only if the
// list has an entry, and a record without a stored picture is switched to the external view at the
// end. A record with neither cover therefore goes off and on again and ends in the external view
// with an empty list. This can't loop, since the switch runs chkBildpfadClick and not this method.
void CoverPictures::chooseCoverForRecord() {
    if (m_window.chkBildpfad->isChecked()) {
        BildpfadListe();
        const QString first =
            m_window.cboBildpfad->count() > 0 ? m_window.cboBildpfad->itemText(0) : QString();
        if (!first.isEmpty()) {
            const QString q = lookupPath(first);
            // The list has just shown this file; decoding it a second time would double the cost
            // of a move to a book with a large external cover.
            if (m_window.cboBildpfad->currentText() != q || m_window.imgBildpfad->pixmap().isNull())
                loadExternal(q);
            m_window.cboBildpfad->setEditText(q);
        } else {
            setExternalMode(false);
        }
    } else {
        // The list is filled although the stored picture is on view, so Bez[14] still tells how
        // many external covers the book has.
        m_window.imgBildpfad->setPixmap(QPixmap());
        BildpfadListe();
        if (m_window.cboBildpfad->count() > 0 && !m_window.cboBildpfad->itemText(0).isEmpty())
            m_window.cboBildpfad->setEditText(m_window.cboBildpfad->itemText(0));
    }
    const QPixmap stored = m_window.Bild1->pixmap();
    if (!m_window.chkBildpfad->isChecked() && stored.isNull())
        setExternalMode(true);
}

// Rebuilds the list from scratch and shows its first entry. Picture and label are reset first, so
// the early return for a book without any path leaves no trace of the previous record.
void CoverPictures::BildpfadListe() {
    QComboBox* combo = m_window.cboBildpfad;
    combo->clear();
    m_window.imgBildpfad->setPixmap(QPixmap());
    m_window.Bez[14]->setText(QStringLiteral("kein externes Cover vorhanden"));
    const QString value = m_window.txtBildpfad->text().trimmed();
    // The cover the strip shows for this book, by its name, is one of its covers too.
    const QStringList named = m_window.stripCoversNamed(m_window.Text[0]->text(), m_window.Text[1]->text());
    if (value.isEmpty() && named.isEmpty())
        return;
    const bool fromDatabase = m_window.mnuBildDatenbankpfad->isChecked();
    QStringList listed;
    for (const QString& piece : pfadlisteEintraege(value)) {
        const QString path = fromDatabase ? lookupPath(piece) : piece;
        // Only files that exist now get into the list; a path whose file is gone stays in
        // txtBildpfad but is not offered.
        if (isFile(path)) {
            combo->addItem(path);
            listed << QFileInfo(path).absoluteFilePath();
        }
    }
    // A strip cover that the record also lists by path would appear twice, so absolute paths are
    // compared. The file is tested again because the strip keeps its folder listing and a file may
    // have been deleted since.
    for (const QString& path : named)
        if (!listed.contains(QFileInfo(path).absoluteFilePath()) && isFile(path))
            combo->addItem(path);
    if (combo->count() > 0) {
        const QString first = lookupPath(combo->itemText(0));
        if (!fromDatabase || isFile(first)) {
            loadExternal(first);
            combo->setEditText(first);
        }
    }
    const int n = combo->count();
    m_window.Bez[14]->setText(QString::number(n) + (n == 1 ? QStringLiteral(" externes Cover")
                                                           : QStringLiteral(" externe Bilder")));
}

void CoverPictures::setExternalMode(bool external) {
    // A change of state runs the click handling through toggled.
    m_window.chkBildpfad->setChecked(external);
}

// Keeps exactly one of the two views shown, and the box usable only for external covers.
void CoverPictures::chkBildpfadClick() {
    if (!m_window.chkBildpfad->isChecked()) {
        m_window.cboBildpfad->setEnabled(false);
        m_window.imgBildpfad->hide();
        m_window.Bild1->show();
        m_window.Bez[14]->setText(QStringLiteral("Cover intern (Datenbank)"));
    } else {
        m_window.cboBildpfad->setEnabled(true);
        BildpfadListe();
        m_window.imgBildpfad->show();
        m_window.Bild1->hide();
    }
    // While the window is not yet visible, as during its start, the focus is left alone.
    if (m_window.isVisible())
        m_window.MSFlexGrid1->setFocus();
}

// The file may have vanished since the list was built. In that case the message appears and the
// picture shown so far stays.
void CoverPictures::showChosenEntry() {
    QComboBox* combo = m_window.cboBildpfad;
    const int index = combo->currentIndex();
    if (index < 0)
        return;
    const QString entry = combo->itemText(index);
    const QString file = lookupPath(entry);
    if (isFile(file)) {
        loadExternal(file);
        return;
    }
    kit::MsgVemo(&m_window, QStringLiteral("Cover nicht gefunden\r\n\r\n") + entry, 3, 0,
                 QStringLiteral("Cover laden und anzeigen"), 1, kit::warningBackColor(),
                 kit::defaultForeColor());
}

// Shows the stored or the external cover in picBuchGross, decoded from its source because the
// small views may hold less detail.
void CoverPictures::enlarge(bool stored) {
    QLabel* big = m_window.picBuchGross;
    const QSize room = m_window.client()->size();
    // A picture larger than the window is decoded at the size it can be shown, so a huge
    // one neither takes the memory of its full size nor fails for it.
    auto decode = [&room](QImageReader& reader) {
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        if (!coverSizeAllowed(full))
            return QPixmap();
        // In a window of 1200 x 800 a picture of 4000 x 3000 is decoded at 1066 x 800. A picture
        // that fits is read at its own size and not blown up.
        if (full.isValid() && !room.isEmpty() &&
            (full.width() > room.width() || full.height() > room.height()))
            reader.setScaledSize(full.scaled(room, Qt::KeepAspectRatio));
        return QPixmap::fromImage(reader.read());
    };
    QPixmap pix;
    if (stored) {
        // Decoded again; the view shows a reduced copy.
        QByteArray bytes = m_window.binding().storedCoverBytes();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        pix = decode(reader);
    } else {
        if (m_window.imgBildpfad->pixmap().isNull())
            return;
        QImageReader reader(lookupPath(m_window.cboBildpfad->currentText()));
        pix = decode(reader);
        // If the file can't be read any more, the picture already on view is enlarged in its
        // place.
        if (pix.isNull())
            pix = m_window.imgBildpfad->pixmap();
    }
    // Sized to the picture, but never beyond the window.
    QSize size = pix.isNull() ? QSize(100, 100) : pix.size();
    // Still needed after the reduced decoding, because the reader's scaled size applies before the
    // automatic turn: a photo read at 1066 x 800 and then turned is 800 x 1066, and becomes 600 x
    // 800 here. It also catches formats whose header gives no size.
    if (size.width() > room.width() || size.height() > room.height()) {
        size = size.scaled(room, Qt::KeepAspectRatio);
        pix = pix.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    big->setPixmap(pix);
    big->resize(size);
    const QRect frame = m_window.fraBuch->geometry();
    // Right edges are aligned, so the label grows to the left: with a frame at 600 of width 400, a
    // picture 700 wide starts at 300. The resize has to come first, as width() is used here.
    big->move(frame.left() + frame.width() - big->width(), frame.top());
    big->show();
    big->raise();
}

// Dropping the pixmap frees its memory, which for a picture of window size is considerable.
void CoverPictures::hideEnlarged() {
    m_window.picBuchGross->hide();
    m_window.picBuchGross->setPixmap(QPixmap());
}

// The wait cursor is taken back first, so that the message is not shown under it; without an
// override cursor the call does nothing.
void CoverPictures::showError(const QString& procedure, const QString& text) {
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(&m_window, text, 4, 0, QStringLiteral("Buchbox_") + procedure, 0, kit::errorBackColor(),
                 kit::defaultForeColor());
}

// Copies the chosen file into the picture folder and adds the copy's path to the record.
// BildZielPfad keeps the last target, so the next dialog starts from there.
void CoverPictures::mnuBildLaden() {
    const QString bilder = m_window.state().SpeicherPfad + QStringLiteral("Bilder/");
    if (BildZielPfad.isEmpty())
        BildZielPfad = bilder;
    const QString chosen = platform::openFileName(
        &m_window, QString(), BildZielPfad,
        QStringLiteral("JPEG (*.jpg)|*.jpg|GIF (*.gif)|*.gif|Bitmap (*.bmp)|*.bmp|alle Dateien (*.*)|*.*"));
    if (chosen.isEmpty())
        return;
    const QString source = chosen.trimmed();
    BildZielPfad = bilder + kit::DateinameAusPfad(source);
    // A file of this name already in the folder is used as it is and never overwritten.
    if (!QFileInfo::exists(BildZielPfad)) {
        if (!QFile::copy(source, BildZielPfad)) {
            showError(
                QStringLiteral("mnuBildLaden_Click"),
                QStringLiteral("75 Die Datei kann nicht nach \"%1\" kopiert werden.").arg(BildZielPfad));
            return;
        }
        QCoreApplication::processEvents();
    }
    // Loading serves as the check that the copy is a picture. It comes before the path is added,
    // so a failure leaves the record's list as it was.
    if (!loadExternal(BildZielPfad)) {
        showError(QStringLiteral("mnuBildLaden_Click"),
                  QStringLiteral("481 \"%1\" ist kein lesbares Bild.").arg(BildZielPfad));
        return;
    }
    // Each added path ends in a degree sign, so the next one can be appended directly: "a.jpg°"
    // grows to "a.jpg°b.jpg°". The list is rebuilt afterwards because it is read from this field.
    m_window.binding().setHolder(QStringLiteral("Bildpfad"),
                                 m_window.txtBildpfad->text() + BildZielPfad + QChar(0x00B0));
    BildpfadListe();
}

// Takes the shown path out of the record's list; the file itself stays on disk. A cover that is
// listed only because the strip names it has no piece in the field, so it remains in the list.
void CoverPictures::mnuBildpfadEntfernen() {
    const QString answer = kit::MsgVemo(
        &m_window, QStringLiteral("Bildpfad entfernen?\r\n\r\n(Das Bild bleibt im entspr. Ordner erhalten.)"),
        22, 1, QStringLiteral("Bildpfad"), 1, kit::defaultBackColor(), kit::defaultForeColor());
    // Only a clear yes removes anything.
    if (answer != QLatin1String("Ja"))
        return;
    const QString value = m_window.txtBildpfad->text().trimmed();
    if (value.isEmpty())
        return;
    const QString shown = m_window.cboBildpfad->currentText();
    QStringList kept;
    // With the database mark set, a stored "C:/alt/a.jpg" is shown by its path below
    // DatenbankOrdner, and only the looked-up form matches. Pieces from different folders with the
    // same file name then match together and all go.
    for (const QString& piece : pfadlisteEintraege(value)) {
        // The shown entry is the looked-up path, so each stored piece is compared the same way.
        if (piece != shown && lookupPath(piece) != shown)
            kept << piece;
    }
    m_window.binding().setHolder(QStringLiteral("Bildpfad"), pfadlisteAus(kept));
    BildpfadListe();
}

void CoverPictures::mnuBildDatenbankpfad() {
    // The action toggles its own mark before this runs.
    if (m_window.mnuBildDatenbankpfad->isChecked()) {
        m_window.settings().write(QStringLiteral("BildLadePfad"), QStringLiteral("True"));
        // The folder of the open catalogue, which a path given at start may differ from BuchPfad.
        const QString open =
            m_window.binding().isBound() ? m_window.binding().Data1().databaseName() : QString();
        // CoverStrip builds its folder from the same DatenbankOrdner, so a change here also makes
        // the strip read another folder at its next load. With no catalogue open the old value is
        // kept.
        if (!open.isEmpty())
            m_window.state().DatenbankOrdner = kit::OrdnerAusPfad(open);
    } else {
        m_window.settings().write(QStringLiteral("BildLadePfad"), QStringLiteral("False"));
    }
}

// The scan reaches this method through the clipboard, and the user then decides whether it becomes
// an external cover or the stored one. An answer other than Ja or Nein leaves the record and both
// views untouched.
void CoverPictures::mnuBildScannen() {
    QString failure;
    const QString device = scanner::selectImageSource(&m_window, &failure);
    if (device.isEmpty()) {
        // Without a scanner the command says so; a cancelled choice ends it silently.
        if (!failure.isEmpty())
            showError(QStringLiteral("mnuBildScannen_Click"), QStringLiteral("48 ") + failure);
        return;
    }
    QCoreApplication::processEvents();
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    scanner::acquireToClipboard(device, &error);
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    const QString answer = kit::MsgVemo(
        &m_window,
        QStringLiteral("Wo soll das Bild abgelegt werden?\r\n\r\nJA - Bild extern speichern (empfohlen).\r\n"
                       "NEIN - Bild in die Datenbank einfügen."),
        32, 1, QStringLiteral("Speicherort wählen"), 1, kit::defaultBackColor(), kit::defaultForeColor());
    if (answer != QLatin1String("Ja") && answer != QLatin1String("Nein"))
        return;
    const QImage image = QGuiApplication::clipboard()->image();
    if (answer == QLatin1String("Ja")) {
        // The switch must come before the picture is set, because turning the external view on
        // runs BildpfadListe, which empties imgBildpfad. isHidden is used since it reports the
        // view's own state even if a parent is not visible.
        if (m_window.imgBildpfad->isHidden())
            setExternalMode(true);
        if (!image.isNull()) {
            m_window.imgBildpfad->setPixmap(QPixmap::fromImage(image));
            BildSpeichern();
            return;
        }
    } else {
        if (!m_window.imgBildpfad->isHidden())
            setExternalMode(false);
        if (!image.isNull()) {
            // The picture is encoded as PNG in memory, so the stored cover loses nothing to
            // compression.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            m_window.binding().setStoredCover(png);
            return;
        }
    }
    // Reached after either answer when the clipboard holds no image; the view may have been
    // switched by then.
    kit::MsgVemo(&m_window, QStringLiteral("Kein gültiges Bildformat in der Zwischenablage"), 1, 0,
                 QStringLiteral("Fehlerbehandlung"), 1, kit::defaultBackColor(), kit::defaultForeColor());
}

} // namespace catalogue
