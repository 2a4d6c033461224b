// A second program that opens a catalogue and saves one book in it, as the viewer does when the
// user types: prints "gespeichert" once the book is written, or the error it got.
#include "data/Database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: database_writer <database> <title>\n");
        return 2;
    }
    data::Database db;
    if (!db.open(args.at(1)) ||
        db.insertRow(QStringLiteral("Buch"), {{QStringLiteral("Titel"), args.at(2)}}) <= 0) {
        std::printf("%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    std::printf("gespeichert\n");
    return 0;
}
