#pragma once

#include "cameradeviceentity.h"
#include "pagestate.h"
#include "providersubscription.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class Provider;

/// Backs CameraGridPage: the tile order (Birdseye, the pinned camera, the rest), the pages, the
/// grid shape, each tile's stream choice, the layout version that restarts the tiles, and the
/// in-window fullscreen with its auto-hiding controls. Nothing of it is stored.
class CameraGridPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// Cells per page.
    Q_PROPERTY(int gridCount READ gridCount WRITE setGridCount NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QString pinnedId READ pinnedId WRITE setPinnedId NOTIFY tilesChanged FINAL)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged FINAL)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY tilesChanged FINAL)
    Q_PROPERTY(int layoutVersion READ layoutVersion NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int tilesRevision READ tilesRevision NOTIFY tilesChanged FINAL)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool hudVisible READ hudVisible NOTIFY hudVisibleChanged FINAL)
    Q_PROPERTY(Body body READ body NOTIFY tilesChanged FINAL)

public:
    enum Body { Loading, Failed, Ready };
    Q_ENUM(Body)
    static constexpr int kHudMs = 4000;

    explicit CameraGridPageState(QObject *parent = nullptr);
    ~CameraGridPageState() override;

    int gridCount() const { return m_gridCount; }
    void setGridCount(int count);
    QString pinnedId() const { return m_pinnedId; }
    void setPinnedId(const QString &id);
    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int index);
    int pageCount() const { return pageCountFor(static_cast<int>(m_ordered.size()), m_gridCount); }
    int layoutVersion() const { return m_layoutVersion; }
    int tilesRevision() const { return m_tilesRevision; }
    bool fullscreen() const { return m_fullscreen; }
    bool hudVisible() const { return m_hudVisible; }
    Body body() const { return m_body; }
    const QList<CameraDeviceEntity> &orderedCameras() const { return m_ordered; }

    /// The camera in cell `cell` of page `page`; `hasTile` says whether there is one.
    Q_INVOKABLE bool hasTile(int page, int cell) const;
    Q_INVOKABLE CameraDeviceEntity tileAt(int page, int cell) const;
    /// True while the camera's tile plays the sub stream; MJPEG otherwise.
    Q_INVOKABLE bool usesSubStream(const QString &cameraId) const { return m_subStream.value(cameraId, false); }
    Q_INVOKABLE QString tileKey(const QString &cameraId, int page, int cell) const;
    Q_INVOKABLE int gridRows(int count, qreal width, qreal height) const;
    Q_INVOKABLE int gridColumns(int count, qreal width, qreal height) const;

    /// The layout sheet's choice: a new count goes back to the first page.
    Q_INVOKABLE void pickLayout(int count);
    Q_INVOKABLE void toggleStreamKind(const QString &cameraId);
    Q_INVOKABLE void pinToFront(const QString &cameraId);
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void exitFullscreen();
    /// A tap that no tile takes.
    Q_INVOKABLE void toggleHud();
    /// Shows the controls for a while after a swipe, a page button or a stream switch.
    Q_INVOKABLE void showHudTemporarily();
    /// Before a tile opens its camera: out of fullscreen.
    Q_INVOKABLE void prepareToOpen();

    static QList<CameraDeviceEntity> order(const QList<CameraDeviceEntity> &cameras, const QString &pinnedId);
    static int pageCountFor(int cameras, int cellsPerPage);
    struct Shape {
        int rows;
        int columns;
    };
    static Shape gridShape(int count, bool landscape);

Q_SIGNALS:
    void layoutChanged();
    void tilesChanged();
    void pageIndexChanged();
    void hudVisibleChanged();
    /// The pager is to show this page without animation.
    void jumpToPage(int page);

protected:
    void pageReady() override;

private:
    void attach();
    void update();
    void publishCount();
    void raiseVersion();
    void setHudVisible(bool visible);
    void goToFirstPage();

    QPointer<Provider> m_cameras;
    ProviderSubscription m_hold;
    QList<CameraDeviceEntity> m_cameraList;
    QList<CameraDeviceEntity> m_ordered;
    QHash<QString, bool> m_subStream;
    QString m_pinnedId;
    Body m_body = Loading;
    int m_gridCount = 4;
    int m_pageIndex = 0;
    int m_layoutVersion = 0;
    int m_tilesRevision = 0;
    bool m_fullscreen = false;
    bool m_hudVisible = true;
    QTimer m_hudTimer;
};
