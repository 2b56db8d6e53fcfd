/*
 * Builds an advert banner: a web view owned by parent, transparent, without scroll bars or context
 * menu, and already loading the address when returned.
 */
#include "AdBanner.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vela {

QWidget* CreateAdBanner(QWidget* parent, const QUrl& address)
{
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    view->page()->setBackgroundColor(Qt::transparent);
    view->setAccessibleName(QStringLiteral("广告"));
    view->load(address);
    return view;
}

} // namespace vela
