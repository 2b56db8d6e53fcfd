#include "AppPage.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <cctype>
#include <utility>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// Runs in every frame before the page's own scripts: no message boxes, no confirmation or modal
// dialogs, no pop-up windows; an alert's text goes to the hidden input MyVar, whose change event
// fires. The input joins the document's head once there is one.
constexpr auto SilencingScript = R"JS((function () {
  'use strict';
  function myVar() {
    var e = document.getElementById('MyVar');
    if (!e) {
      e = document.createElement('input');
      e.type = 'hidden';
      e.id = 'MyVar';
      (document.head || document.documentElement).appendChild(e);
    }
    return e;
  }
  window.alert = function myalert(msg) {
    var e = myVar();
    e.value = msg === undefined ? '' : String(msg);
    e.dispatchEvent(new Event('change'));
  };
  window.confirm = function () { return; };
  window.prompt = function () { return null; };
  window.showModalDialog = function () { return; };
  window.open = function () { return null; };
  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', myVar);
  else
    myVar();
})();)JS";

void installSilencing(QWebEngineScriptCollection& scripts)
{
    const QString name = u"vela-silencing"_s;
    if (!scripts.find(name).isEmpty())
        return;
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(QString::fromUtf8(SilencingScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own world, so its calls reach these functions; frames get them too.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    scripts.insert(script);
}

bool StartsEscape(const QByteArray& text, qsizetype i)
{
    return text.at(i) == '%' && i + 2 < text.size() && std::isxdigit(uchar(text.at(i + 1))) &&
           std::isxdigit(uchar(text.at(i + 2)));
}

bool HasLonePercent(const QByteArray& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == '%' && !StartsEscape(text, i))
            return true;
    return false;
}

// The bytes of text with its escapes decoded; a '%' that starts none stays.
QByteArray DecodeEscapes(const QByteArray& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (StartsEscape(text, i)) {
            bytes.append(char(QByteArray::fromHex(text.mid(i + 1, 2)).at(0)));
            i += 2;
        } else {
            bytes.append(text.at(i));
        }
    }
    return bytes;
}

} // namespace

// Where install addresses end. A navigation that a page's filter let through arrives here with the
// origin of the document that started it, which the filter cannot see: a frame of another site
// may navigate the whole store page. Nothing is ever served: the request is called off, so the
// page stays as it was.
class InstallAddressHandler final : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void watch(AppPage* page)
    {
        m_pages.removeAll(nullptr);
        m_pages.append(page);
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        for (const QPointer<AppPage>& page : std::as_const(m_pages))
            if (page && page->answerInstall(url, job->initiator()))
                break;
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
    }

private:
    QList<QPointer<AppPage>> m_pages;
};

void AppPage::PrepareProfile(QWebEngineProfile* profile)
{
    if (profile->findChild<InstallAddressHandler*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    profile->installUrlSchemeHandler("nubo", new InstallAddressHandler(profile));
}

AppPage::AppPage(QWebEngineProfile* profile, const QUrl& site, const QStringList& blocked, QObject* parent)
    : QWebEnginePage(profile, parent), m_site(site), m_blocked(blocked)
{
    PrepareProfile(profile);
    profile->findChild<InstallAddressHandler*>(QString(), Qt::FindDirectChildrenOnly)->watch(this);
    installSilencing(scripts());
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    // The engine's own error pages speak English; a load that failed before the site answered
    // shows the client's page instead. A load called off (a blocked or install address, a newer
    // navigation) is no failure, and a site that answered with an error shows its own page.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& loading) {
        constexpr int CalledOff = -3;
        if (loading.status() != QWebEngineLoadingInfo::LoadFailedStatus || loading.errorCode() == CalledOff ||
            loading.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ||
            loading.url().scheme().compare(u"nubo"_s, Qt::CaseInsensitive) == 0)
            return;
        // Not inside the engine's own call.
        const QUrl address = loading.url();
        QMetaObject::invokeMethod(
            this, [this, address] { setHtml(UnreachablePage(address), address); }, Qt::QueuedConnection);
    });
}

QString AppPage::UnreachablePage(const QUrl& address)
{
    const QString target = QString::fromLatin1(address.toEncoded()).toHtmlEscaped();
    return uR"(<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><title>无法打开应用</title>
<style>body{margin:0;font-family:sans-serif;background:#f4f6f8;color:#333}
div{max-width:420px;margin:80px auto;text-align:center}h1{font-size:20px;font-weight:normal}
p{font-size:14px;color:#666;line-height:1.6}
button{margin-top:16px;padding:6px 28px;font-size:14px;color:#fff;background:#00b2ee;border:0;border-radius:3px}
</style></head><body><div><h1>无法打开应用</h1><p>应用的网站暂时无法访问，请检查网络连接后重试。</p>
<button id="retry" data-address="%1" onclick="location.href = this.dataset.address">重试</button>
</div></body></html>)"_s.arg(target);
}

bool AppPage::IsBlocked(const QUrl& url, const QStringList& blocked)
{
    const QString l = url.toString().toLower();
    if (l.contains(u"about: blank"_s))
        return true;
    for (const QString& b : blocked)
        if (!b.isEmpty() && l.contains(b.toLower()))
            return true;
    return false;
}

QString AppPage::InstallName(const QUrl& url)
{
    if (url.scheme().compare(u"nubo"_s, Qt::CaseInsensitive) != 0)
        return {};
    // Everything after "NUBO:", as the store wrote it. The engine escapes what an address cannot
    // carry as it is (Chinese, say) and leaves a '%' of the name as it is. Qt takes every '%' of
    // an address in which one starts no escape for a plain '%' and writes each as "%25": such an
    // address is first brought back to the engine's.
    QByteArray address = url.toEncoded();
    address = address.mid(address.indexOf(':') + 1);
    QByteArray engines = address;
    engines.replace("%25", "%");
    if (HasLonePercent(engines))
        address = engines;
    return QString::fromUtf8(DecodeEscapes(address)).toUpper();
}

bool AppPage::SameOrigin(const QUrl& a, const QUrl& b)
{
    auto port = [](const QUrl& u) { return u.port(u.scheme() == u"https"_s ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           port(a) == port(b) && !a.host().isEmpty();
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (IsBlocked(url, m_blocked))
        return false;
    if (url.scheme().compare(u"nubo"_s, Qt::CaseInsensitive) == 0) {
        // Only a navigation of the store's own document may ask, never a frame's own or a redirect
        // that a server sent. Who started it is told to the scheme handler, where it goes on.
        if (isMainFrame && type != NavigationTypeRedirect && SameOrigin(this->url(), m_site) &&
            !InstallName(url).isEmpty()) {
            m_pendingInstall = url;
            return true;
        }
        ++m_refusedInstalls;
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

bool AppPage::answerInstall(const QUrl& url, const QUrl& initiator)
{
    // A request may come without the address's fragment; the name is read from the whole address.
    if (m_pendingInstall.isEmpty() ||
        url.adjusted(QUrl::RemoveFragment) != m_pendingInstall.adjusted(QUrl::RemoveFragment))
        return false;
    const QString name = InstallName(std::exchange(m_pendingInstall, {}));
    // The maker's site itself must have started it: not a frame of another site inside the store,
    // even when it navigates the whole page.
    if (!SameOrigin(initiator, m_site)) {
        ++m_refusedInstalls;
        return true;
    }
    // The install waits on the data store and tells the user; it runs after the engine's call.
    QMetaObject::invokeMethod(
        this, [this, name] { emit installRequested(name); }, Qt::QueuedConnection);
    return true;
}

QStringList AppPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    // Like the page's other dialogs, a file chooser stays closed: none is chosen.
    ++m_refusedFileChoosers;
    return {};
}

QWebEnginePage* AppPage::createWindow(WebWindowType)
{
    // A link that wants a new window opens here instead.
    return this;
}

void AppPage::javaScriptAlert(const QUrl&, const QString&)
{
    ++m_silenced;
}

bool AppPage::javaScriptConfirm(const QUrl&, const QString&)
{
    ++m_silenced;
    return false;
}

bool AppPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    ++m_silenced;
    return false;
}

} // namespace vela
