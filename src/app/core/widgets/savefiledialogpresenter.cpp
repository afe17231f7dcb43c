#include "savefiledialogpresenter.h"

#include "log.h"

#include <QCoroFuture>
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

    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/App/SaveFileDialog.qml")));
    QPointer<QObject> dialog = component.createWithInitialProperties({
        { QStringLiteral("parentWindow"), QVariant::fromValue(window) },
        { QStringLiteral("selectedFile"), QUrl::fromLocalFile(suggestedName) },
    });
    if (!dialog) {
        Log::w(lcFiles, QStringLiteral("Save dialog unavailable: ") + component.errorString());
        co_return DownloadService::DialogChoice {};
    }
    dialog->setParent(this);
    auto *relay = new SaveDialogRelay(dialog);
    QFuture<bool> settled = relay->future();
    QMetaObject::invokeMethod(dialog, "open");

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
