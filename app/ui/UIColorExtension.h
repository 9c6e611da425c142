#pragma once

#include <QColor>
#include <QString>

// Colours from hexadecimal text or packed numbers, and back to "#RRGGBB" text.
// Pages send their status-strip colour as hex text, so the parsing rules here also decide what a
// page may send: anything that does not read as six hex digits gives the clear colour.

// Trims blanks and line breaks, upper-cases, drops a leading "0X" and then a leading "#"; six
// remaining characters are read as red, green and blue pairs. Anything else: the clear colour.
// A pair whose first character is not a hex digit reads as 0.
QColor colorWithHexString(const QString &hex);
QColor colorWithHexString(const QString &hex, double alpha);

// Red from bits 16-23, green from 8-15, blue from 0-7; higher bits are ignored.
QColor colorWithHex(qint64 hex);
QColor colorWithHex(qint64 hex, double alpha);

// "#" and two upper-case hex digits for red, green and blue; alpha is not written.
QString hexWithColor(const QColor &color);
// Two digits for 0-255 ("05", "AB"); outside that range the decimal texts of the quotient and
// remainder by 16 show through (256 gives "160").
QString ToHex(int value);
