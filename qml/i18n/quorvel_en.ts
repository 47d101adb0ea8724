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
</TS>
