/*
 * Returns the loaded bytes unchanged, or unpacks them into text.
 */
#include "loadfilefuture.h"

QVariant LoadFileFuture::data(DataType type) const
{
    if (type != Text)
        return m_data;
    return QString::fromUtf8(qUncompress(m_data));
}
