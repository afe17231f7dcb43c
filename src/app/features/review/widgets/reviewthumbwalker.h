#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// Walks a cover's candidate addresses one at a time: the next one only after the shown one
/// failed. A new list starts again at the first address unless it equals the old one, so a tile
/// rebuilt with the same item keeps its place.
class ReviewThumbWalker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QString> candidates READ candidates WRITE setCandidates NOTIFY candidatesChanged FINAL)
    Q_PROPERTY(int index READ index NOTIFY indexChanged FINAL)
    Q_PROPERTY(QString currentUrl READ currentUrl NOTIFY indexChanged FINAL)
    Q_PROPERTY(bool onLast READ onLast NOTIFY indexChanged FINAL)

public:
    using QObject::QObject;

    QStringList candidates() const { return m_candidates; }
    void setCandidates(const QStringList &candidates);
    int index() const { return m_index; }
    QString currentUrl() const { return m_index < m_candidates.size() ? m_candidates.at(m_index) : QString(); }
    bool onLast() const { return m_index >= m_candidates.size() - 1; }

    /// The shown address failed: moves to the next one; on the last nothing more happens.
    Q_INVOKABLE void advance();

Q_SIGNALS:
    void candidatesChanged();
    void indexChanged();

private:
    QStringList m_candidates;
    int m_index = 0;
};
