#include "NoticeDialog.h"

#include "DesignFont.h"
#include "DesktopLayer.h"
#include "Picture.h"
#include "WindowShape.h"
#include "platform/Platform.h"
#include "ui/TwipsLayout.h"
#include "ui/TwipsPlacement.h"
#include "values/Numbers.h"
#include "values/Twips.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int WidthTw = 5880;
constexpr int HeightTw = 4140;
constexpr int CornerSize = 10;

QString IconFile(int kind)
{
    switch (kind) {
    case 1:
        return u"topicon.png"_s;
    case 2:
        return u"erroricon.png"_s;
    case 3:
        return u"caution.png"_s;
    default:
        return {};
    }
}

// Callers push the rest of a text onto the next line with a run of spaces; the run's width
// depends on the face, so it becomes the line break it stands for.
QString BrokenAtSpaceRuns(const QString& text)
{
    static const QRegularExpression run(u"[ \\x{3000}]{3,}"_s);
    QString broken = text;
    return broken.replace(run, u"\n"_s);
}

// Drawn in place of an icon whose picture is not installed, so the kind still shows.
QPixmap FallbackIcon(int kind, QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(pm.rect()).adjusted(2, 2, -2, -2);
    QString mark = u"i"_s;
    QColor colour(38, 140, 222);
    if (kind == 2) {
        mark = u"×"_s;
        colour = QColor(214, 58, 50);
    } else if (kind == 3) {
        mark = u"!"_s;
        colour = QColor(240, 160, 30);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (kind == 3) {
        QPainterPath triangle;
        triangle.moveTo(r.center().x(), r.top());
        triangle.lineTo(r.right(), r.bottom());
        triangle.lineTo(r.left(), r.bottom());
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else {
        p.drawEllipse(r);
    }
    QFont f = DesignFont(16, true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r.adjusted(0, kind == 3 ? 6 : 0, 0, 0), Qt::AlignCenter, mark);
    return pm;
}
// Where every control lies, in twips. A notice's one button stands in the middle; a question's
// answer moves left of "取消".
constexpr TwipsPlace Layout[] = {
    {u"titleLabel", {0, 240, 5895, 375}},      {u"icon", {120, 840, 600, 600}},
    {u"contentLabel", {840, 840, 4815, 2295}}, {u"button", {2040, 3480, 1815, 495}},
    {u"cancel", {3150, 3480, 1815, 495}},
};
constexpr QRect AnswerBesideCancel(930, 3480, 1815, 495);

} // namespace

NoticeDialog::NoticeDialog(const ScreenMetrics& screen, QString installRoot)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_installRoot(std::move(installRoot))
{
    setObjectName(u"ask"_s);
    KeepOnEveryWorkspace(this);
    setFixedSize(TwipsToPixels(WidthTw), TwipsToPixels(HeightTw));
    m_background = InstalledPicture(m_installRoot, u"askbg.png"_s);

    m_title = new QLabel(u"消息标题"_s, this);
    m_title->setObjectName(u"titleLabel"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DesignFont(12, true));
    m_title->setAlignment(Qt::AlignCenter);

    m_icon = new QLabel(this);
    m_icon->setObjectName(u"icon"_s);
    m_icon->setScaledContents(true);
    QPixmap first = InstalledPicture(m_installRoot, IconFile(1));
    m_icon->setPixmap(first.isNull() ? FallbackIcon(1, m_icon->size()) : first);

    m_content = new QLabel(this);
    m_content->setObjectName(u"contentLabel"_s);
    m_content->setTextFormat(Qt::PlainText);
    m_content->setFont(DesignFont(12));
    m_content->setWordWrap(true);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_button = new QPushButton(u"我知道了"_s, this);
    m_button->setObjectName(u"button"_s);
    m_button->setAccessibleName(u"我知道了"_s);
    m_button->setFont(DesignFont(12, true));
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &NoticeDialog::runAction);
    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"cancel"_s);
    m_cancel->setAccessibleName(u"取消"_s);
    m_cancel->setFont(DesignFont(12, true));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::hide);

    PlaceControls(this, Layout);
    const QRect screenTw = screen.screenTwips();
    move(TwipsToPixels(QPoint(screenTw.x() + int(RoundHalfEven((screenTw.width() - WidthTw) / 2.0)),
                              screenTw.y() + int(RoundHalfEven((screenTw.height() - HeightTw) / 2.0)))));
    KeepRoundedCorners(this, CornerSize, CornerSize);
}

void NoticeDialog::setNotice(const QString& title, int iconKind, const QString& content, int action,
                             std::function<void(int)> onButton, bool question)
{
    m_action = action;
    m_onButton = std::move(onButton);
    // A question has two answers side by side; a notice its one button in the middle.
    m_question = question;
    m_cancel->setVisible(question);
    // A question stands its two answers side by side; one answer stands alone in the middle.
    SetTwipsGeometry(m_button, question ? AnswerBesideCancel : PlaceIn(Layout, u"button"));
    m_title->setText(title);
    setWindowTitle(title);
    setAccessibleName(title);
    m_content->setText(BrokenAtSpaceRuns(content));
    const QString file = IconFile(iconKind);
    if (!file.isEmpty()) {
        m_iconKind = iconKind;
        const QPixmap icon = InstalledPicture(m_installRoot, file);
        m_icon->setPixmap(icon.isNull() ? FallbackIcon(iconKind, m_icon->size()) : icon);
    }
}

void NoticeDialog::runAction()
{
    hide();
    // Copied: the action may show another notice, which replaces the stored one.
    const auto onButton = m_onButton;
    if (onButton)
        onButton(m_action);
}

void NoticeDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull()) {
        p.drawPixmap(rect(), m_background);
        return;
    }
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), TwipsToPixels(840) - 12), QColor(232, 242, 252));
    p.setPen(QColor(27, 143, 213));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void NoticeDialog::closeEvent(QCloseEvent* event)
{
    // The button is the only way out of a notice: closing it from the window manager would
    // leave the client running in the state the notice was about.
    if (event->spontaneous()) {
        event->ignore();
        // A question closed from the window manager is answered no.
        if (m_question)
            hide();
        else
            runAction();
        return;
    }
    QWidget::closeEvent(event);
}

NoticeBoard::NoticeBoard(const ScreenMetrics& screen, QString installRoot,
                         std::function<void(QPushButton*)> styleButton)
    : m_screen(screen), m_installRoot(std::move(installRoot)), m_styleButton(std::move(styleButton))
{
}

NoticeBoard::~NoticeBoard()
{
    delete m_dialog.data();
}

void NoticeBoard::ShowNotice(const QString& title, int iconKind, const QString& content, int action,
                             std::function<void(int)> onButton, bool question)
{
    if (!m_dialog) {
        m_dialog = new NoticeDialog(m_screen, m_installRoot);
        if (m_styleButton) {
            m_styleButton(m_dialog->button());
            m_styleButton(m_dialog->cancelButton());
        }
    }
    m_dialog->setNotice(title, iconKind, content, action, std::move(onButton), question);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    m_dialog->button()->setFocus();
}

} // namespace vela
