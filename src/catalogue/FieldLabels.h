#pragma once

#include <QObject>

namespace catalogue {

class Buchbox;

// The captions of the record view's labels: from "Bez.ini" of the database folder, and renamed
// by a click for the rest of the run.
class FieldLabels : public QObject {
    Q_OBJECT
public:
    explicit FieldLabels(Buchbox& window);

    void BezLaden();
    void BezSpeichern() {} // nothing is kept in this edition
    void Bez_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Buchbox& m_window;
};

} // namespace catalogue
