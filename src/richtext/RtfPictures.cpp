// Pictures of the RTF reader: decoded at the size they are shown, frames for those we cannot draw,
// all of one document within a fixed amount of memory.
#include "richtext/RtfParser.h"

#include "richtext/RtfCommon.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

namespace richtext::detail {

namespace {

quint64 sizeKey(QSize s) {
    return (quint64(quint32(s.width())) << 32) | quint32(s.height());
}

} // namespace

QImage Parser::decodePicture(QImageReader& reader, QSize stored, QSize shownPixels, bool* refused) {
    *refused = false;
    if (qint64(stored.width()) * stored.height() > kMaxDecodedPixels) {
        *refused = true;
        return {};
    }
    QSize target = stored;
    if (stored.width() > shownPixels.width() || stored.height() > shownPixels.height())
        target = stored.scaled(shownPixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (m_imageBytes + qint64(target.width()) * target.height() * 4 > kMaxDocumentImageBytes) {
        *refused = true;
        return {};
    }
    if (target != stored)
        reader.setScaledSize(target);
    QImage image = reader.read();
    m_imageBytes += image.sizeInBytes();
    return image;
}

QString Parser::frameImage(QSize shownPixels) {
    QSize frame = shownPixels;
    if (frame.width() > kMaxPlaceholderPixels || frame.height() > kMaxPlaceholderPixels)
        frame = frame.scaled(kMaxPlaceholderPixels, kMaxPlaceholderPixels, Qt::KeepAspectRatio);
    frame = frame.expandedTo(QSize(1, 1));
    if (m_frameImages.contains(sizeKey(frame)))
        return m_frameImages.value(sizeKey(frame));
    if (m_imageBytes + qint64(frame.width()) * frame.height() * 4 > kMaxDocumentImageBytes) {
        // Beyond the document's share every further frame is one small image, scaled.
        frame = QSize(16, 16);
        if (m_frameImages.contains(sizeKey(frame)))
            return m_frameImages.value(sizeKey(frame));
    }
    QImage image(frame, QImage::Format_ARGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    {
        QPainter painter(&image);
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        const int w = frame.width() - 1, h = frame.height() - 1;
        painter.drawRect(0, 0, w, h);
        painter.drawLine(0, 0, w, h);
        painter.drawLine(0, h, w, 0);
    }
    const QString name = newImageName();
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    m_imageBytes += image.sizeInBytes();
    m_frameImages.insert(sizeKey(frame), name);
    return name;
}

void Parser::finishPicture() {
    PictState p = std::move(m_pict);
    m_pict = PictState{};
    if (top().dest != Dest::Body || top().chr.hidden)
        return;
    const bool bitmap = p.kind == u"pngblip" || p.kind == u"jpegblip";
    const bool metafile = p.kind.startsWith(u"emf") || p.kind.startsWith(u"wmetafile");
    QBuffer buffer(&p.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header alone gives the size; nothing is decoded yet.
    const QSize stored = bitmap ? reader.size() : QSize();
    // Display size in twips: the goal size, else the stored size in its unit.
    double w = p.goalw, h = p.goalh;
    if (w <= 0 || h <= 0) {
        if (stored.isValid()) {
            w = stored.width() * 15.0;
            h = stored.height() * 15.0;
        } else if (metafile) {
            w = p.picw * 1440.0 / 2540.0;
            h = p.pich * 1440.0 / 2540.0;
        } else {
            w = p.picw * 15.0;
            h = p.pich * 15.0;
        }
    }
    w = w * p.scalex / 100.0;
    h = h * p.scaley / 100.0;
    const bool sized = w >= 1 && h >= 1;
    w = std::clamp(w, 15.0, double(kMaxPictureTwips));
    h = std::clamp(h, 15.0, double(kMaxPictureTwips));
    const QSize shown(std::max(1, int(twipsToDoc(w))), std::max(1, int(twipsToDoc(h))));
    bool refused = false;
    const QImage image =
        bitmap && stored.isValid() ? decodePicture(reader, stored, shown, &refused) : QImage();
    QString name;
    if (image.isNull()) {
        if (!sized && p.data.isEmpty()) {
            ++m_result.brokenPictures;
            return;
        }
        if (bitmap && !refused)
            ++m_result.brokenPictures;
        else
            ++m_result.placeholders;
        // A frame of the picture's size keeps the layout of the page.
        name = frameImage(shown);
    } else {
        ++m_result.pictures;
        name = newImageName();
        m_doc->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    }
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(twipsToDoc(w));
    f.setHeight(twipsToDoc(h));
    // What is not shown whole keeps its own bytes, so writing the text back loses nothing.
    if (metafile || p.kind == u"pngblip" || (bitmap && image.size() != stored)) {
        f.setProperty(PropBlipKind, p.kind);
        f.setProperty(PropBlipData, p.data);
        f.setProperty(PropBlipPicW, p.picw);
        f.setProperty(PropBlipPicH, p.pich);
    }
    emitPendingCells();
    m_cursor.insertImage(f);
}

} // namespace richtext::detail
