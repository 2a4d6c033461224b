// Build step: renders the quick-start guide of the lending window from its HTML source to PDF.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <source.html> <target.pdf>\n", argv[0]);
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly) || source.size() > 1024 * 1024) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString html = QString::fromUtf8(source.readAll());

    // Written beside the target first, so a failed run leaves no half guide in the program folder.
    const QString target = args[2];
    const QString part = target + QStringLiteral(".neu");
    {
        QPdfWriter writer(part);
        writer.setTitle(QStringLiteral("Schnellstart Ausleihe"));
        writer.setCreator(QStringLiteral("FolivoView"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        doc.setHtml(html);
        doc.print(&writer);
    }
    QFile::remove(target);
    if (QFileInfo(part).size() == 0 || !QFile::rename(part, target)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
