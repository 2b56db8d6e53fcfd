#pragma once

#include "core/WebRoom.h"

#include <QMetaObject>
#include <array>
#include <memory>

namespace vela {

class WebLayer;

// The web room over a WebLayer: banners on the engine's default profile, app views on the
// accounts' profiles; the layer's signals reach the room's callbacks.
class LayerRoom final : public WebRoom
{
public:
    // Over a layer that lives longer than the room.
    explicit LayerRoom(WebLayer& layer);
    // Over a layer of its own.
    explicit LayerRoom(std::unique_ptr<WebLayer> layer);
    ~LayerRoom() override;

    QWidget* makeBanner(QWidget* parent, const QUrl& address) override;
    WebAppView makeAppView(QWidget* parent, const QString& account) override;
    void closeProfiles(std::function<void()> done) override;

private:
    std::unique_ptr<WebLayer> m_owned;
    WebLayer& m_layer;
    std::array<QMetaObject::Connection, 2> m_connections;
};

} // namespace vela
