#include "savefiledialogpresenter.h"

#include "log.h"

#include <QCoroFuture>
#include <QDir>
#include <QGuiApplication>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

namespace
{

QQuickWindow *applicationWindow()
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(w); quick && quick->isVisible())
            return quick;
    }
    return nullptr;
}

// Qt's own dialog (where the platform has none) takes a selected file only when it exists, so its
// name field is filled here; a platform dialog takes the name from the selected file.
void proposeName(QQuickWindow *window, const QString &name)
{
    for (QObject *child : window->findChildren<QObject *>()) {
        if (child->inherits("QQuickFileDialogImpl") && child->property("visible").toBool())
            child->setProperty("fileName", name);
    }
}

QCoro::Task<DownloadService::DialogChoice> unavailable()
{
    co_return DownloadService::DialogChoice {};
}

} // namespace

/// Turns the dialog's accepted/rejected (or its going away) into one settled future.
class SaveDialogRelay : public QObject
{
    Q_OBJECT

public:
    explicit SaveDialogRelay(QObject *dialog)
        : QObject(dialog)
    {
        m_promise.start();
        connect(dialog, SIGNAL(accepted()), this, SLOT(accept()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(reject()));
    }
    ~SaveDialogRelay() override { settle(false); }
    QFuture<bool> future() { return m_promise.future(); }

public Q_SLOTS:
    void accept() { settle(true); }
    void reject() { settle(false); }

private:
    void settle(bool accepted)
    {
        if (m_settled)
            return;
        m_settled = true;
        m_promise.addResult(accepted);
        m_promise.finish();
    }

    QPromise<bool> m_promise;
    bool m_settled = false;
};

SaveFileDialogPresenter::SaveFileDialogPresenter(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

SaveFileDialogPresenter::~SaveFileDialogPresenter() = default;

void SaveFileDialogPresenter::install()
{
    DownloadService::setSaveDialog([self = QPointer<SaveFileDialogPresenter>(this)](QString name) {
        return self ? self->ask(std::move(name)) : unavailable();
    });
}

QCoro::Task<DownloadService::DialogChoice> SaveFileDialogPresenter::ask(QString suggestedName)
{
    QQuickWindow *window = applicationWindow();
    if (!m_engine || !window)
        co_return DownloadService::DialogChoice {};

    // A bare name would be taken as relative to the working folder, where nobody looks for it.
    const QDir folder(DownloadService::startFolderFor(suggestedName));
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/App/SaveFileDialog.qml")));
    QPointer<QObject> dialog = component.createWithInitialProperties({
        { QStringLiteral("parentWindow"), QVariant::fromValue(window) },
        { QStringLiteral("currentFolder"), QUrl::fromLocalFile(folder.absolutePath()) },
        { QStringLiteral("selectedFile"), QUrl::fromLocalFile(folder.filePath(suggestedName)) },
    });
    if (!dialog) {
        Log::w(lcFiles, QStringLiteral("Save dialog unavailable: ") + component.errorString());
        co_return DownloadService::DialogChoice {};
    }
    dialog->setParent(this);
    auto *relay = new SaveDialogRelay(dialog);
    QFuture<bool> settled = relay->future();
    QMetaObject::invokeMethod(dialog, "open");
    proposeName(window, suggestedName);

    const bool accepted = co_await settled;
    if (!dialog)
        co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Dismissed, {} };
    const QUrl picked = dialog->property("selectedFile").toUrl();
    dialog->deleteLater();
    if (!accepted || !picked.isLocalFile())
        co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Dismissed, {} };
    co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Picked, picked.toLocalFile() };
}

#include "savefiledialogpresenter.moc"
