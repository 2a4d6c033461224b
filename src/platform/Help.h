#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// Shows the topic of the compiled help file in a help window, read with its pictures within a few
// seconds and a few megabytes in all (HelpRequest.h); a missing, broken or oversized file is
// reported in German and gives false.
bool showHelp(QWidget* parent, const QString& chmPath, const QString& topic);
// The topic's bytes; empty with *error set when the file or topic cannot be read.
QByteArray readChmTopic(const QString& chmPath, const QString& topic, QString* error);

// When on, showHelp only records "<chmPath>|<topic>".
void setHelpRecorderForTests(bool on);
QStringList helpCalls();

} // namespace platform
