#pragma once

#include "valueprovider.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Preferences;
class StoredChoice;
class CameraViewModeNotifier;

using CameraViewModeProvider = ValueProvider<std::shared_ptr<CameraViewModeNotifier>>;

/// How the camera page lays out its cameras (cameraViewModeProvider); kept for the application's
/// life and stored under "camera.view_mode".
class CameraViewModeNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from AppServices.cameraViewMode.")
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged FINAL)

public:
    enum Mode { List, Grid, LargeList };
    Q_ENUM(Mode)
    static constexpr auto Key = "camera.view_mode";

    /// `preferences` are not owned.
    explicit CameraViewModeNotifier(Preferences *preferences, QObject *parent = nullptr);
    /// cameraViewModeProvider: one notifier for the application's life.
    static CameraViewModeProvider *makeProvider(Preferences *preferences);

    Mode mode() const { return m_mode; }
    /// Publishes at once, then stores; a failed write leaves the published mode in place.
    Q_INVOKABLE void setMode(CameraViewModeNotifier::Mode mode);

    static Mode parse(const QString &text);
    static QString text(Mode mode);

Q_SIGNALS:
    void modeChanged();

private:
    void publish(Mode mode);

    Mode m_mode = Grid;
    StoredChoice *m_stored;
};
