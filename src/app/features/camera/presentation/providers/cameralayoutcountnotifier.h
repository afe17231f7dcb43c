#pragma once

#include "valueprovider.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Preferences;
class StoredChoice;
class CameraLayoutCountNotifier;

using CameraLayoutCountProvider = ValueProvider<std::shared_ptr<CameraLayoutCountNotifier>>;

/// The cell count of the multi-camera grid in use (cameraLayoutCountProvider); kept for the
/// application's life. A stored "camera.layout_count" is adopted at start; nothing writes it.
class CameraLayoutCountNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from AppServices.cameraLayoutCount.")
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged FINAL)

public:
    static constexpr auto Key = "camera.layout_count";

    /// `preferences` are not owned.
    explicit CameraLayoutCountNotifier(Preferences *preferences, QObject *parent = nullptr);
    /// cameraLayoutCountProvider: one notifier for the application's life.
    static CameraLayoutCountProvider *makeProvider(Preferences *preferences);

    int count() const { return m_count; }
    /// Set by the grid when it opens and by the layout pickers.
    void setCount(int count);
    /// The counts a stored value may take.
    static bool isAdoptable(int count);

Q_SIGNALS:
    void countChanged();

private:
    void publish(int count);

    int m_count = 1;
    StoredChoice *m_stored;
};
