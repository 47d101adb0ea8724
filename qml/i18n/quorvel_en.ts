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
    <name>HmiWrites</name>
    <message>
        <source>запись прервана до ответа устройства</source>
        <translation>the write was cut off before the device answered</translation>
    </message>
    <message>
        <source>нет связи с устройством по Modbus</source>
        <translation>there is no Modbus link to the device</translation>
    </message>
    <message>
        <source>ответа нет</source>
        <translation>no answer came</translation>
    </message>
    <message>
        <source>ответа нет %1 с</source>
        <translation>no answer came for %1 s</translation>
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
    <message>
        <source>The response does not match the request.</source>
        <translation>The response does not match the request.</translation>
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
    <message>
        <source>Serial port %1: %2</source>
        <translation>Serial port %1: %2</translation>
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
    <message>
        <source>Обмен с устройством не завершился за %1 с</source>
        <translation>The exchange with the device did not end within %1 s</translation>
    </message>
</context>
<context>
    <name>FileTransportBase</name>
    <message>
        <source>Не удалось сохранить файл %1: %2</source>
        <translation>Could not save file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл %1: %2</source>
        <translation>Could not read file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось разобрать файл %1: %2</source>
        <translation>Could not parse file %1: %2</translation>
    </message>
    <message>
        <source>в нём нет значений настроек</source>
        <translation>it holds no setting values</translation>
    </message>
    <message>
        <source>Не удалось сохранить конфигурацию: описание устройства не содержит значений настроек</source>
        <translation>Could not save the configuration: the device description holds no setting values</translation>
    </message>
    <message>
        <source>Не удалось прочитать конфигурацию: описание устройства не загружено</source>
        <translation>Could not read the configuration: the device description is not loaded</translation>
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
    <message>
        <source>значение не связано с регистром устройства</source>
        <translation>the value is not bound to a register of the device</translation>
    </message>
    <message>
        <source>тип значения неизвестен</source>
        <translation>the type of the value is unknown</translation>
    </message>
    <message>
        <source>не отправлено после ошибки предыдущего запроса: %1</source>
        <translation>not sent after the failure of the request before: %1</translation>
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
    <message>
        <source>%1 не помещается в тип %2: допустимо от %3 до %4</source>
        <translation>%1 does not fit the type %2: allowed from %3 to %4</translation>
    </message>
    <message>
        <source>«%1» не переводится в тип %2</source>
        <translation>“%1” cannot be converted to the type %2</translation>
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
        <source>По адресу %1 отвечает больше одного устройства: на один запрос пришли разные ответы. Оставьте одно устройство с этим адресом или задайте устройствам разные адреса.</source>
        <translation>More than one device answers at address %1: one request got different answers. Leave one device with this address or give the devices different addresses.</translation>
    </message>
    <message>
        <source>По адресу %1, похоже, отвечает больше одного устройства: их ответы накладываются и приходят искажёнными. Оставьте одно устройство с этим адресом или задайте устройствам разные адреса.</source>
        <translation>More than one device seems to answer at address %1: their answers overlap and arrive garbled. Leave one device with this address or give the devices different addresses.</translation>
    </message>
    <message>
        <source>Устройство по адресу %1 отвечает повреждёнными кадрами (неверная контрольная сумма): проверьте линию; или по этому адресу отвечает больше одного устройства.</source>
        <translation>The device at address %1 answers with damaged frames (wrong checksum): check the line; or more than one device answers at this address.</translation>
    </message>
    <message>
        <source>Найденный контроллер не является контроллером %1.</source>
        <translation>The controller found is not a %1 controller.</translation>
    </message>
    <message>
        <source>Ответ контроллера на запрос идентификации повреждён.</source>
        <translation>The controller's answer to the identification request is damaged.</translation>
    </message>
</context>
<context>
    <name>SerialPortMng</name>
    <message>
        <source>%1 бод, чётность «%2»</source>
        <translation>%1 baud, parity “%2”</translation>
    </message>
    <message>
        <source>На %1 ответы нескольких устройств накладывались друг на друга: похоже, по одному адресу отвечает больше одного устройства.</source>
        <translation>At %1 the answers of several devices overlapped: more than one device seems to answer at one address.</translation>
    </message>
    <message>
        <source>На %1 ответы приходили повреждёнными кадрами (неверная контрольная сумма): проверьте линию; или по одному адресу отвечает больше одного устройства.</source>
        <translation>At %1 the answers came as damaged frames (wrong checksum): check the line; or more than one device answers at one address.</translation>
    </message>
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
    <name>DeviceHttp</name>
    <message>
        <source>Устройство перенаправило запрос %1 на &quot;%2&quot;</source>
        <translation>The device redirected the request %1 to &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Устройство ответило на запрос %1 файлом &quot;%2&quot;</source>
        <translation>The device answered the request %1 with the file &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>DeviceFailure</name>
    <message>
        <source>контроллер не отвечает %1 с</source>
        <translation>the controller has not answered for %1 s</translation>
    </message>
    <message>
        <source>контроллер не передал ответ за %1 с</source>
        <translation>the controller did not deliver its answer within %1 s</translation>
    </message>
    <message>
        <source>ответ контроллера длиннее %1 КиБ, приём прерван</source>
        <translation>the controller's answer is longer than %1 KiB, reception aborted</translation>
    </message>
    <message>
        <source>контроллер отказал в подключении</source>
        <translation>the controller refused the connection</translation>
    </message>
    <message>
        <source>адрес контроллера не найден</source>
        <translation>the controller's address was not found</translation>
    </message>
    <message>
        <source>контроллер недоступен по сети</source>
        <translation>the controller cannot be reached over the network</translation>
    </message>
    <message>
        <source>подключение к контроллеру прервано</source>
        <translation>the connection to the controller was broken</translation>
    </message>
    <message>
        <source>контроллер ответил не по HTTP</source>
        <translation>the controller's answer is not HTTP</translation>
    </message>
    <message>
        <source>контроллер закрыл подключение, не ответив</source>
        <translation>the controller closed the connection without an answer</translation>
    </message>
    <message>
        <source>контроллер закрыл подключение, не закончив ответ</source>
        <translation>the controller closed the connection before its answer ended</translation>
    </message>
    <message>
        <source>контроллер отказал в доступе (HTTP %1). Выполните сопряжение с ним заново или проверьте пароль</source>
        <translation>the controller refused access (HTTP %1). Pair with it again or check the password</translation>
    </message>
    <message>
        <source>контроллер не смог принять запрос (HTTP %1)</source>
        <translation>the controller could not take the request (HTTP %1)</translation>
    </message>
    <message>
        <source>контроллер отклонил запрос (HTTP %1)</source>
        <translation>the controller rejected the request (HTTP %1)</translation>
    </message>
    <message>
        <source>контроллер отклонил запрос</source>
        <translation>the controller rejected the request</translation>
    </message>
    <message>
        <source>запрос отменён</source>
        <translation>the request was cancelled</translation>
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
        <source>Не удалось сохранить сопряжение в настройках программы (%1).</source>
        <translation>Cannot store the pairing in the program's settings (%1).</translation>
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
    <message>
        <source>Контроллер прислал повреждённый документ настроек</source>
        <translation>The controller sent a damaged settings document</translation>
    </message>
    <message>
        <source>адрес контроллера не задан</source>
        <translation>no address of the controller is given</translation>
    </message>
    <message>
        <source>адрес контроллера &quot;%1&quot; задан неверно</source>
        <translation>the controller's address &quot;%1&quot; is not valid</translation>
    </message>
    <message>
        <source>контроллер прислал ответ, который не удалось разобрать</source>
        <translation>the controller sent an answer that cannot be read</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл прошивки %1</source>
        <translation>Cannot read the firmware file %1</translation>
    </message>
</context>
<context>
    <name>LoadProject</name>
    <message>
        <source>Ошибка открытия файла конфигурации</source>
        <translation>Cannot open the configuration file</translation>
    </message>
    <message>
        <source>Ошибочный формат файла конфигурации. %1</source>
        <translation>Wrong configuration file format. %1</translation>
    </message>
    <message>
        <source>Ошибка открытия проекта</source>
        <translation>Cannot open the project</translation>
    </message>
    <message>
        <source>Ошибка открытия файла проекта, выберите файл с расширением upd.</source>
        <translation>Cannot open the project file, choose a file with the upd extension.</translation>
    </message>
    <message>
        <source>Ошибка открытия файла проекта</source>
        <translation>Cannot open the project file</translation>
    </message>
    <message>
        <source>Файл проекта поврежден, не совпадает контрольная сумма</source>
        <translation>The project file is damaged: the checksum does not match</translation>
    </message>
    <message>
        <source>Файл проекта имеет неправильный формат. %1</source>
        <translation>The project file has a wrong format. %1</translation>
    </message>
    <message>
        <source>Файл обновления не содержит информации о коде программы. Создайте новый файл обновления в поледней версии программы</source>
        <translation>The update file carries no program code information. Create a new update file with the latest version of the program</translation>
    </message>
    <message>
        <source>Формат открываемого файла создан для более новой версии, необходимо обновить приложение.</source>
        <translation>The file was made for a newer version: update the application.</translation>
    </message>
    <message>
        <source>Файл проекта поврежден: код программы не читается.</source>
        <translation>The project file is damaged: its program code cannot be read.</translation>
    </message>
    <message>
        <source>Файл проекта поврежден: файл %1 в нём не читается.</source>
        <translation>The project file is damaged: the file %1 in it cannot be read.</translation>
    </message>
    <message>
        <source>Не выбран файл проекта или конфигурации.</source>
        <translation>No project or configuration file chosen.</translation>
    </message>
    <message>
        <source>Тип контроллера (0x%1) не совпадает с типом указанном в файле (0x%2).</source>
        <translation>The controller type (0x%1) does not match the type in the file (0x%2).</translation>
    </message>
    <message>
        <source>Для загрузки этого проекта номер сборки ядра контроллера должен быть не меньше %1.</source>
        <translation>To load this project the controller core build must be at least %1.</translation>
    </message>
    <message>
        <source>Загрузка проекта</source>
        <translation>Project load</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка чтения файла</source>
        <translation>Ошибка чтения файла</translation>
    </message>
</context>
<context>
    <name>VDownloader</name>
    <message>
        <source>Превышено время загрузки файла</source>
        <translation>The download took too long</translation>
    </message>
    <message>
        <source>Файл слишком большой</source>
        <translation>The file is too large</translation>
    </message>
    <message>
        <source>Ошибка адреса url. Необходимо использовать протокол http(s)</source>
        <translation>Wrong URL. Use the http(s) protocol</translation>
    </message>
    <message>
        <source>Необходима аутентификация в прокси</source>
        <translation>The proxy requires authentication</translation>
    </message>
</context>
<context>
    <name>LoadProjectCtrl</name>
    <message>
        <source>Содержимое файла %1 не совпадает с его контрольной суммой</source>
        <translation>The content of file %1 does not match its checksum</translation>
    </message>
    <message>
        <source>Файл %1 после распаковки превышает допустимый размер</source>
        <translation>File %1 is too large once unpacked</translation>
    </message>
    <message>
        <source>Файл %1 повреждён: его не удалось распаковать</source>
        <translation>File %1 is damaged: it does not unpack</translation>
    </message>
    <message>
        <source>Загрузка успешно завершена.</source>
        <translation>Loading finished successfully.</translation>
    </message>
    <message>
        <source>Ошибка подключения к контроллеру</source>
        <translation>Cannot connect to the controller</translation>
    </message>
    <message>
        <source>Подключение к контроллеру</source>
        <translation>Connecting to the controller</translation>
    </message>
    <message>
        <source>Ошибка открытия порта</source>
        <translation>Cannot open the port</translation>
    </message>
    <message>
        <source>Проверка устройства перед программированием...</source>
        <translation>Checking the device before programming...</translation>
    </message>
    <message>
        <source>Выбранный файл предназначен для контроллера с другим кодом программы.</source>
        <translation>The chosen file is meant for a controller with another program.</translation>
    </message>
    <message>
        <source>Не возможно проверить код программы, загруженной в контроллер. Возможно контроллер не поддерживает такую возможность.</source>
        <translation>Cannot check the program loaded in the controller. The controller may not support it.</translation>
    </message>
    <message>
        <source>Установка режима программирования...</source>
        <translation>Switching to programming mode...</translation>
    </message>
    <message>
        <source>Требуется сопряжение с устройством</source>
        <translation>Pairing with the device is required</translation>
    </message>
    <message>
        <source>Ошибка протокола Modbus %1</source>
        <translation>Modbus protocol error %1</translation>
    </message>
    <message>
        <source>Ошибка перехода в режим программирования</source>
        <translation>Cannot switch to programming mode</translation>
    </message>
    <message>
        <source>Загрузка проекта %1%</source>
        <translation>Loading the project %1%</translation>
    </message>
    <message>
        <source>Ошибка команды записи кода интерпретатора</source>
        <translation>Interpreter code write command failed</translation>
    </message>
    <message>
        <source>Ошибка команды создания файла %1. %2</source>
        <translation>File create command failed for %1. %2</translation>
    </message>
    <message>
        <source>Ошибка команды удаления файла %1. %2</source>
        <translation>File delete command failed for %1. %2</translation>
    </message>
    <message>
        <source>Загрузка файла %1 - %2%</source>
        <translation>Loading file %1 - %2%</translation>
    </message>
    <message>
        <source>Ошибка команды закрытия файла. %1</source>
        <translation>File close command failed. %1</translation>
    </message>
    <message>
        <source>Ошибка команды загрузки файла. %1</source>
        <translation>File write command failed. %1</translation>
    </message>
    <message>
        <source>Установка рабочего режима</source>
        <translation>Switching to working mode</translation>
    </message>
    <message>
        <source>Ошибка перевода устройства в рабочий режим</source>
        <translation>Cannot switch the device to working mode</translation>
    </message>
    <message>
        <source>Ошибка чтения режима работы контроллера</source>
        <translation>Cannot read the controller's mode</translation>
    </message>
    <message>
        <source>Проверка связи после программирования...</source>
        <translation>Checking the connection after programming...</translation>
    </message>
    <message>
        <source>Ошибка подключения к устройству после программирования.</source>
        <translation>Cannot connect to the device after programming.</translation>
    </message>
    <message>
        <source>
Адрес устройства установлен в 247, параметры всех портов - 9600/Чёт</source>
        <translation>
The device address is set to 247, all ports to 9600/Even</translation>
    </message>
    <message>
        <source>Устройство не ответило после программирования. Адрес и параметры порта устройства были выставлены по умолчанию. Необходимо повторить поиск.</source>
        <translation>The device did not answer after programming. Its address and port settings were set to the defaults. Search for it again.</translation>
    </message>
    <message>
        <source>Загрузка конфигурации</source>
        <translation>Loading the configuration</translation>
    </message>
    <message>
        <source>Ошибка загрузки конфигурации.</source>
        <translation>Configuration loading failed.</translation>
    </message>
    <message>
        <source>не указан тип подключения</source>
        <translation>no connection type given</translation>
    </message>
    <message>
        <source>тип подключения &quot;%1&quot; не поддерживается</source>
        <translation>connection type &quot;%1&quot; is not supported</translation>
    </message>
    <message>
        <source>не удалось создать клиент Modbus</source>
        <translation>cannot create the Modbus client</translation>
    </message>
    <message>
        <source>В описании данных нет переменных Modbus.</source>
        <translation>The data description has no Modbus variables.</translation>
    </message>
    <message>
        <source>Описание данных содержит ошибочные записи и не принято.</source>
        <translation>The data description has faulty entries and was refused.</translation>
    </message>
    <message>
        <source>Требуется сопряжение контроллера.</source>
        <translation>The controller needs pairing.</translation>
    </message>
    <message>
        <source>Запрос авторизации...</source>
        <translation>Requesting authorization...</translation>
    </message>
    <message>
        <source>Ошибка запроса авторизации. %1</source>
        <translation>Authorization request failed. %1</translation>
    </message>
    <message>
        <source>Проверка персонализации...</source>
        <translation>Checking personalization...</translation>
    </message>
    <message>
        <source>Загрузка проекта невозможна, отсутствует ключ персонализации.</source>
        <translation>The project cannot be loaded: the personalization key is missing.</translation>
    </message>
    <message>
        <source>Персонализация...</source>
        <translation>Personalization...</translation>
    </message>
    <message>
        <source>Ошибка разблокировки устройства</source>
        <translation>Cannot unlock the device</translation>
    </message>
    <message>
        <source>Ошибка блокировки устройства</source>
        <translation>Cannot lock the device</translation>
    </message>
</context>
<context>
    <name>MBFileFunction</name>
    <message>
        <source>Устройство вернуло ошибку %1</source>
        <translation>The device returned error %1</translation>
    </message>
    <message>
        <source>Контроллер прислал повреждённый документ настроек</source>
        <translation>The controller sent a damaged settings document</translation>
    </message>
    <message>
        <source>адрес контроллера не задан</source>
        <translation>no address of the controller is given</translation>
    </message>
    <message>
        <source>адрес контроллера &quot;%1&quot; задан неверно</source>
        <translation>the controller's address &quot;%1&quot; is not valid</translation>
    </message>
    <message>
        <source>контроллер прислал ответ, который не удалось разобрать</source>
        <translation>the controller sent an answer that cannot be read</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл прошивки %1</source>
        <translation>Cannot read the firmware file %1</translation>
    </message>
</context>
<context>
    <name>MBFileRead</name>
    <message>
        <source>Файл %1 слишком большой</source>
        <translation>File %1 is too large</translation>
    </message>
    <message>
        <source>Превышено время чтения файла %1</source>
        <translation>Reading file %1 took too long</translation>
    </message>
    <message>
        <source>Ошибочный ответ при чтении файла %1</source>
        <translation>Wrong answer while reading file %1</translation>
    </message>
    <message>
        <source>Ошибочная длина ответа</source>
        <translation>Wrong answer length</translation>
    </message>
    <message>
        <source>В ответе ошибочный handle</source>
        <translation>Wrong handle in the answer</translation>
    </message>
    <message>
        <source>Ошибочная длина хеша</source>
        <translation>Wrong digest length</translation>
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
    <message>
        <source>Калибровка &gt;&gt;&gt;</source>
        <translation>Calibration &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Калибровка </source>
        <translation>Calibration </translation>
    </message>
    <message>
        <source>При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию.</source>
        <translation>When you start calibration, its previous coefficients will be reset to the default value.</translation>
    </message>
    <message>
        <source>Внимание!!!! 
 В процессе калибровки аналоговые выходы AOUT1 И AOUT2 будут выдавать напряжение около 10 вольт.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.</source>
        <translation>Attention!!!!
During the calibration process, the analog outputs AOUT1 and AOUT2 will output a voltage of about 10 volts. Make sure that no actuators are connected to these outputs.</translation>
    </message>
</context>
<context>
    <name>savereport</name>
    <message>
        <source>катушка %1</source>
        <translation>coil %1</translation>
    </message>
    <message>
        <source>катушки %1</source>
        <translation>coils %1</translation>
    </message>
    <message>
        <source>регистр %1</source>
        <translation>register %1</translation>
    </message>
    <message>
        <source>регистры %1</source>
        <translation>registers %1</translation>
    </message>
    <message>
        <source>Записаны: %1.</source>
        <translation>Written: %1.</translation>
    </message>
    <message>
        <source>Не подтверждены (могли быть приняты): %1.</source>
        <translation>Not confirmed (may have been taken): %1.</translation>
    </message>
    <message>
        <source>Не записаны: %1.</source>
        <translation>Not written: %1.</translation>
    </message>
    <message>
        <source>%1 (частично: %2)</source>
        <translation>%1 (partly: %2)</translation>
    </message>
    <message>
        <source>Не удалось записать настройки в контроллер.
%1
Запишите настройки ещё раз или прочитайте их из контроллера.</source>
        <translation>Could not write the settings to the controller.
%1
Write the settings again or read them from the controller.</translation>
    </message>
    <message>
        <source>%1 … и ещё %2</source>
        <translation>%1 … and %2 more</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Вперед &gt;&gt;&gt;</source>
        <translation>Forward &gt;&gt;&gt;</translation>
    </message>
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
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Значение «%1» не записано в устройство: %2</source>
        <translation>The value “%1” was not written to the device: %2</translation>
    </message>
    <message>
        <source>Значение не записано в устройство: %1</source>
        <translation>The value was not written to the device: %1</translation>
    </message>
    <message>
        <source>Закрыть программу?</source>
        <translation>Close the program?</translation>
    </message>
    <message>
        <source>Перед закрытием программы</source>
        <translation>Before closing the program</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Не удалось открыть справку: в системе не найден браузер. Справка находится по адресу:</source>
        <translation>The help could not be opened: no web browser was found. The help is at this address:</translation>
    </message>
    <message>
        <source>Устройство не подтвердило запись значения «%1»: %2</source>
        <translation>The device did not confirm the write of the value “%1”: %2</translation>
    </message>
    <message>
        <source>Устройство не подтвердило запись значения: %1</source>
        <translation>The device did not confirm the write of the value: %1</translation>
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
    <name>ConfigDevSearch</name>
    <message>
        <source>Настройки поиска</source>
        <translation>Search settings</translation>
    </message>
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
    <name>Settings</name>
    <message>
        <source>&lt;&lt;&lt;Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Нет установленных ключей</source>
        <translation>No keys installed</translation>
    </message>
    <message>
        <source>Установлены следующие ключи : %1</source>
        <translation>The following keys are installed: %1</translation>
    </message>
    <message>
        <source>Ключ блокировки не установлен</source>
        <translation>The lock key is not installed</translation>
    </message>
    <message>
        <source>Установлен ключ блокировки %1</source>
        <translation>Lock key %1 set</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Успешное удаление ключа</source>
        <translation>Successfully removed key</translation>
    </message>
    <message>
        <source>Ошибка удаления.%1 </source>
        <translation>Error deleting.%1 </translation>
    </message>
    <message>
        <source>Ошибка удаления. %1</source>
        <translation>Error deleting.%1</translation>
    </message>
    <message>
        <source>Введите пароль</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>Выберите ключ для удаления</source>
        <translation>Choose the key to delete</translation>
    </message>
    <message>
        <source>Файл ключей занят</source>
        <translation>The key file is busy</translation>
    </message>
    <message>
        <source>Файл ключей сейчас изменяет другая копия программы. Изменение будет сделано, как только она закончит.</source>
        <translation>Another copy of the program is changing the key file now. The change will be made as soon as it has finished.</translation>
    </message>
    <message>
        <source>(без имени)</source>
        <translation>(no name)</translation>
    </message>
    <message>
        <source>файл повреждён или не подходит к паролю в системных настройках</source>
        <translation>the file is damaged or does not fit the password in the system settings</translation>
    </message>
    <message>
        <source>пароль к нему не найден в системных настройках</source>
        <translation>its password is not found in the system settings</translation>
    </message>
    <message>
        <source>его не удаётся открыть (%1)</source>
        <translation>it cannot be opened (%1)</translation>
    </message>
    <message>
        <source>Файл ключей %1 не читается: %2. Ключи из него недоступны; файл не изменится, пока вы не решите начать новый.</source>
        <translation>The key file %1 cannot be read: %2. Its keys are not available; the file stays as it is until you choose to start a new one.</translation>
    </message>
    <message>
        <source>Файл ключей не читается</source>
        <translation>The key file cannot be read</translation>
    </message>
    <message>
        <source>Начать новый файл ключей? Нечитаемый файл останется на диске под именем %1, его ключи в новый файл не перейдут.</source>
        <translation>Start a new key file? The unreadable file stays on the disk as %1; its keys do not go into the new file.</translation>
    </message>
    <message>
        <source>Выбор файла ключа</source>
        <translation>Selecting a key file</translation>
    </message>
    <message>
        <source>Файл ключа (*.keybin)</source>
        <translation>Key file (*.keybin)</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>CalibrationStart</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Калибровка &gt;&gt;&gt;</source>
        <translation>Calibration &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Калибровка </source>
        <translation>Calibration </translation>
    </message>
    <message>
        <source>При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию.</source>
        <translation>When you start calibration, its previous coefficients will be reset to the default value.</translation>
    </message>
    <message>
        <source>Внимание!!!! 
 В процессе калибровки аналоговые выходы AOUT1 И AOUT2 будут выдавать напряжение около 10 вольт.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.</source>
        <translation>Attention!!!!
During the calibration process, the analog outputs AOUT1 and AOUT2 will output a voltage of about 10 volts. Make sure that no actuators are connected to these outputs.</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Внимание!!!! 
В процессе калибровки аналоговые выходы AOUT1, AOUT2 и AOUT3 будут выдавать напряжение около 10 вольт. Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.</source>
        <translation>Attention!!!!
During the calibration process, the analog outputs AOUT1, AOUT2 and AOUT3 will output a voltage of about 10 volts. Make sure that no actuators are connected to these outputs.</translation>
    </message>
    <message>
        <source>Выберите уровни напряжения для калибровки</source>
        <translation>Choose the voltage levels to calibrate</translation>
    </message>
    <message>
        <source>Внимание!!!! 
 В процессе калибровки аналоговые выходы AOUT1, AOUT2 будут выдавать максимальное напряжение.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.</source>
        <translation>Attention!!!!
During the calibration process, the analog outputs AOUT1, AOUT2 will output their maximum voltage. Make sure that no actuators are connected to these outputs.</translation>
    </message>
    <message>
        <source>Калибровка Тестера-Калибратора</source>
        <translation>Calibration of the Tester-Calibrator</translation>
    </message>
    <message>
        <source>Перед калибровкой загрузите в контроллер стандартный проект на предыдущей странице. При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию.</source>
        <translation>Before calibration, load the standard project into the controller on the previous page. When you start calibration, its previous coefficients will be reset to the default value.</translation>
    </message>
    <message>
        <source>Внимание!!!! 
 В процессе калибровки все аналоговые выходы будут выдавать напряжение около 10 вольт.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.</source>
        <translation>Attention!!!!
During the calibration process, all analog outputs will output a voltage of about 10 volts. Make sure that no actuators are connected to these outputs.</translation>
    </message>
</context>
<context>
    <name>CalibrationEnd</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Повтор калибровки</source>
        <translation>&lt;&lt;&lt; Repeat calibration</translation>
    </message>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Калибровка </source>
        <translation>Calibration </translation>
    </message>
    <message>
        <source>Калибровка произведена.
 Проверьте значение напряжения на выходах AOUT1  и AOUT2. В случае, если значения отличаются от 10 вольт, необходимо повторить калибровку еще раз.</source>
        <translation>Calibration completed.
Check the voltage value at the outputs AOUT1 and AOUT2. If the values ​​differ from 10 volts, you need to repeat the calibration again.</translation>
    </message>
    <message>
        <source>Успешная калибровка &gt;&gt;&gt;</source>
        <translation>Calibration succeeded &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Калибровка Тестера-Калибратора</source>
        <translation>Calibration of the Tester-Calibrator</translation>
    </message>
    <message>
        <source>Калибровка произведена.
 Проверьте значение напряжения на выходах. В случае, если значения отличаются от 10 вольт, необходимо повторить калибровку еще раз.</source>
        <translation>Calibration completed.
Check the voltage value at the outputs. If the values differ from 10 volts, you need to repeat the calibration again.</translation>
    </message>
    <message>
        <source>Калибровка произведена успешно.

Проверьте значение напряжения на выходах AOUT1, AOUT2 и AOUT3. В случае, если значения отличаются от требуемой величины 10 или 5 вольт, необходимо произвести калибровку еще раз.</source>
        <translation>Calibration completed successfully.

Check the voltage value at the outputs AOUT1, AOUT2 and AOUT3. If the values differ from the required 10 or 5 volts, you need to calibrate again.</translation>
    </message>
    <message>
        <source>Выберите режим работы выхода 3:</source>
        <translation>Choose the operating mode of output 3:</translation>
    </message>
    <message>
        <source>Калибровка Gavro</source>
        <translation>Calibration Gavro</translation>
    </message>
    <message>
        <source>Калибровка завершена. Проверьте значение, выдаваемое контроллером. Если напряжение выходит за пределы допустимых отклонений, проведите калибровку еще раз.</source>
        <translation>Calibration completed. Check the value the controller reports. If the voltage is outside the permissible deviations, calibrate again.</translation>
    </message>
    <message>
        <source>Значение напряжения:</source>
        <translation>Voltage value:</translation>
    </message>
    <message>
        <source>Не удалось записать режим «%1» выхода 3. Выход 3 остаётся в режиме «%2»: он будет записан ещё раз при завершении калибровки.</source>
        <translation>Could not write the mode “%1” of output 3. Output 3 stays in the mode “%2”: it is written again when the calibration ends.</translation>
    </message>
    <message>
        <source>Режим «%1» не записан. Выход 3 остаётся в режиме «%2».</source>
        <translation>The mode “%1” was not written. Output 3 stays in the mode “%2”.</translation>
    </message>
</context>
<context>
    <name>SelmoConfig</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>SelmoConfigForm.ui</name>
    <message>
        <source>Конфигурация Selmo</source>
        <translation>Configuration Selmo</translation>
    </message>
    <message>
        <source>Универсальные входы Uin1 - Uin8</source>
        <translation>Universal inputs Uin1 - Uin8</translation>
    </message>
    <message>
        <source>Дискретные выходы Out1 - Out5</source>
        <translation>Discrete outputs Out1 - Out5</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Состояние по умолчанию*</source>
        <translation>Default state*</translation>
    </message>
    <message>
        <source>Uin3</source>
        <translation>Uin3</translation>
    </message>
    <message>
        <source>Uin4</source>
        <translation>Uin4</translation>
    </message>
    <message>
        <source>Uin5</source>
        <translation>Uin5</translation>
    </message>
    <message>
        <source>Uin6</source>
        <translation>Uin6</translation>
    </message>
    <message>
        <source>Uin7</source>
        <translation>Uin7</translation>
    </message>
    <message>
        <source>Uin8</source>
        <translation>Uin8</translation>
    </message>
    <message>
        <source>Uin1</source>
        <translation>Uin1</translation>
    </message>
    <message>
        <source>Uin2</source>
        <translation>Uin2</translation>
    </message>
</context>
<context>
    <name>SelmoConfigDetail</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>SelmoConfigDetailForm.ui</name>
    <message>
        <source>Параметры Selmo</source>
        <translation>Parameters Selmo</translation>
    </message>
    <message>
        <source>Вход</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Входной интервал</source>
        <translation>Input interval</translation>
    </message>
    <message>
        <source>Выходной интервал</source>
        <translation>Output interval</translation>
    </message>
    <message>
        <source>Мин</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Макс</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Комментарий</source>
        <translation>Comment</translation>
    </message>
</context>
<context>
    <name>SelmoTest</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>обрыв датчика</source>
        <translation>sensor break</translation>
    </message>
    <message>
        <source>ошибка преобразования</source>
        <translation>conversion error</translation>
    </message>
    <message>
        <source>превышение макс. порога</source>
        <translation>maximum threshold exceeded</translation>
    </message>
    <message>
        <source>значение ниже мин. порога</source>
        <translation>value below minimum threshold</translation>
    </message>
</context>
<context>
    <name>SelmoTestForm.ui</name>
    <message>
        <source>Тестирование входов Selmo</source>
        <translation>Testing inputs Selmo</translation>
    </message>
    <message>
        <source>Вход</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Расчитанное значение</source>
        <translation>Calculated value</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Статус</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>SelmoTestOut</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
</context>
<context>
    <name>SelmoTestOutForm.ui</name>
    <message>
        <source>Тестирование выходов Selmo</source>
        <translation>Testing outputs Selmo</translation>
    </message>
    <message>
        <source>Дискретные выходы Out1 - Out5</source>
        <translation>Discrete outputs Out1 - Out5</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Аналоговые выходы AOut1, AOut2</source>
        <translation>Analog outputs AOut1, AOut2</translation>
    </message>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
</context>
<context>
    <name>ConfigForm.ui</name>
    <message>
        <source>Выбор технологической схемы</source>
        <translation>Process schema choice</translation>
    </message>
</context>
<context>
    <name>ConfigWizardAddCooler</name>
    <message>
        <source>Выберите тип охладителя</source>
        <translation>Choose the cooler type</translation>
    </message>
    <message>
        <source>---

### Что выбрать?

- **Жидкостный охладитель** подойдёт для крупных объектов с центральной системой холодоснабжения, где важна экономичность эксплуатации.
- **Фреоновый охладитель** подойдёт для небольших и средних систем, где важны автономность и быстрое охлаждение.

---

### Сравнение жидкостных и фреоновых охладителей

| **Параметр** | **Жидкостной охладитель** | **Фреоновый охладитель** |
|---|---|---|
| **Источник охлаждения** | Холодная вода или жидкость | Фреон (хладагент) |
| **Стоимость установки** | Высокая | Очень высокая |
| **Эксплуатационные расходы** | Низкие (дешевая охлажденная жидкость) | Высокие (энергопотребление компрессора) |
| **Мощность** | Высокая | Ограниченная |
| **Скорость охлаждения** | Медленнее | Быстро |
| **Сложность монтажа** | Сложно (подключение к системе охлаждения) | Проще (автономная система) |
| **Обслуживание** | Регулярное (чистка теплообменника) | Регулярное (проверка хладагента) |
| **Применение** | Крупные системы | Небольшие и средние системы |

---
</source>
        <translation>---

### What to choose?

- A **liquid cooler** suits large sites with central chilled water, where economical running matters.
- A **freon cooler** suits small and medium systems, where autonomy and fast cooling matter.

---

### Liquid and freon coolers compared

| **Parameter** | **Liquid cooler** | **Freon cooler** |
|---|---|---|
| **Source of cold** | Chilled water or liquid | Freon (refrigerant) |
| **Installation cost** | High | Very high |
| **Running costs** | Low (cheap chilled liquid) | High (compressor energy) |
| **Power** | High | Limited |
| **Cooling speed** | Slower | Fast |
| **Installation** | Complex (connection to the cooling system) | Simpler (self-contained system) |
| **Service** | Regular (cleaning the exchanger) | Regular (checking the refrigerant) |
| **Use** | Large systems | Small and medium systems |

---
</translation>
    </message>
</context>
<context>
    <name>ConfigWizardAddCoolerDetails</name>
    <message>
        <source>%1 охладитель</source>
        <translation>%1 cooler</translation>
    </message>
    <message>
        <source>Ротация компрессорных блоков</source>
        <translation>Compressor unit rotation</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Гистерезис охладителя, С</source>
        <translation>Cooler hysteresis, °C</translation>
    </message>
    <message>
        <source>Цикл включения/отключения компрессора фреонового охладителя, мин</source>
        <translation>Freon cooler compressor on/off cycle, min</translation>
    </message>
    <message>
        <source>Температура наружного воздуха для перехода в режим «Охлаждение»</source>
        <translation>Outdoor air temperature for switching to &quot;Cooling&quot;</translation>
    </message>
</context>
<context>
    <name>ConfigWizardAddDetails</name>
    <message>
        <source>Минимальное значение температуры воздуха в приточном канале</source>
        <translation>Minimum supply duct air temperature</translation>
    </message>
    <message>
        <source>Основной регулятор dI</source>
        <translation>Main controller dI</translation>
    </message>
    <message>
        <source>Основной регулятор dP</source>
        <translation>Main controller dP</translation>
    </message>
    <message>
        <source>Основной регулятор Tqut</source>
        <translation>Main controller Tqut</translation>
    </message>
</context>
<context>
    <name>ConfigWizardAddFanDetails</name>
    <message>
        <source>Максимальное количество скоростей вентилятора</source>
        <translation>Maximum number of fan speeds</translation>
    </message>
    <message>
        <source>Минимальная скорость вентилятора, %</source>
        <translation>Minimum fan speed, %</translation>
    </message>
    <message>
        <source>Максимальная скорость вентилятора, %</source>
        <translation>Maximum fan speed, %</translation>
    </message>
    <message>
        <source>Автоматический режим управления производительностью вентилятора</source>
        <translation>Automatic fan capacity control</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>ConfigWizardAddHeater</name>
    <message>
        <source>Выберите тип теплообменника</source>
        <translation>Choose the heater type</translation>
    </message>
    <message>
        <source>---

### Что выбрать?

- **Электрический нагреватель** подойдёт для небольшой системы, когда нет доступа к горячей воде или нужно простое и быстрое решение.
- **Водяной нагреватель** подойдёт для крупных объектов с центральным отоплением, где важна экономичность эксплуатации.

---

### Сравнение электрических и водяных нагревателей

| **Параметр** | **Электрический нагреватель** | **Водяной нагреватель** |
|---|---|---|
| **Источник энергии** | Электричество | Горячая вода (отопление) |
| **Стоимость установки** | Низкая | Высокая |
| **Эксплуатационные расходы** | Высокие (дорогое электричество) | Низкие (дешевая горячая вода) |
| **Мощность** | Ограниченная | Высокая |
| **Скорость нагрева** | Быстро | Медленнее |
| **Сложность монтажа** | Просто | Сложно (подключение к отоплению) |
| **Обслуживание** | Минимальное | Регулярное (чистка теплообменника) |
| **Применение** | Небольшие системы | Крупные системы |

---
</source>
        <translation>---

### What to choose?

- An **electric heater** suits a small system, no access to hot water, or a need for a simple and quick solution.
- A **water heater** suits large sites with central heating, where economical running matters.

---

### Electric and water heaters compared

| **Parameter** | **Electric heater** | **Water heater** |
|---|---|---|
| **Energy source** | Electricity | Hot water (heating) |
| **Installation cost** | Low | High |
| **Running costs** | High (expensive electricity) | Low (cheap hot water) |
| **Power** | Limited | High |
| **Heating speed** | Fast | Slower |
| **Installation** | Simple | Complex (connection to heating) |
| **Service** | Minimal | Regular (cleaning the exchanger) |
| **Use** | Small systems | Large systems |

---
</translation>
    </message>
</context>
<context>
    <name>ConfigWizardAddHeaterDetails</name>
    <message>
        <source>%1 теплообменник</source>
        <translation>%1 heater</translation>
    </message>
    <message>
        <source>Температура наружного воздуха для перехода в режим «Нагревание»</source>
        <translation>Outdoor air temperature for switching to &quot;Heating&quot;</translation>
    </message>
    <message>
        <source>Максимум секций ШИМ</source>
        <translation>Maximum PWM sections</translation>
    </message>
    <message>
        <source>Две</source>
        <translation>Two</translation>
    </message>
    <message>
        <source>Три</source>
        <translation>Three</translation>
    </message>
    <message>
        <source>Пять</source>
        <translation>Five</translation>
    </message>
    <message>
        <source>Тип управления электрическим нагревателем</source>
        <translation>Electric heater control type</translation>
    </message>
    <message>
        <source>Период ШИМ, сек</source>
        <translation>PWM period, s</translation>
    </message>
    <message>
        <source>Время продувки теплообменника, сек</source>
        <translation>Heater purge time, s</translation>
    </message>
    <message>
        <source>Время прогрева теплообменника, сек</source>
        <translation>Heater warm-up time, s</translation>
    </message>
    <message>
        <source>Температура отработанного теплоносителя для дежурного режима</source>
        <translation>Return water temperature for standby</translation>
    </message>
    <message>
        <source>Температура отработанного теплоносителя пусковая</source>
        <translation>Return water temperature for start-up</translation>
    </message>
    <message>
        <source>Температура отработанного теплоносителя аварийная, замерзания</source>
        <translation>Return water temperature for frost alarm</translation>
    </message>
</context>
<context>
    <name>ConfigWizardFinal</name>
    <message>
        <source>Результат мастера:</source>
        <translation>Wizard result:</translation>
    </message>
</context>
<context>
    <name>ConfigWizardStart</name>
    <message>
        <source>Следуйте инструкциям мастера для конфигурирования вент установки.</source>
        <translation>Follow the wizard&apos;s steps to configure the ventilation unit.</translation>
    </message>
    <message>
        <source>Не удалось прочитать настройки из контроллера. Проверьте связь с контроллером и прочитайте их ещё раз, или вернитесь назад.</source>
        <translation>Could not read the settings from the controller. Check the connection to the controller and read them again, or go back.</translation>
    </message>
    <message>
        <source>Прочитать ещё раз</source>
        <translation>Read again</translation>
    </message>
</context>
<context>
    <name>WizardData</name>
    <message>
        <source>Электричеcкий</source>
        <translation>Electric</translation>
    </message>
    <message>
        <source>## **Электрические нагреватели**

### **Принцип работы**
Воздух проходит через нагревательные элементы (ТЭНы), которые преобразуют электрическую энергию в тепло. Мощность регулируется широтно-импульсной модуляцией и включением дополнительных ступеней.

### **Конструкция**
- **Нагревательный элемент:** трубчатые ТЭНы или открытые спирали.
- **Корпус:** оцинкованная сталь, фланцы под воздуховод.
- **Регулятор температуры:** управляет ступенями и ШИМ по датчику в канале.
- **Защита от перегрева:** термостаты, отключающие нагрев при опасной температуре.

### **Преимущества**
1. **Простота установки:** нужен только электрический кабель.
2. **Компактность:** небольшие размеры при заданной мощности.
3. **Точность регулировки:** плавное управление мощностью.
4. **Быстрый нагрев:** выход на режим за секунды.
5. **Универсальность:** работает там, где нет горячей воды.

### **Недостатки**
1. **Высокое энергопотребление:** электричество дороже тепла от котельной.
2. **Ограниченная мощность:** её ограничивает выделенная электрическая мощность.
3. **Эксплуатационные расходы:** растут с объёмом нагреваемого воздуха.

### **Применение**
- Небольшие офисы и жилые помещения.
- Местная вентиляция отдельных помещений.
- Системы, работающие время от времени.</source>
        <translation>## **Electric heaters**

### **How it works**
Air passes over heating elements that turn electric energy into heat. The power is controlled by pulse-width modulation and by switching extra stages.

### **Construction**
- **Heating element:** tubular elements or open coils.
- **Casing:** galvanised steel with duct flanges.
- **Temperature controller:** drives the stages and the PWM from the duct sensor.
- **Overheat protection:** thermostats that cut the heating at a dangerous temperature.

### **Advantages**
1. **Easy installation:** only a power cable is needed.
2. **Compactness:** small size for the power.
3. **Precise control:** smooth power control.
4. **Fast heating:** reaches the set point in seconds.
5. **Versatility:** works where there is no hot water.

### **Drawbacks**
1. **High energy use:** electricity costs more than heat from a boiler house.
2. **Limited power:** bounded by the electric power available.
3. **Running costs:** grow with the air volume heated.

### **Use**
- Small offices and homes.
- Local ventilation of single rooms.
- Systems that run now and then.</translation>
    </message>
    <message>
        <source>Жидкостный</source>
        <translation>Liquid</translation>
    </message>
    <message>
        <source>## **Водяные нагреватели (калориферы)**

### **Принцип работы**
Горячая вода из системы отопления проходит по трубкам теплообменника и отдаёт тепло воздуху. Мощность регулируется трёхходовым клапаном и циркуляционным насосом.

### **Конструкция**
- **Теплообменник:** медные трубки с алюминиевым оребрением.
- **Корпус:** оцинкованная сталь, фланцы под воздуховод.
- **Подключение к системе отопления:** подающий и обратный трубопроводы, узел смешения.
- **Регулятор температуры:** управляет клапаном по температуре воздуха и обратной воды.
- **Дренажная система:** слив воды при обслуживании и защита от замерзания.

### **Преимущества**
1. **Экономичность:** тепло от котельной дешевле электричества.
2. **Высокая мощность:** нагрев больших объёмов воздуха.
3. **Надежность:** простая конструкция без нагревательных элементов.
4. **Низкие эксплуатационные расходы:** малое потребление электроэнергии.

### **Недостатки**
1. **Сложность монтажа:** нужны трубопроводы и узел обвязки.
2. **Зависимость от системы отопления:** без горячей воды нагрева нет.
3. **Обслуживание:** промывка теплообменника, контроль теплоносителя.
4. **Инерционность:** медленный выход на режим.

### **Применение**
- Крупные коммерческие и промышленные объекты.
- Здания с центральным отоплением.
- Постоянный нагрев больших объёмов воздуха.</source>
        <translation>## **Water heaters (air heaters)**

### **How it works**
Hot water from the heating system flows through the heat exchanger tubes and gives its heat to the air. The power is controlled by a three-way valve and a circulation pump.

### **Construction**
- **Heat exchanger:** copper tubes with aluminium fins.
- **Casing:** galvanised steel with duct flanges.
- **Connection to the heating system:** supply and return pipes, a mixing unit.
- **Temperature controller:** drives the valve from the air and return water temperatures.
- **Drainage:** empties the water for service and protects from frost.

### **Advantages**
1. **Economy:** heat from a boiler house costs less than electricity.
2. **High power:** heats large air volumes.
3. **Reliability:** a simple build without heating elements.
4. **Low running costs:** little electric energy used.

### **Drawbacks**
1. **Complex installation:** pipes and a mixing unit are needed.
2. **Dependence on the heating system:** no hot water, no heating.
3. **Service:** flushing the exchanger, checking the water.
4. **Inertia:** slow to reach the set point.

### **Use**
- Large commercial and industrial sites.
- Buildings with central heating.
- Steady heating of large air volumes.</translation>
    </message>
    <message>
        <source>Отсутствует</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Охладитель не входит в состав установки</source>
        <translation>The unit has no cooler</translation>
    </message>
    <message>
        <source>Фреоновый</source>
        <translation>Freon</translation>
    </message>
    <message>
        <source>## **Фреоновые охладители**

### **Принцип работы**
Хладагент кипит в испарителе, установленном в воздушном канале, и отбирает тепло у воздуха. Компрессор сжимает пар, конденсатор отдаёт тепло наружу, и цикл повторяется.

### **Конструкция**
- **Испаритель:** оребрённый теплообменник в приточном канале.
- **Компрессор:** сжимает пары хладагента, включается циклами.
- **Конденсатор:** отводит тепло в наружный воздух.
- **Терморегулирующий вентиль (ТРВ):** дозирует подачу хладагента в испаритель.
- **Вентиляторы:** обдувают конденсатор.
- **Дренажная система:** отводит конденсат из испарителя.

### **Преимущества**
1. **Высокая эффективность:** большой холодильный коэффициент.
2. **Компактность:** небольшой испаритель в канале.
3. **Автономность:** не нужен внешний источник холода.
4. **Точность регулировки:** ступени и гистерезис задаются контроллером.
5. **Быстрое охлаждение:** выход на режим за минуты.

### **Недостатки**
1. **Высокая стоимость оборудования:** компрессорно-конденсаторный блок дорог.
2. **Энергопотребление:** компрессор потребляет много электроэнергии.
3. **Обслуживание:** контроль давления и заправки хладагента.
4. **Экологические ограничения:** требования к обращению с хладагентами.

### **Применение**
- Небольшие и средние системы вентиляции.
- Объекты, которым нужно собственное охлаждение.
- Помещения с переменной тепловой нагрузкой.</source>
        <translation>## **Freon coolers**

### **How it works**
The refrigerant boils in the evaporator in the air duct and takes heat from the air. The compressor compresses the vapour, the condenser gives the heat away outdoors, and the cycle repeats.

### **Construction**
- **Evaporator:** a finned heat exchanger in the supply duct.
- **Compressor:** compresses the refrigerant vapour, runs in cycles.
- **Condenser:** gives the heat to the outdoor air.
- **Expansion valve:** meters the refrigerant into the evaporator.
- **Fans:** blow over the condenser.
- **Drainage:** carries the condensate away from the evaporator.

### **Advantages**
1. **High efficiency:** a high coefficient of performance.
2. **Compactness:** a small evaporator in the duct.
3. **Autonomy:** needs no outside source of cold.
4. **Precise control:** stages and hysteresis set by the controller.
5. **Fast cooling:** reaches the set point in minutes.

### **Drawbacks**
1. **High equipment cost:** the condensing unit is expensive.
2. **Energy use:** the compressor takes much electric energy.
3. **Service:** checking the pressure and the refrigerant charge.
4. **Environmental limits:** rules for handling refrigerants.

### **Use**
- Small and medium ventilation systems.
- Sites that need cooling of their own.
- Rooms with a variable heat load.</translation>
    </message>
    <message>
        <source>## **Жидкостные охладители**

### **Принцип работы**
Холодная вода или незамерзающая жидкость от холодильной машины проходит по трубкам теплообменника и отбирает тепло у воздуха. Мощность регулируется клапаном на подаче жидкости.

### **Конструкция**
- **Теплообменник:** медные трубки с алюминиевым оребрением.
- **Корпус:** оцинкованная сталь с поддоном для конденсата.
- **Подключение к системе охлаждения:** трубопроводы от чиллера, узел регулирования.
- **Дренажная система:** отвод конденсата и слив жидкости.
- **Регулятор температуры:** управляет клапаном по температуре приточного воздуха.

### **Преимущества**
1. **Экономичность:** один источник холода на много установок.
2. **Высокая мощность:** охлаждение больших объёмов воздуха.
3. **Надежность:** в канале нет компрессора и хладагента.
4. **Низкие эксплуатационные расходы:** малое потребление электроэнергии на месте.
5. **Гибкость:** мощность меняется плавно.

### **Недостатки**
1. **Сложность монтажа:** нужны трубопроводы и обвязка.
2. **Зависимость от системы охлаждения:** без чиллера охлаждения нет.
3. **Обслуживание:** промывка теплообменника, контроль жидкости.
4. **Инерционность:** медленный выход на режим.

### **Применение**
- Крупные коммерческие и промышленные объекты.
- Здания с центральной системой холодоснабжения.
- Постоянное охлаждение больших объёмов воздуха.</source>
        <translation>## **Liquid coolers**

### **How it works**
Chilled water or antifreeze from a chiller flows through the heat exchanger tubes and takes heat from the air. The power is controlled by a valve on the liquid supply.

### **Construction**
- **Heat exchanger:** copper tubes with aluminium fins.
- **Casing:** galvanised steel with a condensate tray.
- **Connection to the cooling system:** pipes from the chiller, a control unit.
- **Drainage:** carries the condensate away and empties the liquid.
- **Temperature controller:** drives the valve from the supply air temperature.

### **Advantages**
1. **Economy:** one source of cold for many units.
2. **High power:** cools large air volumes.
3. **Reliability:** no compressor and no refrigerant in the duct.
4. **Low running costs:** little electric energy used on site.
5. **Flexibility:** the power changes smoothly.

### **Drawbacks**
1. **Complex installation:** pipes and a control unit are needed.
2. **Dependence on the cooling system:** no chiller, no cooling.
3. **Service:** flushing the exchanger, checking the liquid.
4. **Inertia:** slow to reach the set point.

### **Use**
- Large commercial and industrial sites.
- Buildings with central chilled water.
- Steady cooling of large air volumes.</translation>
    </message>
    <message>
        <source>ШИМ. Одна секция</source>
        <translation>PWM. One section</translation>
    </message>
    <message>
        <source>ШИМ и коммутируемая доп. ступень. Две секции</source>
        <translation>PWM and a switched extra stage. Two sections</translation>
    </message>
    <message>
        <source>ШИМ и две коммутируемые доп. ступени. Три секции</source>
        <translation>PWM and two switched extra stages. Three sections</translation>
    </message>
    <message>
        <source>ШИМ и три коммутируемые доп. ступени. Четыре секции</source>
        <translation>PWM and three switched extra stages. Four sections</translation>
    </message>
    <message>
        <source>ШИМ и четыре коммутируемые доп. ступени. Пять секций</source>
        <translation>PWM and four switched extra stages. Five sections</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Мастер технологической схемы</source>
        <translation>Process schema wizard</translation>
    </message>
</context>
<context>
    <name>WizardView</name>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
</context>
<context>
    <name>ComfortPopupInputWizard</name>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Поле не может быть пустым!</source>
        <translation>The field cannot be empty!</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PortParityBox</name>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Нечет</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Чет</source>
        <translation>Even</translation>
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
        <source>Ошибка поиска</source>
        <translation>Search error</translation>
    </message>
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
<context>
    <name>ProgrammingModeNote</name>
    <message>
        <source>Контроллер остался в режиме программирования: программа в нём не выполняется, пока загрузка проекта не будет завершена.</source>
        <translation>The controller remains in programming mode: it runs no program until a project load is completed.</translation>
    </message>
    <message>
        <source>Контроллер мог перейти в режим программирования: тогда программа в нём не выполняется, пока загрузка проекта не будет завершена.</source>
        <translation>The controller may have entered programming mode: then it runs no program until a project load is completed.</translation>
    </message>
    <message>
        <source>Контроллер мог остаться в режиме программирования: тогда программа в нём не выполняется, пока загрузка проекта не будет завершена.</source>
        <translation>The controller may have stayed in programming mode: then it runs no program until a project load is completed.</translation>
    </message>
</context>
<context>
    <name>Lumo3Config</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Проверьте введённые значения</source>
        <translation>Check the values entered</translation>
    </message>
</context>
<context>
    <name>Lumo5Config</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Проверьте введённые значения</source>
        <translation>Check the values entered</translation>
    </message>
</context>
<context>
    <name>Lumo5Config5V</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Проверьте введённые значения</source>
        <translation>Check the values entered</translation>
    </message>
</context>
<context>
    <name>TestCalConfig</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Проверьте введённые значения</source>
        <translation>Check the values entered</translation>
    </message>
</context>
<context>
    <name>BremoConfig</name>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Проверьте введённые значения</source>
        <translation>Check the values entered</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
</context>
<context>
    <name>Lumo3ConfigForm.ui</name>
    <message>
        <source>Калибровка </source>
        <translation>Calibration </translation>
    </message>
</context>
<context>
    <name>BremoConfigForm.ui</name>
    <message>
        <source>Калибровка </source>
        <translation>Calibration </translation>
    </message>
</context>
<context>
    <name>TestCalConfigForm.ui</name>
    <message>
        <source>Калибровка Тестера-Калибратора</source>
        <translation>Calibration of the Tester-Calibrator</translation>
    </message>
</context>
<context>
    <name>Lumo5ConfigForm.ui</name>
    <message>
        <source>Калибровка 10 вольт:</source>
        <translation>Calibration 10 volts:</translation>
    </message>
    <message>
        <source>Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку &quot;Далее &gt;&gt;&gt;&quot;</source>
        <translation>Measure the voltage at the outputs, enter it in the fields and press &quot;Next &gt;&gt;&gt;&quot;</translation>
    </message>
    <message>
        <source>Выход 1</source>
        <translation>Output 1</translation>
    </message>
    <message>
        <source>Выход 2</source>
        <translation>Output 2</translation>
    </message>
    <message>
        <source>Выход 3</source>
        <translation>Output 3</translation>
    </message>
</context>
<context>
    <name>Lumo5Config5VForm.ui</name>
    <message>
        <source>Калибровка 5 вольт:</source>
        <translation>Calibration 5 volts:</translation>
    </message>
    <message>
        <source>Измерьте значение напряжение на выходе, введите в соответствующее поле и нажмите кнопку &quot;Далее &gt;&gt;&gt;&quot;</source>
        <translation>Measure the voltage at the output, enter it in the field and press &quot;Next &gt;&gt;&gt;&quot;</translation>
    </message>
    <message>
        <source>Выход 3</source>
        <translation>Output 3</translation>
    </message>
</context>
<context>
    <name>GavroConfig</name>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось записать параметры для калибровки</source>
        <translation>Failed to write parameters for calibration</translation>
    </message>
    <message>
        <source>Проверьте введённые значения</source>
        <translation>Check the values entered</translation>
    </message>
    <message>
        <source>Максимальное напряжение должно быть больше минимального.</source>
        <translation>The maximum voltage must be above the minimum voltage.</translation>
    </message>
    <message>
        <source>Показание АЦП при максимальном напряжении должно быть больше, чем при минимальном.</source>
        <translation>The ADC reading at the maximum voltage must be above the one at the minimum voltage.</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
</context>
<context>
    <name>GavroConfigForm.ui</name>
    <message>
        <source>Калибровка Gavro</source>
        <translation>Calibration Gavro</translation>
    </message>
    <message>
        <source>Фаза 1</source>
        <translation>Phase 1</translation>
    </message>
    <message>
        <source>Фаза 2</source>
        <translation>Phase 2</translation>
    </message>
    <message>
        <source>Фаза 3</source>
        <translation>Phase 3</translation>
    </message>
</context>
<context>
    <name>Config</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Записать &gt;&gt;&gt;</source>
        <translation>Write &gt;&gt;&gt;</translation>
    </message>
</context>
<context>
    <name>ConfigTable</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка чтения файла</source>
        <translation>Error reading file</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Ошибка разбора файла %1. %2</source>
        <translation>Error parsing file %1. %2</translation>
    </message>
    <message>
        <source>Ошибка формата файла конфигурации %1. %2</source>
        <translation>Configuration file format error %1. %2</translation>
    </message>
    <message>
        <source>Конфигурирование</source>
        <translation>Configuration</translation>
    </message>
</context>
<context>
    <name>ConfigTableForm.ui</name>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Комментарий</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Сохранить в файл</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>Прочитать из файла</source>
        <translation>Read from file</translation>
    </message>
    <message>
        <source>Сохранить в устройство</source>
        <translation>Save to device</translation>
    </message>
    <message>
        <source>Прочитать из устройства</source>
        <translation>Read from device</translation>
    </message>
</context>
<context>
    <name>SettingsForm.ui</name>
    <message>
        <source>Порт прокси</source>
        <translation>Proxy port</translation>
    </message>
    <message>
        <source>Настройка программы</source>
        <translation>Setup the program</translation>
    </message>
    <message>
        <source>Общие настройки</source>
        <translation>General settings</translation>
    </message>
    <message>
        <source>Выбор языка:</source>
        <translation>Language selection:</translation>
    </message>
    <message>
        <source>Загрузка проекта</source>
        <translation>Loading project</translation>
    </message>
    <message>
        <source>Выбор источника файла проекта:</source>
        <translation>Selecting a project file source:</translation>
    </message>
    <message>
        <source>Поиск проекта на локальном устройстве</source>
        <translation>Search for a project on your local device</translation>
    </message>
    <message>
        <source>Загрузка проекта из сетевого ресурса</source>
        <translation>Loading a project from a network resource</translation>
    </message>
    <message>
        <source>Путь к сетевому хранилищу:</source>
        <translation>Path to network storage:</translation>
    </message>
    <message>
        <source>путь к серверу</source>
        <translation>path to server</translation>
    </message>
    <message>
        <source>Настройка прокси для доступа в сеть:</source>
        <translation>Настройка прокси для доступа в сеть:</translation>
    </message>
    <message>
        <source>без прокси</source>
        <translation>no proxy</translation>
    </message>
    <message>
        <source>использовать системные настройки</source>
        <translation>use system settings</translation>
    </message>
    <message>
        <source>ручная настройка</source>
        <translation>manual setting</translation>
    </message>
    <message>
        <source>Адрес:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Порт:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Ключи для загрузки проектов</source>
        <translation>Keys for loading projects</translation>
    </message>
    <message>
        <source>выберите файл для загрузки ключа</source>
        <translation>select file to download key</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Ключ для блокировки (персонализации) контроллера</source>
        <translation>Key for locking (personalizing) the controller</translation>
    </message>
    <message>
        <source>!!!Внимание. Этот ключ предназначен для персонализации контроллера. Процедура персонализации является необратимой. Загрузка проекта в такой контроллер возможна только при наличии файла с ключем и паролем к нему!!!</source>
        <translation>!!!Attention. This key is intended for personalization of the controller. The personalization procedure is irreversible. Loading a project into such a controller is possible only if there is a file with the key and password to it!!!</translation>
    </message>
    <message>
        <source>Персонализировать контроллер при загрузке проекта</source>
        <translation>Personalize controller when loading project</translation>
    </message>
</context>
<context>
    <name>configuration</name>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Настройка </source>
        <translation>Settings of </translation>
    </message>
    <message>
        <source>IP адрес:</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>Версия ядра:</source>
        <translation>Core version:</translation>
    </message>
    <message>
        <source>Версия проекта:</source>
        <translation>Project version:</translation>
    </message>
    <message>
        <source>- актуальная</source>
        <translation>- current</translation>
    </message>
    <message>
        <source>Порт RTU</source>
        <translation>RTU port</translation>
    </message>
    <message>
        <source>Порт RTU %1</source>
        <translation>RTU port %1</translation>
    </message>
    <message>
        <source>Адрес Modbus</source>
        <translation>Modbus address</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Четность</source>
        <translation>Parity</translation>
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
        <source>Чет</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Метка</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Пробел</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Таймаут, мсек</source>
        <translation>Timeout, ms</translation>
    </message>
    <message>
        <source>Клавиатура</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>Чувствительность всех клавиш</source>
        <translation>Sensitivity of all keys</translation>
    </message>
    <message>
        <source>Чувствительность клавиши &quot;Вкл&quot;</source>
        <translation>Sensitivity of the &quot;On&quot; key</translation>
    </message>
    <message>
        <source>Чувствительность клавиши &quot;Таймер&quot;</source>
        <translation>Sensitivity of the &quot;Timer&quot; key</translation>
    </message>
    <message>
        <source>Чувствительность клавиши &quot;Скорость&quot;</source>
        <translation>Sensitivity of the &quot;Speed&quot; key</translation>
    </message>
    <message>
        <source>Чувствительность клавиши &quot;Вверх&quot;</source>
        <translation>Sensitivity of the &quot;Up&quot; key</translation>
    </message>
    <message>
        <source>Чувствительность клавиши &quot;Вниз&quot;</source>
        <translation>Sensitivity of the &quot;Down&quot; key</translation>
    </message>
    <message>
        <source>Запись настроек в контроллер...</source>
        <translation>Writing the settings to the controller...</translation>
    </message>
    <message>
        <source>Ошибка записи настроек в контроллер</source>
        <translation>Error writing the settings to the controller</translation>
    </message>
    <message>
        <source>Запись настроек не подтверждена</source>
        <translation>Writing the settings is not confirmed</translation>
    </message>
    <message>
        <source>Восстановление заводских настроек...</source>
        <translation>Restoring the factory settings...</translation>
    </message>
    <message>
        <source>Ошибка восстановления заводских настроек</source>
        <translation>Error restoring the factory settings</translation>
    </message>
    <message>
        <source>Восстановление заводских настроек не подтверждено</source>
        <translation>Restoring the factory settings is not confirmed</translation>
    </message>
    <message>
        <source>Сброс настроек...</source>
        <translation>Resetting the settings...</translation>
    </message>
    <message>
        <source>Ошибка сброса настроек</source>
        <translation>Error resetting the settings</translation>
    </message>
    <message>
        <source>Сброс настроек не подтверждён</source>
        <translation>Resetting the settings is not confirmed</translation>
    </message>
</context>
<context>
    <name>configuration08</name>
    <message>
        <source>Порт RTU</source>
        <translation>RTU port</translation>
    </message>
    <message>
        <source>Порт RTU %1</source>
        <translation>RTU port %1</translation>
    </message>
    <message>
        <source>Адрес Modbus</source>
        <translation>Modbus address</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Четность</source>
        <translation>Parity</translation>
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
        <source>Чет</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Метка</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Пробел</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Таймаут, мсек</source>
        <translation>Timeout, ms</translation>
    </message>
</context>
<context>
    <name>configuration_eth</name>
    <message>
        <source>Порт RTU</source>
        <translation>RTU port</translation>
    </message>
    <message>
        <source>Порт RTU %1</source>
        <translation>RTU port %1</translation>
    </message>
    <message>
        <source>Адрес Modbus</source>
        <translation>Modbus address</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Четность</source>
        <translation>Parity</translation>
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
        <source>Чет</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Метка</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Пробел</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Таймаут, мсек</source>
        <translation>Timeout, ms</translation>
    </message>
</context>
<context>
    <name>ParametersForm.ui</name>
    <message>
        <source>Конфигурирование</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Сохранить в файл</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>Прочитать из файла</source>
        <translation>Read from file</translation>
    </message>
    <message>
        <source>Сохранить в устройство</source>
        <translation>Save to device</translation>
    </message>
    <message>
        <source>Прочитать из устройства</source>
        <translation>Read from device</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Прочитать параметры из устройства?</source>
        <translation>Read the parameters from the device?</translation>
    </message>
</context>
<context>
    <name>Parameters</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Ошибка чтения файла</source>
        <translation>Error reading file</translation>
    </message>
</context>
<context>
    <name>SelkaConfig</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>SelkaConfigForm.ui</name>
    <message>
        <source>Конфигурация Selka</source>
        <translation>Configuration Selka</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Состояние по умолчанию*</source>
        <translation>Default state*</translation>
    </message>
</context>
<context>
    <name>SelkaTest</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
</context>
<context>
    <name>LinkStatus</name>
    <message>
        <source>Не удаётся прочитать значения из устройства: %1</source>
        <translation>Cannot read the values from the device: %1</translation>
    </message>
    <message>
        <source>Не удалось записать значение в устройство: %1</source>
        <translation>The value could not be written to the device: %1</translation>
    </message>
</context>
<context>
    <name>SelkaTestForm.ui</name>
    <message>
        <source>Тест Selka</source>
        <translation>Test Selka</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
</context>
<context>
    <name>LoadProjectForm.ui</name>
    <message>
        <source>Загрузка проекта.</source>
        <translation>Loading project.</translation>
    </message>
    <message>
        <source>Конфигурирование контроллера</source>
        <translation>Configuring the controller</translation>
    </message>
    <message>
        <source>Загрузка  проекта</source>
        <translation>Loading project</translation>
    </message>
    <message>
        <source>сбросить значения переменных к начальным настройкам</source>
        <translation>сбросить значения переменных к начальным настройкам</translation>
    </message>
    <message>
        <source>загрузить стандартный проект</source>
        <translation>download standard project</translation>
    </message>
    <message>
        <source>Параметры проекта</source>
        <translation>Project parameters</translation>
    </message>
    <message>
        <source>Тип контроллера:</source>
        <translation>Controller type:</translation>
    </message>
    <message>
        <source>Код проекта:</source>
        <translation>Project code:</translation>
    </message>
    <message>
        <source>Версия проекта:</source>
        <translation>Project version:</translation>
    </message>
</context>
<context>
    <name>PirraConfigForm.ui</name>
    <message>
        <source>Калибровка </source>
        <translation>Calibration </translation>
    </message>
</context>
<context>
    <name>SelvoXConfig</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;&gt;&gt;</source>
        <translation>Next &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>SelvoXConfigForm.ui</name>
    <message>
        <source>Конфигурация Selvo</source>
        <translation>Configuration Selvo</translation>
    </message>
    <message>
        <source>Группа входов Uin1.1 - Uin1.8</source>
        <translation>Input group Uin1.1 - Uin1.8</translation>
    </message>
    <message>
        <source>Группа входов Uin2.1 - Uin2.8</source>
        <translation>Input group Uin2.1 - Uin2.8</translation>
    </message>
    <message>
        <source>Uin1.1</source>
        <translation>Uin1.1</translation>
    </message>
    <message>
        <source>Uin1.2</source>
        <translation>Uin1.2</translation>
    </message>
    <message>
        <source>Uin1.3</source>
        <translation>Uin1.3</translation>
    </message>
    <message>
        <source>Uin1.4</source>
        <translation>Uin1.4</translation>
    </message>
    <message>
        <source>Uin1.5</source>
        <translation>Uin1.5</translation>
    </message>
    <message>
        <source>Uin1.6</source>
        <translation>Uin1.6</translation>
    </message>
    <message>
        <source>Uin1.7</source>
        <translation>Uin1.7</translation>
    </message>
    <message>
        <source>Uin1.8</source>
        <translation>Uin1.8</translation>
    </message>
    <message>
        <source>Uin2.1</source>
        <translation>Uin2.1</translation>
    </message>
    <message>
        <source>Uin2.2</source>
        <translation>Uin2.2</translation>
    </message>
    <message>
        <source>Uin2.3</source>
        <translation>Uin2.3</translation>
    </message>
    <message>
        <source>Uin2.4</source>
        <translation>Uin2.4</translation>
    </message>
    <message>
        <source>Uin2.5</source>
        <translation>Uin2.5</translation>
    </message>
    <message>
        <source>Uin2.6</source>
        <translation>Uin2.6</translation>
    </message>
    <message>
        <source>Uin2.7</source>
        <translation>Uin2.7</translation>
    </message>
    <message>
        <source>Uin2.8</source>
        <translation>Uin2.8</translation>
    </message>
</context>
<context>
    <name>SelvoXConfigDetail</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>SelvoXConfigDetailForm.ui</name>
    <message>
        <source>Параметры Selvo</source>
        <translation>Parameters Selvo</translation>
    </message>
    <message>
        <source>Вход</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Входной интервал</source>
        <translation>Input interval</translation>
    </message>
    <message>
        <source>Мин</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Макс</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Выходной интервал</source>
        <translation>Output interval</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Комментарий</source>
        <translation>Comment</translation>
    </message>
</context>
<context>
    <name>SelvoXTest</name>
    <message>
        <source>&lt;&lt;&lt; Назад</source>
        <translation>&lt;&lt;&lt; Back</translation>
    </message>
    <message>
        <source>Новый поиск &gt;&gt;&gt;</source>
        <translation>New search &gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>обрыв датчика</source>
        <translation>sensor break</translation>
    </message>
    <message>
        <source>ошибка преобразования</source>
        <translation>conversion error</translation>
    </message>
    <message>
        <source>превышение макс. порога</source>
        <translation>maximum threshold exceeded</translation>
    </message>
    <message>
        <source>значение ниже мин. порога</source>
        <translation>value below minimum threshold</translation>
    </message>
</context>
<context>
    <name>SelvoXTestForm.ui</name>
    <message>
        <source>Тест Selvo</source>
        <translation>Test Selvo</translation>
    </message>
    <message>
        <source>Вход</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Расчитанное значение</source>
        <translation>Calculated value</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Статус</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>ScriptGuard</name>
    <message>
        <source>Скрипт устройства остановлен: за один его запуск память программы выросла больше чем на %1 МиБ</source>
        <translation>The device&apos;s script was stopped: the program&apos;s memory grew by more than %1 MiB during one of its runs</translation>
    </message>
    <message>
        <source>Скрипт устройства сдерживается: его запуски заняли больше половины времени программы за последние %1 с</source>
        <translation>The device&apos;s script is held back: its runs took more than half of the program&apos;s time over the last %1 s</translation>
    </message>
    <message>
        <source>Скрипт устройства остановлен: один его запуск занимал программу дольше %1 мс</source>
        <translation>The device&apos;s script was stopped: one of its runs kept the program busy for longer than %1 ms</translation>
    </message>
</context>
<context>
    <name>NumberField</name>
    <message>
        <source>Введите число</source>
        <translation>Enter a number</translation>
    </message>
    <message>
        <source>Дробная часть пишется через точку</source>
        <translation>Write the decimal part after a point</translation>
    </message>
    <message>
        <source>Это не число</source>
        <translation>This is not a number</translation>
    </message>
    <message>
        <source>Нужно целое число</source>
        <translation>A whole number is needed</translation>
    </message>
    <message>
        <source>Знаков после запятой — не больше %1</source>
        <translation>At most %1 digits after the point</translation>
    </message>
    <message>
        <source>Допустимо от %1 до %2</source>
        <translation>Allowed: from %1 to %2</translation>
    </message>
    <message>
        <source>Допустимо не меньше %1</source>
        <translation>Allowed: %1 or more</translation>
    </message>
    <message>
        <source>Допустимо не больше %1</source>
        <translation>Allowed: %1 or less</translation>
    </message>
</context>
<context>
    <name>entries</name>
    <message>
        <source>Введённое не принято</source>
        <translation>Entry not accepted</translation>
    </message>
    <message>
        <source>Пока поле не примет введённое, ничего не сохраняется и не записывается. Исправьте значение или верните прежнее:</source>
        <translation>Nothing is saved or written while a field does not accept what was typed. Correct the value or put the earlier one back:</translation>
    </message>
</context>
<context>
    <name>LimitField</name>
    <message>
        <source>Входной интервал</source>
        <translation>Input interval</translation>
    </message>
    <message>
        <source>Выходной интервал</source>
        <translation>Output interval</translation>
    </message>
    <message>
        <source>Мин</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Макс</source>
        <translation>Max</translation>
    </message>
</context>
<context>
    <name>CalibrationWarning</name>
    <message>
        <source>Выходы устройства остаются в режиме калибровки и выдают напряжение. Калибровка завершается на её последней странице: любая из кнопок этой страницы выключает режим калибровки. Иначе напряжение с выходов снимет только отключение питания устройства.</source>
        <translation>The device&apos;s outputs stay in calibration mode and carry voltage. The calibration ends on its last page: either button of that page switches calibration mode off. Otherwise only switching the device&apos;s power off takes the voltage off the outputs.</translation>
    </message>
    <message>
        <source>Выходы устройства остаются в режиме калибровки и выдают напряжение. Эта программа не выключает режим калибровки этого устройства: напряжение с выходов снимет отключение его питания.</source>
        <translation>The device&apos;s outputs stay in calibration mode and carry voltage. This program does not switch this device&apos;s calibration mode off: switching its power off takes the voltage off the outputs.</translation>
    </message>
</context>
<context>
    <name>LeaveQuestion</name>
    <message>
        <source>Калибровка не завершена</source>
        <translation>Calibration not ended</translation>
    </message>
    <message>
        <source>Покинуть калибровку?</source>
        <translation>Leave the calibration?</translation>
    </message>
</context>
<context>
    <name>WizardSpinField</name>
    <message>
        <source>В контроллере было %1, вне пределов от %2 до %3: будет записано %4.</source>
        <translation>The controller held %1, outside the range from %2 to %3: %4 will be written.</translation>
    </message>
</context>
<context>
    <name>PortFailure</name>
    <message>
        <source>Порт %1 занят другой программой или другой копией конфигуратора: закройте её и повторите поиск.</source>
        <translation>Port %1 is in use by another program or another copy of the configurator: close it and search again.</translation>
    </message>
    <message>
        <source>Порт %1 занят этой копией конфигуратора: его ещё держит её собственный обмен с устройством. Повторите поиск через несколько секунд; если порт так и не освободится, перезапустите конфигуратор.</source>
        <translation>Port %1 is held by this very copy of the configurator: an exchange of its own with a device still holds it. Search again in a few seconds; if the port is not freed, restart the configurator.</translation>
    </message>
    <message>
        <source>Порта %1 нет в системе: адаптер отключён или порт удалён. Подключите адаптер и повторите поиск.</source>
        <translation>Port %1 is not in the system: the adapter is unplugged or the port was removed. Plug the adapter in and search again.</translation>
    </message>
    <message>
        <source>Нет прав на порт %1: откройте его права пользователю и повторите поиск.</source>
        <translation>No permission for port %1: give the user access to it and search again.</translation>
    </message>
    <message>
        <source>Нет прав на порт %1: добавьте пользователя в группу %2 (sudo usermod -aG %2 $USER) и войдите в систему заново.</source>
        <translation>No permission for port %1: add the user to the group %2 (sudo usermod -aG %2 $USER) and log in again.</translation>
    </message>
    <message>
        <source>Порт %1 перестал работать: адаптер неисправен или был отключён на время.</source>
        <translation>Port %1 stopped working: the adapter is faulty or was unplugged for a while.</translation>
    </message>
    <message>
        <source>Порт %1 не открывается: проверьте адаптер и повторите поиск.</source>
        <translation>Port %1 does not open: check the adapter and search again.</translation>
    </message>
    <message>
        <source>Порт %1 занят другой программой или другой копией конфигуратора: закройте её и запустите загрузку снова.</source>
        <translation>Port %1 is in use by another program or another copy of the configurator: close it and start the load again.</translation>
    </message>
    <message>
        <source>Порт %1 занят этой копией конфигуратора: его ещё держит её собственный обмен с устройством. Запустите загрузку снова через несколько секунд; если порт так и не освободится, перезапустите конфигуратор.</source>
        <translation>Port %1 is held by this very copy of the configurator: an exchange of its own with a device still holds it. Start the load again in a few seconds; if the port is not freed, restart the configurator.</translation>
    </message>
    <message>
        <source>Порта %1 нет в системе: адаптер отключён или порт удалён. Подключите адаптер и запустите загрузку снова.</source>
        <translation>Port %1 is not in the system: the adapter is unplugged or the port was removed. Plug the adapter in and start the load again.</translation>
    </message>
    <message>
        <source>Нет прав на порт %1: откройте его права пользователю и запустите загрузку снова.</source>
        <translation>No permission for port %1: give the user access to it and start the load again.</translation>
    </message>
    <message>
        <source>Порт %1 не открывается: проверьте адаптер и запустите загрузку снова.</source>
        <translation>Port %1 does not open: check the adapter and start the load again.</translation>
    </message>
</context>
</TS>
