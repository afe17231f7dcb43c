#include "hostplatform.h"

#include "birdseyeview.h"
#include "lanaddress.h"
#include "mpvapi.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QLocale>
#include <QPointer>
#include <QSettings>

namespace
{
class DesktopFilePicker : public FilePickerService
{
public:
    QCoro::Task<std::optional<QString>> pickFile(QString title, QStringList nameFilters) override
    {
        QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!nameFilters.isEmpty())
            dialog->setNameFilters(nameFilters);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        co_return dialog->selectedFiles().constFirst();
    }
};

class DesktopFileSelector : public FileSelectorService
{
public:
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName) override
    {
        QPointer<QFileDialog> dialog = new QFileDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(suggestedName);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        co_return dialog->selectedFiles().constFirst();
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
        return MpvApi::get() ? QString() : QStringLiteral("The video player library (libmpv) is not installed");
    }
};

class DesktopNetworkInformation : public NetworkInformationService
{
public:
    std::optional<QString> wifiIpv4() const override { return LanAddress::wifiIpv4(); }
};

class BuildPackageInformation : public PackageInformationService
{
public:
    QString appName() const override { return QStringLiteral("Quorvel Nvr"); }
    QString version() const override { return QStringLiteral(APP_HOST_VERSION); }
    QString buildNumber() const override { return QStringLiteral(APP_BUILD_NUMBER); }
};

class SettingsPreferences : public PreferencesService
{
public:
    QVariant value(const QString &key, const QVariant &fallback) const override
    {
        return QSettings().value(key, fallback);
    }
    void setValue(const QString &key, const QVariant &value) override { QSettings().setValue(key, value); }
};

std::unique_ptr<PlatformService> unavailable(PlatformRole role, const char *reason)
{
    return std::make_unique<UnavailablePlatformService>(role, QString::fromUtf8(reason));
}
} // namespace

std::shared_ptr<PlatformServices> makePlatformServices()
{
    auto p = std::make_shared<PlatformServices>();
    // In the order the application expects them. The badge, local notifications and the desktop
    // notifier join with the notification services; the media libraries need no service of their
    // own; two-way talk brings its own WebRTC stack.
    p->add(std::make_unique<DesktopFilePicker>());
    p->add(std::make_unique<DesktopFileSelector>());
    p->add(unavailable(PlatformRole::PushMessagingCore, "Push messaging is not available on this desktop"));
    p->add(unavailable(PlatformRole::PushMessaging, "Push messaging is not available on this desktop"));
    p->add(std::make_unique<DesktopLocalization>());
    p->add(std::make_unique<DesktopMediaVideoOutput>());
    p->add(std::make_unique<DesktopNetworkInformation>());
    p->add(std::make_unique<BuildPackageInformation>());
    p->add(unavailable(PlatformRole::Share, "Sharing is not available on this desktop"));
    p->add(std::make_unique<SettingsPreferences>());
    p->add(unavailable(PlatformRole::PlatformVideoPlayer,
        "No platform video player on this desktop: videos play in the application's own player"));
    p->add(unavailable(PlatformRole::VolumeControl, "Volume control is not available on this desktop"));
    p->add(unavailable(PlatformRole::WakeLock, "Keeping the display awake is not available on this desktop"));

    for (const QString &id : BirdseyeJsmpegView::viewTypes())
        p->registerViewFactory(id, &BirdseyeJsmpegView::create);
    return p;
}
