// Our inpainting against OpenCV's Telea inpainting (radius 5, one thread on both sides) on
// the same pictures and holes: four grounds of different texture, each with two kinds of
// hole, the boxes the plug-in erases (symbol boxes grown by three pixels) and thin strokes
// (text ink grown by three pixels). For every case: the best CPU time of each side, their
// ratio and the mean error of each against the ground drawn without text.
#include "inpainting.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/photo.hpp>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <time.h>

namespace {

// Every scene, mask and error loop uses this picture size.
constexpr int kWidth = 1200;
constexpr int kHeight = 900;
// Neighbourhood radius passed to cv::inpaint in both telea() and runTelea(); InpaintImage takes no
// radius.
constexpr int kRadius = 5;
constexpr int kGrowth = 3; // what the plug-in adds around every symbol box

// One test case, holding the same text page in two layouts: a Leptonica PIX for InpaintImage and a
// cv::Mat for Telea. The background and hole images serve as the reference for measure(). Scenes
// are held through unique_ptr, so each PIX is freed once by the destructor.
struct Scene
{
    std::string name;
    QImage background; // without text
    QImage hole;       // black where erased
    PIX *pagePix = nullptr;
    PIX *maskPix = nullptr;
    cv::Mat pageMat; // BGR
    cv::Mat maskMat; // 255 where erased

    ~Scene()
    {
        pixDestroy(&pagePix);
        pixDestroy(&maskPix);
    }
};

// Every texture starts from the same diagonal gradient; "gradient", or any name not tested below,
// gets only that gradient.
QImage ground(const std::string &texture)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0.0, QColor(236, 222, 190));
    gradient.setColorAt(0.5, QColor(180, 200, 215));
    gradient.setColorAt(1.0, QColor(120, 90, 60));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    // A fixed seed, so each call and each run of the bench draws the same grain and blotches; the
    // boxes and strokes scenes of one texture thus share an identical ground.
    QRandomGenerator random(17);
    // Shifts all three channels by d, clamped to 0..255; for example a red of 250 with d = 8
    // becomes 255.
    auto shade = [&](int x, int y, int d) {
        const QRgb c = image.pixel(x, y);
        auto clamp = [](int v) { return std::clamp(v, 0, 255); };
        image.setPixel(x, y, qRgb(clamp(qRed(c) + d), clamp(qGreen(c) + d), clamp(qBlue(c) + d)));
    };
    if (texture == "paper grain") {
        // bounded() excludes its upper end, so each pixel moves by a uniform value in -8..8.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                shade(x, y, random.bounded(-8, 9));
    } else if (texture == "stripes") {
        // A diagonal sine of amplitude 24 and period 14 pixels along x, constant where x + 0.6y is
        // constant. For example, x = 3.5 at y = 0 gives sin(pi/2), a shift of +24.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                shade(x, y, int(std::lround(24 * std::sin((x + 0.6 * y) * 2 * M_PI / 14))));
    } else if (texture == "blotches") {
        // Soft patches of a few tens of pixels, like a photographed surface.
        QPainter blotches(&image);
        blotches.setPen(Qt::NoPen);
        // Each of the 900 spots has a radius of 10..59 and is either white or black at alpha 40,
        // fading to transparent at its edge.
        for (int i = 0; i < 900; ++i) {
            const QPointF centre(random.bounded(kWidth), random.bounded(kHeight));
            const qreal radius = 10 + random.bounded(50);
            QRadialGradient spot(centre, radius);
            const int level = random.bounded(2) ? 255 : 0;
            spot.setColorAt(0.0, QColor(level, level, level, 40));
            spot.setColorAt(1.0, QColor(level, level, level, 0));
            blotches.setBrush(spot);
            blotches.drawEllipse(centre, radius, radius);
        }
    }
    return image;
}

// Lines of text: their ink, and the boxes of their letters.
void text(QPainterPath *ink, std::vector<QRect> *boxes)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    const QString line = QStringLiteral("The scribe wrote these lines; erase them.");
    // Baselines at 70, 150, ..., 790: ten lines, since 870 fails the bound.
    for (int y = 70; y < kHeight - 30; y += 80) {
        qreal x = 40;
        // Each character is laid out as its own path so its own box can be taken. The next one is
        // placed at the advance of the character alone.
        for (const QChar c : line) {
            QPainterPath letter;
            letter.addText(x, y, font, QString(c));
            ink->addPath(letter);
            // Spaces add no ink and get no box, so no hole is cut for the gaps between words.
            if (!c.isSpace())
                boxes->push_back(letter.boundingRect().toAlignedRect());
            x += QFontMetricsF(font).horizontalAdvance(c);
        }
    }
}

std::unique_ptr<Scene> scene(const std::string &texture, bool strokes)
{
    auto s = std::make_unique<Scene>();
    s->name = texture + (strokes ? ", strokes" : ", boxes");
    s->background = ground(texture);
    QPainterPath ink;
    std::vector<QRect> boxes;
    text(&ink, &boxes);
    // QImage copies on write, so painting the text on page leaves background clean for measure().
    QImage page = s->background;
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(ink, QColor(30, 25, 20));
    }
    // White everywhere except the erased pixels, which are black.
    s->hole = QImage(kWidth, kHeight, QImage::Format_RGB32);
    s->hole.fill(Qt::white);
    {
        QPainter painter(&s->hole);
        // The pen is centred on the ink outline, so a width of 2 * kGrowth grows each stroke by
        // kGrowth on every side. The fill covers the inside of the letters.
        if (strokes) {
            painter.setPen(QPen(Qt::black, 2 * kGrowth));
            painter.setBrush(Qt::black);
            painter.drawPath(ink);
        } else {
            for (const QRect &box : boxes)
                painter.fillRect(box.adjusted(-kGrowth, -kGrowth, kGrowth, kGrowth), Qt::black);
        }
    }
    // pagePix packs each pixel as R<<24 | G<<16 | B<<8 | 0xff, while pageMat stores B, G, R, the
    // order OpenCV expects.
    s->pagePix = pixCreate(kWidth, kHeight, 32);
    s->maskPix = pixCreate(kWidth, kHeight, 32);
    s->pageMat = cv::Mat(kHeight, kWidth, CV_8UC3);
    s->maskMat = cv::Mat(kHeight, kWidth, CV_8UC1);
    for (int y = 0; y < kHeight; ++y) {
        l_uint32 *pageLine = pixGetData(s->pagePix) + y * pixGetWpl(s->pagePix);
        l_uint32 *maskLine = pixGetData(s->maskPix) + y * pixGetWpl(s->maskPix);
        const QRgb *src = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        const QRgb *hole = reinterpret_cast<const QRgb *>(s->hole.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = src[x];
            pageLine[x] = l_uint32(qRed(c)) << 24 | l_uint32(qGreen(c)) << 16
                          | l_uint32(qBlue(c)) << 8 | 0xff;
            s->pageMat.at<cv::Vec3b>(y, x) = cv::Vec3b(qBlue(c), qGreen(c), qRed(c));
            // This is the same red-below-128 test that measure() uses, so the error covers exactly
            // the pixels both masks erase. InpaintImage gets black where erased and white
            // elsewhere; OpenCV gets 255 where erased, since it fills nonzero mask pixels.
            const bool erased = qRed(hole[x]) < 128;
            maskLine[x] = erased ? 0x000000ffu : 0xffffffffu;
            s->maskMat.at<uchar>(y, x) = erased ? 255 : 0;
        }
    }
    return s;
}

struct Error
{
    double mean = 0; // per channel, over the erased pixels
    long pixels = 0;
};

// pixel is a callable that writes the result's r, g, b at (x, y). Summing absolute differences
// over the three channels and dividing by 3 * pixels gives a mean per channel. For example, one
// pixel off by (3, 0, 6) sums to 9, a mean of 3. With no erased pixels the mean stays 0.
template<typename Pixel> Error measure(const Scene &s, Pixel pixel)
{
    Error e;
    double sum = 0;
    for (int y = 0; y < kHeight; ++y) {
        const QRgb *bg = reinterpret_cast<const QRgb *>(s.background.constScanLine(y));
        const QRgb *hole = reinterpret_cast<const QRgb *>(s.hole.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            if (qRed(hole[x]) >= 128)
                continue;
            int r, g, b;
            pixel(x, y, r, g, b);
            sum += std::abs(r - qRed(bg[x])) + std::abs(g - qGreen(bg[x]))
                   + std::abs(b - qBlue(bg[x]));
            ++e.pixels;
        }
    }
    e.mean = e.pixels ? sum / (3.0 * e.pixels) : 0;
    return e;
}

Error ours(const Scene &s)
{
    // A further untimed run whose result is only compared, then freed here.
    PIX *result = InpaintImage(s.pagePix, s.maskPix);
    const Error e = measure(s, [&](int x, int y, int &r, int &g, int &b) {
        const l_uint32 v = pixGetData(result)[y * pixGetWpl(result) + x];
        // Unpacks the Leptonica order: red is the top byte, so an unsigned shift by 24 needs no
        // mask.
        r = v >> 24, g = v >> 16 & 0xff, b = v >> 8 & 0xff;
    });
    pixDestroy(&result);
    return e;
}

Error telea(const Scene &s)
{
    cv::Mat result;
    cv::inpaint(s.pageMat, s.maskMat, result, kRadius, cv::INPAINT_TELEA);
    return measure(s, [&](int x, int y, int &r, int &g, int &b) {
        const cv::Vec3b v = result.at<cv::Vec3b>(y, x);
        // Vec3b holds B, G, R.
        r = v[2], g = v[1], b = v[0];
    });
}

// Only this work is timed; DoNotOptimize keeps the result from being discarded as unused.
void runOurs(const Scene &s)
{
    PIX *result = InpaintImage(s.pagePix, s.maskPix);
    benchmark::DoNotOptimize(result);
    pixDestroy(&result);
}

void runTelea(const Scene &s)
{
    cv::Mat result;
    cv::inpaint(s.pageMat, s.maskMat, result, kRadius, cv::INPAINT_TELEA);
    benchmark::DoNotOptimize(result.data);
}

// CPU time of the calling thread, which both sides run on alone: other programs on a busy
// machine change it far less than the wall time.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Keeps the fastest of the runs, the one least disturbed by other work; 1e30 ensures the first run
// always replaces it.
template<typename F> double bestSeconds(F f, int runs)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = threadSeconds();
        f();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Lets QPainter and QFont work without a display; it must be set before QGuiApplication is
    // built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Our inpainting runs on the calling thread alone; the library gets the same.
    cv::setNumThreads(1);

    // Four textures times two hole kinds gives eight scenes, all built before anything is timed.
    // They must outlive the registered benchmarks, whose lambdas hold raw pointers to them.
    std::vector<std::unique_ptr<Scene>> scenes;
    for (const char *texture : {"gradient", "paper grain", "stripes", "blotches"})
        for (bool strokes : {false, true})
            scenes.push_back(scene(texture, strokes));

    for (const auto &s : scenes) {
        const Scene *p = s.get();
        benchmark::RegisterBenchmark(("ours/" + s->name).c_str(),
                                     [p](benchmark::State &state) {
                                         for (auto _ : state)
                                             runOurs(*p);
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("telea/" + s->name).c_str(),
                                     [p](benchmark::State &state) {
                                         for (auto _ : state)
                                             runTelea(*p);
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    // The per-case benchmarks run when asked for (--benchmark_filter=...); the table below
    // always does.
    bool asked = false;
    // rfind(..., 0) == 0 is a prefix test. It runs before Initialize, which removes the flags it
    // recognises from argv.
    for (int i = 1; i < argc; ++i)
        asked = asked || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (asked)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("%-22s %9s %9s %9s %7s %9s %9s\n", "picture, hole", "erased", "ours ms",
                "Telea ms", "ratio", "ours err", "Telea err");
    for (const auto &s : scenes) {
        // Each side is timed three times; then ours() and telea() run once more for the error. A
        // ratio below 1 means ours is faster: 12 ms against 30 ms prints 0.400.
        const double oursTime = bestSeconds([&] { runOurs(*s); }, 3);
        const double teleaTime = bestSeconds([&] { runTelea(*s); }, 3);
        const Error e1 = ours(*s), e2 = telea(*s);
        // The erased column is the hole's pixel count, the same for both sides.
        std::printf("%-22s %9ld %9.1f %9.1f %7.3f %9.3f %9.3f\n", s->name.c_str(), e1.pixels,
                    oursTime * 1000, teleaTime * 1000, oursTime / teleaTime, e1.mean, e2.mean);
        // Flushed so each row appears as soon as its case is done.
        std::fflush(stdout);
    }
    return 0;
}
