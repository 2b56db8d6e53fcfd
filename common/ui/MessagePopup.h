#pragma once

#include "MessageState.h"

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace vela {

class BrowserOpener;
class DataStore;
class PictureButton;
class ScreenMetrics;
class WindowFader;

// One operators' message as a pop-up shows it.
struct PopupMessage
{
    int kind = 1; // 1 to everybody, 2 to the signed-in account
    QString sender = QStringLiteral("V+消息");
    QString title;
    QString text;
    QString link = QStringLiteral("none");
    QString addressee; // the addressee line of an account message
    // An operators' message is recorded as seen when it is closed. A program's own notice (the
    // level-up) is not: it must never stand in for the last operators' message shown.
    bool fromOperators = true;
};

// The message pop-up `rightfoot`: fades in at the bottom right corner above the taskbar. Its
// title and text open the message's link; its close button fades it out and records an
// operators' message as seen, by the pop-up's own kind. An account message is used up in the
// store on the store's worker; nothing here waits for it.
class MessagePopup final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WidthTwips = 3990;
    static constexpr int HeightTwips = 3150;

    MessagePopup(const ScreenMetrics& screen, int taskbarHeightTwips, BrowserOpener& browser,
                 QString installRoot, MessageState& state, DataStore& store, PopupMessage message);

    const PopupMessage& message() const { return m_message; }
    QRect geometryTwips() const { return m_twips; }
    // Moves the pop-up so that its top left corner is at topLeft (twips).
    void moveToTwips(const QPoint& topLeft);
    WindowFader& fader() const { return *m_fader; }

    // What a click on the title or the text does.
    void openLink();
    // What the close button does.
    void closeAndRecord();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recordSeen();
    void setTextColour(const QColor& colour);

    BrowserOpener& m_browser;
    QString m_installRoot;
    MessageState& m_state;
    DataStore& m_store;
    PopupMessage m_message;
    QPixmap m_background;
    QRect m_twips;
    WindowFader* m_fader;
    QLabel* m_senderLabel;
    QLabel* m_decoration;
    PictureButton* m_closeButton;
    QLabel* m_titleLabel;
    QLabel* m_addresseeLabel;
    QLabel* m_textLabel;
    bool m_recorded = false;
};

} // namespace vela
