/*
 * Sets the flag before signalling, so handlers already see it complete.
 */
#include "completionfuture.h"

void CompletionFuture::setComplete()
{
    if (m_complite)
        return;
    m_complite = true;
    Q_EMIT complited();
}
