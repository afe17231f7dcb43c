#pragma once

#include "facelibrary.h"
#include "keyedlistmodel.h"
#include "pagestate.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

/// One card per face, keyed by the face's name: a reload changes only the cards that changed, so
/// their thumbnails are not fetched again.
class FaceCardsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FaceLibraryPageState")

public:
    enum Role { NameRole = Qt::UserRole + 1, CountRole, ThumbnailsRole };
    struct Row {
        QString name;
        int count = 0;
        QStringList thumbnails; // full addresses of the first images, at most the wide limit
        bool operator==(const Row &) const = default;
    };
    using KeyedListModel::KeyedListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<Row> rows);

private:
    QList<Row> m_rows;
};

/// Backs FaceLibraryPage: the server's face library (a reload keeps what is shown until its
/// answer comes, and the newest load wins), the face-recognition-off reading of a failed load, and
/// the rename and delete-all actions, each carrying the face's name.
class FaceLibraryPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FaceCardsModel *faces READ faces CONSTANT FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    /// "Load failed: " and the failure, in the failed state.
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY statusChanged FINAL)
    /// Hidden only while the server says face recognition is off.
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool reloading READ reloading NOTIFY statusChanged FINAL)

public:
    enum Status { FirstLoad, Ready, Empty, Failed, Disabled };
    Q_ENUM(Status)

    explicit FaceLibraryPageState(QObject *parent = nullptr);
    FaceCardsModel *faces() const { return m_faces; }
    Status status() const { return m_status; }
    QString errorLine() const { return m_errorLine; }
    bool canAdd() const { return m_status != Disabled; }
    bool reloading() const { return m_reloading; }

    /// Asks the server for the library again; the newest load wins.
    Q_INVOKABLE void reload();
    /// Renames `name`; nothing is sent when the new name is blank or unchanged (then false).
    Q_INVOKABLE bool rename(const QString &name, const QString &newName);
    /// Asks to delete every image of `name`: confirmDelete() follows, or a message when it has none.
    Q_INVOKABLE void requestDelete(const QString &name);
    /// Deletes every image of `name` the library holds now.
    Q_INVOKABLE void deleteAll(const QString &name);

Q_SIGNALS:
    void statusChanged();
    /// A failed action, for the snack bar's error look (other notes come through `message`).
    void failed(const QString &text);
    void confirmDelete(const QString &name, const QString &question);

protected:
    void pageReady() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> runRename(QString name, QString newName);
    QCoro::Task<> runDelete(QString name, QStringList files);
    void show(const QList<FaceLibrary::Face> &faces);
    void setStatus(Status status, const QString &errorLine = {});

    FaceCardsModel *m_faces;
    QList<FaceLibrary::Face> m_library;
    Status m_status = FirstLoad;
    QString m_errorLine;
    bool m_reloading = false;
};
