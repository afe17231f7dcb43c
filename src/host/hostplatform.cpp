#include "hostplatform.h"

#include "birdseyeloader.h"
#include "desktopnotifications.h"
#include "localaddress.h"
#include "mpvapi.h"
#include "settingsrepository.h"

#include <QCoroFuture>
#include <QFileDialog>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QSettings>

namespace
{
// The dialog's choice. The dialog is not deleted on close: it must outlive its own finished
// signal, which ends the wait here. A dialog that goes away unanswered ends it too, as a cancel.
QCoro::Task<std::optional<QString>> chosenFile(QFileDialog *dialog)
{
    // Runs on every way out of the coroutine, also when it is destroyed while waiting. Deletion is
    // deferred because the wait may end inside the dialog's own signal. The guarded pointer covers
    // a dialog that has already gone.
    struct Closer {
        QPointer<QFileDialog> dialog;
        ~Closer()
        {
            if (dialog)
                dialog->deleteLater();
        }
    } closer { dialog };
    // Shared, because the signal handlers can outlive this coroutine: the deferred deletion emits
    // destroyed after the answer has been returned.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // Only the first answer counts. After a normal choice the later destroyed signal arrives here
    // too and is ignored, since a finished promise takes no second result.
    const auto settle = [promise](std::optional<QString> path) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(path));
        promise->finish();
    };
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, settle](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            settle(files.constFirst());
        else
            settle(std::nullopt);
    });
    // The handler must not use the dialog, whose QFileDialog part is already destroyed when this
    // signal comes.
    QObject::connect(dialog, &QObject::destroyed, [settle] {
        settle(std::nullopt);
    });
    const QFuture<std::optional<QString>> choice = promise->future();
    // open() returns at once, unlike exec(), so the wait runs on the application's own event loop.
    dialog->open();
    co_return co_await choice;
}

class DesktopFilePicker : public FilePickerService
{
public:
    QCoro::Task<std::optional<QString>> pickFile(QString title, QStringList nameFilters) override
    {
        // The dialog has no parent to delete it; chosenFile() takes over its lifetime.
        auto *dialog = new QFileDialog(nullptr, title);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!nameFilters.isEmpty())
            dialog->setNameFilters(nameFilters);
        co_return co_await chosenFile(dialog);
    }
};

class DesktopFileSelector : public FileSelectorService
{
public:
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName) override
    {
        auto *dialog = new QFileDialog(nullptr);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile accepts a name that does not exist yet. Only the path is returned; nothing is
        // written here.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(suggestedName);
        co_return co_await chosenFile(dialog);
    }
};

class DesktopLocalization : public LocalizationService
{
public:
    QStringList preferredLanguages() const override { return QLocale::system().uiLanguages(); }
};

class DesktopMediaVideoOutput : public MediaVideoOutputService
{
public:
    // Loading libmpv costs start-up time, so it is looked for only when someone asks.
    QString unavailableReason() const override
    {
        // An empty text means that video output is available.
        return MpvApi::get() ? QString() : QStringLiteral("The video player library (libmpv) is not installed");
    }
};

class DesktopNetworkInformation : public NetworkInformationService
{
public:
    std::optional<QString> wifiIpv4() const override { return LocalAddress::wifiIpv4(); }
};

class BuildPackageInformation : public PackageInformationService
{
public:
    QString appName() const override { return QStringLiteral("Quorvel Nvr"); }
    // Both macros must expand to string literals, as QStringLiteral needs them at compile time.
    QString version() const override { return QStringLiteral(APP_HOST_VERSION); }
    QString buildNumber() const override { return QStringLiteral(APP_BUILD_NUMBER); }
};

// Each call opens its own QSettings, which finds its file by the organization and application
// names, so those must be set before the first use.
class SettingsPreferences : public PreferencesService
{
public:
    QVariant value(const QString &key, const QVariant &fallback) const override
    {
        return QSettings().value(key, fallback);
    }
    void setValue(const QString &key, const QVariant &value) override
    {
        QSettings settings;
        settings.setValue(key, value);
        // Written out now, so that the file exists with the new value when the next line works on
        // it by name.
        settings.sync();
        SettingsRepository::restrictToOwner(settings.fileName());
    }
};

// Registers a role as present but unavailable, with the text that says why.
std::unique_ptr<PlatformService> unavailable(PlatformRole role, const char *reason)
{
    return std::make_unique<UnavailablePlatformService>(role, QString::fromUtf8(reason));
}
} // namespace

std::shared_ptr<PlatformServices> makePlatformServices()
{
    auto p = std::make_shared<PlatformServices>();
    // In the order the application expects them. The media libraries need no service of their
    // own; two-way talk brings its own WebRTC stack.
    p->add(std::make_unique<LauncherEntryBadge>());
    p->add(std::make_unique<DesktopFilePicker>());
    p->add(std::make_unique<DesktopFileSelector>());
    p->add(unavailable(PlatformRole::PushMessagingCore, "Push messaging is not available on this desktop"));
    p->add(unavailable(PlatformRole::PushMessaging, "Push messaging is not available on this desktop"));
    p->add(unavailable(PlatformRole::LocalNotifications,
        "No separate local notification service on this desktop: notifications go to the desktop notifier"));
    p->add(std::make_unique<DesktopLocalization>());
    p->add(std::make_unique<FreedesktopNotifier>());
    p->add(std::make_unique<DesktopMediaVideoOutput>());
    p->add(std::make_unique<DesktopNetworkInformation>());
    p->add(std::make_unique<BuildPackageInformation>());
    p->add(unavailable(PlatformRole::Share, "Sharing is not available on this desktop"));
    p->add(std::make_unique<SettingsPreferences>());
    p->add(unavailable(PlatformRole::PlatformVideoPlayer,
        "No platform video player on this desktop: videos play in the application's own player"));
    p->add(unavailable(PlatformRole::VolumeControl, "Volume control is not available on this desktop"));
    p->add(unavailable(PlatformRole::WakeLock, "Keeping the display awake is not available on this desktop"));

    // Both ids share one factory. Only its address is stored here, so the Birdseye library stays
    // unloaded until a view is made.
    for (const QString &id : BirdseyeView::viewTypes())
        p->registerViewFactory(id, &BirdseyeView::create);
    return p;
}
