#pragma once

#include "MessageState.h"

#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vela {

class BrowserOpener;
class PictureButton;
class ScreenMetrics;

// The tip bar `topis`: one line of text across the top of the screen that may open a link.
// It slides down from above the screen; its close button slides it back up, records the tip
// as seen and closes (and deletes) it. Slide steps are slideInStep() and slideOutStep().
class TipBar final : public QWidget
{
    Q_OBJECT
public:
    TipBar(const ScreenMetrics& screen, BrowserOpener& browser, QString installRoot, MessageState& state);

    void setTip(const QString& text);
    QString text() const { return m_textLabel->text(); }
    // The bar's top edge in twips; 0 when fully down, −height when above the screen.
    double topTwips() const { return m_top; }
    int heightTwips() const;

    // One tick of the slide-in timer: a twelfth of the remaining distance.
    void slideInStep();
    // One tick of the slide-out timer: an eighth of what is still on the screen.
    void slideOutStep();
    // What the close button does: slide up and go.
    void slideOut();
    // What a click on the text does.
    void openLink();

    QTimer slideInTimer;
    QTimer slideOutTimer;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void setTextColour(const QColor& colour);
    void recordSeen();

    const ScreenMetrics& m_screen;
    BrowserOpener& m_browser;
    QString m_installRoot;
    MessageState& m_state;
    QLabel* m_textLabel;
    QLabel* m_decoration;
    PictureButton* m_closeButton;
    double m_top = 0;
    bool m_gone = false;
};

} // namespace vela
