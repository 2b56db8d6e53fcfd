/*
 * Shows one of three pictures on a label and switches among them on pointer enter, leave, press
 * and release. A missing picture is replaced by a painted cross for that look. clicked() is
 * emitted only for a left release that ends inside the button.
 */
#include "PictureButton.h"

#include "Picture.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
// look is the Look index: 0 paints a transparent ground with a grey cross, 1 and 2 a red ground
// with a white cross.
QPixmap PaintedCross(int look)
{
    QPixmap pm(43, 28);
    pm.fill(look == 0 ? QColor(0, 0, 0, 0) : look == 1 ? QColor(232, 72, 60) : QColor(190, 50, 40));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look == 0 ? QColor(90, 90, 90) : QColor(Qt::white), 2));
    p.drawLine(QPointF(16, 9), QPointF(27, 19));
    p.drawLine(QPointF(27, 9), QPointF(16, 19));
    return pm;
}
} // namespace

PictureButton::PictureButton(const QString& installRoot, const QString& base, QWidget* parent)
    : QLabel(parent)
{
    // The suffix order must match the Look enum, because m_pictures is indexed by int(look).
    const char16_t* suffixes[] = {u"_normal.png", u"_mousemove.png", u"_mousedown.png"};
    for (int i = 0; i < 3; ++i) {
        m_pictures[i] = InstalledPicture(installRoot, base + QString::fromUtf16(suffixes[i]));
        if (m_pictures[i].isNull())
            m_pictures[i] = PaintedCross(i);
    }
    setPixmap(m_pictures[0]);
    // The widget takes the size of the rest picture.
    resize(m_pictures[0].size());
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::showLook(Look look)
{
    // Repeated events for the same look do not reset the pixmap.
    if (look == m_look)
        return;
    m_look = look;
    setPixmap(m_pictures[int(look)]);
}

void PictureButton::enterEvent(QEnterEvent*)
{
    showLook(Look::MouseMove);
}

void PictureButton::leaveEvent(QEvent*)
{
    showLook(Look::Normal);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons leave the look unchanged.
    if (event->button() == Qt::LeftButton)
        showLook(Look::MouseDown);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release outside the button returns it to rest and emits nothing, so dragging off cancels
    // the click.
    const bool inside = rect().contains(event->position().toPoint());
    showLook(inside ? Look::MouseMove : Look::Normal);
    if (inside)
        emit clicked();
}

} // namespace vela
