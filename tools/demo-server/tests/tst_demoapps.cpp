// Opens every sample app in Qt WebEngine, the browser the client embeds, at
// its catalogue window size, uses it a little and checks what a user would
// see: the app reacts, the page raises no script error and fits its window.
#include "catalogue.h"
#include "demoserverprocess.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps the page's console so a script error fails the test.
class RecordingPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    // Error-level console messages as "source:line message"; appWorks fails if any are recorded.
    QStringList errors;

protected:
    // Warnings and info messages are ignored; only ErrorMessageLevel is kept.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        if (level == ErrorMessageLevel)
            errors.append(u"%1:%2 %3"_s.arg(source).arg(line).arg(message));
    }
};

} // namespace

// Data-driven: one row per sample app, each opened in a fresh view and profile against one demo
// server started for the whole run.
class TestDemoApps final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void appWorks_data();
    void appWorks();

private:
    QString run(QWebEnginePage& page, const QString& script);

    DemoServerProcess m_server;
    std::optional<Catalogue> m_catalogue;
};

// Loads the same catalogue file the server is given, then starts the server; either failure stops
// the run before any row.
void TestDemoApps::initTestCase()
{
    QString error;
    m_catalogue = Catalogue::load(QStringLiteral(VELA_DEMO_DIR "/catalogue.json"), &error);
    QVERIFY2(m_catalogue, qPrintable(error));
    const QString failure = m_server.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Spins the event loop in 10 ms steps until the callback fires or 10 s pass. The value is turned
// into a string, and on timeout a marker no expected value equals is returned, so a check fails
// instead of hanging.
QString TestDemoApps::run(QWebEnginePage& page, const QString& script)
{
    QString result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    const QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    return done ? result : u"<script timed out>"_s;
}

void TestDemoApps::appWorks_data()
{
    // act runs first; check runs after a short wait and must give expected.
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    // Text of a function expression; followed by "('ArrowUp')" it dispatches one keydown with that
    // key to the document.
    const QString key = u"(k => document.dispatchEvent(new KeyboardEvent('keydown', {key: k})))"_s;
    // Clicks the data-k buttons in order; 2+3*4 must give 14, not 20, so multiplication binds
    // before addition.
    QTest::newRow("calculator: precedence")
        << u"calculator"_s
        << u"[...'2+3*4='].forEach(c => document.querySelector(`[data-k=\"${c}\"]`).click())"_s
        << u"document.getElementById('value').textContent"_s << u"14"_s;
    // The same calculator driven by keydown events: 7/2 must show 3.5.
    QTest::newRow("calculator: keyboard")
        << u"calculator"_s
        << u"[...'7/2='].forEach(c => document.dispatchEvent(new KeyboardEvent('keydown', {key: c})))"_s
        << u"document.getElementById('value').textContent"_s << u"3.5"_s;
    // Checks both the shown alarm and the list stored under "vela.clock.alarms"; the fresh profile
    // makes 1 the expected count.
    QTest::newRow("clock: alarm added and kept")
        << u"clock"_s
        << u"document.getElementById('newTime').value = '06:45'; document.getElementById('add').click()"_s
        << u"document.querySelector('.alarm .time').textContent + ' ' + JSON.parse(localStorage.getItem('vela.clock.alarms')).length"_s
        << u"06:45 1"_s;
    // The title is set and an input event dispatched, so the page sees typing; both the list entry
    // and the first stored note must read "购物".
    QTest::newRow("notes: new note saved")
        << u"notes"_s
        << u"document.getElementById('new').click(); const t = document.getElementById('title'); t.value = '购物'; t.dispatchEvent(new Event('input'))"_s
        << u"document.querySelector('.note b').textContent + ' ' + JSON.parse(localStorage.getItem('vela.notes'))[0].title"_s
        << u"购物 购物"_s;
    // Adds two items and ticks the first; the counter must then show one left.
    QTest::newRow("todo: add and tick")
        << u"todo"_s
        << u"for (const x of ['买菜', '跑步']) { document.getElementById('text').value = x; document.getElementById('add').click(); } document.querySelector('.item .check').click()"_s
        << u"document.getElementById('left').textContent"_s << u"还剩 1 项"_s;
    // Forty keydowns cycling through four directions; passes when more than two cells hold a
    // number and the score is above zero.
    QTest::newRow("2048: tiles move and merge")
        << u"2048"_s
        << u"for (let i = 0; i < 40; i++) "_s + key +
               u"(['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'][i % 4])"_s
        << u"String([...document.querySelectorAll('.cell')].filter(c => c.textContent).length > 2 && +document.getElementById('score').textContent > 0)"_s
        << u"true"_s;
    // Starts the game and turns up; the retry in appWorks waits until the over text begins with
    // "撞到了".
    QTest::newRow("snake: runs into the wall")
        << u"snake"_s << u"document.getElementById('go').click(); "_s + key + u"('ArrowUp')"_s
        << u"document.getElementById('overText').textContent.startsWith('撞到了') ? 'over' : 'running'"_s
        << u"over"_s;
    // Clicks cell 40; at least nine cells must be open and the game-over overlay must not show.
    QTest::newRow("minesweeper: first click opens safely")
        << u"minesweeper"_s << u"document.querySelectorAll('.c')[40].click()"_s
        << u"String(document.querySelectorAll('.c.open').length >= 9 && !document.getElementById('over').classList.contains('show'))"_s
        << u"true"_s;
    // Draws from (50,50) to (200,120) relative to the canvas; (125,85) is the stroke's midpoint,
    // ((50+200)/2, (50+120)/2), and a red channel below 128 there counts as ink.
    QTest::newRow("drawing: a stroke leaves ink")
        << u"drawing"_s
        << u"const c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
           u"const ev = (t, x, y) => c.dispatchEvent(new PointerEvent(t, {clientX: r.left + x, clientY: "
           u"r.top + y, pointerId: 1, bubbles: true}));"
           u"ev('pointerdown', 50, 50); ev('pointermove', 200, 120); ev('pointerup', 200, 120)"_s
        << u"String(document.getElementById('canvas').getContext('2d').getImageData(125, 85, 1, 1).data[0] < 128)"_s
        << u"true"_s;
    // Clicks the sixth button in #kinds and enters 100; 212 is 100 °C in Fahrenheit.
    QTest::newRow("converter: boiling point")
        << u"converter"_s
        << u"document.querySelectorAll('#kinds button')[5].click(); const v = document.getElementById('value'); v.value = '100'; v.dispatchEvent(new Event('input'))"_s
        << u"document.getElementById('result').textContent"_s << u"212"_s;
    // Clicks the fourteenth day of the shown month; the grid must have 42 cells, 6 rows of 7, and
    // exactly one marked with a memo.
    QTest::newRow("calendar: memo on a day")
        << u"calendar"_s
        << u"[...document.querySelectorAll('.d:not(.other)')][13].click(); const m = document.getElementById('memo'); m.value = '开会'; m.dispatchEvent(new Event('input'))"_s
        << u"document.querySelectorAll('.d').length + ' ' + document.querySelectorAll('.d.memo').length"_s
        << u"42 1"_s;
    // Only checks that the display has left "00:00.00"; the retry gives the timer time to tick.
    QTest::newRow("stopwatch: time runs")
        << u"stopwatch"_s << u"document.getElementById('run').click()"_s
        << u"String(document.getElementById('watchTime').textContent !== '00:00.00')"_s << u"true"_s;
    // Finds the card whose front text matches the first one and clicks both; two cards must be
    // done after one move.
    QTest::newRow("memory: a pair stays open")
        << u"memory"_s
        << u"const cards = [...document.querySelectorAll('.card3d')];"
           u"const face = c => c.querySelector('.front').textContent;"
           u"const a = cards[0], b = cards.slice(1).find(c => face(c) === face(a)); a.click(); b.click()"_s
        << u"document.querySelectorAll('.card3d.done').length + ' ' + document.getElementById('moves').textContent"_s
        << u"2 1"_s;
    // Clicks at 7.5 steps on both axes, the middle of the eighth of 15 columns and rows, and waits
    // until the status returns to "轮到你了".
    QTest::newRow("gomoku: the computer answers")
        << u"gomoku"_s
        << u"const c = document.getElementById('canvas'), r = c.getBoundingClientRect(), step = c.width / 15;"
           u"c.dispatchEvent(new MouseEvent('click', {clientX: r.left + step * 7.5, clientY: r.top + step * 7.5, bubbles: true}))"_s
        << u"document.getElementById('status').textContent"_s << u"轮到你了"_s;
    // Reads the page's global tiles array and presses ArrowRight, or ArrowLeft when the gap's
    // index modulo 4 is 0; the gap must move and the count must read 1.
    QTest::newRow("puzzle: a tile beside the gap moves")
        << u"puzzle"_s
        << u"window.before = tiles.indexOf(0); document.dispatchEvent(new KeyboardEvent('keydown', {key: tiles.indexOf(0) % 4 ? 'ArrowRight' : 'ArrowLeft'}))"_s
        << u"String(tiles.indexOf(0) !== before) + ' ' + document.getElementById('moves').textContent"_s
        << u"true 1"_s;
}

void TestDemoApps::appWorks()
{
    QFETCH(QString, slug);
    QFETCH(QString, act);
    QFETCH(QString, check);
    QFETCH(QString, expected);

    // URLs are filled with the running server's address, so each app is found by its URL ending
    // "/apps/<slug>/index.html".
    const QList<CatalogueApp> apps = m_catalogue->apps(m_server.site());
    const auto app = std::find_if(apps.begin(), apps.end(), [&](const CatalogueApp& candidate) {
        return candidate.url.endsWith(u"/apps/"_s + slug + u"/index.html"_s);
    });
    // A slug missing from the catalogue fails the row, with the slug as the message.
    QVERIFY2(app != apps.end(), qPrintable(slug));

    // A fresh profile per row: no storage left over from another row.
    QWebEngineProfile profile;
    // Declared after the profile, so the view and the page it parents are destroyed before the
    // profile.
    QWebEngineView view;
    auto* page = new RecordingPage(&profile, &view);
    view.setPage(page);
    // The app window's browser is 16 pixels narrower and 56 lower than the window.
    view.resize(app->width - 16, app->height - 56);
    view.show();
    // The spy is attached before load, so the signal cannot be missed.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->load(QUrl(app->url + u"?from=nubo"_s)); // as the client opens it
    QVERIFY(loaded.wait(20000));
    // loadFinished carries whether loading succeeded; false fails the row.
    QVERIFY(loaded.first().first().toBool());

    QTRY_COMPARE_WITH_TIMEOUT(run(*page, u"document.readyState"_s), u"complete"_s, 10000);
    // Wrapped in an arrow function so act's const declarations stay local and several statements
    // run; its result is ignored.
    run(*page, u"(() => { "_s + act + u" })()"_s);
    // Retries the check until it matches or 5 s pass, which covers updates the page makes later.
    QTRY_COMPARE_WITH_TIMEOUT(run(*page, check), expected, 5000);
    // The page must fit its window: scroll sizes may exceed the viewport by at most one pixel.
    QCOMPARE(run(*page, u"String(document.documentElement.scrollHeight <= innerHeight + 1 && "
                        u"document.documentElement.scrollWidth <= innerWidth + 1)"_s),
             u"true"_s);
    // Checked last, so errors raised by act or check also fail the row.
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
}

int main(int argc, char* argv[])
{
    // Chromium's sandbox cannot run as root; containers and CI run tests as
    // root, so only there is it switched off, and we say so.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        // Set before QApplication exists so the browser process sees it; a value the caller
        // already set is left untouched.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qInfo("running as root: Chromium sandbox switched off for this test");
    }
    // A widget application, since each row shows a QWebEngineView.
    QApplication app(argc, argv);
    TestDemoApps test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demoapps.moc"
