/*
 * Draws each command's picture with vector shapes on a transparent 32 × 32 pixmap, so no image
 * files are needed. commandPicture picks the drawing by its enum value and calls small helpers for
 * the shapes that recur: arrow heads, magnifiers, barrels and books. All of them share one
 * painter, and later shapes cover earlier ones, so the order of the calls is part of each picture.
 * arrowHead leaves the painter as it found it, while the other helpers leave their own pen and
 * brush behind, so a caller sets these anew before it draws on.
 */
#include "catalogue/CommandPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace catalogue {

namespace {

const QColor kInk(0x23, 0x35, 0x52);
const QColor kBlue(0x1f, 0x5f, 0xbf);
const QColor kGreen(0x2e, 0x8b, 0x3e);
const QColor kRed(0xb0, 0x2a, 0x2a);
const QColor kPaper(0xfb, 0xf8, 0xf0);
const QColor kGlass(0xcf, 0xe6, 0xf7);

// Draws the head with its tip at the origin and its body to the left, so angle 0 points right. Qt
// turns clockwise because y grows downwards: 90 points down, -90 up. With tip (30, 16) and angle 0
// the base runs from (23, 11.5) to (23, 20.5), so a shaft should end between x 23 and 30 to stay
// hidden under the head.
void arrowHead(QPainter& p, QPointF tip, qreal angleDeg, const QColor& c) {
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-7, -4.5);
    head.lineTo(-7, 4.5);
    head.closeSubpath();
    p.fillPath(head, c);
    p.restore();
}

void magnifier(QPainter& p, QPointF centre, qreal r) {
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(kGlass);
    p.drawEllipse(centre, r, r);
    // 0.7 is close to the cosine of 45 degrees, which puts the start of the handle on the rim, at
    // the lower right. For centre (13, 13) and radius 8.5 it runs from about 18.95 to 26.6 on both
    // axes, and the round cap adds 2.5 more, still inside the 32 pixels.
    const QPointF handleStart = centre + QPointF(r * 0.7, r * 0.7);
    p.setPen(QPen(QColor(0x7a, 0x4a, 0x1e), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart, handleStart + QPointF(r * 0.9, r * 0.9));
}

void barrel(QPainter& p, QRectF r, const QColor& c) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(c);
    // The height of the end ellipses; half of it lies above and half below the level where the
    // straight sides end.
    const qreal cap = r.height() / 5;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // arcTo takes whole degrees, counterclockwise from three o'clock, so this sweep runs from the
    // left side through the bottom to the right. Its start is where the left side ended, so no
    // extra line joins them.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    p.drawPath(body);
    // The lid comes after the body and covers its open upper edge.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
    p.setBrush(Qt::NoBrush);
    for (int k = 1; k < 3; ++k) {
        // Splits the side into three equal bands. For the Sql barrel (top 3, height 26) cap is 5.2
        // and the two rings sit at about y 12.5 and 19.5.
        const qreal y = r.top() + cap / 2 + (r.height() - cap) * k / 3;
        // drawArc counts in sixteenths of a degree, unlike arcTo above, hence the factor 16. Only
        // the front half of each ring is drawn.
        p.drawArc(QRectF(r.left(), y - cap / 2, r.width(), cap), 180 * 16, 180 * 16);
    }
}

void book(QPainter& p, QRectF r, const QColor& cover) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    // The paper is shifted right and down and the cover drawn over it, so the pages show as a
    // strip 3 wide at the right and 2 high at the bottom.
    p.drawRect(r.adjusted(3, 2, 0, 0));
    p.setBrush(cover);
    p.drawRect(r.adjusted(0, 0, -3, -2));
    p.setPen(QPen(kPaper, 1.5));
    p.drawLine(QPointF(r.left() + 4, r.top() + 2), QPointF(r.left() + 4, r.bottom() - 4));
    p.drawLine(QPointF(r.left() + 8, r.top() + r.height() / 3),
               QPointF(r.right() - 7, r.top() + r.height() / 3));
}

} // namespace

// There is no default branch: a value without a case would come back as an empty, fully
// transparent picture, so a new enumerator needs its own case here.
QPixmap commandPicture(CommandPicture kind) {
    QPixmap pix(32, 32);
    // A new QPixmap has undefined content, so it must be cleared before anything is drawn.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case CommandPicture::Refresh: {
        p.setPen(QPen(kGreen, 3.5, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const QRectF ring(6, 6, 20, 20);
        // The two arcs cover 100 to 250 and 280 to 430 degrees, which leaves a gap of 30 degrees
        // at the top and one at the bottom. Both heads point counterclockwise: down on the left,
        // up on the right.
        p.drawArc(ring, 100 * 16, 150 * 16);
        p.drawArc(ring, 280 * 16, 150 * 16);
        arrowHead(p, QPointF(7.5, 21), 100, kGreen);
        arrowHead(p, QPointF(24.5, 11), -80, kGreen);
        break;
    }
    case CommandPicture::Columns: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 6, 26, 20));
        // The header band starts 0.75 inside the frame, half the pen width, so it does not paint
        // over the outline.
        p.fillRect(QRectF(3.75, 6.75, 24.5, 4.5), QColor(0xde, 0xc9, 0xad));
        p.drawLine(QPointF(3, 11.5), QPointF(29, 11.5));
        p.drawLine(QPointF(3, 16.5), QPointF(29, 16.5));
        p.drawLine(QPointF(3, 21.5), QPointF(29, 21.5));
        p.drawLine(QPointF(12, 6), QPointF(12, 26));
        p.drawLine(QPointF(20, 6), QPointF(20, 26));
        // The column border being dragged wider.
        p.setPen(QPen(kBlue, 2));
        p.drawLine(QPointF(16, 2), QPointF(16, 30));
        arrowHead(p, QPointF(25, 3), 0, kBlue);
        // The shaft ends at x 20, inside the head, whose base is at x 18. It is still blue because
        // arrowHead restores the pen.
        p.drawLine(QPointF(16, 3), QPointF(20, 3));
        break;
    }
    case CommandPicture::Search:
        magnifier(p, QPointF(13, 13), 8.5);
        break;
    case CommandPicture::MultiSearch: {
        p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 3; ++k)
            p.drawLine(QPointF(3, 5 + 6 * k), QPointF(13, 5 + 6 * k));
        // Drawn after the three lines so that the glass covers their right ends.
        magnifier(p, QPointF(19, 15), 7);
        p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 27), QPointF(9, 27));
        p.drawLine(QPointF(6, 24), QPointF(6, 30));
        break;
    }
    case CommandPicture::WebLink: {
        p.setPen(QPen(kBlue, 1.8));
        p.setBrush(QColor(0xdc, 0xee, 0xfb));
        const QRectF globe(3, 3, 22, 22);
        p.drawEllipse(globe);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(9, 3, 10, 22));
        p.drawLine(QPointF(14, 3), QPointF(14, 25));
        p.drawLine(QPointF(3, 14), QPointF(25, 14));
        // The two arcs mirror each other about the line at y 14: the upper one sags to y 8, the
        // lower one rises to y 20.
        p.drawArc(QRectF(4, -2, 20, 10), 200 * 16, 140 * 16);
        p.drawArc(QRectF(4, 20, 20, 10), 20 * 16, 140 * 16);
        // A chain link in the corner.
        p.setPen(QPen(kInk, 2.5));
        p.drawRoundedRect(QRectF(17, 21, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(22, 25, 8, 5), 2.5, 2.5);
        break;
    }
    case CommandPicture::Help: {
        p.setPen(QPen(kBlue, 2));
        p.setBrush(QColor(0xdc, 0xee, 0xfb));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        QFont f;
        f.setBold(true);
        // A size in pixels keeps the glyph fitted to the 32 pixel picture; a size in points would
        // change with the screen resolution.
        f.setPixelSize(22);
        p.setFont(f);
        p.setPen(kBlue);
        p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case CommandPicture::Program:
        book(p, QRectF(5, 3, 22, 27), QColor(0x8b, 0x2f, 0x2f));
        break;
    case CommandPicture::Translate: {
        QFont f;
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(1, 2, 16, 16), 3, 3);
        p.setBrush(QColor(0xdc, 0xee, 0xfb));
        p.drawRoundedRect(QRectF(15, 14, 16, 16), 3, 3);
        p.drawText(QRectF(1, 2, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
        // Ä is given by its code point, so the result does not depend on the encoding of the
        // source text.
        p.drawText(QRectF(15, 14, 16, 16), Qt::AlignCenter, QString(QChar(0x00C4)));
        p.setPen(QPen(kGreen, 2));
        p.drawLine(QPointF(5, 22), QPointF(5, 27));
        p.drawLine(QPointF(5, 27), QPointF(9, 27));
        arrowHead(p, QPointF(13, 27), 0, kGreen);
        break;
    }
    case CommandPicture::Write: {
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(3, 28), QPointF(29, 28));
        p.save();
        // The pencil is drawn upright around the origin with its point at (0, 12), then turned 45
        // degrees clockwise. The point lands near (7.5, 23.5), at the lower left just above the
        // written line, and the eraser at the upper right.
        p.translate(16, 15);
        p.rotate(45);
        p.setBrush(QColor(0xf2, 0xc1, 0x3d));
        p.drawRect(QRectF(-3.5, -14, 7, 20));
        p.setBrush(QColor(0xe8, 0x9c, 0x9c));
        p.drawRect(QRectF(-3.5, -17, 7, 3));
        QPainterPath tip;
        tip.moveTo(-3.5, 6);
        tip.lineTo(3.5, 6);
        tip.lineTo(0, 12);
        tip.closeSubpath();
        p.setBrush(QColor(0xf0, 0xdc, 0xb4));
        p.drawPath(tip);
        p.restore();
        break;
    }
    case CommandPicture::Exit: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0x9a, 0x6b, 0x3c));
        p.drawRect(QRectF(4, 3, 14, 26));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(15, 16), 1.2, 1.2);
        p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(25, 16));
        arrowHead(p, QPointF(30, 16), 0, kRed);
        break;
    }
    case CommandPicture::Scan: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0xd8, 0xd8, 0xd8));
        p.drawRoundedRect(QRectF(2, 14, 28, 12), 2, 2);
        p.setBrush(QColor(0x9c, 0xc9, 0xef));
        p.drawRect(QRectF(4, 12, 24, 3));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 3, 16, 10));
        p.setPen(QPen(kGreen, 2));
        p.drawLine(QPointF(6, 20), QPointF(26, 20));
        break;
    }
    case CommandPicture::New: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 3, 18, 26));
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
        // A green plus centred on (22, 25), across the lower right corner of the sheet.
        p.drawLine(QPointF(22, 20), QPointF(22, 30));
        p.drawLine(QPointF(17, 25), QPointF(27, 25));
        break;
    }
    case CommandPicture::Save: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3, 3, 26, 26), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 3, 16, 10));
        p.setBrush(QColor(0xd8, 0xd8, 0xd8));
        p.drawRect(QRectF(8, 18, 16, 11));
        break;
    }
    case CommandPicture::Lending: {
        book(p, QRectF(2, 4, 16, 20), kBlue);
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 26), QPointF(25, 26));
        arrowHead(p, QPointF(30, 26), 0, kGreen);
        break;
    }
    case CommandPicture::Sql: {
        barrel(p, QRectF(6, 3, 20, 26), QColor(0xdc, 0xee, 0xfb));
        break;
    }
    case CommandPicture::Backup: {
        barrel(p, QRectF(2, 3, 18, 24), QColor(0xdc, 0xee, 0xfb));
        p.setPen(QPen(kGreen, 3));
        p.setBrush(Qt::NoBrush);
        // Runs counterclockwise from three o'clock to six o'clock and leaves the lower right
        // quarter open. The head sits at the start of the arc and points down, so the arrow reads
        // as clockwise.
        p.drawArc(QRectF(16, 16, 13, 13), 0, 270 * 16);
        arrowHead(p, QPointF(29, 22), 90, kGreen);
        break;
    }
    case CommandPicture::Open: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0xf2, 0xc8, 0x5b));
        p.drawRect(QRectF(3, 9, 26, 18));
        p.drawRect(QRectF(3, 6, 10, 4));
        break;
    }
    case CommandPicture::Remove: {
        p.setPen(QPen(kRed, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(25, 25));
        p.drawLine(QPointF(25, 7), QPointF(7, 25));
        break;
    }
    case CommandPicture::Play: {
        QPainterPath play;
        play.moveTo(8, 5);
        play.lineTo(27, 16);
        play.lineTo(8, 27);
        play.closeSubpath();
        p.fillPath(play, kGreen);
        break;
    }
    case CommandPicture::Stop:
        p.fillRect(QRectF(7, 7, 18, 18), kRed);
        break;
    }
    return pix;
}

} // namespace catalogue
