// Runs vela-genassets as the build does and checks the folder it leaves behind.

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One parsed line of the generator's manifest listing; the role column is not kept.
struct Entry
{
    QString path;
    QSize size;
    bool transparent = false;
};

// Returns empty on a timeout of 120 s, an abnormal end or a non-zero exit, after logging the
// generator's stderr; callers treat empty output as failure.
QByteArray runGenerator(const QStringList& args)
{
    QProcess proc;
    proc.start(QStringLiteral(VELA_GENASSETS_PATH), args);
    if (!proc.waitForFinished(120000) || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        qWarning().noquote() << QString::fromLocal8Bit(proc.readAllStandardError());
        return {};
    }
    return proc.readAllStandardOutput();
}

// Maps each file's path relative to root to its SHA-256. Only files are listed, hidden ones
// included, so an empty created folder adds nothing, and a file that cannot be opened is left out.
QHash<QString, QByteArray> digests(const QString& root)
{
    QHash<QString, QByteArray> result;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            result.insert(QDir(root).relativeFilePath(file),
                          QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return result;
}

} // namespace

class GenAssetsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureMatchesManifest_data();
    void pictureMatchesManifest();
    void programsFindTheirPictures_data();
    void programsFindTheirPictures();
    void writesNothingOutsideTheManifest();
    void generationIsDeterministic();

private:
    // Parsed manifest; m_first is checked file by file, m_second only serves the determinism
    // comparison.
    QList<Entry> m_entries;
    QTemporaryDir m_first;
    QTemporaryDir m_second;
    QHash<QString, QByteArray> m_firstDigests;
};

void GenAssetsTest::initTestCase()
{
    // Every later test depends on this listing; a failing QVERIFY here stops the whole test case.
    const QByteArray listing = runGenerator({u"--manifest"_s});
    QVERIFY(!listing.isEmpty());
    for (const QByteArray& line : listing.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split('\t');
        // Exactly five tab-separated fields, so a role containing a tab fails here.
        QCOMPARE(f.size(), 5);
        // Any value other than "alpha" in the fourth column counts as opaque.
        m_entries.append({QString::fromUtf8(f[0]), QSize(f[1].toInt(), f[2].toInt()), f[3] == "alpha"});
    }

    QVERIFY(m_first.isValid() && m_second.isValid());
    QElapsedTimer timer;
    timer.start();
    // Two separate runs into two fresh folders; only the first is hashed now, the second in
    // generationIsDeterministic.
    QVERIFY(!runGenerator({m_first.path()}).isEmpty());
    qInfo("generated %lld pictures in %lld ms", qlonglong(m_entries.size()), qlonglong(timer.elapsed()));
    QVERIFY(!runGenerator({m_second.path()}).isEmpty());
    m_firstDigests = digests(m_first.path());
}

void GenAssetsTest::pictureMatchesManifest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparent");
    for (const Entry& e : m_entries)
        QTest::newRow(qPrintable(e.path)) << e.path << e.size << e.transparent;
}

void GenAssetsTest::pictureMatchesManifest()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, transparent);

    const QString file = m_first.filePath(path);
    QImageReader reader(file);
    // The content decides the format, not the name: a JPEG must really be one.
    QCOMPARE(reader.format(), path.endsWith(u".jpg"_s) ? QByteArray("jpeg") : QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(file + u": "_s + reader.errorString()));
    QCOMPARE(image.size(), size);

    // Something was drawn: at least two visibly different pixels.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // varied turns true once any pixel differs from the top-left one; clear counts fully
    // transparent pixels.
    bool varied = false;
    int clear = 0;
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            varied = varied || c != first;
            clear += qAlpha(c) == 0;
        }
    }
    QVERIFY2(varied, "the picture is one flat colour");

    if (transparent) {
        QVERIFY(image.hasAlphaChannel());
        QVERIFY2(clear > 0, "a cut-out picture has no transparent pixel");
        QVERIFY2(clear < argb.width() * argb.height(), "the picture is fully transparent");
    } else {
        // Opaque pictures must have no fully transparent pixel at all.
        QCOMPARE(clear, 0);
    }
}

void GenAssetsTest::programsFindTheirPictures_data()
{
    // Files the programs open by fixed name; a rename in the generator must not go unnoticed.
    QTest::addColumn<QString>("path");
    QStringList names;
    // Three bases times three states give nine button files.
    for (const char* base : {"windowsicon", "close", "searchbutton"}) {
        for (const char* look : {"normal", "mousemove", "mousedown"})
            names << u"png/%1_%2.png"_s.arg(QLatin1StringView(base), QLatin1StringView(look));
    }
    names << u"png/zhuomian_normal.png"_s << u"png/zhuomian_mousemove.png"_s << u"png/checkbox_normal.png"_s
          << u"png/checkbox_tick_normal.png"_s << u"png/checkbox_mousemove.png"_s
          << u"png/checkbox_tick_mousemove.png"_s << u"png/topicon.png"_s << u"png/erroricon.png"_s
          << u"png/caution.png"_s << u"png/boxbanner1.png"_s << u"png/boxbg1.png"_s << u"png/normal.png"_s
          << u"png/loginbanner.png"_s << u"jpg/userlogo_normal.jpg"_s;
    // Loading frames 0 to 8 inclusive, nine files.
    for (int f = 0; f <= 8; ++f)
        names << u"png/loading_%1.png"_s.arg(f);
    for (const char* skin : {"mainpic", "pic2", "pic3", "pic4", "pic5", "daohangpic", "findpic"})
        names << u"skin/main/%1.jpg"_s.arg(QLatin1StringView(skin));
    for (const QString& name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << u"res/pic/"_s + name;
}

void GenAssetsTest::programsFindTheirPictures()
{
    QFETCH(QString, path);
    QVERIFY2(QFile::exists(m_first.filePath(path)), qPrintable(path));
}

void GenAssetsTest::writesNothingOutsideTheManifest()
{
    QStringList expected;
    for (const Entry& e : std::as_const(m_entries))
        expected << e.path;
    // Compared as sorted lists, so both an extra file and a missing one fail.
    QStringList written = m_firstDigests.keys();
    expected.sort();
    written.sort();
    QCOMPARE(written, expected);
}

void GenAssetsTest::generationIsDeterministic()
{
    const QHash<QString, QByteArray> second = digests(m_second.path());
    // The size check catches files only the second run wrote; the loop catches differing or
    // missing ones, since value() returns an empty array for a missing key.
    QCOMPARE(second.size(), m_firstDigests.size());
    for (auto it = m_firstDigests.cbegin(); it != m_firstDigests.cend(); ++it)
        QVERIFY2(second.value(it.key()) == it.value(), qPrintable(it.key() + u" differs between two runs"_s));
}

// The test itself needs no GUI; the generator runs in its own process with its own platform
// setting.
QTEST_GUILESS_MAIN(GenAssetsTest)
#include "tst_genassets.moc"
