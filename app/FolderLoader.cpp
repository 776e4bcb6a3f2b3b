#include "FolderLoader.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace Quillet {

namespace {

// Raised through the scan's progress report to stop a load that a newer one replaced.
struct TLoadCancelled {};

} // namespace

struct TFolderLoad {
    std::atomic<bool> Cancelled{false};
    std::atomic<int> Read{0};
    std::vector<TScannedPicture> Pictures;
    std::exception_ptr Error;
    QElapsedTimer Elapsed;
};

TFolderLoader::TFolderLoader(QObject* parent) : QObject(parent) {
    FPool.setMaxThreadCount(1);
}

TFolderLoader::~TFolderLoader() {
    Cancel();
    FPool.waitForDone();
}

void TFolderLoader::Load(const std::string& folderPath) {
    Cancel();
    auto load = std::make_shared<TFolderLoad>();
    load->Elapsed.start();
    FLoad = load;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, load, watcher] {
        watcher->deleteLater();
        Report(load);
    });
    watcher->setFuture(QtConcurrent::run(&FPool, [load, folderPath, reader = CaptureInfoReader] {
        try {
            load->Pictures = ScanPictureFolder(folderPath, reader, [&load](int read) {
                load->Read = read;
                if (load->Cancelled) throw TLoadCancelled();
            });
        } catch (const TLoadCancelled&) {
        } catch (...) {
            load->Error = std::current_exception();
        }
    }));
}

void TFolderLoader::Cancel() {
    if (FLoad) FLoad->Cancelled = true;
    FLoad.reset();
}

int TFolderLoader::PicturesRead() const {
    return FLoad ? FLoad->Read.load() : 0;
}

qint64 TFolderLoader::ElapsedMs() const {
    return FLoad ? FLoad->Elapsed.elapsed() : 0;
}

bool TFolderLoader::WaitBriefly(int ms) {
    if (!FLoad) return true;
    if (!FPool.waitForDone(ms)) return false;
    // Its watcher reports later too; Report lets only the first through.
    Report(FLoad);
    return true;
}

void TFolderLoader::Report(std::shared_ptr<TFolderLoad> load) {
    if (!load || load != FLoad) return;
    FLoad.reset();
    if (load->Error) {
        FPictures.clear();
        emit Failed(load->Error);
        return;
    }
    FPictures = std::move(load->Pictures);
    emit Finished();
}

} // namespace Quillet
