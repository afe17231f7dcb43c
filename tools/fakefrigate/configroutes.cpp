/*
 * Answers a config write by laying the posted object over the server's current configuration and
 * storing the result, so keys the request leaves out keep their values.
 */
#include "configroutes.h"

#include "fakefrigateserver.h"

#include <QJsonObject>

namespace
{
QJsonObject merged(QJsonObject base, const QJsonObject &change)
{
    for (auto it = change.begin(); it != change.end(); ++it) {
        // Recurses only where both sides hold an object; an array, scalar or null replaces the old
        // value whole. {"a":{"x":1,"y":2}} changed by {"a":{"y":3}} gives {"a":{"x":1,"y":3}}.
        if (it.value().isObject() && base.value(it.key()).isObject())
            base.insert(it.key(), merged(base.value(it.key()).toObject(), it.value().toObject()));
        else
            base.insert(it.key(), it.value());
    }
    return base;
}
} // namespace

void installConfigSetRoute(FakeFrigateServer &server)
{
    server.route("PUT", QStringLiteral("/api/config/set"), [&server](const FakeRequest &r) {
        const QJsonValue data = r.json().toObject().value(QStringLiteral("config_data"));
        if (!data.isObject())
            return FakeResponse::json(
                QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("message"), "No config_data" } },
                400);
        server.setConfig(merged(server.config(), data.toObject()));
        return FakeResponse::json(QJsonObject { { QStringLiteral("success"), true },
            { QStringLiteral("message"), "Config successfully updated" } });
    });
}
