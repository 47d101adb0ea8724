import QtQuick

// The serial port speeds a controller can be set to, as the box shows them.
ComboBoxEx {
    model: ["2400", "4800", "9600", "19200", "38400", "57600", "115200"]
}
