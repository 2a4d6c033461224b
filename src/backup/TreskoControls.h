#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStringList>

namespace backup {

// Editable box with a list the box keeps sorted; Enter and Delete are reported to the window,
// which decides what they do to the list.
class SortedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SortedComboBox(QWidget* parent = nullptr);

    void addSorted(const QString& text);
    void removeEntry(int index);
    QStringList entries() const;
    // The entry the user picked from the list, -1 once the text has been edited.
    int pickedIndex() const { return m_picked; }

signals:
    void enterPressed();
    void deletePressed();
    void entryPicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_picked = -1;
};

// Path box that offers the paths typed into it before; the history lives in a file of its own.
class HistoryBox : public QComboBox {
    Q_OBJECT
public:
    explicit HistoryBox(QWidget* parent = nullptr);

    void setHistoryFile(const QString& path);
    QString historyFile() const { return m_file; }
    QStringList history() const;
    // Why the history file was not read (German), empty when it was read or does not exist yet. A
    // file that was not read is never written either: a save would drop what it holds.
    QString readError() const { return m_readError; }
    // Marks the file as not read, for a reason found before the box looked at it.
    void refuse(const QString& reason);

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void remember(const QString& path);
    void loadHistory();
    void saveHistory() const;

    QString m_file;
    QString m_readError;
};

// Reports the release of the mouse button after the box has changed its state; the keyboard
// ticks the box without it.
class ReleaseCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

signals:
    void mouseReleased();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void pressed();
    void released();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace backup
