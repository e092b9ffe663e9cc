#pragma once

#include <QString>

// How a sheet's number format shows a number: pure functions from a format code (or a
// built-in format's number) and a cell's stored value to the text the sheet shows.
// - General: the shortest digits that read back as the value, 15 significant digits at
//   most as a spreadsheet shows them (never the binary value's own digits: a sheet that
//   shows 1.23456789012346E+18 gives 1234567890123460000, not 1234567890123460096), and
//   no exponent below 10^21 (123456789012345 stays so, not 1.23457E+14); an exponent from
//   10^21 and below 10^-9;
// - a format of digits: its leading zeros, decimals, grouping, per cent sign or exponent
//   ("00000" shows 123 as 00123), rounded half away from zero from those same 15 digits
//   (1.005 with two decimals is 1.01), an exponent with the format's digits and step
//   ("##0.0E+0" shows 12345 as 12.3E+3); the format's other literal text is left out;
// - a date or time format: ISO dates and times ("2024-03-01", "13:30:00"), in the 1900
//   system (with its 29 February 1900 that never was) or the 1904 one; elapsed time
//   ("[h]:mm") in hours past 24.
// A value that is no finite number is given back as it stands.
struct NumberFormat
{
    enum class Kind { General, Digits, Scientific, Date, Time, DateTime } kind = Kind::General;
    int minInteger = 1;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool percent = false;
    // An exponent's: its least digits, whether a plus sign shows, and the step it takes
    // (3 for "##0.0E+0", which keeps it a multiple of three).
    int minExponentDigits = 2;
    bool exponentPlus = true;
    int exponentStep = 1;
    // A time of elapsed hours ("[h]:mm:ss"): 1.5 days show as 36:00:00, not 12:00:00.
    bool elapsed = false;

    // The format of a code such as "#,##0.00" or "yyyy-mm-dd"; its first section only.
    static NumberFormat ofCode(const QString& code);
    // A built-in format, by its number in the workbook's styles; General when unknown.
    static NumberFormat builtin(int id);

    // value: the cell's stored number as the file writes it.
    QString show(const QString& value, bool date1904) const;
};
