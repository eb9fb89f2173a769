#include "about_dialog.h"
#include "fonts.h"
#include "main_window.h"
#include "qt_driver.h"
#include "rules/random_source.h"

#include <QSet>
#include <QTest>

#include <cmath>

// Runs on a high-density screen (QT_SCALE_FACTOR set by CTest): the window grows as a whole and
// the pixel art is drawn nearest-neighbour, so a horse keeps hard edges however it is scaled.
class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowKeepsItsProportions();
    void runnersShowOnlyTheirFramesColours_data();
    void runnersShowOnlyTheirFramesColours();
    void windowIconOffersThePixelArtAtEveryScale();
    void versionDialogDrawsTheIconPixelForPixel();

private:
    QtRecordingDesktop m_desktop;
};

namespace {

QImage rgb(const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage rgb(const QPixmap &pixmap) {
    return rgb(pixmap.toImage());
}

bool wholeNumber(qreal scale) {
    return std::floor(scale) == scale;
}

QSet<QRgb> colours(const QImage &image) {
    QSet<QRgb> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            found.insert(image.pixel(x, y));
    }
    return found;
}

QString describe(QPoint at, QRgb seen, const QString &wanted) {
    return QStringLiteral("device pixel (%1, %2) is %3, wanted %4")
        .arg(at.x())
        .arg(at.y())
        .arg(QColor::fromRgba(seen).name(QColor::HexArgb), wanted);
}

QString name(QRgb colour) {
    return QColor::fromRgba(colour).name(QColor::HexArgb);
}

} // namespace

void HiDpiTest::initTestCase() {
    QVERIFY2(qApp->devicePixelRatio() > 1.0, "run with QT_SCALE_FACTOR above 1");
    ui::qt::installFontSubstitutes();
}

void HiDpiTest::windowKeepsItsProportions() {
    rules::Mt19937Source random(1);
    MainWindow model(m_desktop, random);
    m_desktop.desktop.show(model);
    QMainWindow &form = *mainWindowOf(model);
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const qreal scale = form.devicePixelRatio();
    QCOMPARE(form.centralWidget()->size(), QSize(541, 564));
    QCOMPARE(form.grab().size(), (QSizeF(form.size()) * scale).toSize());
    QCOMPARE(form.centralWidget()->grab().size(), (QSizeF(541, 564) * scale).toSize());
}

void HiDpiTest::runnersShowOnlyTheirFramesColours_data() {
    QTest::addColumn<int>("horse");
    QTest::addColumn<bool>("gallopedToB");
    for (int k = 1; k <= 6; ++k) {
        QTest::addRow("horse %d at the start", k) << k << false;
        QTest::addRow("horse %d in frame B after the gate", k) << k << true;
    }
}

// Every device pixel of a runner is one of its frame's own colours, never a blend of outline
// and turf; at a whole-number scale each frame pixel is an exact square of device pixels.
void HiDpiTest::runnersShowOnlyTheirFramesColours() {
    QFETCH(int, horse);
    QFETCH(bool, gallopedToB);

    rules::Mt19937Source random(7);
    MainWindow model(m_desktop, random);
    m_desktop.desktop.show(model);
    QWidget &form = *windowOf(model);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const MainWindow::Horse &h = model.horse(horse);
    if (gallopedToB) {
        click(model.startButton);
        QVERIFY(tickClock(model.gateTimer));
        QVERIFY(tickClock(model.gallopTimer));
        QVERIFY(tickClock(model.gallopTimer));
        QCOMPARE(h.runner->picture(), h.frameB->picture());
    }

    const QImage art = rgb(ui::qt::imageOf(h.runner->picture()));
    const QSet<QRgb> artColours = colours(art);
    // The frame has an outline against its turf ground, so there is an edge to look at.
    QVERIFY(artColours.contains(qRgb(0, 0, 0)));
    QVERIFY(artColours.contains(ui::qt::toQColor(ui::turfGreen).rgb()));

    const qreal scale = form.devicePixelRatio();
    const QImage shot = rgb(form.grab());
    const QRect place = placeOf(h.runner);
    const QRectF logical(trackOf(h.runner)->parentWidget()->mapTo(&form, place.topLeft()),
                         QSizeF(place.size()));
    const QRectF device(logical.topLeft() * scale, logical.size() * scale);
    // Device pixels wholly inside the runner; at a fractional scale its edges cut pixels in two.
    const QRect inside(
        QPoint(int(std::ceil(device.left())), int(std::ceil(device.top()))),
        QPoint(int(std::floor(device.right())) - 1, int(std::floor(device.bottom())) - 1));

    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb seen = shot.pixel(x, y);
            QVERIFY2(artColours.contains(seen),
                     qPrintable(describe({x, y}, seen, QStringLiteral("a colour of the frame"))));
            if (wholeNumber(scale)) {
                const int n = int(scale);
                const QRgb wanted = art.pixel((x - inside.left()) / n, (y - inside.top()) / n);
                QVERIFY2(seen == wanted, qPrintable(describe({x, y}, seen, name(wanted))));
            }
        }
    }

    // The first place in the art where the outline meets the turf, left to right: on screen,
    // from the middle of the outline pixel to the middle of the turf pixel, the colour changes
    // once, from outline straight to turf.
    const QRgb outline = qRgb(0, 0, 0), turf = ui::qt::toQColor(ui::turfGreen).rgb();
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x + 1 < art.width(); ++x) {
            if (art.pixel(x, y) != outline || art.pixel(x + 1, y) != turf)
                continue;
            const int row = int(device.top() + (y + 0.5) * scale);
            const int from = int(device.left() + (x + 0.5) * scale);
            const int to = int(device.left() + (x + 1.5) * scale);
            int changes = 0;
            for (int c = from; c < to; ++c)
                changes += shot.pixel(c, row) != shot.pixel(c + 1, row);
            QCOMPARE(name(shot.pixel(from, row)), name(outline));
            QCOMPARE(name(shot.pixel(to, row)), name(turf));
            QCOMPARE(changes, 1);
            return;
        }
    }
    QFAIL("no edge from outline to turf in the frame");
}

// The window manager draws the title-bar icon from what the window offers; a 32-pixel icon alone
// would be blown up smoothly on a high-density screen.
void HiDpiTest::windowIconOffersThePixelArtAtEveryScale() {
    rules::Mt19937Source random(1);
    MainWindow model(m_desktop, random);
    m_desktop.desktop.show(model);
    QWidget &form = *windowOf(model);
    const QImage art =
        QImage(QStringLiteral(":/assets/icon_32.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(art.size(), QSize(32, 32));

    for (int n = 1; n <= 4; ++n) {
        const QImage icon = form.windowIcon()
                                .pixmap(QSize(32, 32), n)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(32 * n, 32 * n));
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb seen = icon.pixel(x, y), wanted = art.pixel(x / n, y / n);
                QVERIFY2(seen == wanted, qPrintable(describe({x, y}, seen, name(wanted))));
            }
        }
    }
}

// Nearest-neighbour puts the icon's own colour on the device pixel under the middle of each of
// its pixels, at any scale; smoothing would mix in the neighbours.
void HiDpiTest::versionDialogDrawsTheIconPixelForPixel() {
    ui::AboutDialog model(m_desktop);
    m_desktop.desktop.show(model);
    QWidget &about = *windowOf(model);
    QWidget *picIcon = viewOf(model.iconBox);
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QImage art =
        QImage(QStringLiteral(":/assets/icon_32.png")).convertToFormat(QImage::Format_ARGB32);
    const qreal scale = about.devicePixelRatio();
    const QImage shot = about.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The picture fills the box inside its two-pixel sunken edge.
    QCOMPARE(picIcon->size() - QSize(4, 4), art.size());
    const QPointF origin = QPointF(picIcon->mapTo(&about, QPoint(2, 2))) * scale;

    int opaque = 0;
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            if (qAlpha(art.pixel(x, y)) != 255)
                continue;
            ++opaque;
            const QPoint device(int(origin.x() + (x + 0.5) * scale),
                                int(origin.y() + (y + 0.5) * scale));
            const QRgb seen = shot.pixel(device);
            QVERIFY2(seen == art.pixel(x, y),
                     qPrintable(describe(device, seen, name(art.pixel(x, y)))));
        }
    }
    QVERIFY(opaque > 100);
}

QTEST_MAIN(HiDpiTest)
#include "qt_hidpi.moc"
