#include "PreviewLoader.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace Quillet {

namespace {

// A preview decoded within this time replaces the one before without an empty moment
// between; a slower one leaves the window handling events meanwhile. Short enough that a
// held arrow key keeps moving through large pictures.
constexpr int QuietWaitMs = 50;

} // namespace

struct TPreviewJob {
    quint64 Generation = 0;
    TPreviewRequest Request;
    TPreviewPicture Picture;
    bool Failed = false;
    // Set by the thread once it is done with the request, skipped or decoded.
    std::atomic<bool> Ended{false};
};

TPreviewLoader::TPreviewLoader(QObject* parent) : QObject(parent) {
    FPool.setMaxThreadCount(1);
}

TPreviewLoader::~TPreviewLoader() {
    Drop();
    FPool.waitForDone();
}

bool TPreviewLoader::Load(TPreviewRequest request) {
    auto job = std::make_shared<TPreviewJob>();
    job->Generation = ++*FGeneration;
    job->Request = std::move(request);
    FPending = true;
    // Requests run in turn: once the one made last has ended, all have.
    const std::shared_ptr<TPreviewJob> before = FNewest.lock();
    const bool idle = !before || before->Ended;
    FNewest = job;
    ++FUnderway;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, job, watcher] {
        watcher->deleteLater();
        --FUnderway;
        Report(job);
    });
    watcher->setFuture(QtConcurrent::run(&FPool, [job, newest = FGeneration, reader = Reader] {
        if (job->Generation == newest->load()) {
            try {
                const TPreviewRequest& request = job->Request;
                job->Picture = reader(request.FileName, request.View, request.Area);
            } catch (...) {
                job->Failed = true;
            }
        }
        job->Ended = true;
    }));
    if (!idle || !FPool.waitForDone(QuietWaitMs)) return false;
    Report(job);
    return true;
}

void TPreviewLoader::Drop() {
    ++*FGeneration;
    FPending = false;
}

void TPreviewLoader::Report(const std::shared_ptr<TPreviewJob>& job) {
    if (!FPending || job->Generation != *FGeneration) return;
    FPending = false;
    if (job->Failed)
        emit Failed(job->Request);
    else
        emit Loaded(job->Request, job->Picture);
}

} // namespace Quillet
