#pragma once

#include "pagestate.h"

#include <QCoroTask>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

/// Backs SplashPage: 900 ms after it appears it decides between the setup page and the home
/// shell (reload, login and statistics, each of the two requests within 8 s). Every failure leads
/// to the setup page; nothing is decided once the splash has gone.
class SplashPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr std::chrono::milliseconds AnimationTime { 900 };
    static constexpr std::chrono::milliseconds RequestLimit { 8000 };

    explicit SplashPageState(QObject *parent = nullptr);

    /// Starts the 900 ms timer; QML starts it when the page is complete.
    void start();

Q_SIGNALS:
    void showSetup();
    void showHome();

protected:
    void pageReady() override { start(); }

private:
    QCoro::Task<> decide();

    QTimer m_timer;
    std::chrono::milliseconds m_requestLimit;
};
