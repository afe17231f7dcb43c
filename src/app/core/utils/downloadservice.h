#pragma once

#include "apierror.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

/// Decides where a file the user saves goes: the save dialog first, the default download folder
/// when no dialog can be shown. Stateless but for the dialog that start-up installs; UI thread only.
class DownloadService
{
public:
    enum class DialogOutcome { Picked, Dismissed, Unavailable };
    struct DialogChoice {
        DialogOutcome outcome = DialogOutcome::Unavailable;
        QString path; // when Picked
    };
    /// Asks the user where to save a file suggested as `suggestedName`.
    using SaveDialog = std::function<QCoro::Task<DialogChoice>(QString suggestedName)>;

    /// Installed by start-up once a window exists; none means no dialog can be shown.
    static void setSaveDialog(SaveDialog dialog);

    /// Each of \ / : * ? " < > | becomes one "_"; nothing else changes.
    static QString safeFileName(const QString &name);

    /// The path the caller is to write `name` to, or none when the user dismissed the dialog
    /// (nothing is saved then). Without a dialog, a free name in the default folder is reserved by
    /// creating the file empty, so an existing file is never overwritten.
    static QCoro::Task<ApiResult<std::optional<QString>>> reserveFilePath(QString name);
    /// Chooses the path the same way, writes and flushes the bytes there and gives the path.
    static QCoro::Task<ApiResult<std::optional<QString>>> saveBytes(QByteArray bytes, QString name);

    /// The folder a save dialog for `name` opens in, as desktop programs do: pictures in the
    /// Pictures folder, videos in the Videos folder, anything else in Documents; the home folder
    /// when that folder does not exist.
    static QString startFolderFor(const QString &name);

    /// The user's Downloads folder when the platform has one (returned as it is), else
    /// "downloads" in the application's documents folder, created on demand.
    static ApiResult<QString> defaultDir();
    /// defaultDir() on given platform answers; an empty `downloads` means the platform has none.
    static ApiResult<QString> defaultDirFor(const QString &downloads, const QString &documents);
    /// Creates `name` in `dir` exclusively, or "base (n).ext" with the first free n, and gives its path.
    static ApiResult<QString> reserveFreePath(const QString &dir, const QString &name);
};
