#include "FrameTestSupport.h"

#include "frame/DisplayLogic.h"
#include "frame/ImageView.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The display area painted into a 32-bit image (as into the window's backing
// store, where it writes the colours itself) and into a pixmap (the general
// path): the same colours, white beside and below the picture, the dark red
// line below its last row, and nothing outside the painted region touched.
TEST(ImageView, PaintsTheSameIntoImagesAndPixmapsAndOnlyThePaintedRegion)
{
    ft::EnsureApplication();
    QImage picture(30, 20, QImage::Format_Indexed8);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            picture.scanLine(y)[x] = static_cast<uchar>((x * 7 + y * 13) % 250);
    const TPalette palette = DefaultPalette();
    TImageView view(&picture, &palette);
    view.Rows = 20;
    view.Cols = 30;
    view.resize(40, 25);
    auto want = [&](int x, int y) -> QRgb {
        if (x < 30 && y < 20)
            return palette[picture.scanLine(y)[x]];
        return x < 30 && y == 20 ? 0xFF4F0000u : 0xFFFFFFFFu;
    };

    const QImage general = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(general.pixel(x, y), want(x, y)) << "pixmap " << x << "," << y;

    struct Case {
        const char* name;
        QImage::Format format;
        QPoint offset;
        QRegion region; // empty: the whole area
    };
    const Case cases[] = {
        {"whole", QImage::Format_RGB32, {0, 0}, {}},
        {"shifted", QImage::Format_ARGB32_Premultiplied, {7, 5}, {}},
        {"two parts", QImage::Format_RGB32, {3, 2}, QRegion(2, 1, 6, 4) + QRegion(20, 10, 15, 12)},
    };
    const QRgb untouched = 0xFF123456u;
    for (const Case& c : cases) {
        QImage target(60, 40, c.format);
        target.fill(untouched);
        view.render(&target, c.offset, c.region.isEmpty() ? QRegion(view.rect()) : c.region);
        const QRegion painted = c.region.isEmpty() ? QRegion(view.rect()) : c.region;
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // The region's top left lands on the offset.
                const QPoint at = QPoint(x, y) - c.offset + painted.boundingRect().topLeft();
                const QRgb expected = painted.contains(at) ? want(at.x(), at.y()) : untouched;
                wrong += target.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

} // namespace
