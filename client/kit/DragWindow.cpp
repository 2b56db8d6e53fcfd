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

// The drag begins only once the pointer has moved a little with the button down. A window
// manager takes the pointer for a move at once, so a move begun at the press would swallow the
// second click of a double-click.
class PendingDrag final : public QObject
{
public:
    PendingDrag(QWidget* form, QPoint pressGlobal) : QObject(form), m_form(form), m_pressGlobal(pressGlobal)
    {
        setObjectName(u"pendingDrag"_s);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_done)
            return false;
        if (event->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (!(me->buttons() & Qt::LeftButton)) {
                finish();
                return false;
            }
            const QPoint now = me->globalPosition().toPoint();
            if ((now - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
                return false;
            finish();
            begin(now);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            finish();
        }
        return false;
    }

private:
    void finish()
    {
        m_done = true;
        setObjectName(QString()); // a press that comes before it is gone arms a new one
        deleteLater();
    }
    void begin(QPoint now)
    {
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        if (QWindow* handle = m_form->windowHandle(); handle && handle->startSystemMove())
            return;
        if (m_form->findChild<ManualDrag*>(u"manualDrag"_s, Qt::FindDirectChildrenOnly))
            return;
        new ManualDrag(m_form, m_pressGlobal);
        m_form->move(m_form->pos() + (now - m_pressGlobal));
    }

    QWidget* m_form;
    QPoint m_pressGlobal;
    bool m_done = false;
};

} // namespace

bool DragWindow(QWidget* form)
{
    if (!form)
        return false;
    form = form->window();
    if (form->isMaximized())
        return false;
    if (form->findChild<PendingDrag*>(u"pendingDrag"_s, Qt::FindDirectChildrenOnly) ||
        form->findChild<ManualDrag*>(u"manualDrag"_s, Qt::FindDirectChildrenOnly))
        return true;
    new PendingDrag(form, QCursor::pos());
    return true;
}

} // namespace vela
