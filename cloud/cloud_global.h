#pragma once

#include <QtGlobal>

// The cloud classes export their public members as a shared library would.
#if defined(ORVIX_CLOUD_LIBRARY)
#  define ORVIX_CLOUD_EXPORT Q_DECL_EXPORT
#else
#  define ORVIX_CLOUD_EXPORT Q_DECL_IMPORT
#endif
