#pragma once

#include "localaimodelinfo.h"
#include "pagestate.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

/// Backs LocalAiModelManagerPage: the current model record, the switch and the two modes, a
/// download with its progress, the two imports and the confirmed delete. One action at a time.
class LocalAiModelManagerPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    /// The download's fraction 0..1, or -1 while no total is known (no bar).
    Q_PROPERTY(qreal progress READ progress NOTIFY changed FINAL)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed FINAL)
    Q_PROPERTY(QString infoName READ infoName NOTIFY changed FINAL)
    Q_PROPERTY(QString infoFile READ infoFile NOTIFY changed FINAL)
    Q_PROPERTY(bool labelsImported READ labelsImported NOTIFY changed FINAL)
    Q_PROPERTY(QString infoSizeText READ infoSizeText NOTIFY changed FINAL)
    Q_PROPERTY(bool infoEnabled READ infoEnabled NOTIFY changed FINAL)
    Q_PROPERTY(bool templateMode READ templateMode NOTIFY changed FINAL)
    Q_PROPERTY(QString nameText MEMBER m_name NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString urlText MEMBER m_url NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString labelsUrlText MEMBER m_labelsUrl NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString inputSizeText MEMBER m_inputSizeText NOTIFY fieldsChanged FINAL)
    /// One of the two addresses is plain http: the page warns under the fields.
    Q_PROPERTY(bool plainHttp READ plainHttp NOTIFY fieldsChanged FINAL)

public:
    explicit LocalAiModelManagerPageState(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    qreal progress() const { return m_progress; }
    bool hasInfo() const { return m_info.has_value(); }
    QString infoName() const { return m_info ? m_info->name : QString(); }
    QString infoFile() const { return m_info ? m_info->fileName() : QString(); }
    bool labelsImported() const { return m_info && m_info->labelsPath; }
    QString infoSizeText() const;
    bool infoEnabled() const { return m_info && m_info->enabled; }
    bool templateMode() const { return m_info && m_info->isTemplateMode(); }
    bool plainHttp() const;
    /// The input size field as a number; 224 when it does not read as one.
    int inputSize() const;

    Q_INVOKABLE void download();
    Q_INVOKABLE void importModel();
    Q_INVOKABLE void importLabels();
    /// Asks first: confirmDelete follows.
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void deleteModel();
    Q_INVOKABLE void chooseMode(const QString &mode);
    Q_INVOKABLE void toggle(bool enabled);

Q_SIGNALS:
    void changed();
    void fieldsChanged();
    void confirmDelete(const QString &question);

protected:
    void pageReady() override;

private:
    using Action = std::function<QCoro::Task<std::optional<ApiError>>()>;
    QCoro::Task<> runBusy(Action action, QString success);
    void reload();

    std::optional<LocalAiModelInfo> m_info;
    bool m_busy = false;
    qreal m_progress = -1;
    QString m_name = QStringLiteral("Frigate Local Image AI");
    QString m_url;
    QString m_labelsUrl;
    QString m_inputSizeText = QStringLiteral("224");
};
