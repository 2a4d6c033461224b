/*
 * Keeps a list of earlier entries in a text file and offers it in an entry field. setPhraseFile()
 * only notes the path; load() reads the file once, when the field gets the focus or the list is
 * first needed. The model then serves the completer and the popup, and rememberEntry() puts new
 * entries in front and rewrites the file. Writing goes through a side file that replaces the list
 * only when complete.
 */
#include "lending/PhraseBox.h"

#include "platform/DurableFile.h"
#include "platform/TextFile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QSet>
#include <QStringListModel>
#include <QStyle>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lending {

QStringList readPhrases(const QString& path, bool* wholly, QString* error) {
    const platform::TextFileContent file = platform::readTextFile(path);
    if (wholly)
        *wholly = file.ok;
    if (error)
        *error = file.ok ? QString() : file.error;
    QStringList out;
    QSet<QString> seen;
    // The first of several equal lines stays, so the file's order is kept.
    for (const QString& line : file.lines)
        if (!line.trimmed().isEmpty() && !seen.contains(line)) {
            seen.insert(line);
            out << line;
        }
    return out;
}

bool writePhrases(const QString& path, const QStringList& phrases, QString* error) {
    const QString part = path + QStringLiteral(".teil");
    const QByteArray name = QFile::encodeName(part);
    ::unlink(name.constData());
    // Mode 0600 takes effect only on a newly created file. Hence any leftover is unlinked first,
    // and O_EXCL fails if the name exists again.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        const QByteArray bytes = phrases.isEmpty() ? QByteArray() : (phrases.join(u'\n') + u'\n').toUtf8();
        qsizetype done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero bytes written counts as failure; otherwise the loop might never end.
            ok = n > 0;
            done += ok ? n : 0;
        }
        // The content must be on disk before the file takes the real name, or a crash could leave
        // a damaged list.
        ok = ok && ::fsync(fd) == 0;
        // close() stands first so that the descriptor is released even after a failed write.
        ok = (::close(fd) == 0) && ok;
    }
    ok = ok && platform::replaceFile(part, path);
    if (!ok) {
        ::unlink(name.constData());
        if (error)
            *error = QStringLiteral("Die Liste \"%1\" konnte nicht gespeichert werden.").arg(path);
        return false;
    }
    platform::syncFolderOf(path);
    return true;
}

PhraseBox::PhraseBox(QWidget* parent)
    : QLineEdit(parent)
    , m_model(new QStringListModel(this))
    , m_completer(new QCompleter(m_model, this)) {
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    // Entries are newest first, not alphabetical; declaring the model sorted would make the
    // completer miss matches.
    m_completer->setModelSorting(QCompleter::UnsortedModel);
    m_button = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral(" frühere Einträge "));
    m_button->setVisible(false);
    connect(m_button, &QAction::triggered, this, &PhraseBox::showPhrases);
    // Return fires this as well as leaving the field; the second call finds the entry already
    // listed.
    connect(this, &QLineEdit::editingFinished, this, [this] { rememberEntry(text()); });
}

void PhraseBox::setPhraseFile(const QString& path) {
    m_file = path;
    m_loaded = false;
    m_readable = true;
    m_readError.clear();
    m_model->setStringList({});
    setCompleter(path.isEmpty() ? nullptr : m_completer);
    m_button->setVisible(!path.isEmpty());
}

void PhraseBox::load() {
    if (m_loaded || m_file.isEmpty())
        return;
    // Set before reading, so a failed read is not repeated until setPhraseFile() is called again.
    m_loaded = true;
    m_model->setStringList(readPhrases(m_file, &m_readable, &m_readError));
}

QStringList PhraseBox::phrases() const {
    const_cast<PhraseBox*>(this)->load();
    return m_model->stringList();
}

QString PhraseBox::readError() const {
    const_cast<PhraseBox*>(this)->load();
    return m_readError;
}

void PhraseBox::rememberEntry(const QString& entry) {
    if (m_file.isEmpty() || entry.trimmed().isEmpty())
        return;
    load();
    QStringList list = m_model->stringList();
    // Compared exactly: "Meyer" and "meyer" are two entries.
    if (list.contains(entry))
        return;
    list.prepend(entry);
    // The model comes first, so the entry is offered even when the file is not written.
    m_model->setStringList(list);
    // A file that could not be read wholly is never written over: its entries would be lost.
    if (m_readable)
        writePhrases(m_file, list);
}

void PhraseBox::showPhrases() {
    load();
    if (m_model->rowCount() == 0)
        return;
    // An empty prefix matches every entry, whatever the field holds.
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

void PhraseBox::keyPressEvent(QKeyEvent* event) {
    // While the popup is open, Down is not taken here.
    if (event->key() == Qt::Key_Down && !m_file.isEmpty() &&
        !(m_completer->popup() && m_completer->popup()->isVisible())) {
        showPhrases();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PhraseBox::focusInEvent(QFocusEvent* event) {
    load();
    QLineEdit::focusInEvent(event);
}

} // namespace lending
