#pragma once

#include "pagestate.h"

#include <QCoroTask>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// Backs AddFaceDialog: a name, one training picture from the disk, then the face is created on
/// the server and the picture registered to it. A face created by a try whose upload failed is
/// not created again by the next try.
class AddFaceDialogState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// 0 name, 1 picture, 2 confirm.
    Q_PROPERTY(int step READ step NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed FINAL)
    Q_PROPERTY(QString pickedFile READ pickedFile NOTIFY changed FINAL)
    Q_PROPERTY(QUrl pickedUrl READ pickedUrl NOTIFY changed FINAL)
    /// "Please choose ..." or "Selected file: " and the picture's file name.
    Q_PROPERTY(QString fileLine READ fileLine NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    /// "Operation failed: " and the failure; empty without one.
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY changed FINAL)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed FINAL)

public:
    explicit AddFaceDialogState(QObject *parent = nullptr);
    int step() const { return m_step; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString pickedFile() const { return m_file; }
    QUrl pickedUrl() const;
    QString fileLine() const;
    bool busy() const { return m_busy; }
    QString errorLine() const;
    bool canNext() const;

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void pickImage();
    /// A picture chosen by other means (the desktop's file picker is the usual way).
    Q_INVOKABLE void choose(const QString &path);

Q_SIGNALS:
    void changed();
    /// The dialog is done: true after the face was added.
    void closed(bool added);

private:
    QCoro::Task<> runPick();
    QCoro::Task<> submit();
    QString trimmedName() const { return m_name.trimmed(); }

    int m_step = 0;
    QString m_name;
    QString m_file;
    bool m_busy = false;
    bool m_picking = false;
    QString m_error;
    QString m_refusedFile; // a picked file that is no picture
    // The name a face was already created under by an earlier try of this dialog.
    QString m_created;
};
