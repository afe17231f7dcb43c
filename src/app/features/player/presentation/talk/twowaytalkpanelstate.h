#pragma once

#include "cameradeviceentity.h"
#include "pagestate.h"
#include "preferences.h"
#include "talkpipeline.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QWebSocket;

/// Backs TwoWayTalkPanel: proposes the relay stream, opens the relay's signalling socket, runs the
/// audio pipeline (TalkPipeline) and reports each step as a status line. Whatever a session holds
/// (socket, pipeline, microphone) is released when it stops, when the socket ends, when a start
/// fails, on a camera change and when the panel goes; so does the proposal's request. UI thread
/// only.
class TwoWayTalkPanelState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(QString streamName READ streamName WRITE setStreamName NOTIFY streamNameChanged FINAL)
    Q_PROPERTY(bool connecting READ connecting NOTIFY sessionChanged FINAL)
    Q_PROPERTY(bool connected READ connected NOTIFY sessionChanged FINAL)
    Q_PROPERTY(bool muted READ muted NOTIFY sessionChanged FINAL)
    Q_PROPERTY(bool editable READ editable NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QString status READ status NOTIFY linesChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY linesChanged FINAL)
    Q_PROPERTY(QString endpoint READ endpoint NOTIFY linesChanged FINAL)

public:
    /// Names the STUN server ("host:port"); none when unset.
    static inline const PrefKey<QString> kStunServer { "talk.stun_server", QString() };

    static constexpr int kConnectTimeoutMs = 8000;
    static constexpr int kAnswerTimeoutMs = 10000;

    explicit TwoWayTalkPanelState(QObject *parent = nullptr);
    ~TwoWayTalkPanelState() override;

    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);
    QString streamName() const { return m_streamName; }
    void setStreamName(const QString &name);

    bool connecting() const { return m_connecting; }
    bool connected() const { return m_connected; }
    bool muted() const { return m_muted; }
    bool editable() const { return !m_connecting && !m_connected; }
    QString status() const;
    QString error() const;
    QString endpoint() const { return m_endpoint; }

    /// Holds a socket or a pipeline right now.
    bool holdsSession() const { return m_socket || m_pipeline; }
    TalkPipeline *pipeline() const { return m_pipeline; }
    void setAnswerTimeoutMs(int ms) { m_answerTimeoutMs = ms; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggleMute();
    /// Proposes a relay stream for the camera from the relay's stream list.
    Q_INVOKABLE void resolveDefaultStreamName();
    void handleSocketMessage(const QString &message);

Q_SIGNALS:
    void cameraChanged();
    void streamNameChanged();
    void sessionChanged();
    /// The status, the error or the endpoint changed, or the language they are said in.
    void linesChanged();

private:
    // A line made of a text key and a tail that is shown as it is (a name, a failure).
    struct Line {
        QString key;
        QString tail;
        bool isEmpty() const { return key.isEmpty() && tail.isEmpty(); }
    };

    void tryAddress(int index, QString lastFailure);
    void onSocketOpen();
    void sendSignal(const QString &type, const QString &value);
    void onSocketClosed();
    void onAnswerApplied();
    void fail(Line failure);
    /// A failure of the audio pipeline; a missing microphone is said as such.
    void failAudio(const QString &why);
    void release();
    void setStatus(Line line);
    void setError(Line line);
    QString render(const Line &line) const;
    QString stunServer() const;
    QCoro::Task<> resolveStream(LoadTicket ticket, QString base);

    CameraDeviceEntity m_camera;
    bool m_hasCamera = false;
    QString m_streamName;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_muted = false;
    bool m_offerSent = false;
    bool m_answered = false;
    bool m_audio = false;
    Line m_status;
    Line m_error;
    QString m_endpoint;
    QList<QUrl> m_addresses;
    QWebSocket *m_socket = nullptr;
    TalkPipeline *m_pipeline = nullptr;
    QTimer m_connectTimer;
    QTimer m_answerTimer;
    int m_answerTimeoutMs = kAnswerTimeoutMs;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_session = 0;
};
