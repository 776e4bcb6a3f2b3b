#include "FileCommands.h"

#include "PictureKind.h"
#include "Renaming.h"
#include "platform/Exception.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace Quillet {

namespace {

constexpr const char* GnomeCopiedFilesType = "x-special/gnome-copied-files";

// The longest file name (in bytes) that Linux file systems take.
constexpr size_t MaxFileNameBytes = 255;

} // namespace

std::string ChangeExtensionCase(const std::string& name, bool upper, const QLocale& locale) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    const std::string extension = name.substr(dot);
    std::string changed;
    if (IsValidUtf8(extension)) {
        const QString text = QString::fromStdString(extension);
        changed = (upper ? locale.toUpper(text) : locale.toLower(text)).toStdString();
    } else {
        // Bytes of an unknown code page: only the ASCII letters change.
        changed = extension;
        for (char& c : changed) {
            if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
    }
    return name.substr(0, dot) + changed;
}

std::string SingleRenameFieldText(std::string_view name) {
    return std::string(name.substr(0, name.rfind('.')));
}

std::string SingleRenameTypedBytes(const QString& typed, std::string_view shownBytes) {
    const QString shown = QString::fromStdString(BytesToDisplayText(shownBytes));
    if (IsValidUtf8(shownBytes) || shown.size() != qsizetype(shownBytes.size()))
        return typed.toStdString();
    const qsizetype common = std::min(typed.size(), shown.size());
    qsizetype head = 0;
    while (head < common && typed[head] == shown[head])
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && typed[typed.size() - 1 - tail] == shown[shown.size() - 1 - tail])
        ++tail;
    return std::string(shownBytes.substr(0, head)) +
           typed.mid(head, typed.size() - head - tail).toStdString() +
           std::string(shownBytes.substr(shownBytes.size() - tail));
}

std::string SingleRenameRefusal(std::string_view typed) {
    const std::string trimmed = TrimPattern(typed);
    if (trimmed.find('/') != std::string::npos) return Texts::SNameHasSlash;
    if (trimmed.starts_with('.')) return Texts::SNameHidden;
    return {};
}

std::string SingleRenameTarget(std::string_view typed, std::string_view oldName) {
    std::string name = TrimPattern(typed);
    if (IsPictureName(name)) name.erase(name.rfind('.'));
    return (name.empty() ? std::string("x") : name) + ExtensionOf(oldName);
}

std::string SingleRenameFailureText(const std::string& newName, int error) {
    if (newName.find('/') != std::string::npos) return Texts::SNameHasSlash;
    if (newName.size() > MaxFileNameBytes) return Texts::SNameTooLong;
    if (error == EEXIST) return Texts::SNameTaken;
    return Texts::SRenameFailed + GermanSystemErrorText(error);
}

std::string GroupRenameFailureText(const std::string& newName, const TRenameResult& result) {
    const int error = result.KeptErrors.empty() ? 0 : result.KeptErrors[0];
    if (result.KeptCompanions.empty() || result.KeptCompanions[0].Name.empty())
        return SingleRenameFailureText(newName, error);
    const TCompanionMove& move = result.KeptCompanions[0];
    if (error == EEXIST)
        return Format(Texts::SCompanionNameTaken,
                      {BytesToDisplayText(move.NewName), BytesToDisplayText(move.Name)});
    return Texts::SRenameFailed +
           Format(Texts::SCompanionKept,
                  {BytesToDisplayText(move.Name), BytesToDisplayText(move.NewName)}) +
           ": " + GermanSystemErrorText(error);
}

std::string DeleteQuestion(size_t companions) {
    if (companions == 0) return Texts::SDeleteQuestion;
    if (companions == 1) return Texts::SDeleteWithCompanionQuestion;
    return Format(Texts::SDeleteWithCompanionsQuestion, {std::to_string(companions)});
}

std::string DeleteFailureText(int error) {
    // Without a reason of the system the old guess stands.
    if (error == 0) return Texts::SDeleteFailed;
    return Texts::SDeleteFailedBecause + GermanSystemErrorText(error);
}

std::unique_ptr<QMimeData> FileClipboardData(const std::string& fullName) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(fullName));
    const QUrl url = QUrl::fromLocalFile(path);
    auto data = std::make_unique<QMimeData>();
    data->setUrls({url});
    data->setData(QString::fromLatin1(GnomeCopiedFilesType), "copy\n" + url.toEncoded());
    data->setText(path);
    return data;
}

} // namespace Quillet
