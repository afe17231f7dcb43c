#pragma once

#include "pagestate.h"

#include <QtQml/qqmlregistration.h>

/// The About screen's one piece of data: the build number from the host's package information.
class AboutPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// "" when the package information could not be read.
    Q_PROPERTY(QString buildNumber READ buildNumber NOTIFY changed FINAL)
    Q_PROPERTY(QString version READ version CONSTANT FINAL)

public:
    /// The product's version; the build number alone comes from the package.
    static constexpr auto Version = "7.5.7";

    using PageState::PageState;
    QString buildNumber() const { return m_buildNumber; }
    static QString version() { return QString::fromLatin1(Version); }

Q_SIGNALS:
    void changed();

protected:
    void pageReady() override;

private:
    QString m_buildNumber;
};
