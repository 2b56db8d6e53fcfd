#include "LayerRoom.h"

#include "AdBanner.h"
#include "WebLayer.h"
#include "WebSchemes.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QWebEngineView>

namespace vela {

LayerRoom::LayerRoom(WebLayer& layer) : m_layer(layer)
{
    m_connections[0] = QObject::connect(&m_layer, &WebLayer::installRequested, &m_layer,
                                        [this](const QString& name, QWidget* asking) {
                                            if (onInstallRequested)
                                                onInstallRequested(name, asking);
                                        });
    m_connections[1] =
        QObject::connect(&m_layer, &WebLayer::downloadSaved, &m_layer, [this](const QString& file) {
            if (onDownloadSaved)
                onDownloadSaved(file);
        });
}

LayerRoom::LayerRoom(std::unique_ptr<WebLayer> layer) : LayerRoom(*layer)
{
    m_owned = std::move(layer);
}

LayerRoom::~LayerRoom()
{
    // A borrowed layer outlives the room: its signals must no longer reach it.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

QWidget* LayerRoom::makeBanner(QWidget* parent, const QUrl& address)
{
    return CreateAdBanner(parent, address);
}

WebAppView LayerRoom::makeAppView(QWidget* parent, const QString& account)
{
    QWebEngineView* view = m_layer.createAppView(parent, account);
    QObject::connect(view, &QWebEngineView::loadFinished, view, [this, view](bool ok) {
        if (onPageLoaded)
            onPageLoaded(view, ok, view->url());
    });
    return {view, [view](const QUrl& url) { view->load(url); }, [view] { return view->url(); }};
}

void LayerRoom::closeProfiles(std::function<void()> done)
{
    m_layer.closeProfiles(std::move(done));
}

} // namespace vela

// The library's entry: the program loads it when the first web page is about to show, after its
// application object exists.
extern "C" Q_DECL_EXPORT vela::WebRoom* vela_make_web_room(const vela::WebRoom::Settings& settings)
{
    // Nothing of the engine has run yet, so the install scheme is still in time.
    vela::RegisterWebSchemes();
    // The engine's views share the application's GL context, which the program asked for before
    // its application existed: the engine cannot start without it.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        qWarning("the web engine needs Qt::AA_ShareOpenGLContexts set before the application exists");
    if (!settings.onGpu)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return new vela::LayerRoom(std::make_unique<vela::WebLayer>(settings.dataFolder, settings.downloadFolder,
                                                                settings.site, settings.blockedAdHosts));
}
