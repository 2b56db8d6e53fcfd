// The shell's part in the account's windows: the user pop-up under the bar's avatar and the
// points centre, from the bar's coins or the pop-up's link.
#include "Shell.h"
#include "core/Client.h"
#include "login/UserPopup.h"
#include "navigation/NavBar.h"
#include "points/PointsCentre.h"
#include "ui/TwipsPlacement.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcAccount, "vela.account", QtInfoMsg)

UserPopup* Shell::OpenUserPopup()
{
    if (!m_client.isSignedIn())
        return nullptr;
    // Made anew, so it shows the balances of this moment; the one before goes at once.
    delete m_userPopup.data();
    auto* popup = new UserPopup(m_client);
    m_userPopup = popup;
    connect(popup, &UserPopup::pointsCentreRequested, this, &Shell::ShowPointsCentre);
    popup->LoadAccount();
    if (m_navbar) {
        // Just under the bar, centred near the halo.
        const QRect bar = TwipsGeometry(m_navbar);
        const int halo = TwipsGeometry(m_navbar->userlogolight).left();
        popup->MoveTo({bar.left() + halo - int(UserPopup::Width / 2.5), bar.top() + bar.height()});
    }
    popup->show();
    popup->raise();
    qCDebug(lcAccount) << "user pop-up shown";
    return popup;
}

UserPopup* Shell::userPopup() const
{
    return m_userPopup;
}

PointsCentre* Shell::ShowPointsCentre()
{
    if (!m_goldcenter) {
        auto* centre = new PointsCentre(m_client);
        m_goldcenter = centre;
        keepBarAbove(centre);
        if (adFactory)
            centre->SetBanner(
                adFactory(centre, QUrl(m_client.settings().siteAddress(u"/nubo/api/banner.htm"))));
    }
    m_goldcenter->show();
    m_goldcenter->raise();
    m_goldcenter->activateWindow();
    qCDebug(lcAccount) << "points centre shown";
    return m_goldcenter;
}

PointsCentre* Shell::pointsCentre() const
{
    return m_goldcenter;
}

} // namespace vela
