#pragma once

#include <QString>

// The serial ports this program holds open, by whoever opened them: a port that will not
// open can then be told apart as held by this very copy or by another program.
namespace HeldPorts {

// `owner` holds `port` open from now on, in place of any port it held before.
void hold(const void *owner, const QString &port);
void release(const void *owner);
bool heldHere(const QString &port);

} // namespace HeldPorts
