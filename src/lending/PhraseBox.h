#pragma once

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;

namespace lending {

// Reads and writes a list of earlier entries: one entry a line, UTF-8 (a file in Windows-1252
// is read too). The file holds customers' data, so it is the owner's alone and replaced whole or
// not at all. False (with *error in German) when the file exists and could not be read wholly,
// or could not be written.
QStringList readPhrases(const QString& path, bool* wholly = nullptr, QString* error = nullptr);
bool writePhrases(const QString& path, const QStringList& phrases, QString* error = nullptr);

// An entry field that remembers what was typed in it: the button at its right end (or the Down
// key) offers the earlier entries, and a new entry is added to the list file when the field is
// left. No file name: no list.
class PhraseBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PhraseBox(QWidget* parent = nullptr);

    void setPhraseFile(const QString& path);
    QString phraseFile() const { return m_file; }
    QStringList phrases() const;
    // Why the list file was not read (German, naming the file); empty when it was or is missing.
    // Such a file is never written over.
    QString readError() const;

    // Takes the entry into the list and its file (nothing when it is there already or blank).
    void rememberEntry(const QString& entry);
    void showPhrases();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void load();

    QString m_file;
    bool m_loaded = false;
    bool m_readable = true;
    QString m_readError;
    QStringListModel* m_model;
    QCompleter* m_completer;
    QAction* m_button;
};

} // namespace lending
