#pragma once

#include <QObject>
#include <QString>

namespace catalogue {

class Buchbox;

// The window's load: which catalogue to open, binding it and the folders the commands expect.
class BuchStart : public QObject {
    Q_OBJECT
public:
    explicit BuchStart(Buchbox& window);

    void FormLoad();

    // The database path by the start-up rules (command line, BuchPfad, first-start file,
    // empty template); writes BuchPfad only when it had to fall back.
    QString chooseDatabasePath(QString* failure);

    // An earlier-format catalogue is converted on the user's yes; false leaves it unopened.
    bool convertIfOld(const QString& path);

    // Creates the picture, media, eBook and html folders where missing.
    // The error text of the first folder that could not be made, or empty.
    QString createFolders();

private:
    Buchbox& m_window;
};

// The command line as one path: every argument joined by a blank, every double quote removed.
QString startDateiAus(const QStringList& arguments);

} // namespace catalogue
