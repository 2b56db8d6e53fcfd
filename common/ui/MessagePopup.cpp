#include "MessagePopup.h"

#include "DesignFont.h"
#include "DesktopLayer.h"
#include "Picture.h"
#include "PictureButton.h"
#include "WindowFader.h"
#include "WindowShape.h"
#include "datastore/DataStore.h"
#include "files/StateFiles.h"
#include "platform/Platform.h"
#include "values/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int WidthTw = MessagePopup::WidthTwips;
constexpr int HeightTw = MessagePopup::HeightTwips;
constexpr int CornerSize = 12;
const QColor HoverColour(0, 178, 238);

bool IsAccountNumber(const QString& account)
{
    if (account.isEmpty())
        return false;
    for (const QChar c : account) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

MessagePopup::MessagePopup(const ScreenMetrics& screen, int taskbarHeightTwips, BrowserOpener& browser,
                           QString installRoot, MessageState& state, DataStore& store, PopupMessage message)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), m_browser(browser),
      m_installRoot(std::move(installRoot)), m_state(state), m_store(store), m_message(std::move(message))
{
    setObjectName(u"rightfoot"_s);
    EnterTopLayer(this);
    setAccessibleName(m_message.title);
    // Window lists and the desktop's tools know it by its message.
    setWindowTitle(m_message.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFixedSize(TwipsToPixels(WidthTw), TwipsToPixels(HeightTw));
    m_background = InstalledPicture(m_installRoot, u"rightfootbg.png"_s);

    m_decoration = new QLabel(this);
    m_decoration->setObjectName(u"decoration"_s);
    m_decoration->setPixmap(InstalledPicture(m_installRoot, u"rightfoot_deco.png"_s));
    m_decoration->setGeometry(TwipsToPixels(QRect(120, 30, 330, 330)));
    m_decoration->setScaledContents(true);

    m_senderLabel = new QLabel(m_message.sender, this);
    m_senderLabel->setObjectName(u"senderLabel"_s);
    // Every text here comes from the operators' data: never read as markup.
    m_senderLabel->setTextFormat(Qt::PlainText);
    m_senderLabel->setFont(DesignFont(10.5));
    m_senderLabel->setGeometry(TwipsToPixels(QRect(480, 0, 3015, 375)));
    // Moves over the sender line reach the window, which resets the looks.
    m_senderLabel->setMouseTracking(true);

    m_closeButton = new PictureButton(m_installRoot, u"close"_s, this);
    m_closeButton->setObjectName(u"closeButton"_s);
    m_closeButton->setAccessibleName(u"关闭"_s);
    // A close picture too wide for its place keeps its right edge on the window's.
    m_closeButton->move(std::min(TwipsToPixels(3480), width() - m_closeButton->width()), 0);
    connect(m_closeButton, &PictureButton::clicked, this, &MessagePopup::closeAndRecord);

    m_titleLabel = new QLabel(m_message.title, this);
    m_titleLabel->setObjectName(u"titleLabel"_s);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAccessibleName(m_message.title);
    m_titleLabel->setFont(DesignFont(10.5, true));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setCursor(Qt::PointingHandCursor);
    m_titleLabel->setGeometry(TwipsToPixels(QRect(0, 480, 3975, 375)));

    m_addresseeLabel = new QLabel(m_message.addressee, this);
    m_addresseeLabel->setObjectName(u"addresseeLabel"_s);
    m_addresseeLabel->setTextFormat(Qt::PlainText);
    m_addresseeLabel->setFont(DesignFont(9.75));
    m_addresseeLabel->setGeometry(TwipsToPixels(QRect(240, 960, 3615, 375)));
    m_addresseeLabel->setVisible(m_message.kind == 2);

    m_textLabel = new QLabel(m_message.text, this);
    m_textLabel->setObjectName(u"textLabel"_s);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setFont(DesignFont(9.75));
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setCursor(Qt::PointingHandCursor);
    // An account message's addressee line takes the text's first line; the text goes 35 twips
    // below it and keeps its bottom edge.
    const int textTop = m_message.kind == 2 ? 960 + 375 + 35 : 930;
    m_textLabel->setGeometry(TwipsToPixels(QRect(240, textTop, 3615, 930 + 2175 - textTop)));
    for (QLabel* l : {m_titleLabel, m_addresseeLabel, m_textLabel}) {
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }
    setTextColour(Qt::black);

    const QRect screenTw = screen.screenTwips();
    m_twips = QRect(0, 0, WidthTw, HeightTw);
    moveToTwips({screenTw.x() + screenTw.width() - WidthTw,
                 screenTw.y() + screenTw.height() - taskbarHeightTwips - HeightTw});

    m_fader = new WindowFader(this, FadeProfile::messagePopup());
    KeepRoundedCorners(this, CornerSize, CornerSize);
    if (m_message.fromOperators)
        m_state.lastShownKind = m_message.kind;
}

void MessagePopup::moveToTwips(const QPoint& topLeft)
{
    m_twips.moveTopLeft(topLeft);
    move(TwipsToPixels(topLeft));
}

void MessagePopup::openLink()
{
    if (HasLink(m_message.link))
        m_browser.open(QUrl::fromUserInput(m_message.link.trimmed()));
}

void MessagePopup::closeAndRecord()
{
    close();
    recordSeen();
}

void MessagePopup::recordSeen()
{
    // Each pop-up records its own message, once, whatever was shown after it; a notice records
    // nothing.
    if (m_recorded || !m_message.fromOperators)
        return;
    m_recorded = true;
    const StateFiles files(m_installRoot);
    if (m_message.kind == 1) {
        files.write(statefile::LastMessageTitle, m_message.title);
        m_state.lastGlobalTitle = m_message.title;
    } else if (m_message.kind == 2) {
        const QString account = m_state.account;
        if (!IsAccountNumber(account))
            return;
        const QString file = u"bin/app/"_s + account + u"/userrightfootbiaoti.txt"_s;
        files.write(file, m_message.title);
        m_state.lastAccountTitle = m_message.title;
        // Used up, unless a newer message has taken its place in the meantime: the title is set to
        // "none" only while it is still this one, and the rest goes with it in the same transaction.
        // The work is done on the store's worker even when the pop-up is gone by then.
        m_store.Ask(
            this,
            [account, title = m_message.title.trimmed()](DataStore& store) {
                const QString none = u"none"_s;
                store.InTransaction([&] {
                    if (store.ReplaceField(u"user", u"username", account, u"userrightfootbiaoti", title,
                                           none))
                        store.UpdateFields(u"user", u"username", account,
                                           {{u"userrightfootneirong"_s, none},
                                            {u"userrightfootname"_s, none},
                                            {u"userrightfooturl"_s, none}});
                });
            },
            [](const DataStore::Answer<std::monostate>&) {
                // A failure leaves the stored message for the next close that reaches the store; the
                // file and the memory already say it was seen, so it is not shown again here.
            });
    }
}

void MessagePopup::setTextColour(const QColor& colour)
{
    for (QLabel* l : {m_titleLabel, m_textLabel, m_addresseeLabel}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    }
}

void MessagePopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull()) {
        p.drawPixmap(rect(), m_background);
        return;
    }
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), TwipsToPixels(420)), QColor(232, 242, 252));
    p.setPen(QColor(200, 214, 230));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MessagePopup::mouseMoveEvent(QMouseEvent* event)
{
    m_closeButton->showLook(PictureButton::Look::Normal);
    setTextColour(Qt::black);
    for (QLabel* l : {m_titleLabel, m_textLabel}) {
        QFont f = l->font();
        f.setUnderline(false);
        l->setFont(f);
    }
    QWidget::mouseMoveEvent(event);
}

bool MessagePopup::eventFilter(QObject* watched, QEvent* event)
{
    const bool linkLabel = watched == m_titleLabel || watched == m_textLabel;
    switch (event->type()) {
    case QEvent::MouseMove:
        if (linkLabel) {
            // Kept here: passed on, the window's own move would turn the texts black again.
            setTextColour(HoverColour);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        if (linkLabel)
            openLink();
        else if (watched == m_addresseeLabel)
            setTextColour(HoverColour);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vela
