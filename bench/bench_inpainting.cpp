// Erases the same text mask from the same 2000 x 1500 picture with our inpainting and with
// OpenCV's Telea inpainting; reports the time of each and the mean error of each against
// the picture drawn without the text.
#include "inpainting.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <opencv2/photo.hpp>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr int kRadius = 5;

struct Scene
{
    QImage background; // without text
    QImage page;       // with text
    QImage hole;       // black where text is to be erased
    PIX *pagePix = nullptr;
    PIX *maskPix = nullptr;
    cv::Mat pageMat; // BGR
    cv::Mat maskMat; // 255 where erased
};

Scene *g_scene = nullptr;

void buildScene(Scene &s)
{
    s.background = QImage(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&s.background);
        QLinearGradient gradient(0, 0, kWidth, kHeight);
        gradient.setColorAt(0.0, QColor(236, 222, 190));
        gradient.setColorAt(0.5, QColor(180, 200, 215));
        gradient.setColorAt(1.0, QColor(120, 90, 60));
        painter.fillRect(s.background.rect(), gradient);
        QRadialGradient spot(kWidth * 0.7, kHeight * 0.3, kWidth * 0.4);
        spot.setColorAt(0.0, QColor(255, 255, 255, 90));
        spot.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.fillRect(s.background.rect(), spot);
    }
    QPainterPath text;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(34);
    const QString line
        = QStringLiteral("The scribe wrote these lines across the page; erase them.");
    for (int y = 80; y < kHeight - 40; y += 90)
        text.addText(60, y, font, line);
    s.page = s.background;
    {
        QPainter painter(&s.page);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(text, QColor(30, 25, 20));
    }
    s.hole = QImage(kWidth, kHeight, QImage::Format_RGB32);
    s.hole.fill(Qt::white);
    {
        // The ink grown by three pixels, as the plug-in grows symbol boxes.
        QPainter painter(&s.hole);
        painter.setPen(QPen(Qt::black, 6));
        painter.setBrush(Qt::black);
        painter.drawPath(text);
    }

    s.pagePix = pixCreate(kWidth, kHeight, 32);
    s.maskPix = pixCreate(kWidth, kHeight, 32);
    s.pageMat = cv::Mat(kHeight, kWidth, CV_8UC3);
    s.maskMat = cv::Mat(kHeight, kWidth, CV_8UC1);
    for (int y = 0; y < kHeight; ++y) {
        l_uint32 *pageLine = pixGetData(s.pagePix) + y * pixGetWpl(s.pagePix);
        l_uint32 *maskLine = pixGetData(s.maskPix) + y * pixGetWpl(s.maskPix);
        const QRgb *src = reinterpret_cast<const QRgb *>(s.page.constScanLine(y));
        const QRgb *hole = reinterpret_cast<const QRgb *>(s.hole.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = src[x];
            pageLine[x] = l_uint32(qRed(c)) << 24 | l_uint32(qGreen(c)) << 16
                          | l_uint32(qBlue(c)) << 8 | 0xff;
            s.pageMat.at<cv::Vec3b>(y, x) = cv::Vec3b(qBlue(c), qGreen(c), qRed(c));
            const bool erased = qRed(hole[x]) < 128;
            maskLine[x] = erased ? 0x000000ffu : 0xffffffffu;
            s.maskMat.at<uchar>(y, x) = erased ? 255 : 0;
        }
    }
}

struct Error
{
    double mean = 0;     // per channel, over the erased pixels
    double interior = 0; // the same without the hole's rim (pixels beside a kept one)
    long pixels = 0;
};

template<typename Pixel> Error measure(const Scene &s, Pixel pixel)
{
    Error e;
    double sum = 0, interiorSum = 0;
    long interiorPixels = 0;
    auto erased = [&](int x, int y) {
        return x < 0 || y < 0 || x >= kWidth || y >= kHeight
               || qRed(s.hole.pixel(x, y)) < 128;
    };
    for (int y = 0; y < kHeight; ++y) {
        const QRgb *bg = reinterpret_cast<const QRgb *>(s.background.constScanLine(y));
        const QRgb *hole = reinterpret_cast<const QRgb *>(s.hole.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            if (qRed(hole[x]) >= 128)
                continue;
            int r, g, b;
            pixel(x, y, r, g, b);
            const int d = std::abs(r - qRed(bg[x])) + std::abs(g - qGreen(bg[x]))
                          + std::abs(b - qBlue(bg[x]));
            sum += d;
            ++e.pixels;
            if (erased(x - 1, y) && erased(x + 1, y) && erased(x, y - 1) && erased(x, y + 1)) {
                interiorSum += d;
                ++interiorPixels;
            }
        }
    }
    e.mean = e.pixels ? sum / (3.0 * e.pixels) : 0;
    e.interior = interiorPixels ? interiorSum / (3.0 * interiorPixels) : 0;
    return e;
}

Error ours(const Scene &s)
{
    PIX *result = InpaintImage(s.pagePix, s.maskPix);
    const Error e = measure(s, [&](int x, int y, int &r, int &g, int &b) {
        const l_uint32 v = pixGetData(result)[y * pixGetWpl(result) + x];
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
        r = v[2], g = v[1], b = v[0];
    });
}

void BM_QuilloraInpaint(benchmark::State &state)
{
    for (auto _ : state) {
        PIX *result = InpaintImage(g_scene->pagePix, g_scene->maskPix);
        benchmark::DoNotOptimize(result);
        pixDestroy(&result);
    }
    const Error e = ours(*g_scene);
    state.counters["mean_error"] = e.mean;
    state.counters["interior_error"] = e.interior;
}
BENCHMARK(BM_QuilloraInpaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenCvTelea(benchmark::State &state)
{
    for (auto _ : state) {
        cv::Mat result;
        cv::inpaint(g_scene->pageMat, g_scene->maskMat, result, kRadius, cv::INPAINT_TELEA);
        benchmark::DoNotOptimize(result.data);
    }
    const Error e = telea(*g_scene);
    state.counters["mean_error"] = e.mean;
    state.counters["interior_error"] = e.interior;
}
BENCHMARK(BM_OpenCvTelea)->Unit(benchmark::kMillisecond)->MinTime(2.0);

template<typename F> double bestSeconds(F f, int runs)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        best = std::min(best, d.count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Scene scene;
    buildScene(scene);
    g_scene = &scene;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A one-line summary: the ratio of the best times and the two errors.
    const double oursTime = bestSeconds(
        [&] {
            PIX *result = InpaintImage(scene.pagePix, scene.maskPix);
            pixDestroy(&result);
        },
        5);
    const double teleaTime = bestSeconds(
        [&] {
            cv::Mat result;
            cv::inpaint(scene.pageMat, scene.maskMat, result, kRadius, cv::INPAINT_TELEA);
        },
        5);
    const Error e1 = ours(scene), e2 = telea(scene);
    std::printf("erased pixels %ld of %d\n", e1.pixels, kWidth * kHeight);
    std::printf("ours %.1f ms, mean error %.3f (without the rim %.3f) | OpenCV Telea %.1f ms, "
                "mean error %.3f (without the rim %.3f) | time ratio ours/Telea %.3f\n",
                oursTime * 1000, e1.mean, e1.interior, teleaTime * 1000, e2.mean, e2.interior,
                oursTime / teleaTime);
    pixDestroy(&scene.pagePix);
    pixDestroy(&scene.maskPix);
    return 0;
}
