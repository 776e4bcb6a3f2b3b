// quillet-cli thumbnails and thumbnail: the desktop's shared thumbnails of every listed
// picture of folders, and one picture's thumbnail as a PNG file.

#include "CliCommand.h"
#include "CliTexts.h"
#include "GuiApplication.h"
#include "PictureFiles.h"
#include "PictureFolder.h"
#include "core/Preview.h"
#include "core/Thumbnails.h"
#include "platform/Digits.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace Quillet::Cli {

namespace {

// The largest side that thumbnail writes; larger is a preview.
constexpr int MaxThumbnailSide = 4096;

struct TPictureJob {
    std::string FileName;
    TPictureView View;
    TCachedThumbnail Result;
};

// Makes the thumbnails on every core; this thread takes its share and shows the progress.
void CacheAll(const std::string& root, TThumbnailSize size, std::vector<TPictureJob>& jobs) {
    std::atomic<size_t> next{0}, done{0};
    const auto work = [&](TProgressLine* progress) {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            jobs[i].Result = CacheThumbnail(root, jobs[i].FileName, jobs[i].View, size);
            const size_t finished = ++done;
            if (progress)
                progress->Show(Format(Texts::SThumbnailsDone,
                                      {std::to_string(finished), std::to_string(jobs.size())}));
        }
    };
    std::vector<std::thread> helpers;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 1; i < cores && i < jobs.size(); ++i)
        helpers.emplace_back(work, nullptr);
    TProgressLine progress;
    work(&progress);
    for (std::thread& helper : helpers)
        helper.join();
}

int RunThumbnails(const TParsedArgs& args) {
    TThumbnailSize size = TThumbnailSize::tsNormal;
    if (args.Has("--size")) {
        const auto named = ThumbnailSizeNamed(args.Value("--size"));
        if (!named)
            return UsageError("thumbnails",
                              Format(Texts::SBadThumbnailSize, {args.Value("--size")}));
        size = *named;
    }
    if (args.Operands.empty()) return UsageError("thumbnails", Texts::SExpectedFolders);
    for (const std::string& folder : args.Operands)
        if (const int status = CheckFolderOperand("thumbnails", folder); status != ecSuccess)
            return status;
    EnsureGuiApplication();

    std::vector<TPictureJob> jobs;
    for (const std::string& folder : args.Operands) {
        const std::string folderPath = FolderPathOf(folder);
        for (const TScannedPicture& picture : ReadPictureFolder(folderPath, TSortKey::skNone))
            jobs.push_back(
                {folderPath + picture.Name, OrientationToView(picture.Zusatz->Orientation), {}});
    }
    CacheAll(DefaultThumbnailRoot(), size, jobs);

    int made = 0, fresh = 0, failed = 0;
    for (const TPictureJob& job : jobs) {
        switch (job.Result.Outcome) {
        case TThumbnailOutcome::toMade:
            ++made;
            break;
        case TThumbnailOutcome::toFresh:
            ++fresh;
            break;
        case TThumbnailOutcome::toFailed:
            ++failed;
            ReportFileError(job.FileName, job.Result.Error);
            break;
        }
    }
    std::printf("%s\n",
                Format(Texts::SThumbnailsSummary,
                       {std::to_string(made), std::to_string(fresh), std::to_string(failed)})
                    .c_str());
    return failed == 0 ? ecSuccess : ecFileFailed;
}

int RunThumbnail(const TParsedArgs& args) {
    int side = ThumbnailSide(TThumbnailSize::tsNormal);
    if (args.Has("--size")) {
        const std::string& text = args.Value("--size");
        const bool digits = !text.empty() && text.size() <= 4 &&
                            std::all_of(text.begin(), text.end(), IsAsciiDigit<char>);
        side = digits ? std::stoi(text) : 0;
        if (side < 1 || side > MaxThumbnailSide)
            return UsageError("thumbnail", Format(Texts::SBadThumbnailSide,
                                                  {std::to_string(MaxThumbnailSide), text}));
    }
    if (args.Operands.size() != 2)
        return UsageError("thumbnail", Format(Texts::SExpectedForms, {"DATEI AUS.png"}));
    const std::string& fileName = args.Operands[0];
    const std::string& outName = args.Operands[1];
    const auto view = ReadPictureView(fileName);
    if (!view) return ecFileFailed;
    QImage thumbnail;
    try {
        thumbnail = MakeThumbnail(fileName, *view, side);
    } catch (const std::exception& e) {
        ReportFileError(fileName, e);
        return ecFileFailed;
    }
    if (!WritePNG(thumbnail, outName)) return ecFileFailed;
    return ecSuccess;
}

} // namespace

QUILLET_CLI_COMMAND(Thumbnails, "thumbnails", RunThumbnails);
QUILLET_CLI_COMMAND(Thumbnail, "thumbnail", RunThumbnail);

} // namespace Quillet::Cli
