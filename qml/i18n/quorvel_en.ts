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
