#pragma once

#include "kit/FittedPicture.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace vela {

class Client;
class PendingAction;

// The navigation screen ("daohang"): a full-screen page of web links in the desktop layer, with a
// web-search box, four headlines, ten well-known sites and a directory of 51 sites in seven
// categories. The addresses live in the data store, looked up by the text that was clicked; every
// address goes to the system's web browser. Created hidden; the screen switching slides it in.
class NavigationScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HeadlineCount = 4;
    static constexpr int SiteCount = 10;
    static constexpr int CategoryCount = 7;
    static constexpr int LinkCount = 51;

    explicit NavigationScreen(Client& client);

    // Lays the page out for the current display, reads the four headlines (one round trip) and
    // puts the window just off the right edge of the screen.
    void Load();

    // Controls, as designed.
    FittedPicture* bgimg() const { return m_bgimg; }
    QLineEdit* searchtextbox() const { return m_searchtextbox; }
    QLabel* searchtextboxleft() const { return m_searchtextboxleft; }
    QLabel* searchtextboxright() const { return m_searchtextboxright; }
    QLabel* searchbutton() const { return m_searchbutton; }
    QLabel* newsCaption() const { return m_newsCaption; }
    QLabel* headline(int k) const;
    QLabel* urlicon(int i) const;
    QLabel* urlname(int i) const;
    QLabel* urlbg() const { return m_urlbg; }
    QLabel* category(int i) const;
    QLabel* miniurl(int i) const;

    // The names as shown, which are also the keys of the [daohang] rows.
    static const QStringList& SiteNames();
    static const QStringList& CategoryNames();
    static const QStringList& LinkNames();
    // The designed top of category c (0 … 6), in twips; its links share it.
    static int CategoryTop(int c);
    // Where the directory goes on a screen of w × h twips: its left edge, its first row, the step
    // from link to link and from row to row.
    struct DirectoryPlace
    {
        int left, top, pitch, step;
    };
    static DirectoryPlace PlaceDirectory(int w, int h, int namesBottom, int widestLast);

    // The search box: placeholder (centred grey hint) or editing (left-aligned, black).
    static QString SearchHint();
    bool isEditing() const { return m_editing; }
    void EnterEditing();
    void ShowPlaceholder();
    // The search button's click: nothing while the hint shows, else the web search for the words.
    void Search();
    // The web search for words as typed, percent-encoded.
    static QUrl SearchAddress(const QString& words);

    // Clicks on the links: each looks its address up when clicked, so a changed row counts at once.
    void OpenLink(int i);
    void OpenSite(int i);
    void OpenHeadline(int k);
    // A stored address as the browser gets it; invalid unless it is http or https.
    static QUrl BrowserAddress(const QString& stored);

    // Pointer feedback.
    enum class ButtonLook
    {
        Normal,
        MouseMove,
        MouseDown
    };
    ButtonLook searchButtonLook() const { return m_buttonLook; }
    void ShowSearchButton(ButtonLook look);
    void HoverLink(int i);
    void HoverHeadline(int k);
    void HoverSite(int i);
    void BackgroundMouseMove();
    void BackgroundClick();

    // What a skin changes: the background picture (kept when the file cannot be read) and the
    // colour of the site names, category names and links, which is also their colour at rest.
    bool SetBackgroundPicture(const QString& path);
    void SetLinkColour(const QColor& colour);
    static QColor LinkBlue() { return QColor(0, 178, 238); }

signals:
    // The page's load wants the bar shown above it.
    void barShowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect screenTwips() const;
    // The steps of building the page: the background and the site highlight, the search box and
    // its button, the headlines, the sites, the categories and their links.
    void buildBackground();
    void buildSearch();
    void buildHeadlines();
    void buildSites();
    void buildLinks();
    QLabel* makeLabel(const QString& name, const QString& text, double points, bool bold = false);
    void placeHeadlines(int boxLeft, int headlineTop, int fitEnd);
    void layOutHeadlines(const QHash<QString, QString>& texts);
    struct HeadlinePlace
    {
        int boxLeft = 0;
        int top = 0;
        int fitEnd = 0;
    };
    HeadlinePlace m_headlinePlace;
    QHash<QString, QString> m_headlineTexts;
    PendingAction* m_action = nullptr;
    // The widest text among the links that end a row.
    int widestLastLink() const;
    void openStored(QStringView table, QStringView keyField, const QString& key, QStringView field);
    void setTextColour(QLabel* label, const QColor& colour);
    void setUnderline(QLabel* label, bool on);
    void unhoverAll();

    Client& m_client;
    FittedPicture* m_bgimg = nullptr;
    QLineEdit* m_searchtextbox = nullptr;
    QLabel* m_searchtextboxleft = nullptr;
    QLabel* m_searchtextboxright = nullptr;
    QLabel* m_searchbutton = nullptr;
    QLabel* m_newsCaption = nullptr;
    std::array<QLabel*, HeadlineCount> m_headlines{};
    std::array<QLabel*, SiteCount> m_urlicon{};
    std::array<QLabel*, SiteCount> m_urlname{};
    QLabel* m_urlbg = nullptr;
    std::array<QLabel*, CategoryCount> m_categories{};
    std::array<QLabel*, LinkCount> m_miniurl{};
    std::array<QPixmap, 3> m_buttonPictures;
    ButtonLook m_buttonLook = ButtonLook::Normal;
    bool m_editing = false;
    bool m_buttonPressed = false;
    QColor m_restColour = QColor(0, 0, 0);
};

} // namespace vela
