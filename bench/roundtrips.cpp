// Counts the statements a sign-in and a screen load send to the data store, for screens of
// several sizes. Run: build/bench/bench_roundtrips (offscreen).
#include "datastore/Accounts.h"
#include "desktop/ScreenWindow.h"
#include "login/LoginPanel.h"
#include "support/ClientFixture.h"
#include "support/HttpFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTextStream>

using namespace Qt::StringLiterals;

// For each app count, a fresh fixture seeds that many apps into one new account, signs in through
// the login panel and counts the client's statements. It then repeats only screen 1's load and
// counts again. A wait that does not end stops the whole run with exit code 1.
int main(int argc, char* argv[])
{
    // Set before QApplication is built, so the panels and screens need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "apps on screen 1 | sign-in statements (login + session, first of the day) | screen-load "
           "statements\n";
    for (int apps : {0, 1, 5, 14}) {
        // The date server and fixture are built anew on each pass, so no count carries over from
        // one size to the next.
        vela::test::DateServer dates;
        vela::test::ClientFixture f(1366, 768, 40);
        f.root.writeSettings(
            "[database]\ndriver=sqlite\n[sqlite]\nfile=bin/vela.db\n[web]\nsite=http://127.0.0.1:9\n"
            "dateserver=" +
            dates.url() + "\n");
        f.restart();
        auto& store = f.store();
        QString ids;
        // Ids run 10001, 10002, … and are joined with no separator. For example, apps = 2 gives
        // "1000110002", which becomes the account's appid1.
        for (int i = 1; i <= apps; ++i) {
            const QString id = QString::number(10000 + i);
            store.InsertRow(u"app"_s,
                            {{u"appid"_s, id}, {u"appname"_s, QString(u"应用"_s + QString::number(i))}});
            ids += id;
        }
        const QString account = vela::accounts::RegisterAccount(store, u"123456"_s, QString(), u"http://x"_s);
        store.UpdateFields(u"userapp"_s, u"username"_s, account, {{u"appid1"_s, ids}});
        store.UpdateFields(u"user"_s, u"username"_s, account, {{u"useryingyongshu1"_s, double(apps)}});
        f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
        auto* panel = f.shell->loginPanel();
        // Logos present, so only the statements are counted, not downloads.
        for (int i = 1; i <= apps; ++i) {
            QDir().mkpath(f.root.file(u"res/pic/app/applogo"_s));
            QFile logo(f.root.file(u"res/pic/app/applogo/应用"_s + QString::number(i) + u".png"_s));
            logo.open(QIODevice::WriteOnly);
        }
        panel->accountBox->setText(account);
        panel->passwordBox->setText(u"123456"_s);
        // Counts are differences of the fixture's running statement total, taken around the click
        // and around the load.
        const quint64 before = f.clientStatements();
        panel->signInButton->click();
        if (!vela::test::SessionSettled(*f.shell)) {
            out << "the sign-in did not end\n";
            return 1;
        }
        const quint64 signIn = f.clientStatements() - before;
        // The same screen load again from scratch, on its own.
        f.client->IconCount[1] = 0;
        const quint64 beforeLoad = f.clientStatements();
        if (!vela::test::LoadApps(f.shell->screen(1))) {
            out << "the screen load did not end\n";
            return 1;
        }
        const quint64 load = f.clientStatements() - beforeLoad;
        // One table row: app count, sign-in statements, screen-load statements.
        out << apps << " | " << signIn << " | " << load << '\n';
    }
    return 0;
}
