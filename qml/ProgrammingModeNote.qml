import QtQuick
import QtQuick.Controls.Universal
import "Components"

// What a load has left the controller in, told in the language of the moment. The
// programming service keeps the state (LOADER.controllerState); the text follows it.
InfoNote {
    // 0: nothing left; 1: it may have entered programming mode; 2: it is in it; 3: it was,
    // and may still be (LoadProject::ProgrammingMode).
    property int mode: 0

    visible: mode >= 1 && mode <= 3
    // A warning, not a hint: the controller does not work.
    Universal.foreground: Universal.color(Universal.Amber)
    text: mode === 2
          ? qsTr("Контроллер остался в режиме программирования: программа в нём не выполняется, пока загрузка проекта не будет завершена.")
          : mode === 1
            ? qsTr("Контроллер мог перейти в режим программирования: тогда программа в нём не выполняется, пока загрузка проекта не будет завершена.")
            : mode === 3
              ? qsTr("Контроллер мог остаться в режиме программирования: тогда программа в нём не выполняется, пока загрузка проекта не будет завершена.")
              : ""
}
