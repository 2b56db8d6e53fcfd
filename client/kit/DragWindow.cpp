#include "DragWindow.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// Where the window system cannot move a window itself, the window follows the pointer's
// global position from the press until the left button is released.
class ManualDrag final : public QObject
{
public:
    ManualDrag(QWidget* form, QPoint pressGlobal)
        : QObject(form), m_form(form), m_pressGlobal(pressGlobal), m_startPos(form->pos())
    {
        setObjectName(u"manualDrag"_s);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // The release may have happened where this program could not see it.
            if (!(me->buttons() & Qt::LeftButton)) {
                deleteLater();
                return false;
            }
            m_form->move(m_startPos + (me->globalPosition().toPoint() - m_pressGlobal));
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_form;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

} // namespace

bool DragWindow(QWidget* form)
{
    if (!form)
        return false;
    form = form->window();
    if (form->isMaximized())
        return false;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow* handle = form->windowHandle(); handle && handle->startSystemMove())
        return true;
    if (form->findChild<ManualDrag*>(u"manualDrag"_s, Qt::FindDirectChildrenOnly))
        return true;
    new ManualDrag(form, QCursor::pos());
    return true;
}

} // namespace vela
