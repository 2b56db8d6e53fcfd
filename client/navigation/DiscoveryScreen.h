#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

namespace vela {

class Client;

// The discovery screen ("find"): a full-screen page of topic boxes in rows of four, each with a
// banner, the title "精选推荐", eight sample apps and six sample text lines. Nothing comes from the
// data store; a click on an app says which one it is. Created hidden; the screen switching slides
// it in.
class DiscoveryScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BoxCount = 10;
    static constexpr int AppsPerBox = 8;
    static constexpr int LinesPerBox = 6;

    explicit DiscoveryScreen(Client& client);

    // Builds the page (once) and puts the window just off the right edge of the screen.
    void Load();

    // Box i = 1 … BoxCount; null before the load.
    QWidget* box(int i) const;
    // App n = 1 … BoxCount × AppsPerBox in the order they were made: box by box, eight apps each.
    // n is also the number a click on the app reports.
    QLabel* boxappicon(int n) const;
    QLabel* boxappname(int n) const;
    static int AppNumber(int box, int app) { return (box - 1) * AppsPerBox + app; }

    // A click on app n's icon or name: tells the user the app's number.
    void ClickApp(int n);
    // Each box shows again the part of the page's background that lies behind it.
    void RepaintBoxes();

    // The page's background, stretched over the window; kept when the file cannot be read.
    bool SetBackgroundPicture(const QString& path);
    // The background as drawn at the window's current size; the boxes paint their part of it.
    const QPixmap& stretchedBackground() const { return m_stretched; }
    // Whether the picture read is still held beside the stretched one.
    bool holdsBackgroundSource() const { return !m_background.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBox(int i);
    QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, double points,
                      const QColor& colour);
    void restretch();

    Client& m_client;
    QPixmap m_background; // the picture read, until the window has its size
    QPixmap m_stretched;
    QPixmap m_bannerPicture;
    QPixmap m_backingPicture;
    QPixmap m_iconPicture;
    QList<QWidget*> m_boxes;
    QList<QLabel*> m_icons;
    QList<QLabel*> m_names;
    QObject* m_pressed = nullptr;
};

} // namespace vela
