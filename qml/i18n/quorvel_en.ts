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
</TS>
