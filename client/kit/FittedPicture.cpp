/*
 * Shows a picture stretched to the label's pixel size, holding an unscaled copy in m_source only
 * until the label has real geometry, or for good when the label is Resizable. setPicture and
 * setPictureFile both reach hold, which stores the source and calls fit, and resizeEvent calls fit
 * again. For a Fixed label showing a file, hideEvent drops the pixmap and sets m_released, and
 * showEvent decodes m_file again at the current size.
 */
#include "FittedPicture.h"

#include "ui/Picture.h"

#include <QImageReader>
#include <QResizeEvent>
#include <utility>

namespace vela {

FittedPicture::FittedPicture(QWidget* parent, Sizing sizing) : QLabel(parent), m_sizing(sizing) {}

void FittedPicture::setPicture(const QPixmap& picture)
{
    // A picture handed in directly has no file to reload, so hideEvent must not release it.
    m_file.clear();
    m_released = false;
    hold(picture);
}

void FittedPicture::hold(const QPixmap& picture)
{
    m_source = picture;
    fit();
}

bool FittedPicture::hasItsSize() const
{
    // Until the label has been given its geometry its size is Qt's default, not the screen's.
    return testAttribute(Qt::WA_Resized) && !size().isEmpty();
}

bool FittedPicture::setPictureFile(const QString& path)
{
    if (m_released) { // read when the label shows again
        if (!QImageReader(path).canRead())
            return false;
        m_file = path;
        return true;
    }
    // Decoding at size × ratio, say 800×600 at ratio 2 into 1600×1200, lets fit show it without
    // scaling.
    const QPixmap picture =
        hasItsSize() ? PictureFromFileAt(path, size() * devicePixelRatioF()) : PictureFromFile(path);
    if (picture.isNull())
        return false;
    hold(picture);
    m_file = path;
    return true;
}

void FittedPicture::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    if (m_sizing == Sizing::Fixed && !m_file.isEmpty() && hasItsSize()) {
        QLabel::setPixmap(QPixmap());
        m_released = true;
    }
}

void FittedPicture::showEvent(QShowEvent* event)
{
    if (std::exchange(m_released, false)) {
        const QPixmap picture = PictureFromFileAt(m_file, size() * devicePixelRatioF());
        if (!picture.isNull())
            hold(picture);
    }
    QLabel::showEvent(event);
}

void FittedPicture::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FittedPicture::fit()
{
    const bool sized = hasItsSize();
    // After a Fixed fit drops m_source, the shown pixmap is the only copy left to rescale.
    const QPixmap from = m_source.isNull() ? pixmap() : m_source;
    if (from.isNull())
        return;
    if (!sized) {
        if (m_source.isNull())
            m_source = from;
        QLabel::setPixmap(from);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    QPixmap shown =
        from.size() == pixels ? from : from.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    QLabel::setPixmap(shown);
    if (m_sizing == Sizing::Fixed)
        m_source = QPixmap();
}

} // namespace vela
