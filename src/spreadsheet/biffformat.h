#pragma once

#include <QtGlobal>

// What the .xls reader and writer share of Excel's binary file format (BIFF):
// record ids, substream types and limits.
namespace BiffFormat {

enum RecordId : quint16 {
    Biff2Integer = 0x0002,
    Biff2Number = 0x0003,
    Biff2Label = 0x0004,
    Biff2BoolErr = 0x0005,
    Formula = 0x0006,
    Biff2String = 0x0007,
    Biff2Bof = 0x0009,
    Eof = 0x000A,
    Biff2Format = 0x001E,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Font = 0x0031,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    ColInfo = 0x007D,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    Biff3Formula = 0x0206,
    String = 0x0207,
    Biff3Bof = 0x0209,
    Window2 = 0x023E,
    Biff3Xf = 0x0243,
    Rk = 0x027E,
    Style = 0x0293,
    Biff4Formula = 0x0406,
    Biff4Bof = 0x0409,
    Format = 0x041E,
    Biff4Xf = 0x0443,
    Bof = 0x0809,
};

// The BIFF version a BIFF8 (Excel 97 to 2003) BOF record names.
constexpr quint16 Biff8Version = 0x0600;

// Substream types named by a BOF record.
constexpr quint16 GlobalsSubstream = 0x0005;
constexpr quint16 WorksheetSubstream = 0x0010;

// A record's id and length before its data, which holds at most MaxRecordData
// bytes; longer data goes on in CONTINUE records.
constexpr qsizetype RecordHeaderSize = 4;
constexpr int MaxRecordData = 8224;

constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr quint16 Utf16CodePage = 1200;

} // namespace BiffFormat
