// The preview of a 6000 x 4000 photo: decoded for the preview area, against a full-size
// decode and turn (what a preview without DCT scaling costs) and Qt's own JPEG reader.

#include "core/Preview.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QString PhotoFile;

// A photo-like picture: smooth gradients with fine noise, so that it compresses like one.
QImage MakePhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(6));
            line[x] = qRgb((x * 255 / width + noise) & 0xFF, (y * 255 / height + noise) & 0xFF,
                           ((x + y) / 40 + noise) & 0xFF);
        }
    }
    return image;
}

void Report(benchmark::State& state, const QImage& image) {
    state.counters["decoded_MB"] = double(image.sizeInBytes()) / (1024 * 1024);
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
}

void PreviewDecode(benchmark::State& state) {
    const int quarterTurns = int(state.range(0));
    QImage image;
    for (auto _ : state) {
        image = Quillet::DecodePreview(PhotoFile.toStdString(), quarterTurns,
                                       Quillet::DefaultPreviewArea)
                    .Image;
        benchmark::DoNotOptimize(image.constBits());
    }
    Report(state, image);
}
BENCHMARK(PreviewDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full-size decode and turn: an area as large as the photo.
void FullSizeDecode(benchmark::State& state) {
    const int quarterTurns = int(state.range(0));
    QImage image;
    for (auto _ : state) {
        image = Quillet::DecodePreview(PhotoFile.toStdString(), quarterTurns, {6000, 6000}).Image;
        benchmark::DoNotOptimize(image.constBits());
    }
    Report(state, image);
}
BENCHMARK(FullSizeDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void QtReaderFullDecode(benchmark::State& state) {
    QImage image;
    for (auto _ : state) {
        QImageReader reader(PhotoFile);
        image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
    Report(state, image);
}
BENCHMARK(QtReaderFullDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    int guiArgc = 3;
    char name[] = "bench_preview", option[] = "-platform", platform[] = "offscreen";
    char* guiArgv[] = {name, option, platform, nullptr};
    QGuiApplication application(guiArgc, guiArgv);
    QImageReader::setAllocationLimit(0);
    QTemporaryDir folder;
    PhotoFile = folder.filePath("photo-6000x4000.jpg");
    QImageWriter writer(PhotoFile, "jpeg");
    writer.setQuality(90);
    if (!writer.write(MakePhoto(6000, 4000))) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
