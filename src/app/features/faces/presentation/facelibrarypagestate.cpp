/*
 * Loads the face library, shows it as cards and carries out renames and deletions. load() sorts
 * the answer into m_library and show() turns that into rows, while the delete methods take their
 * file lists from m_library. A successful rename or deletion is followed by a reload instead of an
 * edit of the local list. The coroutines check their ticket after waiting, before they touch the
 * page.
 */
#include "facelibrarypagestate.h"

#include "frigateapiclient.h"

int FaceCardsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FaceCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return r.name;
    case CountRole:
        return r.count;
    case ThumbnailsRole:
        return r.thumbnails;
    default:
        return {};
    }
}

QHash<int, QByteArray> FaceCardsModel::roleNames() const
{
    return { { NameRole, "name" }, { CountRole, "count" }, { ThumbnailsRole, "thumbnails" } };
}

void FaceCardsModel::setRows(QList<Row> rows)
{
    // The name is the key, so it must be unique among the rows; load() gets the names from the
    // keys of a map.
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        return row.name;
    });
}

FaceLibraryPageState::FaceLibraryPageState(QObject *parent)
    : PageState(parent)
    , m_faces(new FaceCardsModel(this))
{
}

void FaceLibraryPageState::pageReady()
{
    reload();
}

void FaceLibraryPageState::setStatus(Status status, const QString &errorLine)
{
    m_status = status;
    m_errorLine = errorLine;
    Q_EMIT statusChanged();
}

void FaceLibraryPageState::reload()
{
    if (!services())
        return;
    // The first load does not count as a reload. After a failed first load the status is Failed,
    // so the next try does.
    m_reloading = m_status != FirstLoad;
    Q_EMIT statusChanged();
    load();
}

QCoro::Task<> FaceLibraryPageState::load()
{
    const LoadTicket ticket = beginLoad();
    const auto answer = co_await call(&FrigateApiClient::getFaces);
    // An outdated answer leaves before m_reloading is cleared, so the flag stays up for a newer
    // load still under way.
    if (!ticket.current())
        co_return;
    m_reloading = false;
    if (!answer) {
        // What was shown stays behind the failure, so a later success changes only what differs.
        if (FaceLibrary::isFaceDisabledError(answer.error()))
            setStatus(Disabled);
        else
            setStatus(Failed, textFor("faces.loadFailed") + answer.error().toString());
        co_return;
    }
    // Replaced only on success, so after a failed load the delete methods still work from the last
    // good answer.
    m_library = FaceLibrary::sorted(*answer);
    // The rows are in place before the status announces Ready or Empty.
    show(m_library);
    setStatus(m_library.isEmpty() ? Empty : Ready);
}

void FaceLibraryPageState::show(const QList<FaceLibrary::Face> &faces)
{
    const auto client = apiClient();
    const int limit = FaceLibrary::thumbnailLimit(false);
    QList<FaceCardsModel::Row> rows;
    for (const FaceLibrary::Face &face : faces) {
        // The count covers every file while the thumbnails stop at the limit: 25 files give a
        // count of 25 and 10 thumbnails.
        FaceCardsModel::Row row { face.name, static_cast<int>(face.files.size()), {} };
        for (const QString &file : face.files) {
            if (row.thumbnails.size() >= limit)
                break;
            // A file the server names "." or ".." has no address of its own; its tile is broken.
            const auto path = FaceLibrary::imagePath(face.name, file);
            row.thumbnails << (path && client ? client->buildUrl(*path) : QString());
        }
        rows << row;
    }
    m_faces->setRows(std::move(rows));
}

bool FaceLibraryPageState::rename(const QString &name, const QString &newName)
{
    const QString to = newName.trimmed();
    // The comparison is exact, so "bob" to "Bob" is a rename. True says that runRename() was
    // called, not that the server agreed.
    if (to.isEmpty() || to == name)
        return false;
    runRename(name, to);
    return true;
}

QCoro::Task<> FaceLibraryPageState::runRename(QString name, QString newName)
{
    if (!apiClient())
        co_return;
    const LoadTicket life = lifeTicket();
    const auto done = co_await call(&FrigateApiClient::renameFace, name, newName);
    if (!life.current())
        co_return;
    if (!done) {
        Q_EMIT failed(textFor("faces.renameFailed") + done.error().toString());
        co_return;
    }
    reload();
    showMessage(textFor("faces.renamed") + newName);
}

void FaceLibraryPageState::requestDelete(const QString &name)
{
    for (const FaceLibrary::Face &face : std::as_const(m_library)) {
        if (face.name != name)
            continue;
        if (face.files.isEmpty())
            break;
        // Both values go in with one arg() call, so a "%1" inside a face's name is not filled in
        // again.
        Q_EMIT confirmDelete(name, textFor("faces.deleteQuestion").arg(QString::number(face.files.size()), name));
        return;
    }
    showMessage(textFor("faces.nothingToDelete"));
}

void FaceLibraryPageState::deleteAll(const QString &name)
{
    // The face is looked up again because a load may have replaced the library since the question
    // was asked.
    for (const FaceLibrary::Face &face : std::as_const(m_library)) {
        if (face.name == name && !face.files.isEmpty()) {
            runDelete(name, face.files);
            return;
        }
    }
    showMessage(textFor("faces.nothingToDelete"));
}

// Name and files are taken by value: the caller's list belongs to m_library, which a reload can
// replace during the wait.
QCoro::Task<> FaceLibraryPageState::runDelete(QString name, QStringList files)
{
    if (!apiClient())
        co_return;
    const LoadTicket life = lifeTicket();
    const auto done = co_await call(&FrigateApiClient::deleteFaceImages, name, files);
    if (!life.current())
        co_return;
    if (!done) {
        Q_EMIT failed(textFor("faces.deleteFailed") + done.error().toString());
        co_return;
    }
    reload();
    showMessage(textFor("faces.deleted"));
}
