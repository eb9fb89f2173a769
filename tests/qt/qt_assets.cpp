/*
 * Checks the horse frames and the icon as files, as decoded images and as the pictures built into
 * the game. Frames are read from Qt resources, and drawing() turns each into rows of characters,
 * so that shape can be compared without regard to a horse's body colour; horseRuns() and
 * lastHorseColumn() then measure those rows. The bitmap and icon headers are read byte by byte
 * with le(), because a decoded QImage no longer shows them. The packaged icons come from the
 * assets directory on disk and are compared with the 32-pixel icon scaled up.
 */
#include "peers.h"
#include "picture.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QSet>
#include <QTest>

namespace {

constexpr int kWidth = 58;
constexpr int kHeight = 41;
// Rows 0 to 27 hold head, neck and trunk and must be the same in both frames; rows 28 to 40 hold
// the legs.
constexpr int kFirstLegRow = 28;

constexpr QRgb kOutline = qRgb(0, 0, 0);
constexpr QRgb kTurf = qRgb(0, 128, 0);
constexpr QRgb kMaroon = qRgb(128, 0, 0);

// Horse n has entry n - 1. No body colour may equal the outline or the turf, or drawing() could
// not tell them apart and a frame would have fewer than three colours.
const QList<QRgb> kBodies = {qRgb(192, 192, 192), qRgb(76, 0, 0),    qRgb(128, 0, 0),
                             qRgb(0, 0, 64),      qRgb(128, 128, 0), qRgb(255, 255, 255)};

QString framePath(int horse, QChar which) {
    return QStringLiteral(":/assets/horse%1_%2.bmp").arg(horse).arg(which);
}

QImage frame(int horse, QChar which) {
    return QImage(framePath(horse, which));
}

QByteArray contents(const QString &path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, which the size checks in the tests then
    // reject.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads an unsigned little-endian number of up to 4 bytes, starting from the highest: 36 04 in
// hexadecimal gives 4 * 256 + 54 = 1078. The caller must make sure that the bytes exist.
quint32 le(const QByteArray &bytes, int offset, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes.at(offset + i));
    return value;
}

// The picture as text: '#' outline, 'o' body, '.' turf and '?' for any other colour, so that
// failures print something a person can read.
QList<QByteArray> drawing(const QImage &image, QRgb body) {
    QList<QByteArray> rows;
    for (int y = 0; y < image.height(); ++y) {
        QByteArray row(image.width(), '?');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == body)
                row[x] = 'o';
            else if (c == kOutline)
                row[x] = '#';
            else if (c == kTurf)
                row[x] = '.';
        }
        rows.append(row);
    }
    return rows;
}

// Gives -1 for a row of nothing but turf. A '?' counts as horse, so a stray colour cannot hide
// from the measurements.
int lastHorseColumn(const QByteArray &row) {
    for (int x = row.size() - 1; x >= 0; --x) {
        if (row[x] != '.')
            return x;
    }
    return -1;
}

// Both ends are included, so the width is last - first + 1.
struct Run {
    int first;
    int last;
};

// Collects the unbroken stretches of a row that are not turf, from left to right: "..##o..#" gives
// 2 to 4 and 7 to 7. Outline and body count alike.
QList<Run> horseRuns(const QByteArray &row) {
    QList<Run> runs;
    for (int x = 0; x < row.size(); ++x) {
        if (row[x] == '.')
            continue;
        // A pixel right after the last run extends it; after a gap a new run begins.
        if (!runs.isEmpty() && runs.last().last == x - 1)
            runs.last().last = x;
        else
            runs.append({x, x});
    }
    return runs;
}

// Transparent pixels compare equal whatever colour a decoder leaves in them.
QImage normalisedArgb(const QImage &image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (qAlpha(out.pixel(x, y)) == 0)
                out.setPixel(x, y, 0);
        }
    }
    return out;
}

void addHorseRows() {
    QTest::addColumn<int>("horse");
    QTest::addColumn<QChar>("which");
    for (int horse = 1; horse <= kBodies.size(); ++horse) {
        for (QChar which : {u'a', u'b'}) {
            QTest::addRow("horse%d_%c", horse, which.toLatin1()) << horse << which;
        }
    }
}

} // namespace

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void frameIsThreeColourIndexedBitmap_data() { addHorseRows(); }
    void frameIsThreeColourIndexedBitmap() {
        QFETCH(int, horse);
        QFETCH(QChar, which);
        const QByteArray bytes = contents(framePath(horse, which));
        // 14 bytes of file header and 40 of image header; past this check the reads below, which
        // end at byte 50, stay inside the data.
        QVERIFY(bytes.size() > 54);
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        QCOMPARE(le(bytes, 2, 4), quint32(bytes.size()));
        QCOMPARE(le(bytes, 14, 4), 40u);
        QCOMPARE(le(bytes, 18, 4), quint32(kWidth));
        QCOMPARE(le(bytes, 22, 4), quint32(kHeight)); // positive: rows stored bottom-up
        // 8 bits per pixel, no compression and a palette of 3 entries: together they make the
        // indexed format that the decoded image must show below.
        QCOMPARE(le(bytes, 28, 2), 8u);
        QCOMPARE(le(bytes, 30, 4), 0u);
        QCOMPARE(le(bytes, 46, 4), 3u);

        const QImage image = QImage::fromData(bytes);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(kWidth, kHeight));
        QCOMPARE(image.format(), QImage::Format_Indexed8);

        const QSet<QRgb> expected = {kOutline, kTurf, kBodies[horse - 1]};
        const QList<QRgb> table = image.colorTable();
        QCOMPARE(table.size(), 3);
        QCOMPARE(QSet<QRgb>(table.begin(), table.end()), expected);
        QSet<QRgb> used;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                used.insert(image.pixel(x, y));
        }
        // Equality works both ways: no fourth colour appears, and none of the three is missing
        // from the picture.
        QCOMPARE(used, expected);

        for (QPoint corner : {QPoint(0, 0), QPoint(kWidth - 1, 0), QPoint(0, kHeight - 1),
                              QPoint(kWidth - 1, kHeight - 1)}) {
            QCOMPARE(image.pixel(corner), kTurf);
        }
    }

    void horseStaysInItsBoxes_data() { addHorseRows(); }
    void horseStaysInItsBoxes() {
        QFETCH(int, horse);
        QFETCH(QChar, which);
        const QList<QByteArray> rows = drawing(frame(horse, which), kBodies[horse - 1]);
        QCOMPARE(rows.size(), kHeight);

        int headReach = -1;
        // The rows are taken together: one of them must reach column 54 and none may pass it,
        // which leaves 3 of the 58 columns free on the right.
        for (int y = 0; y <= 8; ++y)
            headReach = qMax(headReach, lastHorseColumn(rows[y]));
        QCOMPARE(headReach, 54);

        for (int y = 9; y <= 10; ++y) {
            const QList<Run> neck = horseRuns(rows[y]);
            // The neck must be one unbroken piece within columns 38 to 44.
            QVERIFY2(neck.size() == 1 && neck[0].first >= 38 && neck[0].last <= 44, rows[y]);
        }
        for (int y = 11; y < kFirstLegRow; ++y)
            QVERIFY2(lastHorseColumn(rows[y]) <= 47, rows[y]);
        for (int y = kFirstLegRow; y < kHeight; ++y)
            QVERIFY2(lastHorseColumn(rows[y]) >= 0, rows[y]);
    }

    void framesDifferOnlyInLegs_data() {
        QTest::addColumn<int>("horse");
        for (int horse = 1; horse <= kBodies.size(); ++horse)
            QTest::addRow("horse%d", horse) << horse;
    }
    void framesDifferOnlyInLegs() {
        QFETCH(int, horse);
        const QList<QByteArray> a = drawing(frame(horse, u'a'), kBodies[horse - 1]);
        const QList<QByteArray> b = drawing(frame(horse, u'b'), kBodies[horse - 1]);
        QCOMPARE(a.size(), kHeight);
        QCOMPARE(b.size(), kHeight);
        QCOMPARE(a.mid(0, kFirstLegRow), b.mid(0, kFirstLegRow));
        // The legs must really differ, or swapping the frames would show no movement.
        QVERIFY(a.mid(kFirstLegRow) != b.mid(kFirstLegRow));
    }

    void horsesDifferOnlyInBodyColour_data() {
        QTest::addColumn<int>("horse");
        QTest::addColumn<QChar>("which");
        // Starts at 2 because horse 1 is the pattern the others are compared with.
        for (int horse = 2; horse <= kBodies.size(); ++horse) {
            for (QChar which : {u'a', u'b'})
                QTest::addRow("horse%d_%c", horse, which.toLatin1()) << horse << which;
        }
    }
    void horsesDifferOnlyInBodyColour() {
        QFETCH(int, horse);
        QFETCH(QChar, which);
        const QList<QByteArray> first = drawing(frame(1, which), kBodies[0]);
        // Each frame is drawn with its own body colour, which becomes 'o' in both, so equal text
        // means equal shape.
        QCOMPARE(drawing(frame(horse, which), kBodies[horse - 1]), first);
    }

    void legs_data() {
        QTest::addColumn<QChar>("which");
        QTest::addColumn<QList<int>>("feet");
        QTest::addColumn<QList<int>>("touchingRows");
        // Feet are the centre columns of the two legs in the bottom row; touchingRows lists the
        // rows where the legs meet and form a single run.
        QTest::newRow("a splayed") << QChar(u'a') << QList<int>{6, 43} << QList<int>{};
        QTest::newRow("b gathered") << QChar(u'b') << QList<int>{22, 28} << QList<int>{36, 37};
    }
    void legs() {
        QFETCH(QChar, which);
        QFETCH(QList<int>, feet);
        QFETCH(QList<int>, touchingRows);
        // Horse 1 is enough here, as horsesDifferOnlyInBodyColour holds the others to the same
        // shape.
        const QList<QByteArray> rows = drawing(frame(1, which), kBodies[0]);
        QCOMPARE(rows.size(), kHeight);

        for (int y = kFirstLegRow; y < kHeight; ++y) {
            const QList<Run> runs = horseRuns(rows[y]);
            const QByteArray where = QByteArray::number(y) + ": " + rows[y];
            if (touchingRows.contains(y)) {
                // Each leg is 5 pixels wide, so two that touch make one run of 10.
                QVERIFY2(runs.size() == 1 && runs[0].last - runs[0].first + 1 == 10, where);
            } else {
                QVERIFY2(runs.size() == 2, where);
                for (const Run &leg : runs)
                    QVERIFY2(leg.last - leg.first + 1 == 5, where);
            }
        }

        const QList<Run> bottom = horseRuns(rows[kHeight - 1]);
        QCOMPARE(bottom.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const int centre = (bottom[i].first + bottom[i].last) / 2;
            // One column of play is allowed. Legs centred on 22 and 28 cover 20 to 24 and 26 to
            // 30, which leaves column 25 as turf between them.
            QVERIFY2(qAbs(centre - feet[i]) <= 1, rows[kHeight - 1]);
        }
    }

    void icon() {
        const QImage image = QImage(QStringLiteral(":/assets/icon_32.png"));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(image.hasAlphaChannel());

        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> kinds;
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb c = argb.pixel(x, y);
                // Transparent pixels become 0 whatever colour they carry. The other two constants
                // have full alpha, so a half-transparent pixel matches nothing and fails.
                const QRgb kind = qAlpha(c) == 0 ? 0 : c;
                QVERIFY2(kind == 0 || kind == kOutline || kind == kMaroon,
                         qPrintable(QStringLiteral("(%1, %2) is #%3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(c, 8, 16, QLatin1Char('0'))));
                kinds.insert(kind);
            }
        }
        QCOMPARE(kinds, QSet<QRgb>({0, kOutline, kMaroon}));
        for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            QCOMPARE(qAlpha(argb.pixel(corner)), 0);
    }

    void icoHasStandardPalette() {
        const QByteArray bytes = contents(QStringLiteral(POTETOKO_ASSETS_DIR "/potetoko.ico"));
        // 22 bytes of directory with its single entry, 40 of image header and 16 palette entries
        // of 4 bytes.
        QVERIFY(bytes.size() > 22 + 40 + 64);
        QCOMPARE(le(bytes, 0, 2), 0u);
        QCOMPARE(le(bytes, 2, 2), 1u);
        QCOMPARE(le(bytes, 4, 2), 1u);
        QCOMPARE(le(bytes, 6, 1), 32u);
        QCOMPARE(le(bytes, 7, 1), 32u);
        QCOMPARE(le(bytes, 12, 2), 4u);
        // The directory entry says where the image starts, and its length must run from there to
        // the end of the file.
        const int header = int(le(bytes, 18, 4));
        QCOMPARE(le(bytes, 6 + 8, 4), quint32(bytes.size() - header));
        QCOMPARE(le(bytes, header, 4), 40u);
        // The height counts both layers: 2 * 32 = 64.
        QCOMPARE(le(bytes, header + 8, 4), 64u); // colour image and mask
        QCOMPARE(le(bytes, header + 14, 2), 4u);

        const QList<QRgb> standard = {
            qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
        for (int i = 0; i < standard.size(); ++i) {
            // A palette entry is stored as blue, green, red and a spare byte. Reading three bytes
            // as a little-endian number gives red on top: 00 00 80 becomes 800000 in hexadecimal,
            // which is qRgb(128, 0, 0) once alpha is added.
            QCOMPARE(QRgb(0xff000000u | le(bytes, header + 40 + 4 * i, 3)), standard[i]);
        }
    }

    void packagedIconIsNearestNeighbourCopy_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("ico") << QStringLiteral("potetoko.ico") << 32;
        for (int size : {32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << QStringLiteral("icon_%1.png").arg(size) << size;
    }
    void packagedIconIsNearestNeighbourCopy() {
        QFETCH(QString, file);
        QFETCH(int, size);
        const QImage source = normalisedArgb(QImage(QStringLiteral(":/assets/icon_32.png")));
        const QImage image(QStringLiteral(POTETOKO_ASSETS_DIR "/") + file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QCOMPARE(image.size(), QSize(size, size));

        QImage expected(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                expected.setPixel(x, y, source.pixel(x * 32 / size, y * 32 / size));
        }
        QCOMPARE(normalisedArgb(image), expected);
    }

    // The window shows the pictures as the game decodes them from the bytes built into it: pixel
    // for pixel what Qt reads from the same files.
    void builtInPicturesMatchTheFiles_data() { addHorseRows(); }
    void builtInPicturesMatchTheFiles() {
        QFETCH(int, horse);
        QFETCH(QChar, which);
        const ui::Picture picture =
            ui::framePicture(horse, which == u'a' ? ui::Frame::A : ui::Frame::B);
        // Both sides are normalised, so neither the pixel format nor colours under transparent
        // pixels can cause a difference.
        QCOMPARE(normalisedArgb(ui::qt::imageOf(picture)), normalisedArgb(frame(horse, which)));
    }
    void builtInIconMatchesTheFile() {
        QCOMPARE(normalisedArgb(ui::qt::imageOf(ui::iconPicture())),
                 normalisedArgb(QImage(QStringLiteral(":/assets/icon_32.png"))));
    }
};

QTEST_MAIN(TestAssets)
#include "qt_assets.moc"
