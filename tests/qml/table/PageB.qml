import QtQuick

// A screen of another kind.
Item {}
