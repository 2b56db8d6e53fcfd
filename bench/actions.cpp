// What each user action costs the interface thread with the database away on the network: the
// client signed in with 20 apps on screen 1, PostgreSQL behind a loopback delay proxy at a 200 ms
// round trip, then behind a proxy that holds every byte (a server that accepts and never answers).
// For each action: the longest stall of the interface thread (the late firings of a 5 ms timer),
// the time until its result (or its message) shows, and the round trips on the wire. A minute
// idle runs the companion's timers too, with its own connection.
// Run: VELA_TEST_PG="$(scripts/start-postgres.sh)" build/bench/bench_actions   (offscreen)
#include "RelayWindow.h"
#include "datastore/Accounts.h"
#include "desktop/AppWindow.h"
#include "desktop/IconMenu.h"
#include "desktop/ScreenWindow.h"
#include "login/LoginPanel.h"
#include "login/UserPopup.h"
#include "navigation/SkinCentre.h"
#include "points/PointsCentre.h"
#include "shell/Switching.h"
#include "support/ChannelWaits.h"
#include "support/ClientFixture.h"
#include "support/HttpFixture.h"
#include "support/LatencyProxy.h"
#include "test_net_server.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Late firings of a 5 ms timer on the interface thread: the longest gap beyond its interval.
class StallMeter final : public QObject
{
public:
    // Each firing measures the time since the previous one with restart() and keeps the largest
    // excess over the 5 ms interval; a firing 37 ms after the last one records a stall of 32 ms.
    StallMeter()
    {
        // A precise timer keeps the timer's own lateness small, so what is measured is time the
        // event loop spent busy elsewhere.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = qMax(m_longest, m_clock.restart() - 5); });
    }
    void start()
    {
        // Resetting the longest gap lets one meter be started again; the clock starts before the
        // timer so the first firing measures from this moment.
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        // The gap since the last firing counts too: if the thread was blocked right up to stop, no
        // firing recorded it; a last firing 200 ms earlier gives 195.
        return qMax(m_longest, m_clock.elapsed() - 5);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Encodes a 64 by 48 image of one colour as PNG bytes; the web server's logo and skin responses
// and the logo files on disk all use it.
QByteArray png(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saving into the QBuffer appends the encoded image to bytes, which the function returns.
    image.save(&buffer, "PNG");
    return bytes;
}

// start triggers the action on the interface thread and returns at once; done is polled by
// qWaitFor until it holds or 60 s pass.
struct Action
{
    QString name;
    std::function<void()> start;
    std::function<bool()> done; // the result (or the failure's message) shows
};

// stall and ms are milliseconds; trips counts the proxy's round trips during the action; ended
// stays false when done never held in time, and the table then prints a dash.
struct Measured
{
    qint64 stall = 0;
    qint64 ms = 0;
    quint64 trips = 0;
    bool ended = false;
};

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is built, so the offscreen platform is the one loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    auto pg = vela::test::Postgres(u"bench"_s);
    // Without a configured server the run ends with status 2, kept apart from status 1, which
    // marks a step that did not finish.
    if (!pg) {
        out << "VELA_TEST_PG is not set: start the server with scripts/start-postgres.sh first\n";
        return 2;
    }
    constexpr int ShownApps = 20;
    // 100 ms in each direction makes the 200 ms round trip.
    constexpr int DelayEachWay = 100;
    // Ten minutes each way is far beyond the 60 s each action may wait, so in the second run the
    // proxy in effect never answers.
    constexpr int SilentMs = 600000;

    vela::test::DropSchema(*pg);
    vela::test::DateServer dates;
    vela::test::LocalWebServer web;
    for (const char* path : {"/logo.png", "/skin.png"})
        web.serve(path, {200, png(Qt::darkCyan), false, 0});
    // The proxy starts with no delay, so seeding, start-up and sign-in run quickly; the delay is
    // set only just before measuring.
    vela::test::LatencyProxy proxy(pg->host, quint16(pg->port), 0);
    // Every store built from these settings connects through the proxy, so its round trips show in
    // the proxy's count.
    vela::ConnectionSettings through = *pg;
    through.port = proxy.port();
    vela::test::ClientFixture f(1366, 768, 40);
    f.root.writeSettings("[database]\ndriver=postgresql\ntimeout=10\n[postgresql]\nhost=127.0.0.1\nport=" +
                         QByteArray::number(proxy.port()) + "\nname=" + pg->database.toUtf8() +
                         "\nuser=" + pg->user.toUtf8() + "\npassword=" + pg->password.toUtf8() +
                         "\n[web]\nsite=http://127.0.0.1:9\ndateserver=" + dates.url() + "\n");
    {
        // The seeding store lives only in this block, so it is gone before the client restarts.
        vela::DataStore seed(through);
        vela::admin::InitDatabase(seed);
    }
    f.direct = std::make_unique<vela::DataStore>(through);
    f.restart();
    auto& store = f.store();
    // A catalogue of 30 apps, 20 of them on screen 1 and 5 on screen 2; every logo is there.
    QString ids1, ids2;
    QDir().mkpath(f.root.file(u"res/pic/app/applogo"_s));
    for (int i = 1; i <= 30; ++i) {
        const QString id = QString::number(10000 + i);
        const QString name = u"应用"_s + QString::number(i);
        store.InsertRow(u"app"_s, {{u"appid"_s, id},
                                   {u"appname"_s, name},
                                   {u"applogo"_s, QVariant(web.url("/logo.png"))},
                                   {u"appurl"_s, u"http://127.0.0.1:9/app"_s},
                                   {u"appheight"_s, u"400"_s},
                                   {u"appwidth"_s, u"600"_s}});
        // Apps 1 to 20 go on screen 1 and 21 to 25 on screen 2; 26 to 30 are on no screen, which
        // leaves app 30 free for the store-page action. The five-digit ids are joined with no
        // separator.
        if (i <= ShownApps)
            ids1 += id;
        else if (i <= ShownApps + 5)
            ids2 += id;
        // The file is named after the app, so each app's logo is found on disk.
        QFile logo(f.root.file(u"res/pic/app/applogo/"_s + name + u".png"_s));
        logo.open(QIODevice::WriteOnly);
        logo.write(png(Qt::darkGreen));
    }
    const QString account = vela::accounts::RegisterAccount(store, u"123456"_s, u"小帆"_s, u"http://x"_s);
    store.UpdateFields(u"userapp"_s, u"username"_s, account, {{u"appid1"_s, ids1}, {u"appid2"_s, ids2}});
    // The counts on both screens match the id lists written just above.
    store.UpdateFields(u"user"_s, u"username"_s, account,
                       {{u"useryingyongshu1"_s, double(ShownApps)},
                        {u"useryingyongshu2"_s, 5.0},
                        {u"userjifen"_s, 100000.0},
                        {u"lastdate"_s, QDate::currentDate().toString(u"yyyy-MM-dd"_s)}});
    store.UpdateFields(u"nubo"_s, u"id"_s, u"00000"_s, {{u"zongzushu"_s, 1.0}});
    // Four skin rows, each with every picture field pointing at the served PNG.
    for (int pid = 1; pid <= 4; ++pid) {
        vela::FieldValues row{{u"pid"_s, QString::number(pid)}, {u"zushu"_s, u"1"_s}, {u"picshu"_s, u"3"_s}};
        for (const char* field :
             {"minipic", "yulanpic", "mainpic", "pic2", "pic3", "pic4", "pic5", "daohangpic", "findpic"})
            row.append({QString::fromLatin1(field), QVariant(web.url("/skin.png"))});
        store.InsertRow(u"skin"_s, row);
    }
    QDir().mkpath(f.root.file(u"res/pic/skin/main"_s));

    // A plain label replaces each advertisement, so no web page loads.
    f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
    // Messages from start-up and sign-in are discarded; the counting sinks are set only after
    // sign-in.
    f.client->setMessageSinks([](const QString&) {}, {});
    f.shell->navbar();
    if (!QTest::qWaitFor([&] { return f.shell->isStartedUp(); }, 20000)) {
        out << "the start-up did not end\n";
        return 1;
    }
    auto* panel = f.shell->loginPanel();
    panel->accountBox->setText(account);
    panel->passwordBox->setText(u"123456"_s);
    panel->signInButton->click();
    // Measuring starts only once the session has settled with all 20 icons on screen 1.
    if (!vela::test::SessionSettled(*f.shell) || f.client->IconCount[1] != ShownApps) {
        out << "the sign-in did not end\n";
        return 1;
    }
    vela::ScreenWindow* main = f.shell->screen(1);

    int appWindows = 0;
    // Each app window is counted and closed at once, so windows do not pile up; the icon action
    // ends on this count.
    QObject::connect(f.shell.get(), &vela::Shell::appWindowOpened, f.shell.get(),
                     [&appWindows](vela::AppWindow* w) {
                         ++appWindows;
                         w->close();
                     });
    QString lastToast;
    int toasts = 0;
    // From here every message is kept and counted; each action records the count in before, and
    // toasted tells when a new one arrived.
    f.client->setMessageSinks(
        [&](const QString& t) {
            lastToast = t;
            ++toasts;
        },
        {});
    const auto toasted = [&toasts](int before) { return toasts > before; };

    // Each action, in the order a user might take them; one toast or state tells the end.
    int before = 0;
    // Reused as the icon count by the delete action.
    int windowsBefore = 0;
    QString coinsBefore;
    vela::PointsCentre* centre = nullptr;
    vela::SkinCentre* skins = nullptr;
    // The actions run in this order and share state: the exchange needs the points centre opened
    // before it, and choosing a skin needs the open skin centre, so reordering breaks them.
    const QList<Action> actions{
        {u"press an icon"_s,
         [&] {
             windowsBefore = appWindows;
             before = toasts;
             f.shell->OpenIcon(main, 3);
         },
         [&] { return appWindows > windowsBefore || toasted(before); }},
        {u"add an app from the store page"_s,
         [&] {
             before = toasts;
             f.client->setCurrentScreen(1);
             f.shell->InstallRequested(u"应用30"_s);
         },
         [&] { return toasted(before) && !main->isPlacingIcons(); }},
        {u"delete through the icon menu"_s,
         [&] {
             before = toasts;
             windowsBefore = f.client->IconCount[1];
             f.client->setCurrentScreen(1);
             // The icon count is recorded first; the action ends when the count drops or a message
             // shows.
             f.shell->ShowIconMenu(QPoint(10, 10), f.client->IconCount[1])->Delete();
         },
         [&] { return f.client->IconCount[1] < windowsBefore || toasted(before); }},
        {u"open the user pop-up"_s,
         [&] {
             before = toasts;
             f.shell->OpenUserPopup();
         },
         [&] { return f.shell->userPopup()->nicknameBox->text() == u"小帆"_s || toasted(before); }},
        {u"open the points centre"_s,
         [&] {
             before = toasts;
             centre = f.shell->ShowPointsCentre();
             // Clearing the label makes done wait for a freshly loaded nickname instead of one
             // already shown.
             centre->nicknameLabel->setText(QString());
         },
         [&] { return centre->nicknameLabel->text() == u"小帆"_s || toasted(before); }},
        {u"exchange coins"_s,
         [&] {
             before = toasts;
             // The balance before the exchange; done waits until it differs or a message shows.
             coinsBefore = f.client->coinBalance();
             centre->OpenExchange();
             centre->coinsBox->setText(u"1"_s);
             centre->ConfirmExchange();
         },
         [&] { return f.client->coinBalance() != coinsBefore || toasted(before); }},
        {u"open the skin centre"_s,
         [&] {
             before = toasts;
             skins = f.shell->ShowSkinCentre();
         },
         [&] { return (skins->thumbnailCount() > 0 && !skins->busy()) || toasted(before); }},
        {u"choose a skin"_s,
         [&] {
             before = toasts;
             skins->ApplySkin(2);
         },
         [&] { return toasted(before) && !skins->busy(); }},
        {u"switch screens"_s,
         [&] {
             before = toasts;
             vela::SwitchToScreen(*f.shell, 2);
         },
         [&] {
             // The second screen may not exist yet, so a null pointer is checked before its state
             // is read.
             vela::ScreenWindow* second = f.shell->existingScreen(2);
             return (second && !second->isLoadingApps() && f.client->IconCount[2] == 5) || toasted(before);
         }},
    };

    // The proxy count is sampled and the meter started before start runs, so a stall inside start
    // itself is measured.
    const auto measure = [&](const Action& action) {
        Measured m;
        StallMeter meter;
        const quint64 trips = proxy.roundTrips();
        meter.start();
        QElapsedTimer clock;
        clock.start();
        action.start();
        // qWaitFor keeps processing events while it polls, so the action's queued work goes on.
        m.ended = QTest::qWaitFor(action.done, 60000);
        m.ms = clock.elapsed();
        m.stall = meter.stop();
        m.trips = proxy.roundTrips() - trips;
        // What the action left behind (closing windows, a slide) settles before the next.
        QTest::qWait(300);
        return m;
    };
    // Closes the pop-up and both centres and returns to screen 1, so the second run starts as the
    // first did.
    const auto reset = [&] {
        // Between the two runs the screen and the windows go back to where they started.
        if (auto* popup = f.shell->userPopup())
            popup->close();
        if (centre)
            centre->close();
        if (skins)
            skins->close();
        centre = nullptr;
        skins = nullptr;
        vela::SwitchToScreen(*f.shell, 1);
        // Gives the screen switch time to end before the current screen is set back.
        QTest::qWait(1500);
        f.client->setCurrentScreen(1);
    };

    out << "action | 200 ms round trip: longest stall ms / result ms / round trips | store not answering: "
           "longest stall ms / message ms\n";
    QList<Measured> slow, silent;
    proxy.setDelay(DelayEachWay);
    for (const Action& a : actions)
        slow << measure(a);
    reset();
    // The same actions again against a proxy that holds every byte.
    proxy.setDelay(SilentMs);
    for (const Action& a : actions)
        silent << measure(a);
    // One row per action, both runs side by side, flushed each time.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Measured& s = slow.at(i);
        const Measured& n = silent.at(i);
        out << actions.at(i).name << " | " << s.stall << " / " << (s.ended ? QString::number(s.ms) : u"-"_s)
            << " / " << s.trips << " | " << n.stall << " / " << (n.ended ? QString::number(n.ms) : u"-"_s)
            << '\n';
        out.flush();
    }

    // A minute idle, signed in, with the companion's pollers and online time on a connection of
    // their own through the same slow link.
    proxy.setDelay(DelayEachWay);
    // Idle means nothing to award: the account's points are short of its next level.
    f.direct->UpdateFields(u"user", u"username", account,
                           {{u"userlevel"_s, 1}, {u"userjifen"_s, 50}, {u"userebi"_s, 0}});
    QTest::qWait(2000);
    // The companion's store is separate from the client's but goes through the same proxy, so its
    // round trips count in the idle total and also on their own.
    vela::DataStore relayStore(through);
    relayStore.Connect();
    parlo::RelayWindow relay({f.root.path(), &relayStore, f.client->channel(), f.fake.platform()});
    // Publishing, the relayed login and taking the account must all succeed before idling is
    // measured.
    if (!relay.Publish() || !vela::test::RelayLoginAndWait(account, u"6"_s, f.client->channel()) ||
        !QTest::qWaitFor([&] { return relay.relayedAccount() == account; }, 20000)) {
        out << "the companion did not take the account\n";
        return 1;
    }
    // Snapshots of the proxy's and both stores' counters; the differences after the minute split
    // the round trips between the client and the companion.
    const quint64 idleTrips = proxy.roundTrips();
    const quint64 clientTrips = f.store().RoundTripCount();
    const quint64 relayTrips = relayStore.RoundTripCount();
    StallMeter meter;
    meter.start();
    QTest::qWait(60000);
    out << "a minute idle (Vela and its companion) | " << meter.stop() << " / - / "
        << proxy.roundTrips() - idleTrips << " | -\n";
    out << "of those round trips, Vela's: " << f.store().RoundTripCount() - clientTrips
        << ", its companion's: " << relayStore.RoundTripCount() - relayTrips << '\n';
    return 0;
}
