#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

namespace vela {

// A picture that acts as a button: "<base>_normal.png", "<base>_mousemove.png" and
// "<base>_mousedown.png" from the installation's pictures, for rest, pointer over it and
// pressed. Without the pictures it paints a plain cross so it can still be seen and used.
class PictureButton final : public QLabel
{
    Q_OBJECT
public:
    PictureButton(const QString& installRoot, const QString& base, QWidget* parent);

    enum class Look
    {
        Normal,
        MouseMove,
        MouseDown
    };
    Look look() const { return m_look; }
    void showLook(Look look);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_pictures[3];
    Look m_look = Look::Normal;
};

} // namespace vela
