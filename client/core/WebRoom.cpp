#include "WebRoom.h"

#include <QDir>
#include <QLoggingCategory>

namespace vela {

Q_LOGGING_CATEGORY(lcWebRoom, "vela.web", QtInfoMsg)

WebRoomLoader::WebRoomLoader(const QString& programFolder, WebRoom::Settings settings)
    : m_library(QDir(programFolder).filePath(QLatin1String(LibraryName))), m_settings(std::move(settings))
{
}

// The room goes first: its pages must not outlive the code that made them (the library stays).
WebRoomLoader::~WebRoomLoader() = default;

WebRoom* WebRoomLoader::room()
{
    if (m_room || m_tried)
        return m_room.get();
    m_tried = true;
    const auto make = reinterpret_cast<Maker>(m_library.resolve(MakerName));
    if (!make) {
        qCWarning(lcWebRoom).noquote() << "web pages cannot show:" << m_library.errorString();
        return nullptr;
    }
    m_room.reset(make(m_settings));
    qCDebug(lcWebRoom) << "web room loaded";
    return m_room.get();
}

} // namespace vela
