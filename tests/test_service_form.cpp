#include "datastore/Accounts.h"
#include "files/TokenFile.h"
#include "login/LoginPanel.h"
#include "points/ServiceForm.h"
#include "support/ClientFixture.h"
#include "support/HttpFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::test::ClientFixture;

namespace {

// A client whose maker's site and date server are the fixture.
struct ServiceFixture
{
    vela::test::DateServer web;
    ClientFixture f;

    ServiceFixture()
    {
        f.root.writeSettings("[database]\ndriver=sqlite\n[sqlite]\nfile=bin/vela.db\n[web]\nsite=" +
                             web.url() + "\ndateserver=" + web.url() + "\n");
        f.restart();
        f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
    }
};

} // namespace

class TestServiceForm final : public QObject
{
    Q_OBJECT
private slots:
    void startUpSteps()
    {
        ServiceFixture s;
        auto* form = s.f.shell->apis();
        QSignalSpy banner(form, &vela::ServiceForm::loginBannerReady);
        QTRY_VERIFY(form->startedUp());
        QCOMPARE(banner.size(), 1);
        QCOMPARE(banner.first().first().toString(),
                 QDir(s.f.root.path()).filePath(u"res/pic/png/loginbanner.png"_s));
        QCOMPARE(s.f.client->TaskbarHeight, 40 * 15);
        QCOMPARE(s.f.fake.started.first().first, QDir(s.f.root.path()).filePath(u"Parlo"_s));
        QVERIFY(form->watchdogTimer.isActive());
        QCOMPARE(s.web.requestLines.last(), u"GET /api/nubo/loginbanner.png HTTP/1.1"_s);
        QVERIFY(form->isHidden());
    }

    void autoLoginComesBeforeBannerAndVersion()
    {
        ServiceFixture s;
        auto& store = s.f.store();
        const QString account = vela::accounts::RegisterAccount(store, u"2468"_s, QString(), u"http://x"_s);
        vela::accounts::SaveToken(s.f.root.path(), {account, vela::accounts::IssueToken(store, account)});
        s.f.client->files().write(vela::statefile::LastAccount, account);
        s.f.client->files().write(vela::statefile::AutoLogin, u"1"_s);
        store.UpdateFields(u"nubo", u"id", u"00000"_s, {{u"gengxin"_s, u"1"_s}, {u"ver"_s, u"3.3"_s}});
        bool signedInAtTip = false;
        s.f.client->tipSink = [&](const QString&, const QString&) {
            signedInAtTip = s.f.client->isSignedIn();
        };

        auto* form = s.f.shell->apis();
        QTRY_VERIFY(form->startedUp());
        QVERIFY(s.f.client->isSignedIn());
        QCOMPARE(s.f.client->currentAccount(), account);
        QVERIFY(signedInAtTip);
        // The session's date request went out before the banner was fetched.
        QCOMPARE(s.web.requestLines,
                 (QStringList{u"HEAD / HTTP/1.1"_s, u"GET /api/nubo/loginbanner.png HTTP/1.1"_s}));
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("gengxin");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<bool>("tip");
        QTest::newRow("same") << u"1"_s << u"3.2"_s << false;
        QTest::newRow("same as a number") << u"1"_s << u"3.20"_s << false;
        QTest::newRow("newer") << u"1"_s << u"3.3"_s << true;
        QTest::newRow("older") << u"1"_s << u"3.1"_s << true;
        QTest::newRow("not asked") << u"0"_s << u"3.3"_s << false;
    }
    void versionCheck()
    {
        QFETCH(QString, gengxin);
        QFETCH(QString, ver);
        QFETCH(bool, tip);
        ServiceFixture s;
        s.f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"gengxin"_s, gengxin}, {u"ver"_s, ver}});
        QString link;
        s.f.client->tipSink = [&](const QString&, const QString& l) { link = l; };
        auto* form = s.f.shell->apis();
        QTRY_VERIFY(form->startedUp());
        QCOMPARE(!s.f.client->lastTip().isEmpty(), tip);
        if (tip) {
            QVERIFY(s.f.client->lastTip().startsWith(u"很抱歉，您的Vela版本已成了过去时"_s));
            QCOMPARE(link, QString::fromLatin1(s.web.url() + "/"));
        }
    }

    void watchdogStartsTheCompanionAndStaysHidden()
    {
        ServiceFixture s;
        auto* form = s.f.shell->apis();
        const qsizetype before = s.f.fake.started.size();
        form->show();
        form->onWatchdogTick();
        QVERIFY(form->isHidden());
        QTRY_COMPARE(s.f.fake.started.size(), before + 1); // nobody answers for the companion here
    }
};

QTEST_MAIN(TestServiceForm)
#include "test_service_form.moc"
