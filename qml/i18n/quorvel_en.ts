<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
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
</TS>
