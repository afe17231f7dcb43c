/*
 * Leads the user through a name, a picture and a confirmation, then creates the face on the server
 * and registers the picture to it. next() and back() move the step, and next() on the last step
 * starts submit(). pickImage() opens the file dialog and passes its answer to choose(), which
 * tests the file. The coroutines take a life ticket before they wait and leave the members alone
 * when it is no longer current.
 */
#include "addfacedialogstate.h"

#include "frigateapiclient.h"
#include "platformservices.h"

#include <QFileInfo>
#include <QImageReader>

AddFaceDialogState::AddFaceDialogState(QObject *parent)
    : PageState(parent)
{
    // The texts that the lines below read.
    connect(this, &PageState::textsChanged, this, &AddFaceDialogState::changed);
}

void AddFaceDialogState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT changed();
}

QUrl AddFaceDialogState::pickedUrl() const
{
    return m_file.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_file);
}

QString AddFaceDialogState::fileLine() const
{
    if (m_file.isEmpty())
        return textFor("faces.noFile");
    return textFor("faces.fileChosen") + m_file.section(QLatin1Char('/'), -1);
}

// A refused picture is reported ahead of an operation's failure when both are set.
QString AddFaceDialogState::errorLine() const
{
    if (!m_refusedFile.isEmpty())
        return textFor("faces.notAnImage").arg(m_refusedFile.section(QLatin1Char('/'), -1));
    return m_error.isEmpty() ? QString() : textFor("faces.operationFailed") + m_error;
}

// The name is judged trimmed, so one made of blanks does not pass step 0.
bool AddFaceDialogState::canNext() const
{
    if (m_busy)
        return false;
    switch (m_step) {
    case 0:
        return !trimmedName().isEmpty();
    case 1:
        return !m_file.isEmpty();
    default:
        return true;
    }
}

void AddFaceDialogState::next()
{
    if (!canNext())
        return;
    if (m_step == 2) {
        submit();
        return;
    }
    ++m_step;
    Q_EMIT changed();
}

void AddFaceDialogState::back()
{
    if (m_busy)
        return;
    if (m_step == 0) {
        Q_EMIT closed(false);
        return;
    }
    --m_step;
    Q_EMIT changed();
}

void AddFaceDialogState::pickImage()
{
    if (m_busy || m_picking)
        return;
    runPick();
}

void AddFaceDialogState::choose(const QString &path)
{
    if (path.isEmpty() || m_busy)
        return;
    // The header alone tells: a file no decoder reads is refused before anything is uploaded, and
    // an earlier choice stays.
    QImageReader reader(path);
    if (!reader.canRead()) {
        // The refused path is kept apart from m_file, so an earlier good choice still counts for
        // canNext().
        m_refusedFile = path;
        Q_EMIT changed();
        return;
    }
    m_refusedFile.clear();
    m_file = path;
    Q_EMIT changed();
}

QCoro::Task<> AddFaceDialogState::runPick()
{
    const LoadTicket life = lifeTicket();
    m_error.clear();
    m_refusedFile.clear();
    Q_EMIT changed();
    const auto picker = services()
        ? services()->platformServices()->get<FilePickerService>()
        : ApiResult<FilePickerService *>(ApiError::apiException(QStringLiteral("No services")));
    if (!picker) {
        m_error = picker.error().toString();
        Q_EMIT changed();
        co_return;
    }
    // Raised only once a picker was found, so the return above leaves nothing to reset; until it
    // drops, pickImage() opens no second dialog.
    m_picking = true;
    const QString title = textFor("faces.chooseImage");
    const QStringList filters { QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)") };
    const auto path = co_await (*picker)->pickFile(title, filters);
    if (!life.current())
        co_return;
    m_picking = false;
    // A cancelled dialog keeps an earlier choice.
    if (path && !path->isEmpty())
        choose(*path);
}

QCoro::Task<> AddFaceDialogState::submit()
{
    // setName() is not blocked while busy, so both requests use these copies, whatever is typed
    // meanwhile.
    const QString name = trimmedName();
    const QString file = m_file;
    if (name.isEmpty() || file.isEmpty())
        co_return;
    const LoadTicket life = lifeTicket();
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    QString failure;
    // If "Ann" was created but the upload failed, a retry goes straight to the upload; after a
    // change to "Bob" the face is created first.
    if (m_created != name) {
        const auto created = co_await call(&FrigateApiClient::createFace, name);
        if (!life.current())
            co_return;
        if (created)
            m_created = name;
        else
            failure = created.error().toString();
    }
    if (failure.isEmpty()) {
        const auto registered = co_await call(&FrigateApiClient::registerFaceFile, name, file);
        if (!life.current())
            co_return;
        if (!registered)
            failure = registered.error().toString();
    }
    m_busy = false;
    if (failure.isEmpty()) {
        Q_EMIT changed();
        Q_EMIT closed(true);
        co_return;
    }
    // The step stays at the confirmation, so next() can try again.
    m_error = failure;
    Q_EMIT changed();
}
