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
        <source>Версия %1</source>
        <translation>Version %1</translation>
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
    <name>VButtonUser</name>
    <message>
        <source>зарегистрирован %1</source>
        <translation>registered %1</translation>
    </message>
</context>
<context>
    <name>VComboBox</name>
    <message>
        <source>Установить</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>VComboBoxLanguage</name>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>DUI</name>
    <message>
        <source>Открыть журнал</source>
        <translation>Open the journal</translation>
    </message>
    <message>
        <source>Подключение к %1...</source>
        <translation>Connecting to %1...</translation>
    </message>
    <message>
        <source>Требуется сопряжение c %1.</source>
        <translation>Pairing with %1 is required.</translation>
    </message>
    <message>
        <source>Нет связи с %1.</source>
        <translation>No connection to %1.</translation>
    </message>
    <message>
        <source>Загрузка данных из %1...</source>
        <translation>Loading data from %1...</translation>
    </message>
    <message>
        <source>Управление %1 недоступно.</source>
        <translation>Control of %1 is unavailable.</translation>
    </message>
    <message>
        <source>Переход на стартовый экран.</source>
        <translation>Going to the start screen.</translation>
    </message>
    <message>
        <source>Выполните повторный поиск устройства в сети.</source>
        <translation>Search for the device in the network again.</translation>
    </message>
    <message>
        <source>Проверьте доступ к сети.</source>
        <translation>Check the network access.</translation>
    </message>
    <message>
        <source>Отсутствует визуализация для проекта.</source>
        <translation>The project has no visualisation.</translation>
    </message>
    <message>
        <source>Это может занять несколько минут.</source>
        <translation>This may take a few minutes.</translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Таймаут блокировки приложения</source>
        <translation>The application lock timed out</translation>
    </message>
    <message>
        <source>Выполнение в %1...</source>
        <translation>Working on %1...</translation>
    </message>
    <message>
        <source>Это может занять несколько минут. Не закрываете эту страницу.</source>
        <translation>This may take a few minutes. Do not close this page.</translation>
    </message>
    <message>
        <source>Переход на экран %1...</source>
        <translation>Opening the screen %1...</translation>
    </message>
</context>
<context>
    <name>DUIFieldNumberEditor</name>
    <message>
        <source>Новое значение</source>
        <translation>New value</translation>
    </message>
    <message>
        <source>Минимальное значение: %1</source>
        <translation>Minimum value: %1</translation>
    </message>
    <message>
        <source>Максимальное значение: %1</source>
        <translation>Maximum value: %1</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>DUIFieldMapEditor</name>
    <message>
        <source>Установить</source>
        <translation>Apply</translation>
    </message>
</context>
</TS>
