import QtQuick

// Shown while a device is read or written; left by the code that opened it.
WaitMsgForm {
}
