/*
 * Builds a bar with a caption above four buttons that step a data control through its records. A
 * click asks the control to move; if the move succeeds and leaves a current record, the bar emits
 * moved with the control's position. The bar keeps no position of its own and reads the control
 * afresh when clicked. The control is held by reference, so it has to live as long as the bar can
 * be clicked.
 */
#include "catalogue/DataNavigator.h"
#include "kit/Gradient.h"

#include "data/DataControl.h"
#include "platform/VbRuntime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace catalogue {

DataNavigator::DataNavigator(data::DataControl& control, const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_control(control) {
    setObjectName("Data1");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::gradientBottomColor());
    setPalette(pal);
    // Narrow like the window's left column: the caption above its four buttons.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    static const char* const kSymbols[4] = {"|◀", "◀", "▶", "▶|"};
    static const char* const kTips[4] = {" erster Datensatz ", " vorheriger Datensatz ",
                                         " nächster Datensatz ", " letzter Datensatz "};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setText(QString::fromUtf8(kSymbols[i]));
        m_buttons[i]->setToolTip(QString::fromUtf8(kTips[i]));
        m_buttons[i]->setAutoRaise(true);
        // A click leaves the keyboard focus in the field the user was typing in.
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
    }
    // caption() returns the text as it was passed in, blanks included, while the label shows it
    // trimmed.
    m_captionText = caption;
    // The leading blanks centred the caption in the old bar; centring does that here without cutting it.
    m_caption = new QLabel(caption.trimmed(), this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    for (QToolButton* b : m_buttons)
        row->addWidget(b);
    column->addWidget(m_caption);
    column->addLayout(row);

    // Past either end the bar stays on the first or last record, as the data control's bar did.
    auto after = [this] {
        if (m_control.hasCurrentRecord())
            emit moved(m_control.absolutePosition());
    };
    connect(m_buttons[0], &QToolButton::clicked, this, [this, after] {
        if (m_control.isOpen() && m_control.moveFirst())
            after();
    });
    connect(m_buttons[1], &QToolButton::clicked, this, [this, after] {
        if (m_control.isOpen() && m_control.absolutePosition() > 0 && m_control.movePrevious())
            after();
    });
    connect(m_buttons[2], &QToolButton::clicked, this, [this, after] {
        // Positions count from zero: with 5 records a click at position 3 moves on to 4, and a
        // click at 4 does nothing.
        if (m_control.isOpen() && m_control.absolutePosition() < m_control.recordCount() - 1 &&
            m_control.moveNext())
            after();
    });
    connect(m_buttons[3], &QToolButton::clicked, this, [this, after] {
        if (m_control.isOpen() && m_control.moveLast())
            after();
    });
}

QString DataNavigator::caption() const {
    return m_captionText;
}

} // namespace catalogue
