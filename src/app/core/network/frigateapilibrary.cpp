// The face library and the classification datasets.
#include "apibodyreaders.h"
#include "apirequests.h"
#include "frigateapiclient.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace ApiRequests;

namespace
{

// Order and duplicates are kept, and blank entries are dropped: {" a ", "", "b", "b"} gives {"a",
// "b", "b"}. The delete methods test this result rather than their argument, so a list holding
// just blanks counts as nothing to delete.
QStringList trimmedIds(const QStringList &ids)
{
    QStringList out;
    for (const QString &id : ids) {
        if (const QString t = id.trimmed(); !t.isEmpty())
            out << t;
    }
    return out;
}

// The key goes in through QLatin1String, so it must be a null-terminated plain literal. With "ids"
// and two entries the body is {"ids": ["a", "b"]}.
QJsonObject idsBody(const char *key, const QStringList &ids)
{
    return QJsonObject { { QLatin1String(key), QJsonArray::fromStringList(ids) } };
}

/// A form with one file part; the file name is quoted as browsers do.
HttpRequest multipartFile(const QString &path,
    const QByteArray &partName,
    const QString &fileName,
    const QByteArray &bytes,
    RequestScope::Handle scope)
{
    // Id128 gives 32 hex digits without braces or dashes. A new UUID for each form makes it
    // practically impossible for the file's own bytes to contain the delimiter, which would cut
    // the part short.
    const QByteArray boundary = "----QuorvelFormBoundary" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray quotedName = fileName.toUtf8();
    // A raw quote would end the filename value early, and a raw CR or LF would end the header line
    // and let the rest of the name be read as further headers. The name a"b.jpg is sent as
    // a%22b.jpg. A percent sign already in the name is left as it is.
    quotedName.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    QByteArray body = "--" + boundary + "\r\n";
    // Unlike the file name, partName goes in unquoted, so it has to be a literal without quotes or
    // line breaks.
    body += "Content-Disposition: form-data; name=\"" + partName + "\"; filename=\"" + quotedName + "\"\r\n";
    // The second CRLF is the blank line that ends the part's headers; the file content begins with
    // the very next byte.
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    // The leading CRLF belongs to the delimiter, not to the file, so the received bytes match the
    // original exactly. The two trailing dashes mark the end of the whole form.
    body += "\r\n--" + boundary + "--\r\n";
    HttpRequest r = request(kPost, path, std::move(scope));
    r.body = body;
    // The header names the boundary without the two dashes that precede it on each delimiter line
    // in the body. Both must come from the same variable, or the server finds no parts.
    r.contentType = "multipart/form-data; boundary=" + boundary;
    r.responseType = HttpRequest::ResponseType::Plain;
    return r;
}

/// The server reads a classification delete's files under "ids" and answers 200 without them,
/// deleting nothing, so the first body names them under both keys.
QJsonObject classificationIdsBody(const QStringList &ids)
{
    const QJsonArray list = QJsonArray::fromStringList(ids);
    return QJsonObject { { QStringLiteral("image_ids"), list }, { QStringLiteral("ids"), list } };
}

// Shared by the classification methods for a blank model name, as in "getClassificationDataset:
// name is empty". It is returned before a request is built, so the operation name is what tells
// the caller where it came from.
ApiError nameIsEmpty(const char *operation)
{
    return ApiError::apiException(QLatin1String(operation) + QStringLiteral(": name is empty"));
}

ApiError categoryIsEmpty(const char *operation)
{
    return ApiError::apiException(QLatin1String(operation) + QStringLiteral(": category is empty"));
}

} // namespace

// shared_from_this() hands a reference to the pending request, so the client survives the
// suspension even when its owner lets go of it. It needs a client that a shared_ptr already owns,
// which is why instances come from create().
QCoro::Task<ApiResult<QMap<QString, QStringList>>> FrigateApiClient::getFaces(RequestScope::Handle scope)
{
    auto result = co_await expect(shared_from_this(),
        request(kGet, QStringLiteral("/api/faces"), scope),
        kOk,
        QStringLiteral("Faces failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::faces(result->data);
}

// The strings are taken by value because a coroutine outlives the caller's full expression:
// reference parameters could dangle after the first suspension. The face is named in the path
// alone, so there is no second body to try and the alternative is nullopt.
QCoro::Task<ApiStatus> FrigateApiClient::createFace(QString name, RequestScope::Handle scope)
{
    const QString face = name.trimmed();
    if (face.isEmpty())
        co_return ApiError::apiException(QStringLiteral("createFace: name is empty"));
    // p is empty when the name cannot be placed in the path, so it must be tested before *p is
    // read.
    const auto p = path(QStringLiteral("/api/faces/%1/create"), { face });
    if (!p)
        co_return invalidId({ face });
    co_return co_await expectWithRetry(shared_from_this(),
        request(kPost, *p, scope),
        std::nullopt,
        kDone,
        QStringLiteral("Create face failed: "));
}

// The name, the file path and the request path are checked before the disk is touched, so a
// rejected name costs no read. Both forms are built up front, each with its own copy of the
// content: a 5 MB file takes about 15 MB while they are being prepared.
QCoro::Task<ApiStatus> FrigateApiClient::registerFaceFile(QString name, QString filePath, RequestScope::Handle scope)
{
    const QString face = name.trimmed();
    const QString file = filePath.trimmed();
    if (face.isEmpty())
        co_return ApiError::apiException(QStringLiteral("registerFaceFile: name is empty"));
    if (file.isEmpty())
        co_return ApiError::apiException(QStringLiteral("registerFaceFile: filePath is empty"));
    const auto p = path(QStringLiteral("/api/faces/%1/register"), { face });
    if (!p)
        co_return invalidId({ face });
    // This local lives in the coroutine frame, so the file stays open until the upload has been
    // answered.
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        co_return ApiError::apiException(QStringLiteral("registerFaceFile: cannot read file: ") + input.errorString());
    const QByteArray bytes = input.readAll();
    // Just the last path component is sent, which keeps the local directory out of the request. A
    // path such as "photos/" has no such component, hence the fallback name below.
    QString fileName = QFileInfo(file).fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("face.jpg");
    // Servers differ in the part's name.
    co_return co_await expectWithRetry(shared_from_this(),
        multipartFile(*p, "file", fileName, bytes, scope),
        multipartFile(*p, "image", fileName, bytes, scope),
        kDone,
        QStringLiteral("Register face failed: "));
}

// A blank name or an empty list ends as success without any request, whereas createFace reports a
// blank name as an error.
QCoro::Task<ApiStatus>
FrigateApiClient::deleteFaceImages(QString name, QStringList imageIds, RequestScope::Handle scope)
{
    const QString face = name.trimmed();
    const QStringList ids = trimmedIds(imageIds);
    if (face.isEmpty() || ids.isEmpty())
        co_return Done {};
    const auto p = path(QStringLiteral("/api/faces/%1/delete"), { face });
    if (!p)
        co_return invalidId({ face });
    co_return co_await expectWithRetry(shared_from_this(),
        jsonRequest(kPost, *p, idsBody("image_ids", ids), scope),
        jsonRequest(kPost, *p, idsBody("ids", ids), scope),
        kNoContent,
        QStringLiteral("Delete face images failed: "));
}

// Either name being blank means success with nothing sent. Equal names are not singled out, so
// that request still goes to the server. The old name selects the face through the path and the
// new one travels in the body.
QCoro::Task<ApiStatus> FrigateApiClient::renameFace(QString currentName, QString newName, RequestScope::Handle scope)
{
    const QString from = currentName.trimmed();
    const QString to = newName.trimmed();
    if (from.isEmpty() || to.isEmpty())
        co_return Done {};
    const auto p = path(QStringLiteral("/api/faces/%1/rename"), { from });
    if (!p)
        co_return invalidId({ from });
    // Older servers take the bare name as the body.
    HttpRequest bare = request(kPut, *p, scope);
    bare.body = to.toUtf8();
    bare.contentType = "application/json";
    const QJsonObject body { { QStringLiteral("new_name"), to } };
    co_return co_await expectWithRetry(shared_from_this(),
        jsonRequest(kPut, *p, body, scope),
        bare,
        kNoContent,
        QStringLiteral("Rename face failed: "));
}

// There is no separate listing of models here: the names are taken from the attributes answer,
// which the query asks the server to group by model.
QCoro::Task<ApiResult<QStringList>> FrigateApiClient::getClassificationModelNames(RequestScope::Handle scope)
{
    HttpRequest r = request(kGet, QStringLiteral("/api/classification/attributes"), scope);
    r.query = { { QStringLiteral("group_by_model"), QStringLiteral("true") } };
    auto result =
        co_await expect(shared_from_this(), std::move(r), kOk, QStringLiteral("Classification attributes failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::modelNames(result->data);
}

// A blank model is an error rather than an empty object, so callers can tell a missing name from a
// dataset without content.
QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getClassificationDataset(QString modelName,
    RequestScope::Handle scope)
{
    const QString model = modelName.trimmed();
    if (model.isEmpty())
        co_return nameIsEmpty("getClassificationDataset");
    const auto p = path(QStringLiteral("/api/classification/%1/dataset"), { model });
    if (!p)
        co_return invalidId({ model });
    auto result = co_await expect(shared_from_this(),
        request(kGet, *p, scope),
        kOk,
        QStringLiteral("Classification dataset failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::asJsonMap(result->data);
}

// The path is the same one trainClassificationModel uses; the method alone separates them. GET
// lists the images, while POST starts training.
QCoro::Task<ApiResult<QJsonArray>> FrigateApiClient::getClassificationTrainImages(QString modelName,
    RequestScope::Handle scope)
{
    const QString model = modelName.trimmed();
    if (model.isEmpty())
        co_return nameIsEmpty("getClassificationTrainImages");
    const auto p = path(QStringLiteral("/api/classification/%1/train"), { model });
    if (!p)
        co_return invalidId({ model });
    auto result = co_await expect(shared_from_this(),
        request(kGet, *p, scope),
        kOk,
        QStringLiteral("Classification train images failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::trainImages(result->data);
}

// The checks run in a fixed order: a blank model or category fails even when there is nothing to
// delete, and an empty list succeeds only after both have passed.
QCoro::Task<ApiStatus> FrigateApiClient::deleteClassificationDatasetImages(QString modelName,
    QString category,
    QStringList imageIds,
    RequestScope::Handle scope)
{
    const QStringList ids = trimmedIds(imageIds);
    const QString model = modelName.trimmed();
    const QString cat = category.trimmed();
    if (model.isEmpty())
        co_return nameIsEmpty("deleteClassificationDatasetImages");
    if (cat.isEmpty())
        co_return categoryIsEmpty("deleteClassificationDatasetImages");
    if (ids.isEmpty())
        co_return Done {};
    // The category is a path segment here, so it can be rejected just like the model, and
    // invalidId is given both.
    const auto p = path(QStringLiteral("/api/classification/%1/dataset/%2/delete"), { model, cat });
    if (!p)
        co_return invalidId({ model, cat });
    // The second body drops "image_ids" and keeps "ids", the key the server reads, for a server
    // that turns down the first form.
    co_return co_await expectWithRetry(shared_from_this(),
        jsonRequest(kPost, *p, classificationIdsBody(ids), scope),
        jsonRequest(kPost, *p, idsBody("ids", ids), scope),
        kDone,
        QStringLiteral("Delete classification dataset images failed: "));
}

// Works like the dataset delete, but train images are addressed by model alone, so no category is
// asked for.
QCoro::Task<ApiStatus>
FrigateApiClient::deleteClassificationTrainImages(QString modelName, QStringList imageIds, RequestScope::Handle scope)
{
    const QStringList ids = trimmedIds(imageIds);
    const QString model = modelName.trimmed();
    if (model.isEmpty())
        co_return nameIsEmpty("deleteClassificationTrainImages");
    if (ids.isEmpty())
        co_return Done {};
    const auto p = path(QStringLiteral("/api/classification/%1/train/delete"), { model });
    if (!p)
        co_return invalidId({ model });
    co_return co_await expectWithRetry(shared_from_this(),
        jsonRequest(kPost, *p, classificationIdsBody(ids), scope),
        jsonRequest(kPost, *p, idsBody("ids", ids), scope),
        kDone,
        QStringLiteral("Delete classification train images failed: "));
}

// The model is the only value placed in the path. Category and image travel in the JSON body, so
// they are tested for being blank but never for fitting a path segment.
QCoro::Task<ApiStatus> FrigateApiClient::categorizeClassificationImage(QString modelName,
    QString category,
    QString imageId,
    RequestScope::Handle scope)
{
    const QString model = modelName.trimmed();
    const QString cat = category.trimmed();
    const QString image = imageId.trimmed();
    if (model.isEmpty())
        co_return nameIsEmpty("categorizeClassificationImage");
    if (cat.isEmpty())
        co_return categoryIsEmpty("categorizeClassificationImage");
    if (image.isEmpty())
        co_return ApiError::apiException(QStringLiteral("categorizeClassificationImage: imageId is empty"));
    const auto p = path(QStringLiteral("/api/classification/%1/dataset/categorize"), { model });
    if (!p)
        co_return invalidId({ model });
    // The server reads the train file under "training_file" and answers 200 or 500 without it, never
    // 422, so every body names it too.
    const QJsonObject body { { QStringLiteral("image"), image },
        { QStringLiteral("training_file"), image },
        { QStringLiteral("category"), cat } };
    // Differs from the first body in one key, "image_id" in place of "image". For image 7.png and
    // category cat it is {"image_id": "7.png", "training_file": "7.png", "category": "cat"}.
    const QJsonObject alternative { { QStringLiteral("image_id"), image },
        { QStringLiteral("training_file"), image },
        { QStringLiteral("category"), cat } };
    co_return co_await expectWithRetry(shared_from_this(),
        jsonRequest(kPost, *p, body, scope),
        jsonRequest(kPost, *p, alternative, scope),
        kDone,
        QStringLiteral("Categorize classification image failed: "));
}

// The returned status is that of the POST itself; nothing here polls or waits for the training to
// finish. The request has no body, so there is no alternative form to retry with.
QCoro::Task<ApiStatus> FrigateApiClient::trainClassificationModel(QString modelName, RequestScope::Handle scope)
{
    const QString model = modelName.trimmed();
    if (model.isEmpty())
        co_return nameIsEmpty("trainClassificationModel");
    const auto p = path(QStringLiteral("/api/classification/%1/train"), { model });
    if (!p)
        co_return invalidId({ model });
    co_return co_await expectWithRetry(shared_from_this(),
        request(kPost, *p, scope),
        std::nullopt,
        kDone,
        QStringLiteral("Train classification model failed: "));
}
