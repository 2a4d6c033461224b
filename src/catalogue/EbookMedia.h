#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QVideoWidget;

namespace catalogue {

class Buchbox;

// The files a record's path list names that exist, each looked up by its own path or, with
// lookupFolder given, by file name in that folder.
QStringList existingFiles(const QString& pfadliste, const QString& lookupFolder);
// The path list without every entry that names `listed` (directly or through the lookup folder).
QString withoutEntry(const QString& pfadliste, const QString& listed, const QString& lookupFolder);

// The eBooks and media files of the current record: their lists, adding, removing, opening and
// playing them.
class EbookMedia : public QObject {
    Q_OBJECT
public:
    explicit EbookMedia(Buchbox& window);

    void eBookListe();
    void MultimediaPfadListe();

    void imgEbookOpen_Click();
    void imgEbookKill_Click();
    void imgEbookPlay_Click();
    void imgMultimediaOpen_Click();
    void imgMultimediaKill_Click();
    void imgMultimediaStart_Click();
    void imgMultimediaStop_Click();
    void mnuAssoProg_Click();
    void mnuMultimediaDatenbankPfad_Click();
    void mnuWinMediaPlayer_Click();

    // The player of the window's player view; null until something was played in it.
    QMediaPlayer* MediaPlayer1() const { return m_player; }
    QLabel* button(const char* name) const;

private:
    enum class Kind { Ebook, Media };
    QString lookupFolder(Kind kind) const;
    QString mediaFile() const;
    void add(Kind kind);
    void remove(Kind kind);
    void openWithProgram(const QString& file, const QString& title);
    void showTextView(bool text);
    QMediaPlayer* player();
    void closePlayer();

    Buchbox& m_window;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoWidget* m_video = nullptr;
    QString EbookDateiPfad;
    QString MultimediaDateiPfad;
};

} // namespace catalogue
