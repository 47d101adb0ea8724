import QtQuick

// A screen of one kind on the host's stack.
Item {}
