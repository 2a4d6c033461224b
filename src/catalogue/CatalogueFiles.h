#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace catalogue {

class Buchbox;

// The file commands of the main window: open, the ten recent catalogues, new and save as.
// A catalogue that cannot be opened is reported and the open one stays as it was.
class CatalogueFiles : public QObject {
    Q_OBJECT
public:
    explicit CatalogueFiles(Buchbox& window);

    QAction* mnuNeueDatenbank = nullptr;
    QAction* mnuSpeichernUnter = nullptr;

    void OrdnerMenuPfad(const QString& path);
    void mnuOeffnen_Click();
    void mnuOrdner_Click(int index);
    void mnuNeueDatenbank_Click();
    void mnuSpeichernUnter_Click();

    // The recent list as the menu shows it, entry 0 the newest.
    QStringList recentList() const;

private:
    // Checks, converts when asked and binds; on any failure says why and binds the old file again.
    bool openCatalogue(const QString& path, const QString& title);
    bool refuseExisting(const QString& target);
    void showFile(const QString& path);

    Buchbox& m_window;
    bool m_pfadVomMenue = false;
    QString m_menuDatenbankPfad;
};

} // namespace catalogue
