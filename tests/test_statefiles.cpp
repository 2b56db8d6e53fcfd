/*
 * Tests StateFiles, which keeps one-line text files under a root directory. A write stores the
 * text followed by CR LF, encoded in the system code page, and replaces the whole file. A read
 * returns only the first line, and an empty string for a missing file. ensureDefaults creates any
 * missing file with fixed contents and leaves existing files untouched. isOn decides which line
 * texts count as switched on.
 */
#include "files/StateFiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::StateFiles;

class TestStateFiles final : public QObject
{
    Q_OBJECT
private slots:
    void writeIsOneLineWithCrLfInTheSystemCodePage()
    {
        QTemporaryDir dir;
        StateFiles files(dir.path());
        QVERIFY(files.write(vela::statefile::LastTip, u"欢迎来到 Vela"_s));
        QFile f(files.path(vela::statefile::LastTip));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringEncoder encode(QStringConverter::System);
        // The expected bytes come from the system code page encoder, so the test holds whatever
        // locale the machine runs in.
        const QByteArray expected = encode(u"欢迎来到 Vela\r\n"_s);
        QCOMPARE(f.readAll(), expected);
        QCOMPARE(files.read(vela::statefile::LastTip), u"欢迎来到 Vela"_s);

        // A write replaces the file; no trace of the longer old line stays.
        QVERIFY(files.write(vela::statefile::LastTip, u"x"_s));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The shorter line replaces the longer one completely, so no leftover bytes from the old
        // text remain.
        QCOMPARE(f.readAll(), QByteArray("x\r\n"));
    }

    void readTakesTheFirstLine()
    {
        QTemporaryDir dir;
        StateFiles files(dir.path());
        QFile f(files.path(u"bin/user/user.txt"));
        QVERIFY(QDir().mkpath(dir.filePath(u"bin/user"_s)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("10001\r\n10002\r\n");
        f.close();
        // Backslashes in a relative path name the same file as forward slashes. Only "10001" comes
        // back, because the read stops at the first CR LF.
        QCOMPARE(files.read(u"bin\\user\\user.txt"), u"10001"_s); // both separators name the same file
        QCOMPARE(files.read(u"bin/user/missing.txt"), QString());
    }

    void missingFilesAreCreatedWithDefaults()
    {
        QTemporaryDir dir;
        StateFiles files(dir.path());
        files.ensureDefaults();
        const QList<QPair<const char16_t*, QByteArray>> expected = {
            {vela::statefile::LastAccount, "\r\n"},
            {vela::statefile::RememberPassword, "0\r\n"},
            {vela::statefile::AutoLogin, "0\r\n"},
            {vela::statefile::LastTip, "none\r\n"},
            {vela::statefile::LastMessageTitle, "none\r\n"},
            {vela::statefile::LastAccountMessageTitle, "none\r\n"},
        };
        // Each default file must exist and hold exactly its bytes. The last-account file holds
        // only a line ending.
        for (const auto& [rel, bytes] : expected) {
            QFile f(files.path(rel));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            QCOMPARE(f.readAll(), bytes);
        }
        // An existing file is left as it is.
        QVERIFY(files.write(vela::statefile::AutoLogin, u"1"_s));
        files.ensureDefaults();
        QCOMPARE(files.readOrCreate(vela::statefile::AutoLogin), u"1"_s);
    }

    void settingIsOn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("space 1") << u" 1"_s << true;
        QTest::newRow("1.0") << u"1.0"_s << true;
        QTest::newRow("0") << u"0"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("2") << u"2"_s << false;
        QTest::newRow("yes") << u"yes"_s << false;
        // Only 1, including when written as " 1" or "1.0", counts as on. Other numbers such as 2
        // or 10, words and an empty line are off.
        QTest::newRow("10") << u"10"_s << false;
    }
    void settingIsOn()
    {
        QFETCH(QString, line);
        QFETCH(bool, on);
        QCOMPARE(StateFiles::isOn(line), on);
    }
};

QTEST_APPLESS_MAIN(TestStateFiles)
#include "test_statefiles.moc"
