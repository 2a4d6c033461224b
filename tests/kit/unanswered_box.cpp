// Shows one message box that nobody answers; started by tst_msgvemo.
#include "kit/MsgVemo.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kit::MsgVemo(nullptr, QStringLiteral("Niemand antwortet hier."), 0, 0, QStringLiteral("Hinweis"));
    return 0;
}
