#pragma once

#include "apivalueprovider.h"
#include "cameradeviceentity.h"

#include <QList>

/// The ordered camera list of the server's configuration (camerasProvider). QML reads `value` as
/// a list of cameraDeviceEntity.
class CamerasProvider : public ApiValueProvider<QList<CameraDeviceEntity>>
{
public:
    explicit CamerasProvider(ClientProvider *api, QObject *parent = nullptr);

    /// The cameras of a configuration's JSON in list order; its key order ranks groups of equal order.
    static ApiResult<QList<CameraDeviceEntity>> fromConfig(const QByteArray &rawConfig);
    /// The camera names of the loaded list; empty while loading or failed. Never builds.
    QStringList loadedNames();

protected:
    QVariant variantValue() override;

private:
    static QCoro::Task<ApiResult<QList<CameraDeviceEntity>>> fetch(std::shared_ptr<FrigateApiClient> client,
        RequestScope::Handle scope);
};
