#pragma once

#include "catalogue/Buchbox.h"
#include "viewer/ViewerState.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// A temporary home for one test: storage, program and settings folders, and catalogues in it.
class CatalogueFixture {
public:
    CatalogueFixture();
    ~CatalogueFixture();

    QString root() const { return m_dir.path() + '/'; }
    QString storage() const { return root() + "speicher/"; }
    QString settingsFolder() const { return root() + "settings/"; }

    // A catalogue holding the given rows (column -> value); full schema unless old.
    QString makeCatalogue(const QString& path, const QList<QVariantMap>& rows, bool old = false) const;
    QString writePicture(const QString& path, const QColor& colour, QSize size = QSize(60, 80)) const;
    static QByteArray pictureBytes(const QColor& colour, QSize size = QSize(60, 80));

    QString setting(const QString& key, const QString& def = {}) const;
    void setSetting(const QString& key, const QString& value) const;

private:
    QTemporaryDir m_dir;
};

// The main window as a start with this database leaves it: loaded and shown.
struct ShownViewer {
    explicit ShownViewer(const QString& database) {
        state.StartDatei = database;
        window = std::make_unique<catalogue::Buchbox>(state);
        window->FormLoad();
        window->show();
    }
    viewer::ViewerState state;
    std::unique_ptr<catalogue::Buchbox> window;
};
