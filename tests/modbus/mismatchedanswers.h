/*
 * Fills a Qt Test data table in which each row pairs a read or write request with the hex of a PDU
 * that does not answer it. addColumns() has to run before addRows(), because QTest::newRow() needs
 * the columns to exist, and each row must stream its values in column order and with the column
 * types.
 */
#pragma once

#include "qmodbusdataunit.h"

#include <QString>
#include <QTest>

// Answers that a well-formed frame may carry but that do not answer the request
// sent: another function code, or another number of values than were asked for.
namespace MismatchedAnswers {

inline void addColumns()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<QModbusDataUnit>("unit");
    QTest::addColumn<QString>("answer"); // the PDU in hex
    // True where the code is the one the request goes out with, so only the count or the address
    // gives the answer away.
    QTest::addColumn<bool>("sameCode");
}

inline void addRows()
{
    const QModbusDataUnit readTwo(QModbusDataUnit::HoldingRegisters, 0, 2);
    const QModbusDataUnit readCoils(QModbusDataUnit::Coils, 0, 8);
    const QModbusDataUnit writeOne(QModbusDataUnit::HoldingRegisters, 5, QList<quint16> { 7 });
    const QModbusDataUnit writeThree(QModbusDataUnit::HoldingRegisters, 0, QList<quint16> { 1, 2, 3 });
    // Parentheses make ten values of 1; braces would make the two values 10 and 1.
    const QModbusDataUnit writeCoils(QModbusDataUnit::Coils, 0, QList<quint16>(10, 1));
    const QModbusDataUnit writeCoil(QModbusDataUnit::Coils, 4, QList<quint16> { 1 });

    QTest::newRow("read answered as input registers") << false << readTwo << "040400010002" << false;
    QTest::newRow("read answered as single write") << false << readTwo << "0600000001" << false;
    QTest::newRow("read answered as multiple write") << false << readTwo << "1000000002" << false;
    QTest::newRow("read answered as coils") << false << readTwo << "010103" << false;
    // 84 is code 04 with the exception bit 80 set; this read's own exception would start with 83.
    QTest::newRow("read answered by another's exception") << false << readTwo << "8402" << false;
    QTest::newRow("read, one register short") << false << readTwo << "03020001" << true;
    QTest::newRow("read, one register more") << false << readTwo << "0306000100020003" << true;
    // Eight coils fit in one byte, but the byte count here is 02.
    QTest::newRow("coil read, a byte more") << false << readCoils << "0102ff00" << true;
    QTest::newRow("register write answered as read") << true << writeOne << "03020007" << false;
    QTest::newRow("register write answered as coil write") << true << writeOne << "050005ff00" << false;
    QTest::newRow("registers write, fewer written") << true << writeThree << "1000000002" << true;
    // Address 0 and count 000a (ten) both match; only code 10 in place of 0f is wrong.
    QTest::newRow("coils write answered as registers") << true << writeCoils << "100000000a" << false;
    QTest::newRow("coils write, fewer written") << true << writeCoils << "0f00000009" << true;
    QTest::newRow("register write echoed at another address") << true << writeOne << "0600060007" << true;
    QTest::newRow("registers write echoed at another address") << true << writeThree << "1000010003" << true;
    QTest::newRow("coil write echoed at another address") << true << writeCoil << "050005ff00" << true;
}

} // namespace MismatchedAnswers
