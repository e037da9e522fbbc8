#pragma once

// Field types of the table store. Every field may be null.
enum FieldType {
    ftUnknown = 0,
    ftInteger, // 32-bit signed integer
    ftAutoInc, // 32-bit integer assigned by the table, increasing, when a new row is posted
    ftWideString, // Unicode text; size = maximum length in characters
    ftString, // 8-bit text; size = maximum length in characters
    ftBCD, // fixed-point decimal; size = digits after the decimal point
    ftFloat, // 64-bit floating point
    ftBoolean,
    ftDate, // calendar date without time
    ftMemo, // 8-bit text of any length
    ftWideMemo, // Unicode text of any length
    ftBlob, // bytes of any length
    ftGraphic, // picture bytes of any length
};
