/*
 * Sets whole-window opacity and cuts a window's corners with an elliptical mask. SetWindowAlpha
 * stores the clamped alpha as a dynamic property so that WindowAlpha can read it back later.
 * RoundedRegion builds the mask as horizontal bands, and RoundWindowCorners applies it once.
 * KeepRoundedCorners attaches a single CornerKeeper child to the window, found again by its object
 * name, which reapplies the mask on activation and resize. ReleaseRoundedCorners deletes that
 * keeper and clears the mask.
 */
#include "WindowShape.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

constexpr char AlphaProperty[] = "velaWindowAlpha";

// Re-applies the outline when the window is activated or resized.
class CornerKeeper final : public QObject
{
public:
    CornerKeeper(QWidget* window, int cornerWidth, int cornerHeight)
        : QObject(window), m_window(window), m_width(cornerWidth), m_height(cornerHeight)
    {
        // KeeperOf finds the keeper by this name, so the two must match or KeepRoundedCorners
        // would add a second filter.
        setObjectName(u"roundedCorners"_s);
        window->installEventFilter(this);
    }
    void setCorners(int cornerWidth, int cornerHeight)
    {
        m_width = cornerWidth;
        m_height = cornerHeight;
    }
    void apply() { RoundWindowCorners(m_window, m_width, m_height); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window &&
            (event->type() == QEvent::WindowActivate || event->type() == QEvent::Resize))
            apply();
        // Returning false lets the window still handle the activation and resize itself.
        return false;
    }

private:
    QWidget* m_window;
    int m_width;
    int m_height;
};

CornerKeeper* KeeperOf(QWidget* window)
{
    // Only direct children are searched, so a keeper on a child widget is never taken for this
    // window's.
    return window->findChild<CornerKeeper*>(u"roundedCorners"_s, Qt::FindDirectChildrenOnly);
}

} // namespace

void SetWindowAlpha(QWidget* window, int alpha)
{
    if (!window)
        return;
    alpha = std::clamp(alpha, 0, 255);
    window->setProperty(AlphaProperty, alpha);
    // The opacity is the alpha scaled into 0–1; for example, 128 gives about 0.502.
    window->setWindowOpacity(alpha / 255.0);
}

int WindowAlpha(const QWidget* window)
{
    const QVariant v = window ? window->property(AlphaProperty) : QVariant();
    // With no stored property, or with no window, the window counts as fully opaque.
    return v.isValid() ? v.toInt() : 255;
}

QRegion RoundedRegion(QSize size, int cornerWidth, int cornerHeight)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    // A corner larger than the window is capped at the window's size, and the radius is half of
    // it: 100×40 with 20×20 corners gives rx = ry = 10.
    const double rx = std::min(cornerWidth, w) / 2.0;
    const double ry = std::min(cornerHeight, h) / 2.0;
    if (rx <= 0 || ry <= 0)
        return QRegion(0, 0, w, h);

    // Each row is inset by the ellipse's horizontal distance at that row's centre; rows with
    // the same inset are merged into one band.
    auto insetAt = [&](int y) {
        double dy = 0;
        // Each row is sampled at its centre (y + 0.5), so the rows at the top and bottom mirror
        // each other.
        if (y + 0.5 < ry)
            dy = ry - (y + 0.5);
        else if (y + 0.5 > h - ry)
            dy = (y + 0.5) - (h - ry);
        else
            return 0;
        const double t = std::clamp(dy / ry, 0.0, 1.0);
        // With rx = ry = 10, row 0 has dy = 9.5 and t = 0.95, so the inset is round(10 − 10·0.312)
        // = 7.
        return int(std::lround(rx - rx * std::sqrt(1.0 - t * t)));
    };
    QRegion region;
    int bandTop = 0;
    int bandInset = insetAt(0);
    for (int y = 1; y <= h; ++y) {
        // Past the last row the inset is −1, which no real row has, so the final band is always
        // flushed.
        const int inset = y < h ? insetAt(y) : -1;
        if (inset != bandInset) {
            // A band whose insets meet or cross leaves no width and is skipped.
            if (w - 2 * bandInset > 0)
                region += QRect(bandInset, bandTop, w - 2 * bandInset, y - bandTop);
            bandTop = y;
            bandInset = inset;
        }
    }
    return region;
}

void RoundWindowCorners(QWidget* window, int cornerWidth, int cornerHeight)
{
    if (!window)
        return;
    window->setMask(RoundedRegion(window->size(), cornerWidth, cornerHeight));
    window->update();
}

void KeepRoundedCorners(QWidget* window, int cornerWidth, int cornerHeight)
{
    if (!window)
        return;
    CornerKeeper* keeper = KeeperOf(window);
    if (keeper)
        keeper->setCorners(cornerWidth, cornerHeight);
    else
        keeper = new CornerKeeper(window, cornerWidth, cornerHeight);
    keeper->apply();
}

void ReleaseRoundedCorners(QWidget* window)
{
    if (!window)
        return;
    // Deleting a null pointer does nothing, so releasing a window that was never kept only clears
    // its mask.
    delete KeeperOf(window);
    window->clearMask();
    window->update();
}

} // namespace vela
