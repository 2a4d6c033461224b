#include "backup/TreskoControls.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace backup {

static int sortedPosition(const QComboBox* box, const QString& text) {
    int pos = box->count();
    for (int i = 0; i < box->count(); ++i) {
        if (QString::compare(text, box->itemText(i), Qt::CaseInsensitive) < 0) {
            pos = i;
            break;
        }
    }
    return pos;
}

SortedComboBox::SortedComboBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A completer would replace the typed text with a list entry.
    setCompleter(nullptr);
    // Keys come to the box, which hands them to its line edit without the event filters, or
    // straight to the line edit: both roads are watched.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_picked = index;
        emit entryPicked(index);
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_picked = -1; });
}

void SortedComboBox::addSorted(const QString& text) {
    const QString shown = currentText();
    const int pos = sortedPosition(this, text);
    insertItem(pos, text);
    if (m_picked >= pos)
        ++m_picked;
    // Inserting must not replace what the user sees in the box.
    setEditText(shown);
}

void SortedComboBox::removeEntry(int index) {
    if (index < 0 || index >= count())
        return;
    const QString shown = currentText();
    removeItem(index);
    if (m_picked == index)
        m_picked = -1;
    else if (m_picked > index)
        --m_picked;
    setEditText(shown);
}

QStringList SortedComboBox::entries() const {
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list.append(itemText(i));
    return list;
}

bool SortedComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit enterPressed();
            return true;
        }
        if (key == Qt::Key_Delete)
            emit deletePressed();
    }
    return QComboBox::eventFilter(watched, event);
}

void SortedComboBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    if (event->key() == Qt::Key_Delete)
        emit deletePressed();
    QComboBox::keyPressEvent(event);
}

HistoryBox::HistoryBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

void HistoryBox::setHistoryFile(const QString& path) {
    m_file = path;
    loadHistory();
}

void HistoryBox::refuse(const QString& reason) {
    m_readError = reason;
}

QStringList HistoryBox::history() const {
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list.append(itemText(i));
    return list;
}

void HistoryBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The list popup takes the focus for a moment; that is no leaving of the box.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    remember(currentText().trimmed());
    emit focusLost();
}

void HistoryBox::remember(const QString& path) {
    if (path.isEmpty() || findText(path, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    const QString shown = currentText();
    insertItem(sortedPosition(this, path), path);
    setEditText(shown);
    saveHistory();
}

void HistoryBox::loadHistory() {
    const QString shown = currentText();
    clear();
    m_readError.clear();
    if (m_file.isEmpty())
        return;
    // Files of the earlier version are Windows-1252; ours are UTF-8 when a path needs it.
    const platform::TextFileContent content = platform::readTextFile(m_file);
    if (!content.ok)
        m_readError = content.error;
    for (const QString& line : content.lines) {
        const QString path = line.trimmed();
        if (!path.isEmpty() && findText(path, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            insertItem(sortedPosition(this, path), path);
    }
    setEditText(shown);
}

void HistoryBox::saveHistory() const {
    if (m_file.isEmpty() || !m_readError.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // A path that Windows-1252 cannot hold is kept in UTF-8 rather than coming back as '?'.
    platform::writeTextFile(m_file, history());
}

void ReleaseCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    QCheckBox::mouseReleaseEvent(event);
    emit mouseReleased();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    emit pressed();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    emit released();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace backup
