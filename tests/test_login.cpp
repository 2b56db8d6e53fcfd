/*
 * Drives the login panel of a signed-out client from end to end. It covers the typing rules,
 * focus, sign-in and its effects on the store and state files, remembered passwords and tokens,
 * the check boxes, registration, and the slides between the two modes. LoginFixture points the
 * client at a local date server, restarts it so the settings are read, registers one account and
 * keeps its panel. Further starts on the same root come from make(). Sign-in completes
 * asynchronously, so tests wait on SessionSettled before reading results, and animation timers are
 * stepped by calling their tick slots directly.
 */
#include "datastore/Accounts.h"
#include "desktop/ScreenWindow.h"
#include "files/TokenFile.h"
#include "kit/Slider.h"
#include "login/LoginPanel.h"
#include "support/ClientFixture.h"
#include "support/HttpFixture.h"
#include "ui/TwipsPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::LoginPanel;
using vela::test::ClientFixture;

namespace {

// A client whose date server is the fixture, with a registered account.
struct LoginFixture
{
    // Declared before the client, so the server exists and its url() can go into the settings
    // before the client is built. It is also destroyed after the client.
    vela::test::DateServer dates;
    ClientFixture f;
    QString account;
    LoginPanel* panel = nullptr;

    explicit LoginFixture(const QString& password = u"123456"_s)
    {
        // The settings name the sqlite database and send date requests to the fixture's server;
        // restart() makes the client read them.
        f.root.writeSettings(
            "[database]\ndriver=sqlite\n[sqlite]\nfile=bin/vela.db\n[web]\nsite=http://127.0.0.1:9\n"
            "dateserver=" +
            dates.url() + "\n");
        f.restart();
        // Ads are built as empty QLabels.
        f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
        // The account that RegisterAccount returns is the one every test signs in with.
        account = vela::accounts::RegisterAccount(f.store(), password, u"小明"_s, u"http://site"_s);
        panel = f.shell->loginPanel();
    }
    void type(const QString& account_, const QString& password)
    {
        panel->accountBox->setText(account_);
        panel->passwordBox->setText(password);
    }
    // Reads one field of this account's row in the user table, keyed by username.
    QString user(QStringView field) { return f.store().LookupField(u"user", u"username", account, field); }
};

} // namespace

class TestLogin final : public QObject
{
    Q_OBJECT
private slots:
    void keysOtherThanDigitsAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("toast");
        QTest::newRow("account") << u"accountBox"_s << false << u"用户名只能为数字！"_s;
        QTest::newRow("password") << u"passwordBox"_s << false << u"密码框只能输入数字！"_s;
        QTest::newRow("password, registering") << u"passwordBox"_s << true << u"密码框只能输入数字！"_s;
    }
    void keysOtherThanDigitsAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(bool, registering);
        QFETCH(QString, toast);
        LoginFixture l;
        if (registering) {
            // The switch to registration completes only when the switch delay ticks.
            l.panel->SwitchToRegistration();
            l.panel->onSwitchDelayTick();
        }
        // The box is looked up by object name on screen 1, so the data rows can name it as a
        // string.
        auto* edit = l.f.shell->screen(1)->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        // '1' is accepted and 'a' is refused.
        QTest::keyClicks(edit, u"1a"_s);
        // Refused where the user looks, not only in a toast that may pass unseen.
        QVERIFY(l.panel->messageLabel->isVisible() ||
                l.panel->messageLabel->isVisibleTo(l.f.shell->screen(1)));
        QCOMPARE(l.panel->messageLabel->text(), toast);
        // The next accepted key clears the message, while the last toast still holds the refusal
        // checked by QTEST below.
        QTest::keyClicks(edit, u"2"_s);
        QVERIFY(l.panel->messageLabel->text().isEmpty());
        QCOMPARE(edit->text(), u"12"_s);
        QTEST(l.f.client->lastToast(), "toast");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), u"1"_s);
    }

    void keysThatTypeNothingSayNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("f2") << int(Qt::Key_F2);
        QTest::newRow("left") << int(Qt::Key_Left);
        QTest::newRow("home") << int(Qt::Key_Home);
    }
    void keysThatTypeNothingSayNothing()
    {
        QFETCH(int, key);
        LoginFixture l;
        for (QLineEdit* edit : {l.panel->accountBox, l.panel->passwordBox}) {
            QTest::keyClick(edit, Qt::Key(key));
            // Keys that type nothing are neither refused nor reported, so no toast follows any of
            // them.
            QCOMPARE(l.f.client->lastToast(), QString());
        }
    }

    void pastedTextIsJudgedAsTyped()
    {
        LoginFixture l;
        QApplication::clipboard()->setText(u"12ab"_s);
        // A paste with any non-digit is refused whole, not filtered, so the box stays empty.
        l.panel->accountBox->paste();
        QCOMPARE(l.panel->accountBox->text(), QString());
        QCOMPARE(l.f.client->lastToast(), u"用户名只能为数字！"_s);
        QApplication::clipboard()->setText(u"１２"_s); // full-width digits are not digits here
        l.panel->passwordBox->paste();
        QCOMPARE(l.panel->passwordBox->text(), QString());
        QCOMPARE(l.f.client->lastToast(), u"密码框只能输入数字！"_s);
        QApplication::clipboard()->setText(u"4321"_s);
        l.panel->passwordBox->paste();
        QCOMPARE(l.panel->passwordBox->text(), u"4321"_s);
    }

    void panelTakesTheKeyboardWhenItArrives()
    {
        LoginFixture l;
        vela::ScreenWindow* main = l.f.shell->screen(1);
        vela::Slider* slide = vela::Slider::of(main);
        main->show();
        // Ticks are driven by hand until the slide-in timer stops, because focus is given when the
        // slide ends.
        while (slide->slideInTimer.isActive())
            slide->onSlideInTick();
        QCOMPARE(main->focusWidget(), l.panel->accountBox);
        // With the account known the password is what is typed next.
        l.panel->accountBox->setText(l.account);
        slide->SlideOut();
        while (slide->slideOutTimer.isActive())
            slide->onSlideOutTick();
        slide->SlideIn();
        while (slide->slideInTimer.isActive())
            slide->onSlideInTick();
        // With the account box filled, the next slide-in focuses the password box instead.
        QCOMPARE(main->focusWidget(), l.panel->passwordBox);
    }

    void signInAndSession()
    {
        LoginFixture l;
        // nubo's zaixian field is set to 3 so that the sign-in's increment can be seen.
        l.f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"zaixian"_s, 3.0}});
        l.type(l.account, u"123456"_s);
        l.panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*l.f.shell));
        QVERIFY(l.f.client->isSignedIn());
        QCOMPARE(l.f.client->currentAccount(), l.account);
        QVERIFY(l.panel->isHidden());
        QVERIFY(!l.panel->signInButton->isVisible());
        // 3 became 4.
        QCOMPARE(l.f.nubo(u"zaixian"), u"4"_s);
        // lastdate becomes today's UTC date in yyyy-MM-dd form.
        QCOMPARE(l.user(u"lastdate"), QDateTime::currentDateTimeUtc().date().toString(u"yyyy-MM-dd"_s));
        // Compare 25 here with 20 in dailyAwardOncePerServerDay, where lastdate is already today:
        // the daily award is 5 points.
        QCOMPARE(l.user(u"userjifen"), u"25"_s);
        QCOMPARE(l.f.client->pointsBalance(), u"25"_s);
        QCOMPARE(l.f.client->coinBalance(), u"5"_s);
        QVERIFY(QFile::exists(l.f.client->markerPath()));
        // The sign-in creates the per-account app folder under bin/app.
        QVERIFY(QFileInfo(l.f.root.file(u"bin/app/"_s + l.account + u"/5/yingyongshu.txt"_s)).isFile());
        QCOMPARE(l.f.client->files().read(vela::statefile::LastAccount), l.account);
        auto* ad = l.f.shell->screen(1)->findChild<QWidget*>(u"ad"_s);
        QVERIFY(ad && !ad->isHidden());
        // The ad is 640 by 60 pixels, centred on x = 512, with its bottom 67 pixels above y = 768.
        QCOMPARE(ad->geometry(), QRect(512 - 320, 768 - 67 - 60, 640, 60));
    }

    void dailyAwardOncePerServerDay()
    {
        LoginFixture l;
        // Marks the award as already given today.
        l.f.store().UpdateFields(
            u"user", u"username", l.account,
            {{u"lastdate"_s, QDateTime::currentDateTimeUtc().date().toString(u"yyyy-MM-dd"_s)}});
        l.type(l.account, u"123456"_s);
        l.panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*l.f.shell));
        QVERIFY(l.f.client->isSignedIn());
        QCOMPARE(l.user(u"userjifen"), u"20"_s);
        // Exactly one request reached the date server.
        QCOMPARE(l.dates.requests, 1);
    }

    void sessionGoesOnWithoutADate()
    {
        LoginFixture l;
        // The date server now points, like the site, at an address that does not answer. Only
        // clients made after this line read the change.
        l.f.root.writeSettings("[database]\ndriver=sqlite\n[sqlite]\nfile=bin/vela.db\n[web]\n"
                               "site=http://127.0.0.1:9\ndateserver=http://127.0.0.1:9\n");
        // A second client on the same root, built with the new settings.
        auto client = l.f.make();
        client.shell->adFactory = l.f.shell->adFactory;
        // Gives the account one app so the sign-in has something to load even without a date.
        l.f.store().UpdateFields(u"user", u"username", l.account, {{u"useryingyongshu1"_s, 1.0}});
        l.f.store().UpdateFields(u"userapp", u"username", l.account, {{u"appid1"_s, u"00007"_s}});
        l.f.store().InsertRow(u"app", {{u"appid"_s, u"00007"_s}, {u"appname"_s, u"计算器"_s}});
        auto* panel = client.shell->loginPanel();
        panel->accountBox->setText(l.account);
        panel->passwordBox->setText(u"123456"_s);
        panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*client.shell));
        QVERIFY(client->isSignedIn());
        QCOMPARE(l.user(u"userjifen"), u"20"_s); // no date, no daily award
        QCOMPARE(l.user(u"lastdate"), u"1999-11-12"_s);
        QCOMPARE(client->IconCount[1], 1); // but the apps are there
        // zaixian went from its registered 0 to 1.
        QCOMPARE(l.f.nubo(u"zaixian"), u"1"_s);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toastStart");
        // 123999 shares only its first three digits with the real password 123456, and still
        // fails.
        QTest::newRow("shares only the first three digits") << u""_s << u"123999"_s << u"V号或密码错误！"_s;
        QTest::newRow("wrong") << u""_s << u"999"_s << u"V号或密码错误！"_s;
        // An unknown account fails with the store's error text instead of the wrong-password
        // toast.
        QTest::newRow("no such account: the store's error") << u"99999"_s << u"123456"_s << u"3021 "_s;
    }
    void failures()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, toastStart);
        LoginFixture l;
        // An empty account column stands for the fixture's registered account.
        const QString typed = account.isEmpty() ? l.account : account;
        l.type(typed, password);
        l.panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*l.f.shell));
        QVERIFY(!l.f.client->isSignedIn());
        QVERIFY2(l.f.client->lastToast().startsWith(toastStart), qPrintable(l.f.client->lastToast()));
        // After a failure the sign-in button is usable again with its caption back, and the
        // password box has been cleared.
        QVERIFY(l.panel->signInButton->isEnabled());
        QCOMPARE(l.panel->signInButton->text(), u"登录"_s);
        QVERIFY(l.panel->passwordBox->text().isEmpty());
        // The typed account is kept even though it was wrong.
        QCOMPARE(l.f.client->files().read(vela::statefile::LastAccount), typed);
        // A failed sign-in is not counted in zaixian.
        QCOMPARE(l.f.nubo(u"zaixian"), u"0"_s);
    }

    void oldPasswordIsKeptAtSignIn()
    {
        // The old encoding cannot tell "4560" from "4567": a sign-in it lets through must not
        // replace what the owner knows.
        LoginFixture l;
        // The password stored here is 4567 in the old encoding.
        const QString old = QString::number(vela::accounts::EncodePassword(u"4567"_s, l.account));
        l.f.store().UpdateFields(u"user", u"username", l.account, {{u"userpwd"_s, old}});
        l.type(l.account, u"4560"_s);
        l.panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*l.f.shell));
        QVERIFY(l.f.client->isSignedIn());
        // Signing in with the other password leaves the stored value untouched.
        QCOMPARE(l.user(u"userpwd"), old);
        auto next = l.f.make();
        next.shell->adFactory = l.f.shell->adFactory;
        next.shell->loginPanel()->accountBox->setText(l.account);
        next.shell->loginPanel()->passwordBox->setText(u"4567"_s);
        next.shell->loginPanel()->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*next.shell));
        QVERIFY(next->isSignedIn());
        // Signing in with the real password from a fresh client also leaves it untouched.
        QCOMPARE(l.user(u"userpwd"), old);
    }

    void rememberedSignInNeedsThisComputersToken()
    {
        // First start: sign in with remember-password ticked; a token stays on this computer.
        LoginFixture l;
        // Remember-password and auto-login are ticked before signing in, which saves a token under
        // the root.
        l.panel->ClickRememberPassword();
        l.panel->ClickAutoLogin();
        l.type(l.account, u"123456"_s);
        l.panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*l.f.shell));
        QVERIFY(l.f.client->isSignedIn());
        QVERIFY(!vela::accounts::LoadToken(l.f.root.path()).token.isEmpty());

        // Next start: the panel fills itself and signs in without the password.
        auto next = l.f.make();
        next.shell->adFactory = l.f.shell->adFactory;
        // Prefill fills the panel from the state files, and with auto-login on it also starts the
        // sign-in.
        QVERIFY(vela::test::Prefill(next.shell->loginPanel()));
        QVERIFY(vela::test::SessionSettled(*next.shell));
        QVERIFY(next->isSignedIn());
        QCOMPARE(next->currentAccount(), l.account);
        // The password box shows six characters, although no password was typed on this start.
        QCOMPARE(next.shell->loginPanel()->passwordBox->text().size(), 6);

        // Without the token the same start asks for the password.
        vela::accounts::ForgetToken(l.f.root.path());
        auto third = l.f.make();
        third.shell->adFactory = l.f.shell->adFactory;
        QVERIFY(vela::test::Prefill(third.shell->loginPanel()));
        QVERIFY(vela::test::SessionSettled(*third.shell));
        QVERIFY(!third->isSignedIn());
        // Without the token, the automatic sign-in fails like a wrong password.
        QCOMPARE(third->lastToast(), u"V号或密码错误！"_s);
    }

    void aKeystrokeEndsTheRememberedPasswordButNotTheSettings()
    {
        LoginFixture l;
        l.f.client->files().write(vela::statefile::LastAccount, l.account);
        l.f.client->files().write(vela::statefile::RememberPassword, u"1"_s);
        // Prefill with LastAccount and RememberPassword set marks the password as coming from
        // memory.
        QVERIFY(vela::test::Prefill(l.panel));
        QVERIFY(l.f.client->PasswordFromMemory);
        QTest::keyClick(l.panel->passwordBox, Qt::Key_5);
        // The password must be typed now; the box still shows, and keeps, what the user chose.
        QVERIFY(!l.f.client->PasswordFromMemory);
        QCOMPARE(l.f.client->RememberPasswordFlag, u"1"_s);
        QVERIFY(l.panel->checkBoxes().rememberPasswordBox->property("checked").toBool());
    }

    void whatTheBoxShowsIsWhatIsKeptForThatAccountOnly()
    {
        // Remember ticked, then the password typed: the box stays ticked and the sign-in is kept.
        LoginFixture l;
        // A second account, with no nickname, to sign in with on the next start.
        const QString other =
            vela::accounts::RegisterAccount(l.f.store(), u"654321"_s, QString(), u"http://x"_s);
        l.panel->ClickRememberPassword();
        l.type(l.account, u"123456"_s);
        QVERIFY(l.panel->checkBoxes().rememberPasswordBox->property("checked").toBool());
        l.panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*l.f.shell));
        QVERIFY(l.f.client->isSignedIn());
        QCOMPARE(l.f.client->files().read(vela::statefile::RememberPassword), u"1"_s);
        // QTRY polls until the saved token names this account.
        QTRY_COMPARE(vela::accounts::LoadToken(l.f.root.path()).account, l.account);

        // Another account signs in on this computer without touching the box: the box shows
        // unticked for it, and nothing of either account is kept.
        auto next = l.f.make();
        next.shell->adFactory = l.f.shell->adFactory;
        LoginPanel* panel = next.shell->loginPanel();
        QVERIFY(vela::test::Prefill(panel));
        // Prefilled with the first account, the box shows ticked.
        QVERIFY(panel->checkBoxes().rememberPasswordBox->property("checked").toBool());
        panel->accountBox->setText(other);
        // Changing the account text unticks the box, since the setting belongs to the first
        // account.
        QVERIFY(!panel->checkBoxes().rememberPasswordBox->property("checked").toBool());
        panel->passwordBox->setText(u"654321"_s);
        panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*next.shell));
        QVERIFY(next->isSignedIn());
        QCOMPARE(next->files().read(vela::statefile::RememberPassword), u"0"_s);
        QCOMPARE(next->files().read(vela::statefile::AutoLogin), u"0"_s);
        // The first account's token is cleared as well.
        QVERIFY(vela::accounts::LoadToken(l.f.root.path()).token.isEmpty());

        // At the next start the panel fills in nothing.
        auto third = l.f.make();
        // This start sets no ad factory; only the prefill is checked.
        QVERIFY(vela::test::Prefill(third.shell->loginPanel()));
        QVERIFY(third.shell->loginPanel()->passwordBox->text().isEmpty());
        QVERIFY(!third.shell->loginPanel()->checkBoxes().rememberPasswordBox->property("checked").toBool());
    }

    void checkBoxes()
    {
        LoginFixture l;
        const auto& files = l.f.client->files();
        // Ticking auto-login turns remember on in memory but leaves its file.
        QTest::mouseClick(l.panel->checkBoxes().autoSignInCaption, Qt::LeftButton);
        QCOMPARE(l.f.client->AutoLoginFlag, u"1"_s);
        QCOMPARE(l.f.client->RememberPasswordFlag, u"1"_s);
        QCOMPARE(files.read(vela::statefile::AutoLogin), u"1"_s);
        // Only the in-memory remember flag follows auto-login; its file stays 0.
        QCOMPARE(files.read(vela::statefile::RememberPassword), u"0"_s);
        QVERIFY(l.panel->checkBoxes().rememberPasswordBox->property("checked").toBool());
        // Unticking remember unticks auto-login everywhere.
        QTest::mouseClick(l.panel->checkBoxes().rememberPasswordBox, Qt::LeftButton);
        QCOMPARE(l.f.client->RememberPasswordFlag, u"0"_s);
        QCOMPARE(l.f.client->AutoLoginFlag, u"0"_s);
        QCOMPARE(files.read(vela::statefile::AutoLogin), u"0"_s);
        QCOMPARE(files.read(vela::statefile::RememberPassword), u"0"_s);
        // The auto-login box shows unticked as well.
        QVERIFY(!l.panel->checkBoxes().autoSignInBox->property("checked").toBool());
    }

    void registration_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("toast");
        // Passwords of 3 to 10 digits pass, and an empty toast column means the registration
        // succeeds.
        QTest::newRow("2 digits") << u"12"_s << u"12"_s << u"密码最小为3位!"_s;
        QTest::newRow("11 digits") << u"12345678901"_s << u"12345678901"_s << u"密码不可超过10位！"_s;
        QTest::newRow("different") << u"1234"_s << u"1235"_s << u"两次输入的密码要一致！"_s;
        QTest::newRow("3 digits") << u"123"_s << u"123"_s << QString();
        QTest::newRow("10 digits") << u"1234567890"_s << u"1234567890"_s << QString();
        // '00123abc' repeats '123' because the two are compared as numbers.
        QTest::newRow("repeat compared as numbers") << u"123"_s << u"00123abc"_s << QString();
    }
    void registration()
    {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, toast);
        LoginFixture l;
        l.panel->SwitchToRegistration();
        l.panel->passwordBox->setText(password);
        l.panel->repeatPasswordBox->setText(repeat);
        l.panel->registerButton->click();
        // Registration ends asynchronously, so QTRY polls until the panel leaves the registering
        // state.
        QTRY_VERIFY(!l.panel->isRegistering());
        if (!toast.isEmpty()) {
            QCOMPARE(l.f.client->lastToast(), toast);
            QVERIFY(l.panel->registerButton->isEnabled());
            // A refused registration leaves idlast at 10001, so no account number was used up.
            QCOMPARE(l.f.nubo(u"idlast"), u"10001"_s);
            return;
        }
        QCOMPARE(l.panel->accountBox->text(), u"10001"_s);
        QCOMPARE(l.panel->messageLabel->text(), u"注册成功！您的V号为：10001， 5 秒后自动切换到登录界面。"_s);
        QVERIFY(!l.panel->registerButton->isEnabled());
        // The new account took 10001 and idlast moved on to 10002; yonghu now counts two accounts.
        QCOMPARE(l.f.nubo(u"idlast"), u"10002"_s);
        QCOMPARE(l.f.nubo(u"yonghu"), u"2"_s);
        QVERIFY(QFileInfo(l.f.root.file(u"bin/app/10001/userrightfootbiaoti.txt"_s)).isFile());
        // The seconds count down on the message, which keeps to the room it has.
        for (int left = 4; left >= 1; --left) {
            // Each tick takes one second off the 5 in the message.
            l.panel->onCountdownTick();
            QVERIFY(l.panel->messageLabel->text().contains(QString::number(left) + u" 秒后"_s));
            // heightForWidth at the label's current width must fit its height, so the changing
            // text is never clipped.
            QVERIFY(l.panel->messageLabel->heightForWidth(l.panel->messageLabel->width()) <=
                    l.panel->messageLabel->height());
        }
        QVERIFY(!l.panel->loginSlide.isActive());
        // The fifth tick starts the slide back to login and clears the message.
        l.panel->onCountdownTick();
        QVERIFY(l.panel->loginSlide.isActive());
        QVERIFY(l.panel->messageLabel->text().isEmpty());
    }

    void signingInDuringASwitchLeavesNothingOfThePanel()
    {
        // To registration and back, and signed in while the slide still runs.
        LoginFixture l;
        l.panel->SwitchToRegistration();
        // A single tick, so the registration slide is midway when the panel switches back.
        l.panel->onRegistrationSlideTick();
        l.panel->SwitchToLogin();
        l.type(l.account, u"123456"_s);
        l.panel->signInButton->click();
        QVERIFY(vela::test::SessionSettled(*l.f.shell));
        QVERIFY(l.f.client->isSignedIn());
        // Every animation of the panel ended with it; none of its controls is left on screen 1.
        for (QTimer* timer : {&l.panel->registrationSlide, &l.panel->loginSlide, &l.panel->switchDelay,
                              &l.panel->countdownTimer})
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        // The controls of both modes, all of which must end hidden.
        const QList<QWidget*> pieces{l.panel->accountBox,
                                     l.panel->passwordBox,
                                     l.panel->signInButton,
                                     l.panel->registerButton,
                                     l.panel->checkBoxes().autoSignInBox,
                                     l.panel->checkBoxes().rememberPasswordBox,
                                     l.panel->toRegistrationLink,
                                     l.panel->toLoginLink,
                                     l.panel->hotKeyButton,
                                     l.panel->nicknameBox,
                                     l.panel->repeatPasswordBox};
        for (QWidget* piece : pieces)
            QVERIFY2(piece->isHidden(), qPrintable(piece->objectName()));
        // A switch asked for afterwards changes nothing.
        l.panel->SwitchToRegistration();
        // A switch asked for after sign-in starts no slide and shows no registration field.
        QVERIFY(!l.panel->registrationSlide.isActive());
        QVERIFY(l.panel->nicknameBox->isHidden());
    }

    void eachModeShowsItsControlsApartOnTheCard_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::newRow("login") << false;
        QTest::newRow("registration") << true;
    }
    void eachModeShowsItsControlsApartOnTheCard()
    {
        QFETCH(bool, registering);
        LoginFixture l;
        if (registering) {
            l.panel->SwitchToRegistration();
            // One hundred slide ticks and then the switch delay finish the switch to registration.
            for (int tick = 0; tick < 100; ++tick)
                l.panel->onRegistrationSlideTick();
            l.panel->onSwitchDelayTick();
        }
        QWidget* screen = l.f.shell->screen(1);
        // The card is the panel background in twips, and every shown control must lie inside it.
        const QRect card = vela::TwipsGeometry(l.panel->panelBackground);
        QList<QWidget*> shown;
        for (const vela::TwipsPlace& place : LoginPanel::layout()) {
            auto* control = screen->findChild<QWidget*>(place.name.toString());
            QVERIFY(control);
            // The background and the leaf animation are left out of the checks.
            if (control != l.panel->panelBackground && control != l.panel->leafAnimation &&
                !control->isHidden())
                shown << control;
        }
        QVERIFY(shown.contains(registering ? l.panel->registerButton : l.panel->signInButton));
        // Every control on the card, and none over another but the ▼ on the sign-in button's edge.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QRect a = vela::TwipsGeometry(shown[i]);
            QVERIFY2(card.contains(a), qPrintable(shown[i]->objectName()));
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                // Only this ordered pair is exempt, so the test relies on the sign-in button
                // coming before ▼ in layout().
                const bool designed = shown[i] == l.panel->signInButton && shown[j] == l.panel->hotKeyButton;
                QVERIFY2(designed || !a.intersects(vela::TwipsGeometry(shown[j])),
                         qPrintable(shown[i]->objectName() + u" over "_s + shown[j]->objectName()));
            }
        }
    }

    void switchingTwiceWithinFourSeconds()
    {
        LoginFixture l;
        l.panel->SwitchToRegistration();
        l.panel->onRegistrationSlideTick();
        QVERIFY(!l.panel->registerButton->isHidden());
        l.panel->SwitchToLogin(); // the second switch wins, whichever timer would tick first
        QVERIFY(!l.panel->registrationSlide.isActive());
        QVERIFY(l.panel->loginSlide.isActive());
        // One tick of the login slide already hides the register button and shows the sign-in
        // button.
        l.panel->onLoginSlideTick();
        QVERIFY(l.panel->registerButton->isHidden());
        QVERIFY(!l.panel->signInButton->isHidden());
        // Ticks do not restart the four-second stop: the slide ends four seconds after the switch.
        QVERIFY(l.panel->switchDelay.isActive());
        const int left = l.panel->switchDelay.remainingTime();
        // Waits for real time to pass so that the delay's remaining time drops.
        QTRY_VERIFY(l.panel->switchDelay.remainingTime() < left);
        l.panel->onLoginSlideTick();
        // A slide tick does not restart the delay.
        QVERIFY(l.panel->switchDelay.remainingTime() < left);
        l.panel->onSwitchDelayTick();
        // The delay's tick ends the login slide.
        QVERIFY(!l.panel->loginSlide.isActive());
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
