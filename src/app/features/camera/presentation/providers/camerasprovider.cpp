#include "camerasprovider.h"

#include "cameraorder.h"

#include <QVariantList>

CamerasProvider::CamerasProvider(ClientProvider *api, QObject *parent)
    : ApiValueProvider(QStringLiteral("camerasProvider"), api, &CamerasProvider::fetch, parent)
{
}

ApiResult<QList<CameraDeviceEntity>> CamerasProvider::fromConfig(const QByteArray &rawConfig)
{
    const auto names = CameraOrder::orderedNames(rawConfig);
    if (!names)
        return names.error();
    QList<CameraDeviceEntity> cameras;
    cameras.reserve(names->size());
    for (const QString &name : *names)
        cameras.append(CameraDeviceEntity::fromServerName(name));
    return cameras;
}

QStringList CamerasProvider::loadedNames()
{
    QStringList names;
    if (!isBuilt())
        return names;
    const auto cameras = value(); // built already: reads the state as it stands
    for (const auto &camera : cameras.value_or(QList<CameraDeviceEntity> {}))
        names.append(camera.name);
    return names;
}

QVariant CamerasProvider::variantValue()
{
    QVariantList list;
    for (const auto &camera : value().value_or(QList<CameraDeviceEntity> {}))
        list.append(QVariant::fromValue(camera));
    return list;
}

QCoro::Task<ApiResult<QList<CameraDeviceEntity>>> CamerasProvider::fetch(std::shared_ptr<FrigateApiClient> client,
    RequestScope::Handle scope)
{
    auto config = co_await client->getConfigWithRaw(scope);
    if (!config)
        co_return config.error();
    co_return fromConfig(config->raw);
}
