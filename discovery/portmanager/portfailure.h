#pragma once

#include <QSerialPort>
#include <QString>

// A serial port that failed, told in the user's words and language: which port, what the
// failure means for him and what to do. The system's own words are for the log.
namespace PortFailure {

enum class Trouble {
    InUse,  // another program, or another copy of this one, holds the port
    InUseHere, // this very copy holds it: an exchange of its own has not let it go
    Gone,   // the port is not there (an adapter unplugged)
    Denied, // the user may not open it: a group to join
    Broken, // the port failed while in use and is still there
    Other,
};

// What the system says of the port's device file now.
struct Facts
{
    bool exists = true;
    bool accessible = true;
    QString group; // the group that owns the device file; empty when unknown
    bool heldHere = false; // a client of this program holds it open
};

// The device file of a port name ("ttyUSB0" or a path).
QString location(const QString &port);
Facts facts(const QString &port);

// A port that would not open, by the port's own kind of error.
Trouble ofOpen(QSerialPort::SerialPortError kind, const Facts &facts);
// A port that failed while open.
Trouble ofUse(const Facts &facts);

// What the user does once the port is mended: the page that tells the failure chooses.
enum class Retry {
    Search, // search again
    Load,   // start the load again
};

QString text(Trouble trouble, const QString &port, const QString &group, Retry retry = Retry::Search);

} // namespace PortFailure
