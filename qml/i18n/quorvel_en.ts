<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>Devices</name>
    <message>
        <source>ПЛК Koral</source>
        <translation>PLC Koral</translation>
    </message>
    <message>
        <source>Панель Pelno-02</source>
        <translation>Panel Pelno-02</translation>
    </message>
    <message>
        <source>ПЛК Koral-01</source>
        <translation>PLC Koral-01</translation>
    </message>
    <message>
        <source>Панель Pelno-01</source>
        <translation>Panel Pelno-01</translation>
    </message>
    <message>
        <source>ПЛК Koral-02</source>
        <translation>PLC Koral-02</translation>
    </message>
    <message>
        <source>ПЛК Koral-03</source>
        <translation>PLC Koral-03</translation>
    </message>
    <message>
        <source>Панель Pelno-03</source>
        <translation>Panel Pelno-03</translation>
    </message>
    <message>
        <source>Панель Umbra-03</source>
        <translation>Panel Umbra-03</translation>
    </message>
    <message>
        <source>Панель Pelno-04</source>
        <translation>Panel Pelno-04</translation>
    </message>
    <message>
        <source>Панель Umbra-04</source>
        <translation>Panel Umbra-04</translation>
    </message>
    <message>
        <source>Панель Pelno-05</source>
        <translation>Panel Pelno-05</translation>
    </message>
    <message>
        <source>Панель Umbra-05</source>
        <translation>Panel Umbra-05</translation>
    </message>
    <message>
        <source>Панель Pelno-07</source>
        <translation>Panel Pelno-07</translation>
    </message>
    <message>
        <source>Панель Umbra-07</source>
        <translation>Panel Umbra-07</translation>
    </message>
    <message>
        <source>Панель Pelno-08</source>
        <translation>Panel Pelno-08</translation>
    </message>
    <message>
        <source>Панель Pelno-11</source>
        <translation>Panel Pelno-11</translation>
    </message>
    <message>
        <source>Панель Pelno-13</source>
        <translation>Panel Pelno-13</translation>
    </message>
    <message>
        <source>ПЛК Dravo</source>
        <translation>PLC Dravo</translation>
    </message>
    <message>
        <source>ПЛК Sorel</source>
        <translation>PLC Sorel</translation>
    </message>
    <message>
        <source>Контроллер Aerix</source>
        <translation>Controller Aerix</translation>
    </message>
    <message>
        <source>Неизвестный</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>VFTransport</name>
    <message>
        <source>Транспорт не читает файл %1</source>
        <translation>The transport does not read the file %1</translation>
    </message>
</context>
<context>
    <name>HmiTrigger</name>
    <message>
        <source>Ошибка связки с JS engine</source>
        <translation>No link to the JS engine</translation>
    </message>
    <message>
        <source>Ошибка компиляции кода javascript</source>
        <translation>JavaScript compilation error</translation>
    </message>
</context>
<context>
    <name>BuidInfo</name>
    <message>
        <source>Дата сборки %1 at %2</source>
        <translation>Build date %1 at %2</translation>
    </message>
    <message>
        <source>Основана на Qt %1 (%2 %3 bit)</source>
        <translation>Based on Qt %1 (%2 %3 bit)</translation>
    </message>
</context>
<context>
    <name>Home</name>
    <message>
        <source>Конфигуратор контроллеров BranTel v </source>
        <translation>Brantel controller configurator v </translation>
    </message>
</context>
<context>
    <name>QModbusClient</name>
    <message>
        <source>Modbus Exception Response.</source>
        <translation>Modbus Exception Response.</translation>
    </message>
    <message>
        <source>An invalid response has been received.</source>
        <translation>An invalid response has been received.</translation>
    </message>
    <message>
        <source>Device not connected.</source>
        <translation>Device not connected.</translation>
    </message>
    <message>
        <source>Invalid Modbus request.</source>
        <translation>Invalid Modbus request.</translation>
    </message>
</context>
<context>
    <name>QModbusRtuSerialClient</name>
    <message>
        <source>Write error.</source>
        <translation>Write error.</translation>
    </message>
    <message>
        <source>Request timeout.</source>
        <translation>Request timeout.</translation>
    </message>
    <message>
        <source>Referenced serial device does not exist.</source>
        <translation>Referenced serial device does not exist.</translation>
    </message>
    <message>
        <source>Cannot open serial device due to permissions.</source>
        <translation>Cannot open serial device due to permissions.</translation>
    </message>
    <message>
        <source>Cannot open serial device.</source>
        <translation>Cannot open serial device.</translation>
    </message>
    <message>
        <source>Read error.</source>
        <translation>Read error.</translation>
    </message>
    <message>
        <source>Resource error.</source>
        <translation>Resource error.</translation>
    </message>
    <message>
        <source>Device operation is not supported error.</source>
        <translation>Device operation is not supported error.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source>Timeout error.</source>
        <translation>Timeout error.</translation>
    </message>
    <message>
        <source>Reply aborted due to connection closure.</source>
        <translation>Reply aborted due to connection closure.</translation>
    </message>
</context>
<context>
    <name>QModbusTcpClient</name>
    <message>
        <source>TCP socket error (%1).</source>
        <translation>TCP socket error (%1).</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Connection timed out</translation>
    </message>
    <message>
        <source>Could not write request to socket.</source>
        <translation>Could not write request to socket.</translation>
    </message>
    <message>
        <source>Request timeout.</source>
        <translation>Request timeout.</translation>
    </message>
    <message>
        <source>Invalid Modbus TCP frame received.</source>
        <translation>Invalid Modbus TCP frame received.</translation>
    </message>
    <message>
        <source>Reply aborted due to connection closure.</source>
        <translation>Reply aborted due to connection closure.</translation>
    </message>
    <message>
        <source>Invalid connection settings for TCP communication specified.</source>
        <translation>Invalid connection settings for TCP communication specified.</translation>
    </message>
</context>
<context>
    <name>QModbusDevice</name>
    <message>
        <source>Referenced serial device does not exist.</source>
        <translation>Referenced serial device does not exist.</translation>
    </message>
    <message>
        <source>Cannot open serial device due to permissions.</source>
        <translation>Cannot open serial device due to permissions.</translation>
    </message>
    <message>
        <source>Cannot open serial device.</source>
        <translation>Cannot open serial device.</translation>
    </message>
    <message>
        <source>Write error.</source>
        <translation>Write error.</translation>
    </message>
    <message>
        <source>Read error.</source>
        <translation>Read error.</translation>
    </message>
    <message>
        <source>Resource error.</source>
        <translation>Resource error.</translation>
    </message>
    <message>
        <source>Device operation is not supported error.</source>
        <translation>Device operation is not supported error.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source>Timeout error.</source>
        <translation>Timeout error.</translation>
    </message>
</context>
<context>
    <name>QModbusRtuSerialServer</name>
    <message>
        <source>Requesting serial port is closed</source>
        <translation>Requesting serial port is closed</translation>
    </message>
    <message>
        <source>Could not write response to client</source>
        <translation>Could not write response to client</translation>
    </message>
</context>
<context>
    <name>QModbusTcpServer</name>
    <message>
        <source>Invalid connection settings for TCP communication specified.</source>
        <translation>Invalid connection settings for TCP communication specified.</translation>
    </message>
    <message>
        <source>Invalid Modbus TCP frame received.</source>
        <translation>Invalid Modbus TCP frame received.</translation>
    </message>
    <message>
        <source>Requesting socket is closed</source>
        <translation>Requesting socket is closed</translation>
    </message>
    <message>
        <source>Could not write response to client</source>
        <translation>Could not write response to client</translation>
    </message>
</context>
<context>
    <name>ConstructorFileTransport</name>
    <message>
        <source>Сохранить конфигурацию</source>
        <translation>Save configuration</translation>
    </message>
    <message>
        <source>Прочитать конфигурацию</source>
        <translation>Read configuration</translation>
    </message>
    <message>
        <source>Конфигурация (*.cfg)</source>
        <translation>Configuration (*.cfg)</translation>
    </message>
</context>
<context>
    <name>DataSource</name>
    <message>
        <source>Неверно заданы параметры</source>
        <translation>Invalid parameters</translation>
    </message>
    <message>
        <source>Нет активного транспорта</source>
        <translation>No active transport</translation>
    </message>
</context>
<context>
    <name>FileTransport</name>
    <message>
        <source>Сохранить конфигурацию</source>
        <translation>Save configuration</translation>
    </message>
    <message>
        <source>Прочитать конфигурацию</source>
        <translation>Read configuration</translation>
    </message>
    <message>
        <source>Конфигурация (*.vcfg)</source>
        <translation>Configuration (*.vcfg)</translation>
    </message>
</context>
<context>
    <name>ModbusTransport</name>
    <message>
        <source>Пустой список переменных</source>
        <translation>Empty list of variables</translation>
    </message>
    <message>
        <source>Требуется сопряжение с контроллером.</source>
        <translation>Pairing with the controller is required.</translation>
    </message>
    <message>
        <source>Ошибка запроса авторизации. %1</source>
        <translation>Authorization request error. %1</translation>
    </message>
</context>
<context>
    <name>Transport</name>
    <message>
        <source>Транспорт не поддерживает эту операцию</source>
        <translation>The transport does not support this operation</translation>
    </message>
</context>
<context>
    <name>Variable</name>
    <message>
        <source>Невозможно преобразовать %1 в тип данных %2</source>
        <translation>Cannot convert %1 to data type %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Недостаточно прав для чтения ресурса, обратитесь к администратору группы</source>
        <translation>Insufficient rights to read the resource, contact the group administrator</translation>
    </message>
    <message>
        <source>Недостаточно прав для изменения ресурса, обратитесь к администратору группы</source>
        <translation>Insufficient rights to change the resource, contact the group administrator</translation>
    </message>
    <message>
        <source>Чтение удаленного или удаляемого ресурса не возможно</source>
        <translation>A removed resource, or one being removed, cannot be read</translation>
    </message>
    <message>
        <source>Данные не актуальны</source>
        <translation>The data are out of date</translation>
    </message>
    <message>
        <source>Ожидание</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Кеширован</source>
        <translation>Cached</translation>
    </message>
    <message>
        <source>Выгружается на сервер</source>
        <translation>Uploading to the server</translation>
    </message>
    <message>
        <source>Загружается с сервера</source>
        <translation>Downloading from the server</translation>
    </message>
    <message>
        <source>Удаляется на сервере</source>
        <translation>Being removed on the server</translation>
    </message>
    <message>
        <source>Новый</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Удаленный</source>
        <translation>Removed</translation>
    </message>
</context>
<context>
    <name>DeviceFinder</name>
    <message>
        <source>Найденный контроллер не является контроллером %1.</source>
        <translation>The controller found is not a %1 controller.</translation>
    </message>
</context>
<context>
    <name>SerialPortMng</name>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>чет</source>
        <translation>even</translation>
    </message>
    <message>
        <source>нечет</source>
        <translation>odd</translation>
    </message>
</context>
<context>
    <name>TCPPortMng</name>
    <message>
        <source>Ошибка связи с устройством. %1.</source>
        <translation>Device communication error. %1.</translation>
    </message>
    <message>
        <source>Ошибка расшифровки данных, полученных от устройства. %1.</source>
        <translation>Cannot decode the data received from the device. %1.</translation>
    </message>
    <message>
        <source>Проверьте правильность ввода пароля.</source>
        <translation>Check that the password is entered correctly.</translation>
    </message>
    <message>
        <source>Пароль не может быть отображен на экране устройства, так как имеет большую длину или установлен запрет отображения в настройках.</source>
        <translation>The password cannot be shown on the device screen: it is too long, or showing it is forbidden in the settings.</translation>
    </message>
    <message>
        <source>Ошибка подключения к контроллеру</source>
        <translation>Cannot connect to the controller</translation>
    </message>
    <message>
        <source>Ошибка открытия порта</source>
        <translation>Cannot open the port</translation>
    </message>
    <message>
        <source>Устройство вернуло ошибку %1</source>
        <translation>The device returned error %1</translation>
    </message>
</context>
<context>
    <name>HomeForm.ui</name>
    <message>
        <source>Начало</source>
        <translation>Begin</translation>
    </message>
</context>
<context>
    <name>logic</name>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Свернуть</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Развернуть</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Страница</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
</context>
<context>
    <name>WaitMsgForm.ui</name>
    <message>
        <source>Ждите...</source>
        <translation>Wait...</translation>
    </message>
</context>
<context>
    <name>ErrorMsgForm.ui</name>
    <message>
        <source>Внимание.</source>
        <translation>Attention.</translation>
    </message>
    <message>
        <source>Заголовок сообщения</source>
        <translation>Message title</translation>
    </message>
    <message>
        <source>Подробно</source>
        <translation>Detail</translation>
    </message>
</context>
<context>
    <name>ErrorMsg</name>
    <message>
        <source>&lt;&lt;&lt; Отмена</source>
        <translation>&lt;&lt;&lt; Cancel</translation>
    </message>
</context>
<context>
    <name>SystemMenu</name>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Развернуть</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>ConfigDevSearch</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Поиск &gt;&gt;&gt;</source>
        <translation>Search &gt;&gt;&gt;</translation>
    </message>
</context>
<context>
    <name>ConfigDevSearchForm.ui</name>
    <message>
        <source>COM порт:</source>
        <translation>COM port:</translation>
    </message>
    <message>
        <source>Адрес:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Настройка поиска</source>
        <translation>Search settings</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Нечет</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Подключение к контроллеру будет осуществляться на выбранной выше скорости, четности и фиксированному адресу.</source>
        <translation>The controller will be reached at the speed, parity and fixed address chosen above.</translation>
    </message>
    <message>
        <source>Подключение:</source>
        <translation>Connection:</translation>
    </message>
    <message>
        <source>Поиск контроллера будет осуществляться на всех скоростях и вариантах четности. Выбранные выше параметры являются начальными для поиска.</source>
        <translation>The controller is searched at every speed and parity. The parameters chosen above are where the search starts.</translation>
    </message>
    <message>
        <source>Скорость:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>Чет</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Четность:</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>установить фиксированный адрес и параметры порта для подключения</source>
        <translation>set a fixed address and port parameters for the connection</translation>
    </message>
</context>
<context>
    <name>ComSearch</name>
    <message>
        <source>&lt;&lt;&lt; Новый поиск</source>
        <translation>&lt;&lt;&lt; New search</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Отмена</source>
        <translation>&lt;&lt;&lt; Cancel</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Незарегистрированный контроллер</source>
        <translation>Unregistered controller</translation>
    </message>
    <message>
        <source>Неизвестный контроллер</source>
        <translation>Unknown controller</translation>
    </message>
</context>
<context>
    <name>ComSearchForm.ui</name>
    <message>
        <source>Поиск контроллера. Ждите.</source>
        <translation>Searching for the controller. Wait.</translation>
    </message>
    <message>
        <source>Поиск контроллера...</source>
        <translation>Searching for the controller...</translation>
    </message>
</context>
<context>
    <name>TCPSearch</name>
    <message>
        <source>&lt;&lt;&lt; Отмена</source>
        <translation>&lt;&lt;&lt; Cancel</translation>
    </message>
    <message>
        <source>IP адрес</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Версия проекта</source>
        <translation>Project version</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Имя контроллера</source>
        <translation>Controller name</translation>
    </message>
    <message>
        <source>Поиск контроллеров</source>
        <translation>Controller search</translation>
    </message>
    <message>
        <source>Поиск контроллеров...</source>
        <translation>Searching for controllers...</translation>
    </message>
    <message>
        <source>Сопряжение</source>
        <translation>Pairing</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
</context>
<context>
    <name>PairingForm.ui</name>
    <message>
        <source>Для сопряжения введите мастер пароль контроллера и нажмите Далее&gt;&gt;&gt;. Для отображения пароля на индикаторе контроллера нажмите кнопку `Показать пароль`</source>
        <translation>To pair, enter the controller&apos;s master password and press Next&gt;&gt;&gt;. To show the password on the controller&apos;s display, press `Show password`</translation>
    </message>
    <message>
        <source>Мастер-пароль:</source>
        <translation>Master password:</translation>
    </message>
    <message>
        <source>Отобразить пароль на устройстве</source>
        <translation>Show the password on the device</translation>
    </message>
    <message>
        <source>Сопряжение</source>
        <translation>Pairing</translation>
    </message>
    <message>
        <source>пароль</source>
        <translation>password</translation>
    </message>
</context>
<context>
    <name>PairingTCPDevice</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Ошибка сопряжения.</source>
        <translation>Pairing error.</translation>
    </message>
    <message>
        <source>Сопряжение с контроллером...</source>
        <translation>Pairing with the controller...</translation>
    </message>
    <message>
        <source>Успешное сопряжение</source>
        <translation>Paired successfully</translation>
    </message>
</context>
<context>
    <name>PairingTCPDeviceForm.ui</name>
    <message>
        <source>Сопряжение с контроллером.</source>
        <translation>Pairing with the controller.</translation>
    </message>
</context>
<context>
    <name>DevInfo</name>
    <message>
        <source> - нестандартный проект</source>
        <translation> - non-standard project</translation>
    </message>
    <message>
        <source> - устаревшая</source>
        <translation> - outdated</translation>
    </message>
    <message>
        <source>- актуальная</source>
        <translation>- current</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Новый поиск</source>
        <translation>&lt;&lt;&lt; New search</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Поиск</source>
        <translation>&lt;&lt;&lt; Search</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Требуется новый поиск</source>
        <translation>A new search is needed</translation>
    </message>
    <message>
        <source>Требуется обновление</source>
        <translation>Update required</translation>
    </message>
    <message>
        <source>Успешное изменение параметров связи контроллера</source>
        <translation>The controller&apos;s communication parameters were changed</translation>
    </message>
    <message>
        <source>проект поврежден, требуется загрузка проекта</source>
        <translation>the project is damaged, load a project</translation>
    </message>
</context>
<context>
    <name>DevInfoForm.ui</name>
    <message>
        <source>- актуальная</source>
        <translation>- current</translation>
    </message>
    <message>
        <source>IP адрес</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>Modbus адрес:</source>
        <translation>Modbus address:</translation>
    </message>
    <message>
        <source>Версия проекта:</source>
        <translation>Project version:</translation>
    </message>
    <message>
        <source>Версия ядра:</source>
        <translation>Core version:</translation>
    </message>
    <message>
        <source>Внимание!! Поддерживается смена параметров только порта COM0.</source>
        <translation>Attention!! Only the parameters of port COM0 can be changed.</translation>
    </message>
    <message>
        <source>Название контроллера:</source>
        <translation>Controller name:</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Нечет</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Обновление ядра</source>
        <translation>Core update</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Подсветить контроллер</source>
        <translation>Highlight the controller</translation>
    </message>
    <message>
        <source>Сетевое имя</source>
        <translation>Network name</translation>
    </message>
    <message>
        <source>Системная информация о контроллере.</source>
        <translation>Controller system information.</translation>
    </message>
    <message>
        <source>Скорость:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>Сменить параметры</source>
        <translation>Change parameters</translation>
    </message>
    <message>
        <source>Требуется сопряжение с контроллером</source>
        <translation>Pairing with the controller is required</translation>
    </message>
    <message>
        <source>Чет</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Четность:</source>
        <translation>Parity:</translation>
    </message>
</context>
<context>
    <name>LoadFirwareProcess</name>
    <message>
        <source>&lt;&lt;&lt; Отмена</source>
        <translation>&lt;&lt;&lt; Cancel</translation>
    </message>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Обновление версии</source>
        <translation>Version update</translation>
    </message>
    <message>
        <source>Обновление версии прошивки %1%</source>
        <translation>Updating the firmware %1%</translation>
    </message>
    <message>
        <source>Обновление версии...</source>
        <translation>Updating the version...</translation>
    </message>
    <message>
        <source>Ошибка обновления версии прошивки</source>
        <translation>Firmware update error</translation>
    </message>
    <message>
        <source>Ошибка обновления версии прошивки. %1.</source>
        <translation>Firmware update error. %1.</translation>
    </message>
    <message>
        <source>Успешное обновление версии прошивки.</source>
        <translation>The firmware was updated successfully.</translation>
    </message>
</context>
<context>
    <name>LoadProject</name>
    <message>
        <source>Загрузка проекта</source>
        <translation>Project load</translation>
    </message>
</context>
<context>
    <name>LoadProjectProcessForm.ui</name>
    <message>
        <source>Загрузка проекта</source>
        <translation>Loading project</translation>
    </message>
    <message>
        <source>Загрузка проекта...</source>
        <translation>Loading project...</translation>
    </message>
</context>
<context>
    <name>LoadProjectProcess</name>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Отмена</source>
        <translation>&lt;&lt;&lt; Cancel</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
</context>
</TS>
