#pragma once

#include <QLabel>
#include <QPixmap>

namespace vela {

// One desktop icon ("appicon"): shows a 48 × 48 picture and reports the mouse with its index.
class AppIcon final : public QLabel
{
    Q_OBJECT
public:
    AppIcon(int index, QWidget* parent);
    int index() const { return m_index; }
    void setPicture(const QPixmap& picture);

signals:
    void hovered(int index);
    void pressed(int index, Qt::MouseButton button, QPoint globalPixels);
    void doubleClicked(int index);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_index;
};

// An icon's name ("appname"): white, centred, with a soft shadow so it reads on any background.
// text() stays the whole name; only the drawing is shortened when it does not fit.
class IconNameLabel final : public QLabel
{
    Q_OBJECT
public:
    IconNameLabel(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Pictures of the installation, with a drawn stand-in when the file is missing or unreadable, so a
// screen never shows holes.
enum class StandInPicture
{
    MoreIcon,   // "+更多", 48 × 48
    AppLogo,    // an app without a logo file, 48 × 48
    Highlight,  // hover highlight, 64 × 64
    Background, // a screen's built-in background
};
QPixmap PictureOrStandIn(const QString& path, StandInPicture kind);
// Loading frame 0–8 (56 × 56), from path or drawn.
QPixmap LoadingFrameOrStandIn(const QString& path, int frame);

} // namespace vela
