/*
 * Checks the value helpers: reading the leading number of a text, rounding into 16 bits with and
 * without clamping, printing numbers without a trailing fraction, and converting between twips and
 * pixels. The table rows of numericValue_data and int16Rules_data feed the test of the same name
 * without the suffix.
 */
#include "values/Numbers.h"
#include "values/Twips.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestValues final : public QObject
{
    Q_OBJECT
private slots:
    void numericValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << u"42"_s << 42.0;
        QTest::newRow("leading spaces") << u"   7"_s << 7.0;
        QTest::newRow("sign") << u"-12"_s << -12.0;
        QTest::newRow("plus") << u"+3"_s << 3.0;
        QTest::newRow("decimal") << u"3.20"_s << 3.2;
        QTest::newRow("stops at letter") << u"12abc"_s << 12.0;
        // Only one decimal point is read: the second ends the number, so "1.2.3" gives 1.2.
        QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
        QTest::newRow("no number") << u"abc"_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("sign alone") << u"-"_s << 0.0;
        QTest::newRow("leading point") << u".5"_s << 0.5;
        QTest::newRow("id with zeros") << u"00000"_s << 0.0;
        QTest::newRow("digits after space stop") << u"1 2"_s << 1.0;
        // Only ASCII digits count: a full-width digit gives 0, like a letter.
        QTest::newRow("full-width digit is no digit") << u"１"_s << 0.0;
    }
    void numericValue()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(vela::NumericValue(text), expected);
    }

    void int16Rules_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("clamped");
        QTest::addColumn<bool>("fits");
        // Ties round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 204.5 gives 204.
        QTest::newRow("half to even down") << 2.5 << 2 << true;
        QTest::newRow("half to even up") << 3.5 << 4 << true;
        QTest::newRow("negative half") << -2.5 << -2 << true;
        QTest::newRow("rounds 204.5 to 204") << 204.5 << 204 << true;
        QTest::newRow("max") << 32767.0 << 32767 << true;
        // 32767.6 rounds to 32768, one past the 16-bit maximum, so the clamped form gives 32767
        // while ToInt16 holds no value.
        QTest::newRow("over max") << 32767.6 << 32767 << false;
        QTest::newRow("far over") << 1e9 << 32767 << false;
        QTest::newRow("under min") << -40000.0 << -32768 << false;
    }
    void int16Rules()
    {
        QFETCH(double, value);
        QFETCH(int, clamped);
        QFETCH(bool, fits);
        QCOMPARE(int(vela::ToInt16Clamped(value)), clamped);
        QCOMPARE(vela::ToInt16(value).has_value(), fits);
        if (fits)
            QCOMPARE(int(*vela::ToInt16(value)), clamped);
    }

    void numberText()
    {
        // Whole numbers print with no point or exponent, even a million.
        QCOMPARE(vela::NumberText(8.0), u"8"_s);
        QCOMPARE(vela::NumberText(1000000.0), u"1000000"_s);
        QCOMPARE(vela::NumberText(-2.0), u"-2"_s);
        QCOMPARE(vela::NumberText(3.25), u"3.25"_s);
    }

    void twips()
    {
        // At 15 twips a pixel, 3738 / 15 is 249.2, shown as 249, and 1024 × 15 is 15360.
        QCOMPARE(vela::TwipsToPixels(3738), 249);
        QCOMPARE(vela::PixelsToTwips(1024), 15360);
        // Each rectangle field converts on its own: 3036 / 15 is 202.4, giving 202.
        QCOMPARE(vela::TwipsToPixels(QRect(1500, 3036, 900, 900)), QRect(100, 202, 60, 60));
    }
};

QTEST_APPLESS_MAIN(TestValues)
#include "test_values.moc"
