// The desktop's icons drawn from the emblem at build time: every size present, and the scalable one
// drawing what the pixel ones show.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

namespace
{

const QString Theme = QStringLiteral(QUENDRY_ICON_THEME);
const QString Name = QStringLiteral("org.quendry.Quendry");

QImage png(int side)
{
    return QImage(QStringLiteral("%1/%2x%2/apps/%3.png").arg(Theme).arg(side).arg(Name))
        .convertToFormat(QImage::Format_ARGB32);
}

QImage svg(int side)
{
    QSvgRenderer renderer(QStringLiteral("%1/scalable/apps/%2.svg").arg(Theme, Name));
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (!renderer.isValid()) return QImage();
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The colour of the blue adult's head, the red adult's head and the yellow child's body, at the
// emblem's own places in its 78-unit square.
void checkFigures(const QImage& icon)
{
    const auto at = [&](qreal x, qreal y) {
        const qreal s = icon.width() / 78.0;
        return QColor(icon.pixel(qRound(x * s), qRound(y * s)));
    };
    const QColor blue = at(26, 16), red = at(56, 17), yellow = at(41, 55);
    QVERIFY2(blue.blue() > 150 && blue.red() < 100, qPrintable(blue.name()));
    QVERIFY2(red.red() > 150 && red.blue() < 100, qPrintable(red.name()));
    QVERIFY2(yellow.red() > 200 && yellow.green() > 150 && yellow.blue() < 100, qPrintable(yellow.name()));
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
}

} // namespace

class IconsTest : public QObject
{
    Q_OBJECT
private slots:
    void pixelSizes_data();
    void pixelSizes();
    void scalableDrawsTheSame();
};

void IconsTest::pixelSizes_data()
{
    QTest::addColumn<int>("side");
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        QTest::addRow("%dx%d", side, side) << side;
}

void IconsTest::pixelSizes()
{
    QFETCH(int, side);
    const QImage icon = png(side);
    QCOMPARE(icon.size(), QSize(side, side));
    if (side >= 32) checkFigures(icon);
}

void IconsTest::scalableDrawsTheSame()
{
    const QImage drawn = svg(256);
    QVERIFY(!drawn.isNull());
    checkFigures(drawn);
    const QImage pixels = png(256);
    double difference = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = drawn.pixel(x, y), b = pixels.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
        }
    // Antialiasing differs a little along the edges; a missing or misplaced part differs by far more.
    QVERIFY2(difference / (256 * 256 * 4) < 3, qPrintable(QString::number(difference / (256 * 256 * 4))));
}

QTEST_MAIN(IconsTest)
#include "icons_test.moc"
