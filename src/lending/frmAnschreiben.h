#pragma once

#include "dialogs/frmFormular.h"

#include <QPixmap>

namespace lending {

class frmAusleihung;

// The reminder-letter editor: the template editor with the lending placeholders, filled from the
// loan the lending window shows and the book the main window shows, printed with the lending
// window's cover.
class frmAnschreiben : public dialogs::frmFormular {
    Q_OBJECT
public:
    frmAnschreiben(viewer::ViewerState& state, frmAusleihung& owner);

    // The 22 names the picker offers, in the order it receives them.
    static const QStringList& listenPlatzhalter();

protected:
    QList<richtext::Placeholder> fillValues(QString* error) override;
    bool prepareCover(const QString& errorTitle) override;
    bool coverBeforeText() const override { return false; }
    void paintCover(QPainter& painter, double dotsPerTwip) override;
    bool& changedFlag() override;

private:
    frmAusleihung& m_owner;
    QPixmap m_cover;
};

} // namespace lending
