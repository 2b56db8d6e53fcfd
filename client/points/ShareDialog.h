#pragma once

#include <QLabel>
#include <QMap>
#include <QUrl>
#include <QWidget>
#include <array>

namespace vela {

class Client;
class PictureButton;

// The share dialog ("shareform"): the app's name in the heading and five service buttons. A click
// opens that service's share page in the user's browser with a prepared recommendation and earns
// 3 points; the dialog stays open for more.
class ShareDialog final : public QWidget
{
    Q_OBJECT
public:
    enum Service
    {
        Sina,
        TencentWeibo,
        QZone,
        Renren,
        Kaixin
    };
    static constexpr int ServiceCount = 5;
    static constexpr int Width = 3510;
    static constexpr int Height = 3720;

    explicit ShareDialog(Client& client);

    // The heading the app window gives: "分享 " + name + " 到".
    void SetAppName(const QString& name);
    // The app's name taken back from the heading.
    static QString NameFromHeading(const QString& heading);
    // The share page of a service for an app: every value is percent-encoded.
    static QUrl ShareAddress(Service service, const QString& name, const QUrl& website,
                             const QMap<QString, QUrl>& hosts);
    static QString ServiceKey(Service service);

    // What a click on a service's button does.
    void Share(Service service);

    QLabel* headingLabel;
    QLabel* bonusLabel;
    std::array<QLabel*, ServiceCount> services{};
    PictureButton* closeButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Client& m_client;
    QLabel* m_background;
};

} // namespace vela
