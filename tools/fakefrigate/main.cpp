#include "fakefrigateserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

namespace
{
/// Publishes one message the way the server does, through mosquitto_pub.
void publish(int port, const QString &user, const QString &password, const QString &topic, const QJsonObject &message)
{
    QStringList args { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port) };
    if (!user.isEmpty())
        args << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
    args << QStringLiteral("-q") << QStringLiteral("1") << QStringLiteral("-t") << topic << QStringLiteral("-m")
         << QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    auto *process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
    process->start(QStringLiteral("mosquitto_pub"), args);
}
} // namespace

namespace
{
// A library with a full face, a few small ones and an empty one, so the face page has pictures.
QMap<QString, QStringList> demoFaces()
{
    QMap<QString, QStringList> faces;
    auto images = [](const QString &prefix, int count) {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << QStringLiteral("%1-%2-0.9%3.webp").arg(prefix).arg(1718987128 + i * 97).arg(i % 10);
        return files;
    };
    faces.insert(QStringLiteral("Alice"), images(QStringLiteral("alice"), 12));
    faces.insert(QStringLiteral("bob"), images(QStringLiteral("bob"), 3));
    faces.insert(QStringLiteral("Chloé Martin"), images(QStringLiteral("chloe"), 5));
    faces.insert(QStringLiteral("daniel"), {});
    return faces;
}

// Two models, one with pictures waiting to be sorted, so the classification page has pictures.
std::pair<QMap<QString, QMap<QString, QStringList>>, QMap<QString, QStringList>> demoClassification()
{
    auto files = [](const QString &prefix, int count) {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << QStringLiteral("%1-%2.%3-x%4.png").arg(prefix).arg(1718987128 + i * 61).arg(i * 7 % 10).arg(i);
        return out;
    };
    QMap<QString, QMap<QString, QStringList>> datasets;
    datasets[QStringLiteral("bird_species")] = { { QStringLiteral("Robin"), files(QStringLiteral("Robin"), 4) },
        { QStringLiteral("blackbird"), files(QStringLiteral("blackbird"), 3) },
        { QStringLiteral("none"), files(QStringLiteral("none"), 2) } };
    datasets[QStringLiteral("gate_state")] = { { QStringLiteral("open"), files(QStringLiteral("open"), 2) },
        { QStringLiteral("closed"), {} } };
    QMap<QString, QStringList> train;
    train[QStringLiteral("bird_species")] = { QStringLiteral("1718990001.42-backyard-0.71.webp"),
        QStringLiteral("1718990133.07-backyard-0.64.webp"),
        QStringLiteral("1718990480.95-front_door-0.58.webp") };
    return { datasets, train };
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A Frigate server double on a loopback address, for demos."));
    parser.addHelpOption();
    const QCommandLineOption host({ QStringLiteral("host") },
        QStringLiteral("loopback address"),
        QStringLiteral("addr"),
        QStringLiteral("127.0.0.1"));
    const QCommandLineOption port({ QStringLiteral("port") },
        QStringLiteral("port, 0 for any"),
        QStringLiteral("port"),
        QStringLiteral("0"));
    const QCommandLineOption portFile({ QStringLiteral("port-file") },
        QStringLiteral("write the port here"),
        QStringLiteral("file"));
    const QCommandLineOption user({ QStringLiteral("user") },
        QStringLiteral("login user (turns auth on)"),
        QStringLiteral("name"));
    const QCommandLineOption password({ QStringLiteral("password") },
        QStringLiteral("login password"),
        QStringLiteral("text"));
    const QCommandLineOption cameras({ QStringLiteral("cameras") },
        QStringLiteral("comma-separated camera names"),
        QStringLiteral("list"),
        QStringLiteral("front_door,garage,backyard,driveway"));
    const QCommandLineOption birdseye({ QStringLiteral("birdseye") }, QStringLiteral("enable Birdseye"));
    const QCommandLineOption mqttPort({ QStringLiteral("mqtt-port") },
        QStringLiteral("publish a new event and review item to this local broker about once a minute"),
        QStringLiteral("port"));
    const QCommandLineOption mqttUser({ QStringLiteral("mqtt-user") },
        QStringLiteral("broker user"),
        QStringLiteral("name"));
    const QCommandLineOption mqttPassword({ QStringLiteral("mqtt-password") },
        QStringLiteral("broker password"),
        QStringLiteral("text"));
    parser.addOptions({ host, port, portFile, user, password, cameras, birdseye, mqttPort, mqttUser, mqttPassword });
    parser.process(app);

    const QHostAddress address(parser.value(host));
    if (!address.isLoopback()) {
        QTextStream(stderr) << "fakefrigate listens on loopback addresses only\n";
        return 2;
    }
    FakeFrigateServer server;
    server.setCameras(parser.value(cameras).split(QLatin1Char(','), Qt::SkipEmptyParts));
    server.setBirdseyeEnabled(parser.isSet(birdseye));
    server.setLiveActivity(true);
    server.setFaces(demoFaces());
    const auto classification = demoClassification();
    server.setClassification(classification.first, classification.second);
    if (parser.isSet(user)) {
        server.setAuthEnabled(true);
        server.setCredentials(parser.value(user), parser.value(password));
    }
    if (!server.listen(address, parser.value(port).toUShort())) {
        QTextStream(stderr) << "fakefrigate: cannot listen on " << parser.value(host) << ":" << parser.value(port)
                            << "\n";
        return 1;
    }
    if (parser.isSet(portFile)) {
        QFile f(parser.value(portFile));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray::number(server.port()));
    }
    QTimer activity;
    if (parser.isSet(mqttPort)) {
        const int brokerPort = parser.value(mqttPort).toInt();
        const QString brokerUser = parser.value(mqttUser);
        const QString brokerPassword = parser.value(mqttPassword);
        QObject::connect(&activity, &QTimer::timeout, &server, [&, brokerPort, brokerUser, brokerPassword] {
            static int turn = 0;
            const QStringList names = parser.value(cameras).split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (names.isEmpty())
                return;
            const QString camera = names.at(turn % names.size());
            const bool alert = turn % 2 == 0;
            const QString label = alert ? QStringLiteral("person") : QStringLiteral("car");
            ++turn;
            const auto [event, review] = server.addActivity(camera, label, alert);
            publish(brokerPort,
                brokerUser,
                brokerPassword,
                QStringLiteral("frigate/events"),
                QJsonObject { { QStringLiteral("type"), QStringLiteral("new") },
                    { QStringLiteral("before"), event },
                    { QStringLiteral("after"), event } });
            publish(brokerPort,
                brokerUser,
                brokerPassword,
                QStringLiteral("frigate/reviews"),
                QJsonObject { { QStringLiteral("type"), QStringLiteral("new") },
                    { QStringLiteral("before"), review },
                    { QStringLiteral("after"), review } });
        });
        activity.start(60000);
    }
    QTextStream(stdout) << "fakefrigate listening on " << server.baseUrl().toString() << Qt::endl;
    return QCoreApplication::exec();
}
