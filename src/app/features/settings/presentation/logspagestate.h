#pragma once

#include "frigateserverconfig.h"
#include "keyedlistmodel.h"
#include "logrules.h"
#include "pagestate.h"
#include "settingspagestate.h"

#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>

/// The lines of one service's log; a newer tail keeps the rows of lines it still holds.
class LogLinesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by LogsPageState")

public:
    enum Role { LineRole = Qt::UserRole + 1, KindRole };
    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setLines(const QStringList &lines);
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

/// The logs page: the server's Frigate, Nginx and go2rtc logs, read with a client of its own on
/// the configuration the settings screen held when it opened the page. Large answers are cut to
/// their tail on another thread. A newer load wins over one still running.
class LogsPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// The settings screen that opens the page: its configuration is taken once, at opening.
    Q_PROPERTY(SettingsPageState *settings READ settings WRITE setSettings NOTIFY settingsChanged FINAL)
    /// Each tab's total as the server reports it; -1 when it reports none.
    Q_PROPERTY(QList<int> totals READ totals NOTIFY loadChanged FINAL)
    Q_PROPERTY(int tailSize READ tailSize NOTIFY tailSizeChanged FINAL)
    Q_PROPERTY(bool selectable READ selectable WRITE setSelectable NOTIFY selectableChanged FINAL)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged FINAL)
    Q_PROPERTY(LogLinesModel *frigate READ frigate CONSTANT FINAL)
    Q_PROPERTY(LogLinesModel *nginx READ nginx CONSTANT FINAL)
    Q_PROPERTY(LogLinesModel *go2rtc READ go2rtc CONSTANT FINAL)

public:
    enum class Kind { Plain, Warning, Error };
    Q_ENUM(Kind)
    static constexpr std::array<const char *, 3> kServices { "frigate", "nginx", "go2rtc" };

    explicit LogsPageState(QObject *parent = nullptr);

    SettingsPageState *settings() const { return m_settings; }
    void setSettings(SettingsPageState *settings);
    /// Starts on `config` (the settings screen's way in calls it once).
    void openWith(const FrigateServerConfig &config);

    int tailSize() const { return m_tail; }
    bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    LogLinesModel *frigate() const { return m_models[0]; }
    LogLinesModel *nginx() const { return m_models[1]; }
    LogLinesModel *go2rtc() const { return m_models[2]; }
    const LogData &data(int service) const { return m_data.at(static_cast<size_t>(service)); }

    QList<int> totals() const;
    Q_INVOKABLE void load(bool silent);
    Q_INVOKABLE void setTail(int size);
    Q_INVOKABLE void copyCurrent();
    Q_INVOKABLE void saveCurrent();

Q_SIGNALS:
    void settingsChanged();
    /// A load applied its totals.
    void loadChanged();
    void tailSizeChanged();
    void selectableChanged();
    void currentTabChanged();
    /// A load applied its lines: lists on screen go to their end.
    void loaded();
    void copied();
    /// `path` is where the file went; `failure` empty on success.
    void saved(const QString &path, const QString &failure);

private:
    QCoro::Task<> runLoad(bool silent);
    QCoro::Task<> runSave(QString name, QByteArray bytes);
    QString currentText() const;

    QPointer<SettingsPageState> m_settings;
    std::optional<FrigateServerConfig> m_config;
    int m_tail = 200;
    bool m_selectable = false;
    int m_currentTab = 0;
    std::array<LogLinesModel *, 3> m_models {};
    std::array<LogData, 3> m_data {};
};
