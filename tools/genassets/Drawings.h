#pragma once

#include <QPainter>
#include <QSize>

// The drawing of every picture, grouped by where it is shown. Each function paints the whole
// canvas it is given; the canvas size comes from the manifest.
namespace genassets {

// Large backgrounds (Backgrounds.cpp)
void paintSplash(QPainter& p, QSize s);
void paintDesktop(QPainter& p, QSize s, int screen); // screen 1-5
void paintNavigationScreen(QPainter& p, QSize s);
void paintDiscoveryScreen(QPainter& p, QSize s);

// Navigation bar and small controls (Controls.cpp)
enum class Look
{
    Normal,
    Hover,
    Pressed
};
void paintWindowsButton(QPainter& p, QSize s, Look look);
void paintSeparator(QPainter& p, QSize s);
void paintScreenButton(QPainter& p, QSize s, Look look);
void paintSkinButton(QPainter& p, QSize s);
void paintCoinsButton(QPainter& p, QSize s);
void paintAvatarHalo(QPainter& p, QSize s);
void paintCheckBox(QPainter& p, QSize s, bool ticked, bool hover);
void paintCloseButton(QPainter& p, QSize s, Look look);
void paintResizeGrip(QPainter& p, QSize s);
void paintSearchCapLeft(QPainter& p, QSize s);
void paintSearchCapRight(QPainter& p, QSize s);
void paintSearchButton(QPainter& p, QSize s, Look look);
void paintPencil(QPainter& p, QSize s);

// Icons (Icons.cpp)
void paintInfoIcon(QPainter& p, QSize s);
void paintErrorIcon(QPainter& p, QSize s);
void paintCautionIcon(QPainter& p, QSize s);
void paintLoadingFrame(QPainter& p, QSize s, int frame); // frame 0-8
void paintMoreIcon(QPainter& p, QSize s);
void paintIconHighlight(QPainter& p, QSize s);
void paintDefaultAppLogo(QPainter& p, QSize s);
void paintSampleAppIcon(QPainter& p, QSize s);
void paintSiteTile(QPainter& p, QSize s, int site); // site 0-9
void paintSiteHighlight(QPainter& p, QSize s);
void paintShareButton(QPainter& p, QSize s, int service); // service 0-4
void paintAvatar(QPainter& p, QSize s);
void paintTipDecoration(QPainter& p, QSize s);
void paintMessageDecoration(QPainter& p, QSize s);
void paintLogoMark(QPainter& p, const QRectF& rect);

// Window and panel backgrounds (Panels.cpp)
void paintLoginPanel(QPainter& p, QSize s);
void paintLoginBanner(QPainter& p, QSize s);
void paintNoticeBackground(QPainter& p, QSize s);
void paintSkinCentreBackground(QPainter& p, QSize s);
void paintPointsCentreBackground(QPainter& p, QSize s);
void paintExchangePanel(QPainter& p, QSize s);
void paintPointsRules(QPainter& p, QSize s);
void paintIconMenuBackground(QPainter& p, QSize s);
void paintMessagePopupBackground(QPainter& p, QSize s);
void paintShareBackground(QPainter& p, QSize s);
void paintTopicBox(QPainter& p, QSize s);
void paintTopicBanner(QPainter& p, QSize s);

} // namespace genassets
