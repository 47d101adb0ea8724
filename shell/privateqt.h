#pragma once

#include <QString>

// Qt's private API is used where the build verified it (cmake/QtPrivateChecks.cmake), and only
// while the Qt in use is the very one built against: in another, what it reads may lie
// elsewhere. Each use has a public fallback.
namespace PrivateQt {

// The version of the Qt in use, as the program takes it. Tests have it take another one
// (QUORVEL_QT_IN_USE in the environment); the program itself never sets that.
QString versionInUse();
// Whether the Qt in use is the one the program was built against.
bool inUseIsBuilt();
// Logs, once for each use, that it falls back and why.
void tellFallback(const QString &use, const QString &why);
// Why a use built against Qt's private API falls back now, or empty: it does not.
QString whyNotInUse();

} // namespace PrivateQt
