#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace vela {

class InstallAddressHandler;

// The page of an app window. It polices what the hosted web app may do: blocked addresses are
// cancelled, links that want a new window open in this one, message boxes and pop-up windows are
// silenced (an alert's text lands in the page's hidden input "MyVar"), requests for the camera,
// microphone, location, notifications or the screen are denied, file choosers stay closed, a site
// that cannot be reached gets the client's own page with a retry, and a navigation to "NUBO:" + an
// app's name becomes a request to install that app — honoured only when the maker's site itself
// started it from its own page, so a web app cannot change the user's desktop.
class AppPage final : public QWebEnginePage
{
    Q_OBJECT
public:
    // site: the maker's web server (its origin is the one trusted with install requests);
    // blocked: address substrings never loaded (ad hosts).
    AppPage(QWebEngineProfile* profile, const QUrl& site, const QStringList& blocked,
            QObject* parent = nullptr);

    // Readies a profile for app pages: install addresses end in the page that asked and never
    // leave the program. Done once per profile; the page's constructor does it too.
    static void PrepareProfile(QWebEngineProfile* profile);

    // Whether the filter lets the address load (blocked substrings and install addresses do not).
    static bool IsBlocked(const QUrl& url, const QStringList& blocked);
    // The app name an install address asks for ("NUBO:" + name), in upper case; empty when the
    // address is not an install address.
    static QString InstallName(const QUrl& url);
    static bool SameOrigin(const QUrl& a, const QUrl& b);

    // Dialogs that reached the page's own handlers (the injected scripts normally catch them first).
    int silencedDialogs() const { return m_silenced; }
    // Install addresses that were not honoured.
    int refusedInstalls() const { return m_refusedInstalls; }
    // File choosers the page asked for, each closed with nothing chosen.
    int refusedFileChoosers() const { return m_refusedFileChoosers; }

    // The page shown in place of an address that could not be reached, with a retry that goes
    // there again.
    static QString UnreachablePage(const QUrl& address);

signals:
    // A page of the maker's site asks to install the app called name on the current screen.
    void installRequested(const QString& name);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    friend class InstallAddressHandler;
    // The engine reached the install address url, started by a document of initiator; false
    // when this page did not let it through.
    bool answerInstall(const QUrl& url, const QUrl& initiator);

    QUrl m_site;
    QStringList m_blocked;
    QUrl m_pendingInstall;
    int m_silenced = 0;
    int m_refusedInstalls = 0;
    int m_refusedFileChoosers = 0;
};

} // namespace vela
