// The seam as a shipped program has it: built without the test switch, it takes no answers from its
// environment, so whoever sets the variable answers nothing.
#include "platform/TestSeam.h"

#include <QTest>

using namespace platform;

class TstShippedSeam : public QObject {
    Q_OBJECT
private slots:
    void environmentIsIgnored() {
        qputenv("FOLIVO_ANSWERS", "Ja\nJa");
        QVERIFY(!active());
        QCOMPARE(takeAnswer(), std::nullopt); // the box is shown to the person
        QCOMPARE(takeAnswer(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstShippedSeam)
#include "tst_shippedseam.moc"
