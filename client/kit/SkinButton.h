#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>
#include <array>
#include <memory>

class QPushButton;
class QWidget;

namespace vela {

// The skin image: 9 × 84 pixels, four strips of 21 rows, one per look (0 normal, 1 pointer
// over it, 2 pressed, 3 disabled), each a nine-part button face. Built on first use and kept
// while at least one button wears it.
std::shared_ptr<const QImage> SkinImage();

// The skin of one push button: its four looks pre-rendered at the button's size, the look it
// shows, and the cross-fade between looks. Lives as a child of the button; deleting it gives
// the button its own look back.
class ButtonSkin final : public QObject
{
    Q_OBJECT
public:
    explicit ButtonSkin(QPushButton* button);
    ~ButtonSkin() override;

    static ButtonSkin* of(const QWidget* button);

    int look() const { return m_look; }
    int alphaLevel() const { return m_alphaLevel; }
    bool pointerOver() const { return m_pointerOver; }
    bool fadeRunning() const { return m_fade.isActive(); }
    const QImage& lookImage(int look) const { return m_looks.at(look); }
    // What the button shows now (mid-fade, a blend of the looks).
    const QImage& shown() const { return m_shown; }

    // One tick of the fade timer: blends the current look over what is shown.
    void fadeStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void renderLooks();
    void showLookAtOnce(int look);
    void startFade(int look, int level);
    void applyOutline();

    QPushButton* m_button;
    std::shared_ptr<const QImage> m_skin;
    std::array<QImage, 4> m_looks;
    QImage m_shown;
    QString m_renderedCaption;
    QTimer m_fade;
    int m_look = 0;
    int m_alphaLevel = 0;
    bool m_pointerOver = false;
};

// Gives a push button the skinned look. Anything that is not a push button, and a button that
// is already skinned, is left as it is. Returns the button's skin, or null.
ButtonSkin* SkinButton(QWidget* window);
// Gives the button its own look back.
void UnskinButton(QWidget* window);

} // namespace vela
