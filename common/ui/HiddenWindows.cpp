#include "HiddenWindows.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace vela {

namespace {

class BufferRelease final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // The smallest buffer there is: the repaint on the next show gives it the window's size.
            if (widget->isWindow() && widget->backingStore())
                widget->backingStore()->resize(QSize(1, 1));
        }
        return false;
    }
};

} // namespace

void ReleaseBuffersOfHiddenWindows(QCoreApplication& application)
{
    application.installEventFilter(new BufferRelease(&application));
}

} // namespace vela
