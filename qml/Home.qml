import QtQuick
import QtQuick.Controls

HomeForm {
    versionText: qsTr("Версия %1").arg(Qt.application.version)
    buildText: INFO.getCompileData()
    qtText: INFO.getVersionQT()
}
