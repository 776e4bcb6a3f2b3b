#pragma once
// Reads a folder's pictures (names, capture times, turns, companions) on a thread of its
// own, so that the window repaints and takes the user's clicks while a large folder is read.

#include "core/FolderScan.h"

#include <QObject>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace Quillet {

struct TFolderLoad;

class TFolderLoader : public QObject {
    Q_OBJECT
public:
    explicit TFolderLoader(QObject* parent = nullptr);
    // Waits for the thread; a load still running is cancelled first and ends soon.
    ~TFolderLoader() override;

    // Reads the capture time and turn of a picture; runs on the loader's thread.
    TCaptureInfoReader CaptureInfoReader = ReadCaptureInfo;

    // Starts reading folderPath (ending in "/"). A load still running is cancelled and
    // never reports.
    void Load(const std::string& folderPath);
    // The running load, if any, never reports.
    void Cancel();
    // Whether a load runs that has not reported yet.
    bool Loading() const { return FLoad != nullptr; }
    // The pictures the running load has read so far, and how long it has run.
    int PicturesRead() const;
    qint64 ElapsedMs() const;
    // Waits up to ms for the running load; when it ends in time, it has reported on return.
    bool WaitBriefly(int ms);
    // The pictures of the load that reported Finished, in the folder's order.
    std::vector<TScannedPicture> TakePictures() { return std::move(FPictures); }

signals:
    void Finished();
    // The folder could not be read; error is what stopped the load.
    void Failed(std::exception_ptr error);

private:
    // Reports the load once, unless a newer load or a cancel replaced it.
    void Report(std::shared_ptr<TFolderLoad> load);

    std::shared_ptr<TFolderLoad> FLoad;
    std::vector<TScannedPicture> FPictures;
    // One load reads at a time: the EXIF engine builds some tables on first use.
    QThreadPool FPool;
};

} // namespace Quillet
