// The shell's part in skins: the bar's T-shirt opens the skin centre, and an applied skin repaints
// what is on screen and every app window.
#include "Shell.h"
#include "Switching.h"
#include "core/Client.h"
#include "desktop/AppWindow.h"
#include "desktop/ScreenWindow.h"
#include "navigation/DiscoveryScreen.h"
#include "navigation/NavigationScreen.h"
#include "navigation/SkinCentre.h"
#include "ui/Picture.h"
#include "values/SkinPictures.h"

#include <QApplication>

namespace vela {

SkinCentre* Shell::skinCentre() const
{
    return m_skinCentre;
}

SkinCentre* Shell::ShowSkinCentre()
{
    if (!m_skinCentre) {
        m_skinCentre = new SkinCentre(m_client);
        keepBarAbove(m_skinCentre);
        connect(m_skinCentre.data(), &SkinCentre::skinApplied, this, &Shell::RepaintSkin);
        m_skinCentre->Load();
    }
    m_skinCentre->show();
    m_skinCentre->raise();
    m_skinCentre->activateWindow();
    return m_skinCentre;
}

void Shell::RepaintSkin()
{
    const QString root = m_client.installRoot();
    switch (m_client.CurrentView) {
    case view::Desktop:
        // The current screen, and screen 1 when it was brought up over it.
        for (int n = 1; n <= 5; ++n) {
            ScreenWindow* w = existingScreen(n);
            if (n == m_client.currentScreen() || (w && w->isVisible()))
                ReloadScreenBackground(*this, n);
        }
        break;
    case view::Discovery:
        static_cast<DiscoveryScreen*>(find())->SetBackgroundPicture(
            InstallFile(root, skin::InstalledPictureFile(skin::DiscoveryPicture)));
        break;
    case view::Navigation: {
        auto* page = static_cast<NavigationScreen*>(navigationScreen());
        page->SetBackgroundPicture(InstallFile(root, skin::InstalledPictureFile(skin::NavigationPicture)));
        if (const qint32 colour = m_client.skinColours()[size_t(Client::SkinNavigationColour)])
            page->SetLinkColour(Client::ColourFromNumber(colour));
        break;
    }
    default:
        break;
    }
    // The client keeps no list of its app windows; the open ones are among the top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* app = qobject_cast<AppWindow*>(w))
            app->ApplySkin();
}

} // namespace vela
