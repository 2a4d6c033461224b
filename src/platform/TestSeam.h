#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Lets tests (and child processes started by tests) answer modal boxes and dialogs.
// Answers are taken first in, first out; in a test build the queue is filled once from FOLIVO_ANSWERS
// ('\n'-separated), which a shipped program never reads.
void enqueueAnswer(const QString& answer);
// A box or dialog calls this before it shows itself and, given an answer, returns it unshown.
// Once FOLIVO_ANSWERS is set and its answers are used up, every further call answers ""
// (closed), so a child process started by a test never waits for a person.
std::optional<QString> takeAnswer();
// True when answers are queued or FOLIVO_ANSWERS is set.
bool active();

// A box no answer was queued for: in a test run (FOLIVO_TEST set) it would wait for a person, so it
// ends the run at once with its text, unless the test shows real boxes on purpose.
void unansweredBox(const QString& kind, const QString& title, const QString& text);
void allowRealBoxes(bool allow);

// Every box or dialog that asked, answered or not: {kind, title, text}.
void recordShown(const QString& kind, const QString& title, const QString& text);
QList<QStringList> shownLog();
void clearShownLog();
// Drops queued answers (tests only).
void clearAnswers();

} // namespace platform
