#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QLabel;

namespace catalogue {

class Buchbox;

// The name a strip cover of a row carries before its extension.
QString stripCoverName(const QString& autor, const QString& titel);
// The strip's covers: each file (in the order given) once for every row whose name it carries.
// rowNames counts the rows by stripCoverName.
QStringList stripCovers(const QStringList& files, const QHash<QString, int>& rowNames);
// Index of the last image of a page for an inner window height in twips, at most the 17th image.
int stripPageIndex(int innerHeightTwips);

// The mini-cover strip beside the table: its list, paging, clicks and switches.
class CoverStrip : public QObject {
    Q_OBJECT
public:
    explicit CoverStrip(Buchbox& window);

    void CoverListeLaden();
    void CoverAktualisieren();
    void CoverDown();
    void CoverUp();
    void coverClicked(int index);
    void coverDoubleClicked(int index);
    // The start's strip, once the list is loaded: the page of the current record's cover where the
    // strip follows the record, else the first page.
    void showAfterStart();
    // Full paths of the strip's files named after this author and title, while the strip is on:
    // the record lists them among its external covers, as the strip shows them.
    QStringList coversNamed(const QString& autor, const QString& titel);

    void mnuCoverAktualisierungEinAus_Click();
    void mnuMiniCoverVerwenden_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString folder() const;
    void rereadFolder();
    void showPage();
    int pageLast() const;
    int rowOfCover(const QString& name) const;

    Buchbox& m_window;
    QString m_folder;
    QStringList m_files; // the folder's files by name
    bool m_afterDoubleClick = false;
};

} // namespace catalogue
