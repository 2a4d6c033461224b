#pragma once

#include <QObject>
#include <QString>

class QLabel;

namespace catalogue {

class Buchbox;

// The search term of an author or title lookup: blanks become "+", lower-case umlauts and "ß"
// are written out, and every piece is percent-encoded so it cannot change the query.
QString lookupTerm(const QString& field, bool transliterate);
// What the user confirmed as a web address: http and https as typed, a bare host with "http://"
// before it; any other scheme is refused (empty).
QString webAddress(const QString& typed);

// The commands that hand the record to the web and open documents: link labels, the marked-text
// command, the two writing and translation pages, the maker's pages, the read-me and the
// hidden "Internet" menu.
class WebCommands : public QObject {
    Q_OBJECT
public:
    explicit WebCommands(Buchbox& window);

    // Scheme and host of each outside site, from the settings.
    QString host(const char* key) const;

    void BezWeb_Click(int index);
    void mnuWebLink_Click();
    void mnuDeeplWrite_Click();
    void mnuTranslation_Click();
    void mnuFAQ_Click();
    void mnuNutzungslizenz_Click();
    void mnuWebsiteAufrufen_Click();
    void mnuUpdateSuchen_Click();
    void mnuReadme_Click();
    void mnuHtmlSeitenAnzeigen_Click();
    void mnuWebsiteAnzeigen_Click();

    // The marked text of the record view; with fallback, the whole text when nothing is marked.
    QString markedText(bool wholeTextFallback) const;

    QLabel* internetLinksLabel() const { return m_internetLinks; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deepL(const QString& page);
    void openWeb(const QString& address);
    void openLocalDocument(const QString& path, const QString& title);
    void refuse(const QString& text, const QString& title);

    Buchbox& m_window;
    QLabel* m_internetLinks = nullptr;
};

} // namespace catalogue
