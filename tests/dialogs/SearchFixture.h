// A small catalogue file for the search dialogs, and running a statement they hand back on it.
#pragma once

#include "data/Database.h"
#include "data/Recordset.h"
#include "data/Schema.h"

#include <QPixmap>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "viewer/CatalogueWindow.h"

class SearchCatalogue {
public:
    explicit SearchCatalogue(const QString& path) {
        data::createEmptyDatabase(path, data::Kind::Catalogue);
        m_db.open(path);
    }
    void add(const QString& autor, const QString& titel, const QVariantMap& more = {}) {
        QVariantMap values = more;
        values.insert("Autor", autor);
        values.insert("Titel", titel);
        m_db.insertRow("Buch", values);
    }
    // Titles of the books the statement returns, in its order; "<error>" when it does not run.
    QStringList titles(const QString& sql) {
        data::Recordset rs(m_db);
        if (!rs.open(sql))
            return {"<error> " + rs.lastError().text()};
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.text(r, rs.fieldIndex("Titel"));
        return out;
    }
    data::Database& db() { return m_db; }

private:
    data::Database m_db;
};

// The main window as far as the search dialogs read it: the current book.
class ShownBook : public viewer::CatalogueWindow {
public:
    QString autor;
    QWidget* widget() override { return nullptr; }
    viewer::BookSnapshot currentBook() const override {
        viewer::BookSnapshot book;
        book.Text[0] = autor;
        return book;
    }
    void suchenNach(const QString&) override {}
    void TabelleAnordnen() override {}
    void mnuSpalteAutosize() override {}
    void showTips(QWidget*) override {}
};
