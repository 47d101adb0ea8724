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
        <source>Калибровка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Калибровка произведена.
 Проверьте значение напряжения на выходах AOUT1  и AOUT2. В случае, если значения отличаются от 10 вольт, необходимо повторить калибровку еще раз.</source>
        <translation>Calibration completed.
Check the voltage value at the outputs AOUT1 and AOUT2. If the values ​​differ from 10 volts, you need to repeat the calibration again.</translation>
    </message>
    <message>
        <source>Калибровка </source>
        <translation>Calibration </translation>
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
        <source>Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку "Далее &gt;&gt;&gt;"</source>
        <translation>Measure the voltage at the outputs, enter it in the fields and press "Next &gt;&gt;&gt;"</translation>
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
        <source>Измерьте значение напряжение на выходе, введите в соответствующее поле и нажмите кнопку "Далее &gt;&gt;&gt;"</source>
        <translation>Measure the voltage at the output, enter it in the field and press "Next &gt;&gt;&gt;"</translation>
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
</TS>
