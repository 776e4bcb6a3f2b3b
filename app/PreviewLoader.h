#pragma once
// Decodes the picture the window shows on a thread of its own. Only the newest request is
// reported, and only once; requests that a newer one replaced before they ran do no work.

#include "core/Preview.h"

#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Quillet {

// Decodes a picture for a preview area of the given size in device pixels, as DecodePreview.
using TPreviewReader =
    std::function<TPreviewPicture(const std::string& fileName, TPictureView view, QSize area)>;

struct TPreviewRequest {
    std::string FileName;
    TPictureView View;
    QSize Area;
    // A sharper decode of the picture on screen, which keeps it until the new one comes.
    bool Sharper = false;
};

struct TPreviewJob;

class TPreviewLoader : public QObject {
    Q_OBJECT
public:
    explicit TPreviewLoader(QObject* parent = nullptr);
    // Waits for the thread; requests still queued do no work.
    ~TPreviewLoader() override;

    // Decodes on the loader's thread.
    TPreviewReader Reader = DecodePreview;

    // Starts a decode in place of every earlier request. A decode that ends within a moment
    // is reported before this returns (true then); behind a decode that still runs, none
    // can be quick, so that a held arrow key never waits for pictures already left behind.
    bool Load(TPreviewRequest request);
    // No request made so far is reported any more.
    void Drop();
    // Whether the newest request is still to be reported.
    bool Pending() const { return FPending; }
    // Whether a decode is queued or running, or its result has yet to reach the window.
    bool Busy() const { return FUnderway > 0; }

signals:
    void Loaded(const Quillet::TPreviewRequest& request, const Quillet::TPreviewPicture& picture);
    // The picture could not be decoded.
    void Failed(const Quillet::TPreviewRequest& request);

private:
    void Report(const std::shared_ptr<TPreviewJob>& job);

    // The number of the newest request, which the thread reads to skip replaced requests.
    std::shared_ptr<std::atomic<quint64>> FGeneration = std::make_shared<std::atomic<quint64>>(0);
    bool FPending = false;
    int FUnderway = 0;
    // The request made last, while it has not reported back.
    std::weak_ptr<TPreviewJob> FNewest;
    // One decode at a time: a newer request waits for the running one, never beside it.
    QThreadPool FPool;
};

} // namespace Quillet
