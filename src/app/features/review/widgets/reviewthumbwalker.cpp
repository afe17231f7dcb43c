/*
 * Resets the position before announcing a new list; stepping stops at the last address or on an
 * empty list.
 */
#include "reviewthumbwalker.h"

void ReviewThumbWalker::setCandidates(const QStringList &candidates)
{
    if (candidates == m_candidates)
        return;
    m_candidates = candidates;
    m_index = 0;
    Q_EMIT candidatesChanged();
    Q_EMIT indexChanged();
}

void ReviewThumbWalker::advance()
{
    if (onLast())
        return;
    ++m_index;
    Q_EMIT indexChanged();
}
