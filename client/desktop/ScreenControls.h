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

    // The skin's colour for the name; the built-in white (an invalid colour) until a skin sets one.
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_colour.isValid() ? m_colour : QColor(Qt::white); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

// Drawn stand-ins for the screens' pictures, shown where the installed file is missing or
// unreadable.
enum class StandInPicture
{
    MoreIcon,   // "+更多", 48 × 48
    AppLogo,    // an app without a logo file, 48 × 48
    Highlight,  // hover highlight, 64 × 64
    Background, // a screen's built-in background
};
QPixmap StandIn(StandInPicture kind);
// Loading frame 0–8 (56 × 56).
QPixmap DrawnLoadingFrame(int frame);

} // namespace vela
