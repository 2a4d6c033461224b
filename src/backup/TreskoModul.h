#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform {
class SettingsStore;
}

namespace backup {

// Name of the folder the program lies in: the application name of every setting and the
// default archive name. A program in the root folder has no folder name and uses "Tresko".
QString ProgrammOrdnerNameAus(const QString& programmOrdner);

// Name of the single-instance lock: one running copy per settings file, which copies in folders
// of the same name share.
QString instanzName(const QString& programmOrdner);

// A target folder for a first start, where the root folder would be: the documents or home
// folder, else a folder "Sicherungen" in the home folder; never the source, inside it, or where
// the copy would land on the source, and only where the copy's folder is new or empty. With a
// trailing separator; empty when there is none.
QString zielVorschlag(const QString& quellOrdner, const QString& archivName);

// The system folder with exactly one trailing separator.
QString SystemPfad();

// The chosen folder with a trailing separator; nothing when the user cancelled. The root
// folder is a real choice here, so cancelling is not told by a bare separator.
std::optional<QString> OrdnerWaehlen(QWidget* parent, const QString& beschriftung, const QString& start = {});

// A list is stored as its highest index under the count key and one key per entry.
QStringList listeLesen(const platform::SettingsStore& store, const QString& anzahlKey, bool leereAuslassen);
bool listeSchreiben(platform::SettingsStore& store, const QString& anzahlKey, const QStringList& eintraege);

} // namespace backup
