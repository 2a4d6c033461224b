// A stand-in main window that shows one generated book, for windows that read the current book.
#pragma once

#include "viewer/BookSnapshot.h"
#include "viewer/CatalogueWindow.h"
#include "viewer/FieldBinding.h"

#include <QPainter>
#include <QWidget>

class BookWindow : public viewer::CatalogueWindow {
public:
    BookWindow() {
        const auto& panes = viewer::buchPaneSpalten();
        for (size_t k = 0; k < panes.size(); ++k)
            book.panes[k].column = QString::fromLatin1(panes[k].column);
        book.picPrintSize = QSize(121, 167); // 1821 x 2500 twips
    }
    QWidget* widget() override { return &m_widget; }
    viewer::BookSnapshot currentBook() const override { return book; }
    void suchenNach(const QString&) override {}
    void TabelleAnordnen() override {}
    void mnuSpalteAutosize() override {}
    void showTips(QWidget*) override {}

    void setPane(const QString& column, const QString& plain, const QString& rtf = {}) {
        for (auto& p : book.panes)
            if (p.column == column) {
                p.plain = plain;
                p.rtf = rtf.isEmpty() ? plain : rtf;
            }
    }
    // A cover in one colour with a black frame, as the main window would show it.
    void setCover(const QColor& colour) {
        QPixmap pm(120, 165);
        pm.fill(colour);
        QPainter p(&pm);
        p.setPen(QPen(Qt::black, 4));
        p.drawRect(pm.rect().adjusted(2, 2, -2, -2));
        book.imgBildpfad = pm;
    }

    viewer::BookSnapshot book;

private:
    QWidget m_widget;
};
