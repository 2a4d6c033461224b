/*
 * Runs the eBook and media part of the main window for the current record. The record's path lists
 * become combo boxes of the files that exist, and the buttons and menu entries work on the file
 * selected there. Adding and removing hand the changed list to the binding and then rebuild the
 * combo box from the text field, so that order matters. Playback goes either to a Qt player made
 * on first use or to the kit's media functions under one shared alias, and starting or stopping
 * switches the window between its text view and its player view.
 */
#include "catalogue/EbookMedia.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CommandPictures.h"
#include "catalogue/ImageButton.h"
#include "catalogue/Pfadliste.h"
#include "catalogue/TwipsGeometry.h"

#include "kit/Helpers.h"
#include "kit/Media.h"
#include "kit/MsgVemo.h"
#include "platform/CommonDialogs.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/VbRuntime.h"
#include "richtext/RichTextBox.h"

#include <QAction>
#include <QApplication>
#include <QAudioOutput>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QVideoWidget>

namespace catalogue {

namespace {

const QColor kText = kit::defaultForeColor();
// Starting and stopping through the kit both use this one alias, so a stop reaches whatever the
// last start opened.
const QString kAlias = QStringLiteral("MyAlias");

// Folders and hidden files do not count as present: such an entry stays out of the combo box but
// remains in the stored path list.
bool isFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

// The folder is joined as it is and must end in a slash. With "D:/Db/eBook/" the entry
// "C:/alt/Faust.pdf" becomes "D:/Db/eBook/Faust.pdf"; with no folder the entry is its own path.
QString candidate(const QString& entry, const QString& lookupFolder) {
    return lookupFolder.isEmpty() ? entry : lookupFolder + kit::DateinameAusPfad(entry);
}

struct Picture {
    const char* name;
    const char* tip;
    CommandPicture picture;
};

} // namespace

// Returns the resolved paths, not the entries as stored, in the order of the list and with
// duplicates kept. With a lookup folder, a combo box can therefore show a path that appears
// nowhere in the record.
QStringList existingFiles(const QString& pfadliste, const QString& lookupFolder) {
    QStringList files;
    for (const QString& entry : pfadlisteEintraege(pfadliste)) {
        const QString path = candidate(entry, lookupFolder);
        if (isFile(path))
            files << path;
    }
    return files;
}

// Compares both forms because the combo box holds resolved paths while the list holds the entries
// as stored. With a lookup folder, "C:/a/Faust.pdf" and "E:/b/Faust.pdf" resolve to the same file,
// so removing that file drops both entries. The comparison is exact, including upper and lower
// case.
QString withoutEntry(const QString& pfadliste, const QString& listed, const QString& lookupFolder) {
    QStringList kept;
    for (const QString& entry : pfadlisteEintraege(pfadliste)) {
        if (entry != listed && candidate(entry, lookupFolder) != listed)
            kept << entry;
    }
    return pfadlisteAus(kept);
}

EbookMedia::EbookMedia(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    QWidget* fields = m_window.fraTextfelder;
    QWidget* client = m_window.client();
    // The object name of a row decides its parent, its click handler and whether button() finds
    // it. A name unknown to the tests below would get the client area as parent, hence be hidden,
    // and would run the stop handler.
    const Picture pictures[] = {
        {"imgEbookOpen", " eBook laden... ", CommandPicture::Open},
        {"imgEbookKill", " eBook löschen... ", CommandPicture::Remove},
        {"imgEbookPlay", " eBook anzeigen ", CommandPicture::Play},
        {"imgMultimediaOpen", " Multimedia laden... ", CommandPicture::Open},
        {"imgMultimediaKill", " Multimedia löschen... ", CommandPicture::Remove},
        {"imgMultimediaStart", " Multimedia Start ", CommandPicture::Play},
        {"imgMultimediaStop", " Stop & Exit ", CommandPicture::Stop},
    };
    for (const Picture& p : pictures) {
        const QString name = QString::fromLatin1(p.name);
        QWidget* parent = name == QLatin1String("imgEbookPlay") || name == QLatin1String("imgMultimediaStart")
                              ? fields
                          : name == QLatin1String("imgMultimediaStop") ? m_window.fraMultimedia
                                                                       : client;
        auto* label = new QLabel(parent);
        label->setObjectName(name);
        label->setToolTip(QString::fromUtf8(p.tip));
        label->setPixmap(
            commandPicture(p.picture).scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setAlignment(Qt::AlignCenter);
        // Adding and removing files: built, but nothing in this edition shows them.
        if (parent == client)
            label->hide();
        auto* button = new ImageButton(label, 10);
        // The name is captured by value, since the loop's variable is gone by the time a click
        // arrives.
        connect(button, &ImageButton::clicked, this, [this, name] {
            if (name == QLatin1String("imgEbookOpen"))
                imgEbookOpen_Click();
            else if (name == QLatin1String("imgEbookKill"))
                imgEbookKill_Click();
            else if (name == QLatin1String("imgEbookPlay"))
                imgEbookPlay_Click();
            else if (name == QLatin1String("imgMultimediaOpen"))
                imgMultimediaOpen_Click();
            else if (name == QLatin1String("imgMultimediaKill"))
                imgMultimediaKill_Click();
            else if (name == QLatin1String("imgMultimediaStart"))
                imgMultimediaStart_Click();
            else
                imgMultimediaStop_Click();
        });
    }
    placeTwips(button("imgEbookPlay"), 4200, 15, 285, 285);
    placeTwips(button("imgMultimediaStart"), 8820, 15, 285, 285);
    placeTwips(button("imgMultimediaStop"), 8800, 75, 330, 330);

    button("imgMultimediaStop")->raise();

    // The short field follows the combo box, so it shows just the file name of the selected path,
    // whether the user or a rebuilt list changed the selection.
    connect(m_window.cboEbook, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { m_window.txtKurzEbook->setText(kit::DateinameAusPfad(t)); });
    connect(m_window.cboMultimedia, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { m_window.txtKurzMultimedia->setText(kit::DateinameAusPfad(t)); });
    // A menu entry the window does not have is passed over, and its handler then stays
    // unconnected.
    auto on = [this](const char* name, void (EbookMedia::*handler)()) {
        if (QAction* a = m_window.menuAction(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    on("mnuAssoProg", &EbookMedia::mnuAssoProg_Click);
    on("mnuMultimediaDatenbankPfad", &EbookMedia::mnuMultimediaDatenbankPfad_Click);
    on("mnuWinMediaPlayer", &EbookMedia::mnuWinMediaPlayer_Click);
}

// Player, audio output and video widget are made together, so a non-null m_player means the other
// two exist as well. Code that touches m_video has to call this first.
QMediaPlayer* EbookMedia::player() {
    // Made on first use: a window that plays nothing opens no sound device, and the media
    // framework (its plugin registry, a third of a new user's start) is not loaded at start.
    if (!m_player) {
        m_video = new QVideoWidget(m_window.fraMultimedia);
        m_video->setObjectName("MediaPlayer1");
        placeTwips(m_video, 0, 75, 9150, 6060);
        // A new child widget lies above its older siblings. The stop button spans 8800 to 9130
        // across, inside the video's width of 9150, so without this the video would cover it.
        button("imgMultimediaStop")->raise();
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        platform::audioEndsWith(m_audio);
        m_audio->setVolume(1.0);
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_video);
    }
    return m_player;
}

void EbookMedia::closePlayer() {
    // Tests the member instead of calling player(), so that closing does not create a player just
    // to stop it. The empty source makes the player let go of the file.
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
}

// Searches the window's whole tree of children by object name; the result is null when no label
// has that name.
QLabel* EbookMedia::button(const char* name) const {
    return m_window.findChild<QLabel*>(QString::fromLatin1(name));
}

// An empty result means that entries are taken by their own paths. The eBook side follows the
// check mark of mnuBildDatenbankpfad, the media side that of its own menu entry. The catalogue
// folder is joined without a separator, so it has to end in one.
QString EbookMedia::lookupFolder(Kind kind) const {
    const bool lookup = kind == Kind::Ebook ? m_window.mnuBildDatenbankpfad->isChecked()
                                            : m_window.mnuMultimediaDatenbankPfad->isChecked();
    if (!lookup)
        return {};
    return m_window.state().DatenbankOrdner +
           (kind == Kind::Ebook ? QStringLiteral("eBook/") : QStringLiteral("Multimedia/"));
}

void EbookMedia::eBookListe() {
    m_window.cboEbook->clear();
    m_window.Bez[19]->setText(QStringLiteral("eBook 0"));
    // Cleared by hand as well, because clearing a combo box that is already empty reports no text
    // change.
    m_window.txtKurzEbook->setText(QString());
    const QStringList files = existingFiles(m_window.txtEbook->text(), lookupFolder(Kind::Ebook));
    m_window.cboEbook->addItems(files);
    // The eBook box shows the last file of the list.
    m_window.cboEbook->setCurrentIndex(int(files.size()) - 1);
    m_window.Bez[19]->setText(QStringLiteral("eBook ") + QString::number(files.size()));
}

void EbookMedia::MultimediaPfadListe() {
    m_window.cboMultimedia->clear();
    m_window.txtKurzMultimedia->setText(QString());
    m_window.Bez[20]->setText(QStringLiteral("Hörbuch und Multimedia 0"));
    const QStringList files = existingFiles(m_window.txtMultimediaPfad->text(), lookupFolder(Kind::Media));
    m_window.cboMultimedia->addItems(files);
    // The media box shows the first.
    m_window.cboMultimedia->setCurrentIndex(files.isEmpty() ? -1 : 0);
    m_window.Bez[20]->setText(QStringLiteral("Hörbuch und Multimedia ") + QString::number(files.size()));
}

// Lets the user pick a file, copies it into the storage folder for its kind, appends the copy's
// path to the record's list and rebuilds the combo box. Cancelling or a failed copy returns before
// the record is touched.
void EbookMedia::add(Kind kind) {
    const bool ebook = kind == Kind::Ebook;
    const QString sub = ebook ? QStringLiteral("eBook/") : QStringLiteral("Multimedia/");
    // A reference to the member for this kind, so the assignments below are remembered and the
    // next file dialog starts from the last target.
    QString& lastPath = ebook ? EbookDateiPfad : MultimediaDateiPfad;
    const QString procedure = ebook ? QStringLiteral("Buchbox_imgEbookOpen_Click")
                                    : QStringLiteral("Buchbox_imgMultimediaOpen_Click");
    const QString storage = m_window.state().SpeicherPfad + sub;
    if (lastPath.isEmpty())
        lastPath = storage;
    const QString source =
        platform::openFileName(&m_window, QString(), lastPath,
                               ebook ? QStringLiteral("Adobe (*.pdf)|*.pdf|alle Dateien (*.*)|*.*")
                                     : QStringLiteral("alle Dateien (*.*)|*.*"))
            .trimmed();
    if (source.isEmpty())
        return; // cancelled
    const QString target = storage + kit::DateinameAusPfad(source);
    lastPath = target;
    // A file of that name already there is kept, never overwritten.
    if (!QFileInfo::exists(target)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool copied = QFile::copy(source, target);
        QCoreApplication::processEvents();
        QApplication::restoreOverrideCursor();
        if (!copied) {
            kit::MsgVemo(&m_window, QStringLiteral("75 Fehler beim Zugriff auf Pfad/Datei: ") + target, 4, 0,
                         procedure, 0, kit::errorBackColor(), kText);
            return;
        }
    }
    QLineEdit* holder = ebook ? m_window.txtEbook : m_window.txtMultimediaPfad;
    // A degree sign closes an entry, so a new one needs no separator in front: "A°" with B added
    // becomes "A°B°".
    m_window.binding().setHolder(ebook ? QStringLiteral("eBook") : QStringLiteral("Multimedia"),
                                 holder->text() + target + QChar(0x00B0));
    // Reads the text field again, so it has to come after the binding has received the new list.
    ebook ? eBookListe() : MultimediaPfadListe();
}

// "Ja" and "Nein" both take the entry out of the record's list; "Ja" first tries to move the file
// to the trash.
void EbookMedia::remove(Kind kind) {
    const bool ebook = kind == Kind::Ebook;
    // This is the path as resolved for the combo box, which is why withoutEntry needs the lookup
    // folder to match it to the stored entry.
    const QString current = (ebook ? m_window.cboEbook : m_window.cboMultimedia)->currentText();
    const QString what = ebook ? QStringLiteral("eBook") : QStringLiteral("Multimedia-File");
    const QString answer =
        kit::MsgVemo(&m_window,
                     current + QStringLiteral("\r\n\r\n   Ja = ") + what +
                         QStringLiteral(" löschen\r\nNein = ") + what + QStringLiteral(" entfernen"),
                     32, 2, QStringLiteral("Löschabfrage"), 1, kit::defaultBackColor(), kText);
    // Only "Ja" deletes and only "Nein" removes; a closed box changes nothing.
    if (answer != QLatin1String("Ja") && answer != QLatin1String("Nein"))
        return;
    if (answer == QLatin1String("Ja") && !current.isEmpty()) {
        platform::moveToTrash(current);
        QCoreApplication::processEvents();
        // Success is judged by the file being gone, not by a result of the call, so a file that
        // was missing beforehand counts as deleted.
        if (!QFileInfo::exists(current)) {
            platform::playSound(QStringLiteral("Matsch.wav"));
        } else {
            kit::MsgVemo(
                &m_window,
                (ebook ? QStringLiteral("Das eBook konnte nicht in den Papierkorb verschoben werden!")
                       : QStringLiteral(
                             "Die Multimedia-File konnte nicht in den Papierkorb verschoben werden!")) +
                    QStringLiteral("\r\n\r\nBitte löschen Sie manuell...\r\n") + current,
                3, 0, QStringLiteral("Fehler beim Löschen"), 1, kit::warningBackColor(), kText);
        }
    }
    QLineEdit* holder = ebook ? m_window.txtEbook : m_window.txtMultimediaPfad;
    // A blank list has nothing to take out, so the record is not written and gains no change.
    if (holder->text().trimmed().isEmpty())
        return;
    m_window.binding().setHolder(ebook ? QStringLiteral("eBook") : QStringLiteral("Multimedia"),
                                 withoutEntry(holder->text(), current, lookupFolder(kind)));
    ebook ? eBookListe() : MultimediaPfadListe();
}

void EbookMedia::imgEbookOpen_Click() {
    add(Kind::Ebook);
}

void EbookMedia::imgMultimediaOpen_Click() {
    add(Kind::Media);
}

void EbookMedia::imgEbookKill_Click() {
    remove(Kind::Ebook);
}

void EbookMedia::imgMultimediaKill_Click() {
    remove(Kind::Media);
}

void EbookMedia::openWithProgram(const QString& file, const QString& title) {
    // The program and the file go as an argument list; a file that is itself a program is not run.
    const QString program = platform::associatedProgram(file);
    QCoreApplication::processEvents();
    // The start is tried only when a program was found; finding none and failing to start it end
    // in the same message.
    if (program.isEmpty() || !platform::startProgram(program, {file})) {
        kit::MsgVemo(&m_window,
                     QStringLiteral("Keine assoziierte Anwendung zu diesem Dateityp ermittelt.\r\n\r\n") +
                         kit::DateinameAusPfad(file),
                     3, 0, title, 1, kit::warningBackColor(), kText);
    }
}

void EbookMedia::imgEbookPlay_Click() {
    openWithProgram(m_window.cboEbook->currentText(), QStringLiteral("Buchbox_imgEbookPlay_Click"));
}

// The combo box already holds resolved paths. With lookup on, resolving again changes nothing: a
// path ending in "Multimedia/a.mp3" keeps its file name and gets the same folder back.
QString EbookMedia::mediaFile() const {
    const QString listed = m_window.cboMultimedia->currentText();
    const QString folder = lookupFolder(Kind::Media);
    return folder.isEmpty() ? listed : folder + kit::DateinameAusPfad(listed);
}

void EbookMedia::mnuAssoProg_Click() {
    openWithProgram(mediaFile(), QStringLiteral("Ausgabebox_mnuAssoProg_Click"));
}

// The text fields with the three rich text boxes and the player frame exclude each other;
// switching them in one place keeps both from showing at once.
void EbookMedia::showTextView(bool text) {
    m_window.fraTextfelder->setVisible(text);
    m_window.RichText->setVisible(text);
    m_window.rtfBarcode->setVisible(text);
    m_window.rtfQRcode->setVisible(text);
    m_window.fraMultimedia->setVisible(!text);
}

// With mnuWinMediaPlayer checked, files play inside the window except ".mov", which goes to the
// kit; unchecked, everything goes to the kit. "Film.MOV" is lowered to ".mov" and takes the kit's
// route, while "Film.mp4" is played in the window.
void EbookMedia::imgMultimediaStart_Click() {
    const QString f = mediaFile();
    if (m_window.mnuWinMediaPlayer->isChecked()) {
        // An earlier click may have started playback by either route, so both are stopped before
        // the new file begins.
        closePlayer();
        kit::MultimediaStoppen(kAlias);
        showTextView(false);
        if (!f.right(4).toLower().endsWith(QLatin1String(".mov"))) {
            player()->setSource(QUrl::fromLocalFile(f));
            // m_video is valid here because the call to player() just above has created it if need
            // be.
            m_video->show();
            player()->play();
            return;
        }
        closePlayer();
        kit::MultimediaStoppen(kAlias);
        // The kit's playback does not use the player frame, so the text view switched off above
        // comes back.
        showTextView(true);
        kit::MultimediaAbspielen(f, kAlias);
        return;
    }
    kit::MultimediaStoppen(kAlias);
    kit::MultimediaAbspielen(f, kAlias);
}

void EbookMedia::imgMultimediaStop_Click() {
    showTextView(true);
    if (m_window.mnuWinMediaPlayer->isChecked())
        closePlayer();
    // Needed with the check mark set too, since a ".mov" file plays under the alias even then.
    kit::MultimediaStoppen(kAlias);
}

void EbookMedia::mnuMultimediaDatenbankPfad_Click() {
    // The check mark has changed with the click. The open catalogue's folder stays the lookup
    // folder, also when it was opened from the command line.
    m_window.settings().write(QStringLiteral("MultimediaLadePfad"),
                              m_window.mnuMultimediaDatenbankPfad->isChecked() ? QStringLiteral("True")
                                                                               : QStringLiteral("False"));
    // The check mark decides how entries resolve, so the same path list can now yield other files
    // and another count.
    MultimediaPfadListe();
}

void EbookMedia::mnuWinMediaPlayer_Click() {
    // Stored as "On" or "Off", not as the "True" or "False" of the lookup setting. Playback
    // already running is left alone; the next start reads the check mark.
    m_window.settings().write(QStringLiteral("WinMediaPlayer"), m_window.mnuWinMediaPlayer->isChecked()
                                                                    ? QStringLiteral("On")
                                                                    : QStringLiteral("Off"));
}

} // namespace catalogue
