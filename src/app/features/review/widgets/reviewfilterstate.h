#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The choices of the review filter sheet while it is open. It starts from the list's filters
/// (start()) and reports nothing until the sheet closes with result().
///
/// An empty camera or label set in a result means "no filter on that side", whether it comes from
/// an "All" switch or from every single switch turned off. Types are the list's tab numbers:
/// 0 events, 1 alerts, 2 detections, 3 motion.
class ReviewFilterState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList allCameras READ allCameras NOTIFY changed FINAL)
    Q_PROPERTY(QStringList allLabels READ allLabels NOTIFY changed FINAL)
    Q_PROPERTY(QStringList quickLabels READ quickLabels NOTIFY changed FINAL)
    Q_PROPERTY(QStringList cameras READ cameras NOTIFY changed FINAL)
    Q_PROPERTY(QStringList labels READ labels NOTIFY changed FINAL)
    Q_PROPERTY(bool allCamerasOn READ allCamerasOn WRITE setAllCamerasOn NOTIFY changed FINAL)
    Q_PROPERTY(bool allLabelsOn READ allLabelsOn WRITE setAllLabelsOn NOTIFY changed FINAL)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY changed FINAL)
    /// Counts changes; a binding that calls cameraOn()/labelOn() reads it to be re-evaluated.
    Q_PROPERTY(int revision READ revision NOTIFY changed FINAL)

public:
    struct Result {
        QStringList cameras;
        QStringList labels;
        int type = 0;
        bool reset = false;
        bool operator==(const Result &) const = default;
    };

    using QObject::QObject;

    /// The nine labels offered as chips, in this order, when the day's data has them.
    static const QStringList &quickLabelOrder();

    Q_INVOKABLE void start(const QStringList &allCameras,
        const QStringList &selectedCameras,
        const QStringList &allLabels,
        const QStringList &selectedLabels,
        int currentType);

    QStringList allCameras() const { return m_allCameras; }
    QStringList allLabels() const { return m_allLabels; }
    QStringList quickLabels() const;
    QStringList cameras() const { return m_cams; }
    QStringList labels() const { return m_labels; }
    bool allCamerasOn() const { return m_allCamsOn; }
    bool allLabelsOn() const { return m_allLabelsOn; }
    int type() const { return m_type; }
    int revision() const { return m_revision; }
    Q_INVOKABLE bool cameraOn(const QString &camera) const { return m_cams.contains(camera); }
    Q_INVOKABLE bool labelOn(const QString &label) const { return m_labels.contains(label); }

    void setAllCamerasOn(bool on);
    void setAllLabelsOn(bool on);
    void setType(int type);
    Q_INVOKABLE void setCamera(const QString &camera, bool on);
    Q_INVOKABLE void setLabel(const QString &label, bool on);

    Result result(bool reset) const;
    /// Closes with the current choices ("Done", "Apply") or the cleared filters ("Reset").
    Q_INVOKABLE void finish(bool reset);

Q_SIGNALS:
    /// Any choice changed.
    void changed();
    void finished(const QStringList &cameras, const QStringList &labels, int type, bool reset);

private:
    QStringList m_allCameras;
    QStringList m_allLabels;
    QStringList m_cams;
    QStringList m_labels;
    bool m_allCamsOn = true;
    bool m_allLabelsOn = true;
    int m_type = 0;
    int m_revision = 0;
};
