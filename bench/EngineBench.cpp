// The EXIF engine on a camera JPEG: reading its EXIF data from a file and from memory, the
// quick read of capture time and orientation that a folder list makes, and building the
// rewritten file in memory after a new capture time.
// Usage: bench_engine [--benchmark_...] (QUILLET_BENCH_JPEG names the photo; by default a
// Canon photo of the corpus folder).
#include "exif/Exif.h"
#include "platform/DateTime.h"
#include "platform/Streams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string PhotoFile() {
    if (const char* file = std::getenv("QUILLET_BENCH_JPEG"); file && *file) return file;
    return std::string(QUILLET_CORPUS_DIR) + "/jpeg/ianare-exif-samples__Canon_40D.jpg";
}

void LoadFromFile(benchmark::State& state) {
    const std::string file = PhotoFile();
    for (auto _ : state) {
        Vexa::Exif::TExifData data;
        data.LoadFromJPEG(file);
        benchmark::DoNotOptimize(data.DateTimeOriginal());
        benchmark::DoNotOptimize(data.Orientation());
    }
}
BENCHMARK(LoadFromFile);

// What the folder scan reads: the same two values from the head alone.
void ReadCaptureValues(benchmark::State& state) {
    const std::string file = PhotoFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(Vexa::Exif::TryReadCaptureValues(file));
}
BENCHMARK(ReadCaptureValues);

void LoadFromMemory(benchmark::State& state) {
    Quillet::TMemoryStream photo;
    photo.LoadFromFile(PhotoFile());
    for (auto _ : state) {
        Vexa::Exif::TExifData data;
        photo.SetPosition(0);
        data.LoadFromJPEG(photo);
        benchmark::DoNotOptimize(data.DateTimeOriginal());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * photo.Size());
}
BENCHMARK(LoadFromMemory);

void SaveToMemory(benchmark::State& state) {
    Quillet::TMemoryStream photo;
    photo.LoadFromFile(PhotoFile());
    Vexa::Exif::TExifData data;
    data.LoadFromJPEG(photo);
    data.SetDateTimeOriginal(Quillet::EncodeDateTime(2016, 7, 1, 10, 0, 0, 0));
    for (auto _ : state) {
        Quillet::TMemoryStream out;
        photo.SetPosition(0);
        data.SaveToJPEG(photo, out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * photo.Size());
}
BENCHMARK(SaveToMemory);

} // namespace

BENCHMARK_MAIN();
